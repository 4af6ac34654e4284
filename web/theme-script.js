// Runs inline in every page shell before the first paint, so the stored theme
// is in place before anything is drawn. Dark unless "light" is stored.
(function () {
  var root = document.documentElement;
  var stored;
  try {
    stored = window.localStorage.getItem("theme");
  } catch (e) {
    // Storage cannot be read: the shell's own class ("dark") stays.
    return;
  }
  var theme = stored === "light" || stored === "dark" ? stored : "dark";
  root.classList.remove("light", "dark");
  root.classList.add(theme);
  root.style.colorScheme = theme;
})();
