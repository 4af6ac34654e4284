// Runs inline in every page shell before the first paint, so the stored theme
// is in place before anything is drawn. Dark unless "light" is stored. The
// theme-color element follows, so the window's title bar (and a browser's own
// chrome) takes the page's top colour from the start.
(function () {
  var root = document.documentElement;
  var stored;
  try {
    stored = window.localStorage.getItem("theme");
  } catch {
    // Storage cannot be read: the shell's own class ("dark") and colour stay.
    return;
  }
  var theme = stored === "light" || stored === "dark" ? stored : "dark";
  root.classList.remove("light", "dark");
  root.classList.add(theme);
  root.style.colorScheme = theme;
  var meta = document.querySelector('meta[name="theme-color"]');
  if (meta) meta.setAttribute("content", theme === "light" ? "#edeff3" : "#090c13");
})();
