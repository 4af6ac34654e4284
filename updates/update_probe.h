// The update-probe run of the headless check: with ARKVEL_UPDATE_PROBE the headless check reads
// the release feed, downloads and verifies an offered release, and installs nothing.
#pragma once

#include "platform/webview/window_shell.h"
#include "updates/updates.h"

#include <asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace arkvel_lib::headless {

// ARKVEL_UPDATE_ENDPOINT: no override when unset, not UTF-8 or blank; else the normalised https
// address, or the failure line's text.
std::expected<std::optional<std::string>, std::string> parse_update_endpoint(const char* value);

// Prints the probe's header and lines; true when the probe succeeded and the window stayed hidden.
// `any`: download whatever the feed offers, also a release that is not newer.
asio::awaitable<bool> check_updates(platform::webview::App& app, std::shared_ptr<updates::UpdateState> updates,
                                    bool any);

}  // namespace arkvel_lib::headless
