/*
 * Reads release descriptions and downloads archives over https, on the calling thread. Settings
 * become an Updater through make_updater; check asks its feed addresses in turn and hands the
 * first successful answer to parse_feed; download takes the resulting Release and returns the
 * bytes only after verify_signature accepts them. Both go through fetch, which runs one libcurl
 * transfer and shares a Progress record with the callbacks on_write and on_progress. A callback
 * can only tell libcurl to abort, so it leaves the reason in that record, and fetch turns it into
 * a Response, an Error or a rethrown exception afterwards.
 */
#include "platform/updater/updater.h"

#include "platform/updater/minisign.h"
#include "platform/updater/trust.h"
#include "platform/url/url.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <memory>
#include <span>
#include <stdexcept>

namespace platform::updater {
namespace {

using json = nlohmann::json;

// ---- feed ----

bool digits(std::string_view s, std::size_t pos, std::size_t count) {
  // Text too short for the range counts as a mismatch, so callers may probe fixed positions before
  // they know the length.
  if (pos + count > s.size()) return false;
  return std::all_of(s.begin() + pos, s.begin() + pos + count, [](char c) { return c >= '0' && c <= '9'; });
}

// Expects a range that digits() has already accepted; it checks neither bounds nor characters. The
// callers pass at most four digits, so the int cannot overflow.
int number(std::string_view s, std::size_t pos, std::size_t count) {
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) value = value * 10 + (s[i] - '0');
  return value;
}

// RFC 3339 date-time: 2024-05-01T12:00:00Z, with optional fractional seconds and a
// numeric offset in place of "Z".
bool rfc3339(std::string_view s) {
  // The shortest accepted form, "2024-05-01T12:00:00Z", has 20 characters. The length test has to
  // come before s[4], because digits() has only vouched for the first four; after it, the fixed
  // positions up to 19 can be read directly.
  if (!digits(s, 0, 4) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2) || s[7] != '-' || !digits(s, 8, 2)) {
    return false;
  }
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return false;
  if (!digits(s, 11, 2) || s[13] != ':' || !digits(s, 14, 2) || s[16] != ':' || !digits(s, 17, 2)) return false;
  const int year = number(s, 0, 4);
  const int month = number(s, 5, 2);
  const int day = number(s, 8, 2);
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested first because it indexes kDays. February gets its extra day from the leap
  // flag: 2024-02-29 passes, while 1900-02-29 fails, since 1900 divides by 100 but not by 400.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // Second 60 is allowed because RFC 3339 admits leap seconds.
  if (number(s, 11, 2) > 23 || number(s, 14, 2) > 59 || number(s, 17, 2) > 60) return false;
  std::size_t pos = 19;
  if (s[pos] == '.') {
    const std::size_t start = ++pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    // A point needs at least one digit after it, so "12:00:00.Z" is refused.
    if (pos == start) return false;
  }
  // pos may equal the length here, as in "12:00:00.5" with no zone. The rest is then empty and
  // matches neither form below, so a time without a zone is refused.
  const std::string_view zone = s.substr(pos);
  if (zone == "Z" || zone == "z") return true;
  return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && digits(zone, 1, 2) && zone[3] == ':' &&
         digits(zone, 4, 2) && number(zone, 1, 2) <= 23 && number(zone, 4, 2) <= 59;
}

Error feed_invalid(std::string why) { return Error{ErrorKind::FeedInvalid, "invalid release description: " + why}; }

// `where` is put in front of the quoted key in the error only, for example
// platforms.linux-x86_64."url"; the lookup itself uses just the key in `object`.
std::expected<std::string, Error> text_field(const json& object, const char* key, std::string_view where) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return std::unexpected(feed_invalid(std::string(where) + "\"" + key + "\" is missing or not text"));
  }
  return it->get<std::string>();
}

// Two layers of result: an absent key or a JSON null is a success holding no text, while a value
// of another type is an error. Callers test the outer layer before they look at the inner one.
std::expected<std::optional<std::string>, Error> optional_text(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::unexpected(feed_invalid(std::string("\"") + key + "\" is not text"));
  return it->get<std::string>();
}

// ---- transfers ----

void curl_start() {
  // The static runs the global initialisation once, even when several threads arrive together, and
  // keeps its result. After a failure each later call throws again instead of retrying.
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (started != CURLE_OK) throw std::runtime_error("libcurl failed to initialise");
}

// These deleters let unique_ptr release libcurl's objects on each way out of fetch, including a
// rethrown handler exception.
struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Input of one fetch call. `accept` and `on_chunk` are borrowed pointers and must outlive the
// call, which they do because fetch blocks until the transfer ends; a null `on_chunk` means nobody
// is told about chunks.
struct Request {
  std::string url;
  const char* accept;
  std::chrono::milliseconds connect_timeout;
  std::optional<std::chrono::milliseconds> timeout;
  std::uint64_t max_bytes;
  const ChunkHandler* on_chunk;
  std::stop_token stop;
};

// The body is read only from an answer with a status from 200 to 299.
struct Response {
  long status = 0;
  std::vector<std::uint8_t> body;
};

bool success(long status) { return status >= 200 && status <= 299; }

// Why on_write ended the transfer. libcurl reports the same write error for both reasons, so its
// result code alone could not tell them apart.
enum class Stop { None, TooLarge, Unsuccessful };

// State shared by fetch and its callbacks during a single transfer. It points at the Request
// instead of copying it, and the callbacks receive it as their user pointer.
struct Progress {
  CURL* curl;
  const Request* request;
  Response response;
  // Set at the first chunk, so that status and announced size are examined once, before a byte is
  // stored.
  bool started = false;
  std::optional<std::uint64_t> total;
  Stop stop = Stop::None;
  std::exception_ptr failure;  // thrown by the chunk handler, rethrown after the transfer
};

// The final answer's Content-Length, when it is one plain number.
std::optional<std::uint64_t> content_length(CURL* curl) {
  curl_header* header = nullptr;
  // Request -1 selects the last answer, so lengths announced by earlier redirects don't count. A
  // header that appears more than once is treated as no announcement.
  if (curl_easy_header(curl, "Content-Length", 0, CURLH_HEADER, -1, &header) != CURLHE_OK || header->amount != 1) {
    return std::nullopt;
  }
  curl_header* chunked = nullptr;
  // With a transfer encoding, the length of the body is not given by Content-Length, so the total
  // is reported as unknown.
  if (curl_easy_header(curl, "Transfer-Encoding", 0, CURLH_HEADER, -1, &chunked) == CURLHE_OK) return std::nullopt;
  const std::string_view value(header->value);
  // The largest 19-digit number is below 2^64, so stoull cannot overflow; signs, spaces and lists
  // fail the digit test.
  if (value.empty() || value.size() > 19 || !digits(value, 0, value.size())) return std::nullopt;
  return std::stoull(std::string(value));
}

// Collects the body under the size limit. libcurl calls it once per chunk and passes 1 as the
// second argument, so `length` is the size in bytes. An answer without a body may never reach this
// function, which is why fetch reads the status again at the end.
std::size_t on_write(char* data, std::size_t, std::size_t length, void* user) {
  auto& p = *static_cast<Progress*>(user);
  try {
    if (!p.started) {
      p.started = true;
      curl_easy_getinfo(p.curl, CURLINFO_RESPONSE_CODE, &p.response.status);
      // The body of an unsuccessful answer is not wanted: the transfer is cut here, and fetch
      // still returns the status to its caller.
      if (!success(p.response.status)) {
        p.stop = Stop::Unsuccessful;
        return CURL_WRITEFUNC_ERROR;
      }
      p.total = content_length(p.curl);
      if (p.total && *p.total > p.request->max_bytes) {
        p.stop = Stop::TooLarge;
        return CURL_WRITEFUNC_ERROR;
      }
    }
    // Subtracting keeps the test free of overflow, and the stored size never exceeds max_bytes, so
    // the difference cannot wrap. With a limit of 1048576 and 1048000 bytes stored, a chunk of 576
    // fits and one of 577 ends the transfer. This also covers answers that announce no size or a
    // wrong one.
    if (length > p.request->max_bytes - p.response.body.size()) {
      p.stop = Stop::TooLarge;
      return CURL_WRITEFUNC_ERROR;
    }
    p.response.body.insert(p.response.body.end(), data, data + length);
    // The pointer may be null (check passes none) and the function behind it may be empty; calling
    // an empty std::function would throw.
    if (p.request->on_chunk && *p.request->on_chunk) (*p.request->on_chunk)(length, p.total);
    return length;
  } catch (...) {
    // An exception must not travel through libcurl's C frames, so it is parked here and fetch
    // rethrows it. This covers a failed allocation of the body as well as the handler's own
    // exceptions.
    p.failure = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
}

// libcurl calls this repeatedly during the transfer, also while no data arrives, so a stop request
// is noticed on a stalled connection. A nonzero result aborts with CURLE_ABORTED_BY_CALLBACK.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Progress*>(user)->request->stop.stop_requested() ? 1 : 0;
}

// Runs one GET and sorts its outcome. An answer outside 200..299 is not an Error here: it comes
// back as a Response with its status, because check and download treat it differently.
std::expected<Response, Error> fetch(const Request& request) {
  curl_start();
  std::unique_ptr<CURL, CurlFree> handle(curl_easy_init());
  if (!handle) throw std::runtime_error("libcurl could not make a transfer");
  CURL* curl = handle.get();
  Progress progress{.curl = curl, .request = &request, .response = {}};
  std::unique_ptr<curl_slist, ListFree> headers(
      curl_slist_append(nullptr, (std::string("Accept: ") + request.accept).c_str()));
  char error_text[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // https_address sees only the first address; this option holds the addresses libcurl reaches by
  // redirect to the same rule.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // no proxy from the environment
  // Keeps libcurl from using signals for its timeouts, which is required when transfers run on
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  if (request.timeout) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
  // Lets libcurl refuse an answer by its announced size; on_write counts the bytes actually
  // received.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &progress);
  // A default stop token can never be triggered, so the progress callback is installed only for a
  // token that can. NOPROGRESS has to be 0, or libcurl would not call it.
  if (request.stop.stop_possible()) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
  }
  detail::trust_test_ca(curl);

  const CURLcode code = curl_easy_perform(curl);
  // The order matters: an abort by on_write also makes `code` an error, so the reasons noted in
  // `progress` are examined before the code, or they would be reported as a plain Http failure.
  if (progress.failure) std::rethrow_exception(progress.failure);
  if (progress.stop == Stop::Unsuccessful) return std::move(progress.response);
  if (progress.stop == Stop::TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return std::unexpected(Error{ErrorKind::TooLarge, "the answer from " + request.url + " is larger than " +
                                                          std::to_string(request.max_bytes) + " bytes"});
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    return std::unexpected(Error{ErrorKind::Cancelled, "the transfer from " + request.url + " was stopped"});
  }
  if (code != CURLE_OK) {
    const std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    // The last field marks a timeout, of the connection or of the whole transfer.
    return std::unexpected(
        Error{ErrorKind::Http, "request to " + request.url + " failed: " + detail, code == CURLE_OPERATION_TIMEDOUT});
  }
  // Without a body on_write has not run and the status is still 0; a 204 gets its value here.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &progress.response.status);
  return std::move(progress.response);
}

// The address normalised, or why it is refused.
std::expected<std::string, Error> https_address(std::string_view address) {
  const auto parsed = url::parse(address);
  if (!parsed) return std::unexpected(Error{ErrorKind::BadUrl, "\"" + std::string(address) + "\" is not a URL"});
  if (parsed->scheme != "https") {
    return std::unexpected(Error{ErrorKind::InsecureUrl, "\"" + std::string(address) + "\" does not use https"});
  }
  return url::href(*parsed);
}

}  // namespace

std::expected<Release, Error> parse_feed(std::string_view body) {
  // The third argument turns exceptions off: malformed text gives a discarded value, tested next.
  const json feed = json::parse(body, nullptr, false);
  if (feed.is_discarded()) return std::unexpected(feed_invalid("not JSON"));
  if (!feed.is_object()) return std::unexpected(feed_invalid("not a JSON object"));

  Release release;
  // The mere presence of "version" decides. If it is there but not text, the description fails
  // even when "name" would be usable.
  const auto version_key = feed.contains("version") ? "version" : "name";
  auto version_text = text_field(feed, version_key, "");
  if (!version_text) return std::unexpected(feed_invalid("\"version\" (or \"name\") is missing or not text"));
  // A view into version_text, which has to stay alive until parse_version is done. "v2.4.3" is
  // read as "2.4.3".
  std::string_view version = *version_text;
  while (version.starts_with('v')) version.remove_prefix(1);
  auto parsed = parse_version(version);
  if (!parsed) return std::unexpected(feed_invalid(parsed.error()));
  release.version = std::move(*parsed);

  auto notes = optional_text(feed, "notes");
  if (!notes) return std::unexpected(notes.error());
  release.notes = std::move(*notes);
  auto pub_date = optional_text(feed, "pub_date");
  if (!pub_date) return std::unexpected(pub_date.error());
  if (*pub_date && !rfc3339(**pub_date))
    return std::unexpected(feed_invalid("\"pub_date\" is not an RFC 3339 date-time"));
  release.pub_date = std::move(*pub_date);

  // Points at the object that holds "url" and "signature": the feed itself or the entry found
  // below. It points into `feed`, so `feed` must outlive its use.
  const json* source = &feed;
  std::string where;
  // Once "platforms" exists, the top-level "url" and "signature" are not consulted, even if this
  // build has no entry.
  if (const auto platforms = feed.find("platforms"); platforms != feed.end()) {
    if (!platforms->is_object()) return std::unexpected(feed_invalid("\"platforms\" is not an object"));
    const auto entry = platforms->find(kPlatformKey);
    if (entry == platforms->end()) {
      return std::unexpected(
          Error{ErrorKind::NoPlatform, "the release description has no build for " + std::string(kPlatformKey)});
    }
    if (!entry->is_object()) return std::unexpected(feed_invalid("the entry for this platform is not an object"));
    source = &*entry;
    where = "platforms." + std::string(kPlatformKey) + ".";
  }
  auto url = text_field(*source, "url", where);
  if (!url) return std::unexpected(url.error());
  auto signature = text_field(*source, "signature", where);
  if (!signature) return std::unexpected(signature.error());
  // Only the syntax is judged here. An address with another scheme still gives a Release, and
  // download refuses it.
  const auto address = url::parse(*url);
  if (!address) return std::unexpected(feed_invalid("the archive address \"" + *url + "\" is not a URL"));
  release.url = url::href(*address);
  release.signature = std::move(*signature);
  return release;
}

std::expected<Settings, Error> parse_settings(std::string_view text) {
  const auto fail = [](std::string why) {
    return std::unexpected(Error{ErrorKind::Config, "the updater settings are unreadable: " + why});
  };
  const json settings = json::parse(text, nullptr, false);
  // A syntax error gives a discarded value, which is not an object either, so one test covers both
  // cases. An empty list of endpoints passes here and is refused by make_updater.
  if (!settings.is_object()) return fail("not a JSON object");
  Settings out;
  const auto endpoints = settings.find("endpoints");
  if (endpoints == settings.end() || !endpoints->is_array()) return fail("\"endpoints\" is not a list");
  for (const json& endpoint : *endpoints) {
    if (!endpoint.is_string()) return fail("an endpoint is not text");
    out.endpoints.push_back(endpoint.get<std::string>());
  }
  const auto pubkey = settings.find("pubkey");
  if (pubkey == settings.end() || !pubkey->is_string()) return fail("\"pubkey\" is not text");
  out.pubkey = pubkey->get<std::string>();
  return out;
}

std::expected<Updater, Error> make_updater(Options options) {
  if (options.endpoints.empty())
    return std::unexpected(Error{ErrorKind::NoEndpoint, "no release feed address is configured"});
  // Replaces each address by its normalised form in place. One bad address fails the whole call,
  // so an Updater never holds a partly checked list.
  for (std::string& endpoint : options.endpoints) {
    auto address = https_address(endpoint);
    if (!address) return std::unexpected(address.error());
    endpoint = std::move(*address);
  }
  return Updater(std::move(options));
}

// Each address ends in one of three ways: a final result, a remembered transfer failure, or a
// remembered refusal by status. Only the last two move on to the next address.
std::expected<std::optional<Release>, Error> check(const Updater& updater, std::stop_token stop) {
  const Options& options = updater.options();
  std::optional<Error> last_failure;
  std::string refusal = "no release feed address is configured";
  for (const std::string& endpoint : options.endpoints) {
    auto answer = fetch(Request{.url = endpoint,
                                .accept = "application/json",
                                .connect_timeout = options.connect_timeout,
                                .timeout = options.check_timeout,
                                .max_bytes = options.max_feed_bytes,
                                .on_chunk = nullptr,
                                .stop = stop});
    if (!answer) {
      // A stop applies to the whole check, so no further address is tried. An oversized answer is
      // final too, and is reported as an invalid feed.
      if (answer.error().kind == ErrorKind::Cancelled) return std::unexpected(answer.error());
      if (answer.error().kind == ErrorKind::TooLarge) return std::unexpected(feed_invalid(answer.error().description));
      last_failure = std::move(answer.error());
      continue;
    }
    // Has to precede the parsing: 204 also counts as success, and its empty body would fail as
    // JSON.
    if (answer->status == 204) return std::nullopt;
    if (!success(answer->status)) {
      refusal = "the release feed " + endpoint + " answered with status " + std::to_string(answer->status);
      continue;
    }
    const std::string_view body(reinterpret_cast<const char*>(answer->body.data()), answer->body.size());
    auto release = parse_feed(body);
    // A malformed description is final; later addresses are not asked for a better one.
    if (!release) return std::unexpected(release.error());
    // The default order includes build metadata, so 1.0.0+2 is offered to a running 1.0.0+1.
    const bool offered = options.comparator ? options.comparator(options.running, *release)
                                            : compare(release->version, options.running) > 0;
    if (!offered) return std::nullopt;
    return std::move(*release);
  }
  // A transfer failure outranks a refusal whatever their order: if the first address times out and
  // the second answers 503, the timeout is returned.
  if (last_failure) return std::unexpected(std::move(*last_failure));
  return std::unexpected(Error{ErrorKind::FeedUnavailable, refusal});
}

std::expected<std::vector<std::uint8_t>, Error> download(const Updater& updater, const Release& release,
                                                         const ChunkHandler& on_chunk, std::stop_token stop) {
  const Options& options = updater.options();
  // The address comes from the feed, where parse_feed accepts any scheme, so https is enforced
  // here before a connection is made.
  auto address = https_address(release.url);
  if (!address) return std::unexpected(address.error());
  auto answer = fetch(Request{.url = *address,
                              .accept = "application/octet-stream",
                              .connect_timeout = options.connect_timeout,
                              .timeout = release.download_timeout,
                              .max_bytes = options.max_archive_bytes,
                              .on_chunk = &on_chunk,
                              .stop = stop});
  if (!answer) return std::unexpected(answer.error());
  if (!success(answer->status)) {
    return std::unexpected(
        Error{ErrorKind::Network, "Download request failed with status: " + std::to_string(answer->status)});
  }
  // Runs on the complete body, so the chunk handler has already been told of all chunks when a bad
  // signature is found. The bytes are dropped on failure.
  if (auto verified = verify_signature(answer->body, release.signature, options.pubkey); !verified) {
    return std::unexpected(verified.error());
  }
  return std::move(answer->body);
}

}  // namespace platform::updater
