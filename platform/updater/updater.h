#pragma once
// The updater component: reads the release feed, downloads an offered release's archive
// and verifies its signature. Installing the archive is platform/updater/install.h.
//
// Every transfer is https only (also after redirects), ignores proxy settings of the
// environment, sends no credentials and no headers of the program's own server
// requests, and never logs. The calls block their thread; a stop token ends a running
// transfer early.
//
// Error policy: input-dependent failures (network, feed, archive, signature) come back
// as an Error by kind; broken infrastructure (libcurl or libsodium failing to start)
// throws.

#include "platform/updater/error.h"
#include "platform/updater/version.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::updater {

// This build's key in the feed's "platforms".
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

// An offered release as the feed describes it.
struct Release {
  Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // RFC 3339, as the feed wrote it
  std::string url;                      // the archive's address, normalised
  std::string signature;                // base64 of the text of a minisign signature of the archive
  // The whole download's time limit; none: only the connect limit applies.
  std::optional<std::chrono::milliseconds> download_timeout;
};

// Reads one release description: "version" (or "name"; leading "v"s ignored), optional
// "notes" and "pub_date", and "url" and "signature" from "platforms" under kPlatformKey,
// or at the top level when there is no "platforms". Fails with NoPlatform when
// "platforms" lacks this build, otherwise with FeedInvalid.
std::expected<Release, Error> parse_feed(std::string_view body);

// The compiled-in settings: {"endpoints": [addresses], "pubkey": "base64"}.
struct Settings {
  std::vector<std::string> endpoints;
  std::string pubkey;
};

// Fails with Config when the text is not that object.
std::expected<Settings, Error> parse_settings(std::string_view json);

// Whether the feed's release is to be offered, given the running version.
using Comparator = std::function<bool(const Version& running, const Release& offered)>;

struct Options {
  std::vector<std::string> endpoints;  // feed addresses, tried in order
  std::string pubkey;                  // base64 of a minisign public-key file
  Version running;
  std::chrono::milliseconds check_timeout{30'000};    // one whole feed request
  std::chrono::milliseconds connect_timeout{15'000};  // every connection
  std::uint64_t max_feed_bytes = std::uint64_t{1} << 20;
  std::uint64_t max_archive_bytes = std::uint64_t{512} << 20;
  Comparator comparator;  // empty: offered when greater than `running`
};

class Updater {
public:
  const Options& options() const { return options_; }

private:
  friend std::expected<Updater, Error> make_updater(Options options);
  explicit Updater(Options options) : options_(std::move(options)) {}
  Options options_;
};

// Fails with NoEndpoint without a feed address, BadUrl for an address that does not
// parse, InsecureUrl for one that is not https. Addresses are kept normalised.
std::expected<Updater, Error> make_updater(Options options);

// Reads the feed: the first address that answers 204 (nothing to offer) or 200..299
// decides; a release is answered when the comparator offers it. Fails with the last
// transfer failure, else FeedUnavailable when no address answered 200..299, or with a
// failure of parse_feed, or Cancelled.
std::expected<std::optional<Release>, Error> check(const Updater& updater, std::stop_token stop = {});

// Called after every received chunk of the archive with its length and the size the
// answer announced (its Content-Length, when valid).
using ChunkHandler = std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

// Downloads the release's archive into memory and verifies its signature. Fails with
// BadUrl or InsecureUrl for the address, Http for a failed transfer (timed_out after the
// release's limit or the connect limit), Network ("... status: N") for an answer outside
// 200..299, TooLarge past max_archive_bytes, Cancelled, or a failure of verify_signature.
std::expected<std::vector<std::uint8_t>, Error> download(const Updater& updater, const Release& release,
                                                         const ChunkHandler& on_chunk, std::stop_token stop = {});

}  // namespace platform::updater
