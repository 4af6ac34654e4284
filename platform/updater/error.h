#pragma once
// Failures of the updater component, by kind. Every failure carries the component's own
// English description (for standard error and the update probe, never for the page);
// `describe` gives the Russian sentence the page shows.

#include <string>

namespace platform::updater {

enum class ErrorKind {
  Config,            // the compiled-in updater settings cannot be read
  NoEndpoint,        // no feed address configured
  BadUrl,            // an address that does not parse
  InsecureUrl,       // an address that does not use https
  Http,              // the transfer failed: no connection, TLS, time-out, unreadable answer
  Network,           // the archive download was answered with a status outside 200..299
  FeedUnavailable,   // no feed address answered with a status from 200 to 299
  FeedInvalid,       // the answer is no release description (JSON, version, address, date)
  NoPlatform,        // the release description has no build for this platform
  TooLarge,          // the archive is larger than the download allows
  Cancelled,         // the caller stopped the transfer
  Signature,         // the signature did not verify, or is not base64 or not text
  ArchiveInvalid,    // the archive holds something other than the one program file
  ArchiveNoProgram,  // the archive holds no program
  Io,                // reading or writing the program's folder failed
  Restart,           // the installed program could not be started
};

struct Error {
  ErrorKind kind;
  std::string description;
  bool timed_out = false;  // only for Http: the connect or whole-transfer limit passed
};

// The Russian sentence for the user.
std::string describe(const Error& error);

}  // namespace platform::updater
