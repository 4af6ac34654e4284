import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { createBrowserRouter, RouterProvider } from "react-router";
import { routeOfShellPath } from "./frame/shellPath";
import { fixtureRequested } from "./lib/fixtureRequest";
import { routes } from "./routes";
import "./frame/app.css";

const { pathname, search, hash } = window.location;
const route = routeOfShellPath(pathname);
if (route !== pathname) {
  window.history.replaceState(window.history.state, "", route + search + hash);
}

// The demo world stays out of the first script; "?fixture=off" still loads it
// once so it can forget the remembered scenario.
if (fixtureRequested(search, () => window.localStorage)) {
  const { installPageFixture } = await import("./demo/pageFixture");
  installPageFixture();
}

const container = document.getElementById("root");
if (!container) throw new Error("the page shell has no #root element");

// The first frame is drawn before this script ends: the first paint already
// shows it, and the shell hears it is ready without a scheduler round.
const root = createRoot(container);
flushSync(() => {
  root.render(
    <StrictMode>
      <RouterProvider router={createBrowserRouter(routes)} />
    </StrictMode>,
  );
});
