import { browserFileName } from "./fileName";

// Hands a file to the browser as a download through a temporary link, under
// its name shortened to what file systems take (a browser drops a download
// whose name is too long), and answers that name. The object address is
// released after `releaseAfterMs` (at once for 0).
export function offerDownload(blob: Blob, fileName: string, releaseAfterMs: number): string {
  const name = browserFileName(fileName);
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    if (releaseAfterMs <= 0) URL.revokeObjectURL(url);
    else setTimeout(() => URL.revokeObjectURL(url), releaseAfterMs);
  }
  return name;
}

// The download name of an export given a title: the trimmed title followed by
// the file's extension; without a title (or a blank one), the file name itself.
export function exportDownloadName(fileName: string, title: string | null): string {
  if (title === null || title.trim() === "") return fileName;
  const dot = fileName.lastIndexOf(".");
  return title.trim() + (dot >= 0 ? fileName.slice(dot) : "");
}
