// Updates: the schedule and the check task that find, download and verify a release in the
// background, the five events that tell the page about it, the waiting release with its
// install command, and the update probe of the headless check.
//
// Error policy: failures of the updater component come back as values and become events,
// standard-error lines or answer texts; a blocking job that breaks off (throws) counts as a
// failure of its step. Nothing here throws into the run time.
#pragma once

#include "config/app_config.h"
#include "platform/runtime/runtime.h"
#include "platform/updater/updater.h"
#include "platform/webview/window_shell.h"

#include <asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace arkvel_lib::updates {

// Whether updates run in this launch; fixed at start-up.
enum class UpdateMode : std::uint8_t {
  Enabled = 0,
  Disabled = 1,  // headless-check mode
  DevBuild = 2,  // like Disabled, but a manual check says why nothing happens
};

// ---- events -------------------------------------------------------------------------------

inline constexpr std::string_view kAvailable = "updates://available";
inline constexpr std::string_view kProgress = "updates://progress";
inline constexpr std::string_view kReady = "updates://ready";
inline constexpr std::string_view kNone = "updates://none";
inline constexpr std::string_view kFailed = "updates://failed";

inline constexpr std::string_view kDevBuildSentence =
    "Отладочная сборка не обновляется — обновления приходят только в установленное приложение";

struct Announce {
  std::string version;
  std::optional<std::string> notes;
  bool manual = false;
  std::string to_json() const;
};

struct Progress {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::optional<int> percent;  // 0 to 100; none without a total (or with a total of 0)
  std::string to_json() const;
};

struct Failure {
  std::string message;
  bool visible = false;
  std::string to_json() const;
};

// The answer of `updates_pending`.
struct Pending {
  std::string version;
  std::optional<std::string> notes;
  std::string to_json() const;
};

// Where update events go. The program's sink hands them to the page; tests record them.
class EventSink {
public:
  virtual ~EventSink() = default;
  // Any thread. An event the page cannot take is lost; the caller goes on.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

// The program's sink: the window shell's application once the setup hook has bound it. Before
// that there is no page to listen, and events are dropped.
class AppEvents final : public EventSink {
public:
  void bind(platform::webview::App& app) { app_.store(&app); }
  void emit(std::string_view event, std::string payload_json) override;

private:
  std::atomic<platform::webview::App*> app_{nullptr};
};

// Decides which downloaded byte counts are announced: the first chunk always, then every
// change of the whole percentage; without an announced size only the first chunk.
class ProgressRule {
public:
  std::optional<Progress> next(std::uint64_t downloaded, std::optional<std::uint64_t> total);

private:
  static constexpr int kStart = -2;      // no real key takes it
  static constexpr int kNoPercent = -1;  // the key of every chunk without a size
  int key_ = kStart;
};

// ---- the updater component ----------------------------------------------------------------

// The updater component as the program uses it: its compiled-in settings, the running version,
// and its operations (the platform's in the program; tests give their own). The operations
// block their thread.
struct Component {
  std::expected<platform::updater::Settings, platform::updater::Error> settings;
  platform::updater::Version running;

  std::function<std::expected<std::optional<platform::updater::Release>, platform::updater::Error>(
      const platform::updater::Updater&, std::stop_token)>
      check;
  std::function<std::expected<std::vector<std::uint8_t>, platform::updater::Error>(
      const platform::updater::Updater&, const platform::updater::Release&, const platform::updater::ChunkHandler&,
      std::stop_token)>
      download;
  // Puts the release's program in place of the running one; answers the program to start.
  std::function<std::expected<std::filesystem::path, platform::updater::Error>(std::span<const std::uint8_t> archive)>
      install;
  // Starts `program` in place of this process; answers only when it could not.
  std::function<std::expected<void, platform::updater::Error>(const std::filesystem::path& program)> restart;

  // The component of the program: the "updater" settings and the version of `config`.
  static Component system(const config::AppConfig& config);
};

// The program's installation: puts the program of `archive` in place of `executable` (the
// running program's file, in Component::system) and answers the program to start.
std::expected<std::filesystem::path, platform::updater::Error> install_over(std::span<const std::uint8_t> archive,
                                                                            const std::filesystem::path& executable);

// Given the offered version's text and whether it is newer than the running one: whether the
// release is offered.
using Comparator = std::function<bool(const std::string& offered, bool newer)>;

// An updater with the program's limits (30 s for the check, 15 s to connect), the compiled-in
// feed or `feed_override` in its place, and `comparator` when given. Fails with the component's
// failure: unreadable settings, no feed, an address that does not parse or is not https.
std::expected<platform::updater::Updater, platform::updater::Error> updater(
    const Component& component, const std::optional<std::string>& feed_override, Comparator comparator);

// Called after every chunk with the bytes received so far and the announced size.
using ProgressFn = std::function<void(std::uint64_t downloaded, std::optional<std::uint64_t> total)>;

// Downloads `release` on the blocking pool within 1200 s and verifies its signature; answers the
// archive or the component's failure. Cancelling the awaiting task stops the transfer.
asio::awaitable<std::expected<std::vector<std::uint8_t>, platform::updater::Error>> download(
    platform::runtime::Runtime& runtime, std::shared_ptr<const Component> component, platform::updater::Updater updater,
    platform::updater::Release release, ProgressFn progress);

// ---- shared state -------------------------------------------------------------------------

// A downloaded, verified release and its archive; memory only.
struct Waiting {
  platform::updater::Release release;
  std::vector<std::uint8_t> archive;
};

struct UpdateStateInit {
  UpdateMode mode = UpdateMode::Enabled;
  std::shared_ptr<const Component> component;
  std::shared_ptr<EventSink> events;
};

// The update machinery of the process: one, made by start-up, shared by reference counting.
class UpdateState {
public:
  UpdateState(platform::runtime::Runtime& runtime, UpdateStateInit init);

  const UpdateMode mode;
  // True while a check task runs; taken by compare-and-swap, cleared by the task that took it.
  std::atomic<bool> checking{false};
  const std::shared_ptr<const Component> component;
  const std::shared_ptr<EventSink> events;
  platform::runtime::Runtime& runtime;

  // The waiting release; each call holds the lock only for its own short step.
  std::optional<Pending> pending() const;
  std::optional<Waiting> take_pending();
  void put_pending(Waiting waiting);  // replaces whatever waits

private:
  mutable std::mutex pending_mutex_;  // guards pending_
  std::optional<Waiting> pending_;
};

// ---- schedule and checks ------------------------------------------------------------------

struct ScheduleTimes {
  std::chrono::milliseconds first{30'000};    // from schedule() to the first check
  std::chrono::milliseconds period{300'000};  // from the start of one check to the next
};

// Waits until a moment of the steady clock: a timer of the run time in the program.
using WaitUntil = std::function<asio::awaitable<void>(std::chrono::steady_clock::time_point)>;
asio::awaitable<void> timer_wait(std::chrono::steady_clock::time_point at);

// Starts the scheduled checks when updates are enabled; once per process.
void schedule(std::shared_ptr<UpdateState> state, ScheduleTimes times = {}, WaitUntil wait = timer_wait);

// Starts a check task and returns at once. Disabled: nothing; a development build answers a
// manual check with the failure event that says why.
void check_now(std::shared_ptr<UpdateState> state, bool manual);

// The check task: reads the feed, downloads and verifies an offered release into `pending`, and
// tells the page by events. Ends at once, silently, while another check runs.
asio::awaitable<void> check(std::shared_ptr<UpdateState> state, bool manual);

// ---- the waiting release ------------------------------------------------------------------

// The waiting release's version and notes; none when updates are off or nothing waits. Main thread.
std::optional<Pending> updates_pending(const UpdateState& state);

// Installs the waiting release and restarts into it, so on success it never answers. Fails with
// the Russian text for the page; a failed installation puts the release back.
asio::awaitable<std::expected<void, std::string>> updates_install(std::shared_ptr<UpdateState> state);

// ---- the update probe ---------------------------------------------------------------------

// "1,5 МБ": the size in mebibytes with one decimal and a decimal comma.
std::string megabytes(std::uint64_t bytes);

// Reads the feed (or `feed_override`), downloads and verifies an offered release (also one that
// is not newer when `any`) and drops it. Answers the result line, or the failure line as the
// error. Keeps nothing, sends no event. Cancelling the awaiting task stops a running transfer.
asio::awaitable<std::expected<std::string, std::string>> probe(platform::runtime::Runtime& runtime,
                                                               std::shared_ptr<const Component> component,
                                                               std::optional<std::string> feed_override, bool any);

}  // namespace arkvel_lib::updates
