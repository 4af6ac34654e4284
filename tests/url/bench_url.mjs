// Node's built-in URL on the benchmark's inputs: the WPT cases (base parsed each time
// when given, as the C++ side does) and typical server addresses; prints ns per URL.
// Usage: node bench_url.mjs <urltestdata.json> <bench_addresses.json>
import { readFileSync } from "node:fs";

const [, , wptPath, addressesPath] = process.argv;
const wpt = JSON.parse(readFileSync(wptPath, "utf8"))
  .filter((c) => typeof c === "object")
  .map((c) => ({ input: c.input, base: c.base }));
const addresses = JSON.parse(readFileSync(addressesPath, "utf8")).map((input) => ({ input, base: null }));

let sink = 0;
function once(cases) {
  for (const { input, base } of cases) {
    try {
      const u = base === null ? new URL(input) : new URL(input, base);
      sink += u.href.length;
    } catch {
      sink += 1;
    }
  }
}

function measure(name, cases) {
  for (let i = 0; i < 200; i++) once(cases);  // warm-up for the JIT
  let rounds = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 2_000_000_000n) {
    once(cases);
    rounds++;
    elapsed = process.hrtime.bigint() - start;
  }
  const ns = Number(elapsed) / (rounds * cases.length);
  console.log(`${name}: ${ns.toFixed(1)} ns/URL (${cases.length} URLs x ${rounds} rounds)`);
}

measure("node URL, WPT inputs", wpt);
measure("node URL, server addresses", addresses);
if (sink === 42) console.log("");
