// Build-time settings of the interface, read from the environment of `vite build`.
interface ImportMetaEnv {
  // Server base address used outside the shell when the page names none.
  readonly VITE_ARKVEL_API_BASE?: string;
  // Where an invited person downloads the program.
  readonly VITE_ARKVEL_DOWNLOAD_URL?: string;
  // Outside-link hosts and the lookup bot (lib/linkHosts.ts), from the same CMake settings as
  // the shell's link rules (cmake/LinkHosts.cmake).
  readonly VITE_ARKVEL_LOOKUP_BOT_USERNAME?: string;
  readonly VITE_ARKVEL_YANDEX_MAPS_HOST_0?: string;
  readonly VITE_ARKVEL_YANDEX_MAPS_HOST_1?: string;
  readonly VITE_ARKVEL_TWOGIS_HOST?: string;
  readonly VITE_ARKVEL_REGISTRY_HOST_0?: string;
  readonly VITE_ARKVEL_REGISTRY_HOST_1?: string;
  readonly VITE_ARKVEL_TELEGRAM_LINK_HOST?: string;
  readonly VITE_ARKVEL_WHATSAPP_LINK_HOST?: string;
  readonly VITE_ARKVEL_MAX_LINK_HOST?: string;
  // The service's control endpoint, shown as the connection page's example address.
  readonly VITE_ARKVEL_CONTROL_URL?: string;
}
