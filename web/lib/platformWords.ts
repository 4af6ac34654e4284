// Texts that name the desktop platform. The program runs on Linux, so these
// say what a Linux user sees; every other text stays as it is.

// How an invited person installs the program and starts it the first time
// (the invitation's steps 2 and 3).
export const installStep = "2. Распакуйте скачанный архив и положите файл Tesmara в удобную папку.";
export const firstRunStep =
  "3. Первый запуск. Если система не запускает файл, откройте его «Свойства → Права», отметьте «Разрешить выполнение как программы» и запустите снова. Это нужно один раз.";

// The key that opens the company search, as the command centre's tooltip names it.
export const searchShortcut = "Ctrl+K";

// The action that shows a saved file in the file manager.
export const revealAction = "Показать в папке";

// Modifier key in key hints, where the original shows "⌘".
export const commandKey = "Ctrl";

// Copy key in "select it and press …" hints.
export const copyShortcut = "Ctrl+C";

// A saved file's path as the user reads it: the home folder shown as "~".
// The shell answers absolute paths; a home under /home/<name> (or /root) is
// shortened, any other path is shown whole.
export function displayPath(path: string): string {
  const home = /^\/home\/[^/]+(?=\/|$)|^\/root(?=\/|$)/.exec(path);
  return home ? `~${path.slice(home[0].length)}` : path;
}
