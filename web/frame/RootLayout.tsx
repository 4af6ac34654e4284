import { Outlet } from "react-router";
import { NativeReady } from "./NativeReady";
import { Providers } from "./Providers";

// Every route renders inside this layout; changing the route swaps only the outlet.
export function RootLayout() {
  return (
    <>
      <Providers>
        <Outlet />
      </Providers>
      <NativeReady />
    </>
  );
}
