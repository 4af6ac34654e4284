// Reads a JSON list of {input, base} and writes, for each, the fields of Node's
// built-in URL or null when it refuses the input.
import { readFileSync, writeFileSync } from "node:fs";

const [, , inPath, outPath] = process.argv;
const cases = JSON.parse(readFileSync(inPath, "utf8"));
const results = cases.map(({ input, base }) => {
  try {
    const u = base === null ? new URL(input) : new URL(input, base);
    return {
      href: u.href,
      origin: u.origin,
      protocol: u.protocol,
      username: u.username,
      password: u.password,
      hostname: u.hostname,
      port: u.port,
      pathname: u.pathname,
      search: u.search,
      hash: u.hash,
    };
  } catch {
    return null;
  }
});
writeFileSync(outPath, JSON.stringify(results));
