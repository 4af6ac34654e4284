// Build-time settings of the interface, read from the environment of `vite build`.
interface ImportMetaEnv {
  // Server base address used outside the shell when the page names none.
  readonly VITE_ARKVEL_API_BASE?: string;
  // Where an invited person downloads the program.
  readonly VITE_ARKVEL_DOWNLOAD_URL?: string;
  // The service's control endpoint, shown as the connection page's example address.
  readonly VITE_ARKVEL_CONTROL_URL?: string;
  // Telegram user name of the lookup bot; the shell opens only this one.
  readonly VITE_ARKVEL_LOOKUP_BOT_USERNAME?: string;
}
