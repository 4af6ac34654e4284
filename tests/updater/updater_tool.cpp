// Test-only program: the updater component of a test build (it trusts the test CA),
// driven from the https tests. Prints one JSON object on standard output.
//
//   updater_tool check|download --feed URL [--feed URL...] --pubkey BASE64
//       [--running VERSION] [--check-timeout-ms N] [--download-timeout-ms N] [--max-bytes N]
//       [--stop-after-ms N]
//
// "check" answers the offered release or none; "download" also downloads and verifies
// an offered release and lists the chunk handler's calls.

#include "platform/updater/updater.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace platform::updater;
using json = nlohmann::ordered_json;

// Without a default case the compiler can warn about an ErrorKind that has no name here; such a
// value would print as "?".
const char* kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Config:
      return "Config";
    case ErrorKind::NoEndpoint:
      return "NoEndpoint";
    case ErrorKind::BadUrl:
      return "BadUrl";
    case ErrorKind::InsecureUrl:
      return "InsecureUrl";
    case ErrorKind::Http:
      return "Http";
    case ErrorKind::Network:
      return "Network";
    case ErrorKind::FeedUnavailable:
      return "FeedUnavailable";
    case ErrorKind::FeedInvalid:
      return "FeedInvalid";
    case ErrorKind::NoPlatform:
      return "NoPlatform";
    case ErrorKind::TooLarge:
      return "TooLarge";
    case ErrorKind::Cancelled:
      return "Cancelled";
    case ErrorKind::Signature:
      return "Signature";
    case ErrorKind::ArchiveInvalid:
      return "ArchiveInvalid";
    case ErrorKind::ArchiveNoProgram:
      return "ArchiveNoProgram";
    case ErrorKind::Io:
      return "Io";
    case ErrorKind::Restart:
      return "Restart";
  }
  return "?";
}

// Status 0 says that an answer was printed, even when that answer is an error. Status 2 is kept
// for wrong usage, where standard output stays empty.
int answer(const json& out) {
  std::cout << out.dump() << std::endl;
  return 0;
}

// A failure after the offer passes in the object built so far: "result" changes from "offered" to
// "error", while the version, notes, address and chunks stay in it.
int failure(const Error& error, json out = json::object()) {
  out["result"] = "error";
  out["kind"] = kind_name(error.kind);
  out["description"] = error.description;
  out["timed_out"] = error.timed_out;
  out["sentence"] = describe(error);
  return answer(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: updater_tool check|download --feed URL --pubkey BASE64 [options]\n";
    return 2;
  }
  const std::string_view command = argv[1];
  Options options;
  options.running = *parse_version("2.4.2");
  // Kept out of options because this limit belongs to the Release, which exists only after the
  // check.
  std::optional<std::chrono::milliseconds> download_timeout;
  std::optional<std::chrono::milliseconds> stop_after;
  // Each option takes one value, hence steps of two; the bound on i + 1 keeps argv[i + 1] within
  // the arguments.
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--feed") {
      // --feed may be repeated, and the endpoints keep the order of the command line.
      options.endpoints.push_back(value);
    } else if (name == "--pubkey") {
      options.pubkey = value;
    } else if (name == "--running") {
      options.running = *parse_version(value);
    } else if (name == "--check-timeout-ms") {
      options.check_timeout = std::chrono::milliseconds(std::stoll(value));
    } else if (name == "--download-timeout-ms") {
      download_timeout = std::chrono::milliseconds(std::stoll(value));
    } else if (name == "--stop-after-ms") {
      stop_after = std::chrono::milliseconds(std::stoll(value));
    } else if (name == "--max-bytes") {
      options.max_archive_bytes = std::stoull(value);
    } else {
      std::cerr << "unknown option " << name << "\n";
      return 2;
    }
  }

  const auto updater = make_updater(options);
  if (!updater) return failure(updater.error());
  const auto offered = check(*updater);
  if (!offered) return failure(offered.error());
  // The outer result tells whether the check worked, the inner optional whether it found a
  // release. Nothing on offer is therefore an ordinary answer and not an error.
  if (!*offered) return answer({{"result", "none"}});
  Release release = **offered;
  // Replaces whatever limit check() put in the release; without --download-timeout-ms the limit is
  // cleared.
  release.download_timeout = download_timeout;
  json out = {{"result", "offered"},
              {"version", to_string(release.version)},
              {"notes", release.notes ? json(*release.notes) : json(nullptr)},
              {"url", release.url}};
  if (command == "check") return answer(out);

  // Stands in for a caller that abandons the download.
  std::stop_source stop;
  // Declared after `stop` so that it is destroyed first: its destructor joins the thread while the
  // stop source that the thread refers to still exists.
  std::jthread stopper;
  if (stop_after) {
    stopper = std::jthread([&stop, after = *stop_after](std::stop_token cancelled) {
      std::mutex m;
      std::unique_lock lock(m);
      // Nobody notifies this condition and its predicate stays false, so the wait ends in two
      // ways: the time runs out, or the jthread's destructor requests a stop. The second keeps a
      // download that ends early from holding up the exit for the rest of the delay.
      std::condition_variable_any().wait_for(lock, cancelled, after, [] { return false; });
      stop.request_stop();
    });
  }
  json chunks = json::array();
  const auto archive = download(
      *updater, release,
      [&](std::size_t length, std::optional<std::uint64_t> total) {
        // Each call adds a pair: 100 bytes of an announced 250 give [100,250], and [100,null] when
        // no size was announced.
        chunks.push_back({length, total ? json(*total) : json(nullptr)});
      },
      stop.get_token());
  // Stored before the result is examined, so a failed or stopped download also lists the chunks
  // that did arrive.
  out["chunks"] = chunks;
  if (!archive) return failure(archive.error(), out);
  out["result"] = "downloaded";
  out["bytes"] = archive->size();
  return answer(out);
}
