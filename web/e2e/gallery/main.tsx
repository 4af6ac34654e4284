import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { createMemoryRouter, RouterProvider } from "react-router";
import { TooltipProvider } from "../../frame/kit/Tooltip";
import { Gallery, galleryViews, type GalleryView } from "./Gallery";
import "./gallery.css";

// The gallery is a test page. The view and the theme come from the address
// ("#view=kit&theme=light"); the test switches them without reloading and
// waits until the page names the shown pair in data-gallery-ready.
interface Shown {
  view: GalleryView;
  theme: "light" | "dark";
}

function readAddress(): Shown {
  const params = new URLSearchParams(window.location.hash.slice(1));
  const asked = params.get("view") ?? "kit";
  return {
    view: (galleryViews as readonly string[]).includes(asked) ? (asked as GalleryView) : "kit",
    theme: params.get("theme") === "light" ? "light" : "dark",
  };
}

const root = document.documentElement;

function applyTheme(theme: Shown["theme"]) {
  root.classList.remove("light", "dark");
  root.classList.add(theme);
  root.style.colorScheme = theme;
}

const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));

function GalleryPage() {
  const [shown, setShown] = useState(readAddress);

  useEffect(() => {
    const onChange = () => {
      const next = readAddress();
      delete root.dataset.galleryReady;
      applyTheme(next.theme);
      setShown(next);
    };
    window.addEventListener("hashchange", onChange);
    return () => window.removeEventListener("hashchange", onChange);
  }, []);

  useEffect(() => {
    let current = true;
    void document.fonts.ready
      .then(frame)
      .then(frame)
      .then(frame)
      .then(() => {
        if (current) root.dataset.galleryReady = `${shown.view}-${shown.theme}`;
      });
    return () => {
      current = false;
    };
  }, [shown]);

  const router = createMemoryRouter([{ path: "*", element: <Gallery view={shown.view} /> }]);
  return (
    <TooltipProvider key={`${shown.view}-${shown.theme}`}>
      <RouterProvider router={router} />
    </TooltipProvider>
  );
}

applyTheme(readAddress().theme);
const container = document.getElementById("root");
if (!container) throw new Error("the gallery page has no #root element");
createRoot(container).render(
  <StrictMode>
    <GalleryPage />
  </StrictMode>,
);
