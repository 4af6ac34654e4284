import { label } from "./label.mjs";

const root = document.getElementById("root");
const heading = document.createElement("h1");
heading.textContent = label(document.documentElement.dataset.route);
root.append(heading);
