// Texts that name the desktop platform. The program runs on Linux, so these
// say what a Linux user sees; every other text stays as it is.

// How an invited person installs the program and starts it the first time
// (the invitation's steps 2 and 3).
export const installStep = "2. Распакуйте скачанный архив и положите файл Tesmara в удобную папку.";
export const firstRunStep =
  "3. Первый запуск. Если система не запускает файл, откройте его «Свойства → Права», отметьте «Разрешить выполнение как программы» и запустите снова. Это нужно один раз.";

// The key that opens the company search, as the command centre's tooltip names it.
export const searchShortcut = "Ctrl+K";
