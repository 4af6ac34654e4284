import { Outlet } from "react-router";
import { AuthGate } from "./auth/AuthGate";
import { CommandCenter } from "./commandCenter/CommandCenter";

// Every page sits behind the sign-in gate, inside the window chrome.
export function MainLayout() {
  return (
    <AuthGate>
      <CommandCenter>
        <Outlet />
      </CommandCenter>
    </AuthGate>
  );
}
