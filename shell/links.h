// Outside links: the few exactly described kinds of link the shell hands to the system's
// default handler. Every other text is refused, local files, other schemes and other
// addresses included. The hosts compared against are build settings.
//
// Every rule is a pure function of the text; no text is of two kinds.
#pragma once

#include "platform/url/url.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace arkvel_lib::links {

// The compiled-in host settings.
struct Hosts {
  std::string_view lookup_bot_username;
  std::array<std::string_view, 2> yandex_maps;  // Russian domain, international domain
  std::string_view twogis;
  std::array<std::string_view, 2> registry;  // the first serves company cards
  std::string_view telegram;
  std::string_view whatsapp;
  std::string_view max;
};
const Hosts& hosts();

// The parsed URL when `text` is a clean web URL: absolute, serialising back to exactly the
// same text, scheme http or https, no user name, password, port, query or fragment.
std::optional<platform::url::Url> clean_web_url(std::string_view text);
// The same, scheme https only.
std::optional<platform::url::Url> clean_https(std::string_view text);

// Every character a lower-case letter, a digit, "-", ".", "_", "~" or a "%" followed by two
// digits or upper-case letters A-F.
bool is_slug(std::string_view text);
// 4..32 letters, digits or "_", the first a letter.
bool is_telegram_username(std::string_view text);

bool is_yandex_org_card(std::string_view text);
bool is_twogis_firm_card(std::string_view text);
bool is_company_card(std::string_view text);
bool is_company_site(std::string_view text);
// The messenger's name for a chat link (Viber, Telegram, WhatsApp, MAX), or none.
std::optional<std::string> messenger(std::string_view text);

// Longer texts are refused unread.
inline constexpr std::size_t kMaxLinkBytes = 4096;
bool is_allowed_external_url(std::string_view text);
// The label of the link's kind, in the form that follows "открыть"; "ссылку" for other texts.
std::string link_label(std::string_view text);

}  // namespace arkvel_lib::links
