/*
 * Sorts a link's text into one of a few fixed kinds and refuses the rest. Rules for web links
 * first pass through clean_web_url or clean_https, then compare the host exactly and check the
 * path piece by piece; the Viber and lookup bot rules match the raw text instead.
 * is_allowed_external_url and link_label run the same set of rules, so a new kind has to be added
 * to both.
 */
#include "shell/links.h"

#include <algorithm>
#include <vector>

namespace arkvel_lib::links {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Both bounds are inclusive. all_of holds for an empty text, so it is a `min` of at least 1 that
// refuses one.
bool digits(std::string_view s, std::size_t min, std::size_t max) {
  return s.size() >= min && s.size() <= max && std::all_of(s.begin(), s.end(), is_digit);
}

// "+" followed by 10..15 digits.
bool plus_phone(std::string_view s) { return s.starts_with('+') && digits(s.substr(1), 10, 15); }

// The path without its leading "/", split at every "/".
std::vector<std::string_view> segments(const platform::url::Url& url) {
  std::string_view path = url.path;
  if (path.starts_with('/')) path.remove_prefix(1);
  // The views point into `url`, which must outlive them. The result is never empty: "/" gives one
  // empty segment, and a trailing slash gives an empty last one, so "/maps/org/cafe/123/" has
  // five.
  std::vector<std::string_view> out;
  for (;;) {
    auto slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

std::string_view host_of(const platform::url::Url& url) { return url.host ? std::string_view(url.host->text) : ""; }

// A clean https URL on `host` with exactly one path segment; the segment.
std::optional<std::string> single_segment_on(std::string_view text, std::string_view host) {
  auto url = clean_https(text);
  if (!url || host_of(*url) != host) return std::nullopt;
  auto parts = segments(*url);
  // The path "/" also counts as one segment, an empty one; callers refuse it through their own
  // minimum lengths.
  if (parts.size() != 1) return std::nullopt;
  // Copied, because the segment points into `url`, which ends with this function.
  return std::string(parts[0]);
}

bool excluded_site_host(std::string_view host) {
  const Hosts& h = hosts();
  const std::string_view excluded[] = {h.yandex_maps[0], h.yandex_maps[1], h.twogis,   h.registry[0],
                                       h.registry[1],    h.telegram,       h.whatsapp, h.max};
  for (std::string_view e : excluded) {
    if (host == e) return true;
    // Subdomains count too, but only at a dot: with "example.org" listed, "a.example.org" is
    // excluded and "notexample.org" is not. The size test comes first so that the index before the
    // suffix exists.
    if (host.size() > e.size() && host.ends_with(e) && host[host.size() - e.size() - 1] == '.') return true;
  }
  return false;
}

bool is_lookup_bot(std::string_view text) {
  static constexpr std::string_view prefix = "tg://resolve?domain=";
  // The rest must equal the username exactly, letter case included, so a link with a further
  // parameter appended is refused.
  return text.starts_with(prefix) && text.substr(prefix.size()) == hosts().lookup_bot_username;
}

}  // namespace

const Hosts& hosts() {
  static constexpr Hosts compiled{
      .lookup_bot_username = ARKVEL_LOOKUP_BOT_USERNAME,
      .yandex_maps = {ARKVEL_YANDEX_MAPS_HOST_0, ARKVEL_YANDEX_MAPS_HOST_1},
      .twogis = ARKVEL_TWOGIS_HOST,
      .registry = {ARKVEL_REGISTRY_HOST_0, ARKVEL_REGISTRY_HOST_1},
      .telegram = ARKVEL_TELEGRAM_LINK_HOST,
      .whatsapp = ARKVEL_WHATSAPP_LINK_HOST,
      .max = ARKVEL_MAX_LINK_HOST,
  };
  return compiled;
}

std::optional<platform::url::Url> clean_web_url(std::string_view text) {
  auto url = platform::url::parse(text);
  // A text the parser would rewrite is refused, so the parts judged by the later rules belong to
  // exactly the text that was passed in.
  if (!url || platform::url::href(*url) != text) return std::nullopt;
  if (url->scheme != "http" && url->scheme != "https") return std::nullopt;
  if (!url->username.empty() || !url->password.empty() || url->port || url->query || url->fragment) return std::nullopt;
  return url;
}

std::optional<platform::url::Url> clean_https(std::string_view text) {
  auto url = clean_web_url(text);
  if (!url || url->scheme != "https") return std::nullopt;
  return url;
}

bool is_slug(std::string_view text) {
  // An empty text passes this loop, so a caller that needs at least one character checks for that
  // itself.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (is_lower(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~') continue;
    auto hex = [](char h) { return is_digit(h) || (h >= 'A' && h <= 'F'); };
    // The bound makes sure both hex digits exist: in "a%2" the "%" is at 1 and 1 + 2 is not below
    // 3, so it is refused. Lower-case hex such as "%d0" is refused as well. Adding 2 here and 1 in
    // the loop header steps past the whole escape.
    if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) && hex(text[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

bool is_telegram_username(std::string_view text) {
  return text.size() >= 4 && text.size() <= 32 && is_letter(text[0]) &&
         std::all_of(text.begin(), text.end(), [](char c) { return is_letter(c) || is_digit(c) || c == '_'; });
}

bool is_yandex_org_card(std::string_view text) {
  auto url = clean_https(text);
  if (!url) return false;
  std::string_view host = host_of(*url);
  if (host != hosts().yandex_maps[0] && host != hosts().yandex_maps[1]) return false;
  auto parts = segments(*url);
  // The closing slash is required: "/maps/org/cafe/123/" splits into five parts with an empty last
  // one, while the same path without the slash gives four and fails. The reviews page adds one
  // part before that empty end. Passing either test also makes the indexes 0 to 3 below valid.
  bool plain = parts.size() == 5 && parts[4].empty();
  bool reviews = parts.size() == 6 && parts[4] == "reviews" && parts[5].empty();
  if (!plain && !reviews) return false;
  return parts[0] == "maps" && parts[1] == "org" && !parts[2].empty() && parts[2].size() <= 300 && is_slug(parts[2]) &&
         digits(parts[3], 1, 20);
}

bool is_twogis_firm_card(std::string_view text) {
  auto url = clean_https(text);
  if (!url || host_of(*url) != hosts().twogis) return false;
  auto parts = segments(*url);
  if (parts.size() != 3 || parts[1] != "firm") return false;
  std::string_view city = parts[0];
  if (city.empty() || city.size() > 60 ||
      !std::all_of(city.begin(), city.end(), [](char c) { return is_lower(c) || is_digit(c) || c == '_' || c == '-'; }))
    return false;
  std::string_view firm = parts[2];
  auto underscore = firm.find('_');
  // Without an underscore substr takes the whole segment, so "12345" is all number. "12345_ab1" is
  // split into number and tail; "12345_" fails on its empty tail, and a second underscore fails
  // because the tail takes only letters and digits.
  if (!digits(firm.substr(0, underscore), 5, 30)) return false;
  if (underscore == std::string_view::npos) return true;
  std::string_view tail = firm.substr(underscore + 1);
  return !tail.empty() && tail.size() <= 60 &&
         std::all_of(tail.begin(), tail.end(), [](char c) { return is_letter(c) || is_digit(c); });
}

bool is_company_card(std::string_view text) {
  auto url = clean_https(text);
  if (!url || host_of(*url) != hosts().registry[0]) return false;
  std::string_view path = url->path;
  static constexpr std::string_view prefix = "/profile/";
  if (!path.starts_with(prefix)) return false;
  std::string_view inn = path.substr(prefix.size());
  // The size test is needed beside the range, which alone would let 11 digits through. Since
  // everything after the prefix must be digits, a trailing slash or a deeper path is refused too.
  return (inn.size() == 10 || inn.size() == 12) && digits(inn, 10, 12);
}

bool is_company_site(std::string_view text) {
  auto url = clean_web_url(text);
  // Only a domain name's root page qualifies; a host of another kind, such as an IP address, is
  // refused here.
  if (!url || !url->host || url->host->kind != platform::url::HostKind::Domain || url->path != "/") return false;
  std::string_view host = url->host->text;
  if (host.size() > 253 || host.find('.') == std::string_view::npos || host.ends_with(".localhost") ||
      host.ends_with(".local"))
    return false;
  // Checks that each label between dots has 1 to 63 bytes. "a..ru" fails at its empty middle
  // label, and "a.ru." at the empty one after the final dot, so a name with a trailing dot never
  // reaches the exclusion test below, whose comparisons would not match it.
  for (std::size_t start = 0;;) {
    auto dot = host.find('.', start);
    std::size_t len = (dot == std::string_view::npos ? host.size() : dot) - start;
    if (len < 1 || len > 63) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return !excluded_site_host(host);
}

std::optional<std::string> messenger(std::string_view text) {
  static constexpr std::string_view viber = "viber://chat?number=%2B";
  if (text.starts_with(viber)) {
    // "%2B" in the prefix is an encoded "+", so only the digits of the number remain to be
    // checked.
    if (digits(text.substr(viber.size()), 10, 15)) return "Viber";
    return std::nullopt;
  }
  // Telegram takes either a number with "+" or a username; bare digits fail both, as a username
  // starts with a letter. WhatsApp below wants the number without "+", MAX only with it.
  if (auto s = single_segment_on(text, hosts().telegram); s && (plus_phone(*s) || is_telegram_username(*s)))
    return "Telegram";
  if (auto s = single_segment_on(text, hosts().whatsapp); s && digits(*s, 10, 15)) return "WhatsApp";
  if (auto s = single_segment_on(text, hosts().max); s && plus_phone(*s)) return "MAX";
  return std::nullopt;
}

bool is_allowed_external_url(std::string_view text) {
  // Every allowed kind is far shorter; a long text is refused before the parser spends time on it.
  if (text.size() > kMaxLinkBytes) return false;
  return is_lookup_bot(text) || is_yandex_org_card(text) || is_twogis_firm_card(text) || is_company_card(text) ||
         is_company_site(text) || messenger(text).has_value();
}

// The fallback also covers refused texts, so getting a label does not mean that the link may be
// opened.
std::string link_label(std::string_view text) {
  if (is_lookup_bot(text)) return "Telegram";
  if (is_yandex_org_card(text)) return "Яндекс Карты";
  if (is_twogis_firm_card(text)) return "2ГИС";
  if (is_company_card(text)) return "карточку компании";
  if (is_company_site(text)) return "сайт";
  if (auto name = messenger(text)) return *name;
  return "ссылку";
}

}  // namespace arkvel_lib::links
