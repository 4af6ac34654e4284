// @ts-check
// Page tests on the built interface: `npm run test:e2e`. Each test has its own
// browser context, so they run side by side.
import { after, before, describe } from "node:test";
import { accessTests } from "./access.e2e.mjs";
import { collectTests } from "./collect.e2e.mjs";
import { commandCenterTests, themeColorTests } from "./commandCenter.e2e.mjs";
import { connectionTests } from "./connection.e2e.mjs";
import { datasetsTests } from "./datasets.e2e.mjs";
import { datasetsFailureTests } from "./datasetsFailures.e2e.mjs";
import { frameTests } from "./frame.e2e.mjs";
import { setUp, tearDown } from "./harness.mjs";
import { launchTests } from "./launch.e2e.mjs";
import { listRefreshTests } from "./listRefresh.e2e.mjs";
import { methodsFailureTests } from "./methodsFailures.e2e.mjs";
import { overviewTests } from "./overview.e2e.mjs";
import { paletteTests } from "./palette.e2e.mjs";
import { placesListTests } from "./placesList.e2e.mjs";
import { registryTests } from "./registry.e2e.mjs";
import { shellTests } from "./shell.e2e.mjs";
import { staffTests } from "./staff.e2e.mjs";
import { staffDialogTests } from "./staffDialogs.e2e.mjs";
import { staffFailureTests } from "./staffFailures.e2e.mjs";
import { staffGivePackTests, staffPassOnTests } from "./staffPassOn.e2e.mjs";
import { wrongShapeTests } from "./wrongShape.e2e.mjs";
import { statusContrastTests } from "./statusContrast.e2e.mjs";
import { placesFailuresTests } from "./placesFailures.e2e.mjs";
import { hostileSizesTests } from "./hostileSizes.e2e.mjs";
import { longTextTests } from "./longTexts.e2e.mjs";
import { repeatedRowsTests } from "./repeatedRows.e2e.mjs";
import { focusKeptTests } from "./focusKept.e2e.mjs";

before(setUp, { timeout: 60_000 });
after(tearDown);

describe("frame on demo data", { concurrency: 4 }, () => {
  frameTests();
  shellTests();
  registryTests();
  paletteTests();
  launchTests();
  commandCenterTests();
  themeColorTests();
});

describe("datasets, imports, reviews, connection and keys on demo data", { concurrency: 4 }, () => {
  datasetsTests();
  connectionTests();
  accessTests();
});

// Two at a time: each test builds the demo world afresh in its page.
describe("places collection on demo data", { concurrency: 2 }, () => {
  collectTests();
  placesListTests();
});

describe("staff pages on demo data", { concurrency: 2 }, () => {
  staffTests();
  listRefreshTests();
});

describe("staff dialogs by keyboard against a slow and refusing server", { concurrency: 2 }, () => {
  staffDialogTests();
});

describe("staff pass-on and give-pack dialogs with thousands of callers", () => {
  staffPassOnTests();
  staffGivePackTests();
});

describe("start page and method pages on demo data", { concurrency: 4 }, () => {
  overviewTests();
});

describe("every area against answers of the wrong shape", { concurrency: 4 }, () => {
  wrongShapeTests();
});

describe("datasets and import against a failing server, and the keyboard's place", { concurrency: 4 }, () => {
  datasetsFailureTests();
});

describe("theme contrast on demo data", { concurrency: 4 }, () => {
  statusContrastTests();
});

describe("start page, method pages and review queue against a failing server", { concurrency: 4 }, () => {
  methodsFailureTests();
});

describe("places collection against a failing server", { concurrency: 4 }, () => {
  placesFailuresTests();
});

import { frameFailureTests } from "./frameFailures.e2e.mjs";
describe("register, connection, keys, palette and chrome against a failing server", { concurrency: 4 }, () => {
  frameFailureTests();
});

describe("staff pages and birthdays against a failing server", { concurrency: 4 }, () => {
  staffFailureTests();
});

// Two at a time: each test sends and parses bodies of tens of megabytes.
describe("every page against answers hostile in size", { concurrency: 2 }, () => {
  hostileSizesTests();
});

describe("long texts drawn cut and kept whole where they leave the program", { concurrency: 2 }, () => {
  longTextTests();
});

describe("rows a server sends twice drawn once", { concurrency: 2 }, () => {
  repeatedRowsTests();
});

describe("the keyboard's place when the control holding it goes or changes", { concurrency: 2 }, () => {
  focusKeptTests();
});
