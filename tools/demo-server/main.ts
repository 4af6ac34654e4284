import { parseArgs } from "node:util";
import { demoAccessKey } from "../../web/demo/identity";
import { fixtureScenarios, isFixtureScenario } from "../../web/demo/fixtureServer";
import { startDemoServer } from "./server";

// demo-server [--port N] [--scenario NAME] [--switch NAME=VALUE]...
// Serves the demo data on 127.0.0.1; the first line printed is "port N".

const usage = `usage: demo-server [--port N] [--scenario ${fixtureScenarios.join("|")}] [--switch NAME=VALUE]...`;

function quit(message: string): never {
  console.error(`demo-server: ${message}`);
  console.error(usage);
  process.exit(2);
}

function options() {
  let values;
  try {
    ({ values } = parseArgs({
      options: {
        port: { type: "string", default: "8787" },
        scenario: { type: "string", default: "demo" },
        switch: { type: "string", multiple: true, default: [] },
      },
    }));
  } catch (failure) {
    quit(failure instanceof Error ? failure.message : String(failure));
  }
  const port = Number(values.port);
  if (!/^\d+$/.test(values.port) || port > 65535) quit(`--port ${values.port}: expected 0 to 65535`);
  if (!isFixtureScenario(values.scenario)) quit(`--scenario ${values.scenario}: unknown scenario`);
  const switches = new Map<string, string>();
  for (const item of values.switch) {
    const match = /^([a-z-]+)=(.+)$/.exec(item);
    if (!match) quit(`--switch ${item}: expected NAME=VALUE`);
    switches.set(match[1] as string, match[2] as string);
  }
  return { port, scenario: values.scenario, switches };
}

const chosen = options();
try {
  const server = await startDemoServer(chosen);
  console.log(`port ${server.port}`);
  console.log(`ARKVEL_SERVER_URL=http://127.0.0.1:${server.port}`);
  console.log(`any key of the form akv_ and 46 letters or digits signs in, e.g. ${demoAccessKey(1, "demo")}`);
  const stop = () => {
    void server.close().then(() => process.exit(0));
  };
  process.once("SIGINT", stop);
  process.once("SIGTERM", stop);
} catch (failure) {
  console.error(`demo-server: ${failure instanceof Error ? failure.message : String(failure)}`);
  process.exit(1);
}
