// Hosts of the outside services whose links pages build. They are the
// defaults the shell is built with, so its link rules accept what pages make.
export const linkHosts = {
  yandexMaps: ["yandex.ru", "yandex.com"],
  twogis: "2gis.ru",
  // The first serves company cards.
  registry: ["www.rusprofile.ru", "rusprofile.ru"],
  telegram: "t.me",
  whatsapp: "wa.me",
  max: "max.ru",
} as const;
