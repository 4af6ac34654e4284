// Stand-ins for the update tests: a sink that records events and a release server whose feed,
// archive and installation the test decides, behind the updater component's operations.
#pragma once

#include "updates/updates.h"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace updates_test {

namespace pu = platform::updater;
namespace up = arkvel_lib::updates;

using Event = std::pair<std::string, std::string>;  // name, payload JSON

class Recorder final : public up::EventSink {
public:
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), std::move(payload_json));
    changed_.notify_all();
  }
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Waits until `count` events arrived; false after two seconds without them.
  bool wait_for(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(2), [&] { return events_.size() >= count; });
  }

private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Event> events_;
};

// A one-shot signal between threads.
class Gate {
public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return open_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

inline pu::Release release(const char* version, std::optional<std::string> notes = std::nullopt) {
  return pu::Release{.version = *pu::parse_version(version),
                     .notes = std::move(notes),
                     .pub_date = std::nullopt,
                     .url = "https://releases.invalid/arkvel.tar.gz",
                     .signature = "c2ln",
                     .download_timeout = std::nullopt};
}

inline pu::Error failure(pu::ErrorKind kind, std::string description, bool timed_out = false) {
  return pu::Error{kind, std::move(description), timed_out};
}

// The release server and the installer, as the test sets them up.
struct Server {
  std::optional<pu::Release> offered;  // none: the feed offers nothing
  std::optional<pu::Error> check_failure;
  std::vector<std::size_t> chunks = {100};   // how the archive arrives
  std::optional<std::uint64_t> total = 100;  // the announced size
  std::optional<pu::Error> download_failure;
  std::function<void()> during_check;  // runs inside the check (to hold it)
  std::function<void(std::stop_token)> during_download;
  std::function<std::expected<std::filesystem::path, pu::Error>()> install = [] {
    return std::filesystem::path("/opt/tesmara/arkvel");
  };

  std::atomic<int> checks{0}, downloads{0}, installs{0};
  std::mutex mutex;  // guards the records below
  std::vector<std::string> endpoints_read;
  std::vector<std::chrono::steady_clock::time_point> check_starts;
  std::optional<std::chrono::milliseconds> download_limit;
  std::vector<std::filesystem::path> restarts;
};

// The component over `server`. The check offers like the real one: through the comparator when
// there is one, else when the release is newer than the running version.
inline std::shared_ptr<const up::Component> component(std::shared_ptr<Server> server) {
  up::Component c;
  c.settings = pu::Settings{{"https://feed.invalid/updates/latest.json"}, "cHVibGljIGtleQ=="};
  c.running = *pu::parse_version("2.4.2");
  c.check = [server](const pu::Updater& updater,
                     std::stop_token) -> std::expected<std::optional<pu::Release>, pu::Error> {
    {
      std::lock_guard lock(server->mutex);
      server->check_starts.push_back(std::chrono::steady_clock::now());
      server->endpoints_read = updater.options().endpoints;
    }
    ++server->checks;
    if (server->during_check) server->during_check();
    if (server->check_failure) return std::unexpected(*server->check_failure);
    if (!server->offered) return std::nullopt;
    const pu::Options& options = updater.options();
    const bool offer = options.comparator ? options.comparator(options.running, *server->offered)
                                          : pu::compare(server->offered->version, options.running) > 0;
    if (!offer) return std::nullopt;
    return *server->offered;
  };
  c.download = [server](const pu::Updater&, const pu::Release& release, const pu::ChunkHandler& on_chunk,
                        std::stop_token stop) -> std::expected<std::vector<std::uint8_t>, pu::Error> {
    ++server->downloads;
    {
      std::lock_guard lock(server->mutex);
      server->download_limit = release.download_timeout;
    }
    if (server->during_download) server->during_download(stop);
    if (stop.stop_requested()) return std::unexpected(failure(pu::ErrorKind::Cancelled, "stopped"));
    std::vector<std::uint8_t> bytes;
    for (std::size_t length : server->chunks) {
      bytes.resize(bytes.size() + length, 0x5a);
      on_chunk(length, server->total);
    }
    if (server->download_failure) return std::unexpected(*server->download_failure);
    return bytes;
  };
  c.install = [server](std::span<const std::uint8_t>) {
    ++server->installs;
    return server->install();
  };
  c.restart = [server](const std::filesystem::path& program) -> std::expected<void, pu::Error> {
    std::lock_guard lock(server->mutex);
    server->restarts.push_back(program);
    return {};  // a real restart never comes back
  };
  return std::make_shared<const up::Component>(std::move(c));
}

// Runs a task on the run time and waits for its end.
template <class T>
T finish(platform::runtime::Runtime& runtime, asio::awaitable<T> task) {
  return asio::co_spawn(runtime.executor(), std::move(task), asio::use_future).get();
}

}  // namespace updates_test
