// The hosts of outside links and the lookup bot's user name. They are build settings that
// the shell's link rules are compiled from as well, so a link built from them is one the
// shell opens; an unset value is the settings' default.
const env = import.meta.env;

export const linkHosts = {
  lookupBotUsername: env.VITE_ARKVEL_LOOKUP_BOT_USERNAME || "dyxless_bot",
  // Russian domain, international domain.
  yandexMaps: [env.VITE_ARKVEL_YANDEX_MAPS_HOST_0 || "yandex.ru", env.VITE_ARKVEL_YANDEX_MAPS_HOST_1 || "yandex.com"],
  twogis: env.VITE_ARKVEL_TWOGIS_HOST || "2gis.ru",
  // The first serves company cards.
  registry: [env.VITE_ARKVEL_REGISTRY_HOST_0 || "www.rusprofile.ru", env.VITE_ARKVEL_REGISTRY_HOST_1 || "rusprofile.ru"],
  telegram: env.VITE_ARKVEL_TELEGRAM_LINK_HOST || "t.me",
  whatsapp: env.VITE_ARKVEL_WHATSAPP_LINK_HOST || "wa.me",
  max: env.VITE_ARKVEL_MAX_LINK_HOST || "max.ru",
} as const;

// The lookup bot's Telegram link, and its handle as texts show it.
export const lookupBotLink = `tg://resolve?domain=${linkHosts.lookupBotUsername}`;
export const lookupBotHandle = `@${linkHosts.lookupBotUsername}`;
