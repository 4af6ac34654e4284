// The scripts here are linted by the interface's configuration (web/eslint.config.js), run from
// web/ with `npm run lint`.
export { default } from "../web/eslint.config.js";
