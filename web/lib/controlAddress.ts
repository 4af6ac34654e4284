// The address of the service's control endpoint, a build setting; the
// connection page offers it as the address field's example.
export const controlAddress = import.meta.env.VITE_ARKVEL_CONTROL_URL || "https://control.tesmara.invalid";
