/*
 * Takes an update from the feed to the running program in stages: a schedule or a manual request
 * starts a check, the check downloads an offered release and parks it in the shared state, and a
 * later install takes it out, installs it and restarts. Blocking work runs on the runtime's pool
 * while coroutines await it, and the platform updater is reached through the component's
 * replaceable functions. The checking flag keeps checks from overlapping; the pending slot, under
 * its mutex, holds at most one release. The probe shares the updater setup and the download but
 * touches neither flag nor slot.
 */
#include "updates/updates.h"

#include "platform/updater/install.h"
#include "platform/updater/version.h"
#include "updates/release_key.h"

#include <asio/cancellation_signal.hpp>
#include <asio/cancellation_state.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace arkvel_lib::updates {

namespace pu = platform::updater;
using json = nlohmann::ordered_json;

namespace {

constexpr auto kCheckLimit = std::chrono::seconds(30);
constexpr auto kConnectLimit = std::chrono::seconds(15);
// Set on the release in download(), unlike the two limits above, which go into the updater's
// options.
constexpr auto kDownloadLimit = std::chrono::seconds(1200);

json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// A blocking job that threw: a failure of its step, in the component's terms.
pu::Error broke_off(const std::string& text) {
  return pu::Error{pu::ErrorKind::Cancelled, "the update job broke off: " + text};
}

// Runs `job(stop_token)` on the blocking pool. Cancelling the awaiting task (a time limit around
// it) asks the job to stop, so an abandoned transfer ends instead of running on unseen.
template <class F>
auto stoppable(platform::runtime::Runtime& runtime, F job)
    -> asio::awaitable<std::expected<std::invoke_result_t<F&, std::stop_token>, std::string>> {
  // Shared by the cancellation handler and the job, because the job may still be running when the
  // awaiting coroutine's frame is gone.
  auto stop = std::make_shared<std::stop_source>();
  asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
  if (auto slot = cancellation.slot(); slot.is_connected())
    slot.assign([stop](asio::cancellation_type) { stop->request_stop(); });
  // The token is fetched when the job starts, so a stop requested while it was still queued is
  // already visible to it.
  auto bound = [stop, job = std::move(job)]() mutable { return job(stop->get_token()); };
  auto running = runtime.blocking(std::move(bound));
  co_return co_await std::move(running);
}

// Clears the busy flag on every way out of the check task, also when the task is dropped.
class ClearOnExit {
public:
  explicit ClearOnExit(std::atomic<bool>& flag) : flag_(flag) {}
  ~ClearOnExit() { flag_.exchange(false); }
  // A copy's destructor would clear the flag a second time, possibly while a later check holds it.
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
  std::atomic<bool>& flag_;
};

Announce announce(const pu::Release& release, bool manual) {
  return Announce{pu::to_string(release.version), release.notes, manual};
}

void check_failed(const UpdateState& state, const pu::Error& error, bool manual) {
  std::fprintf(stderr, "Tesmara: проверка обновлений не прошла: %s\n", error.description.c_str());
  // `manual` fills the `visible` field: the failure of a scheduled check is still emitted, but
  // with visible false. The raw description goes to standard error, the event gets the text from
  // describe().
  state.events->emit(kFailed, Failure{pu::describe(error), manual}.to_json());
}

std::string failure_text(const std::string& what, const pu::Error& error) {
  return what + ": " + pu::describe(error) + " (" + error.description + ")";
}

asio::awaitable<void> schedule_loop(std::shared_ptr<UpdateState> state, std::chrono::steady_clock::time_point next,
                                    std::chrono::milliseconds period, WaitUntil wait) {
  for (;;) {
    co_await wait(next);
    // Start to start: a check still running makes the next one end at once.
    state->runtime.spawn(check(state, false));
    // Added to the planned time and not to the moment of waking, so delays do not add up: with a
    // first check due at 10 s and a period of 60 s, the next are due at 70 s and 130 s even if the
    // first woke late.
    next += period;
  }
}

}  // namespace

// ---- events -------------------------------------------------------------------------------

std::string Announce::to_json() const {
  return json{{"version", version}, {"notes", optional_text(notes)}, {"manual", manual}}.dump();
}

// An unknown total or percent is written as null and not left out, so a reader finds the same
// three keys in each progress event.
std::string Progress::to_json() const {
  return json{{"downloaded", downloaded},
              {"total", total ? json(*total) : json(nullptr)},
              {"percent", percent ? json(*percent) : json(nullptr)}}
      .dump();
}

std::string Failure::to_json() const { return json{{"message", message}, {"visible", visible}}.dump(); }

std::string Pending::to_json() const { return json{{"version", version}, {"notes", optional_text(notes)}}.dump(); }

void AppEvents::emit(std::string_view event, std::string payload_json) {
  // The pointer is loaded once, so the null test and the call use the same app. While no app is
  // set, the event is dropped.
  if (platform::webview::App* app = app_.load()) app->emit(event, std::move(payload_json));
}

// Yields an event only when the whole percent differs from the last one: with a total of 1000, 505
// bytes give 50, 509 give 50 again and return nothing, and 510 give 51. A missing or zero total
// maps to kNoPercent, so a run of such chunks yields one event at most.
std::optional<Progress> ProgressRule::next(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
  std::optional<int> percent;
  if (total && *total != 0) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // Multiplying first keeps the whole percents that an integer division would lose. Where the
    // product would wrap, it is pinned to the maximum instead.
    const std::uint64_t scaled = downloaded > kMax / 100 ? kMax : downloaded * 100;
    // A transfer longer than its declared total stays at 100: 1200 of 1000 bytes makes 120, which
    // is cut.
    percent = static_cast<int>(std::min<std::uint64_t>(scaled / *total, 100));
  }
  const int key = percent.value_or(kNoPercent);
  if (key == key_) return std::nullopt;
  key_ = key;
  return Progress{downloaded, total, percent};
}

// ---- the updater component ----------------------------------------------------------------

Component Component::system(const config::AppConfig& config) {
  // Configuration errors do not stop construction. They are kept in `settings`, and updater()
  // returns them when a check or a probe tries to build its updater.
  Component component;
  const auto entry = std::ranges::find(config.components, std::string("updater"), &config::ComponentSettings::name);
  if (entry == config.components.end())
    component.settings = std::unexpected(pu::Error{pu::ErrorKind::Config, "the updater settings are missing"});
  else
    component.settings = pu::parse_settings(entry->json);
  if (component.settings) component.settings->pubkey = release_pubkey(std::move(component.settings->pubkey));
  // Done after the settings, so an unreadable program version replaces whatever they held, even an
  // earlier error: without a running version there is nothing to compare a release with.
  if (auto running = pu::parse_version(config.version))
    component.running = std::move(*running);
  else
    component.settings = std::unexpected(pu::Error{pu::ErrorKind::Config, "the program's version: " + running.error()});

  component.check = [](const pu::Updater& updater, std::stop_token stop) { return pu::check(updater, stop); };
  component.download = [](const pu::Updater& updater, const pu::Release& release, const pu::ChunkHandler& on_chunk,
                          std::stop_token stop) { return pu::download(updater, release, on_chunk, stop); };
  component.install = [](std::span<const std::uint8_t> archive) -> std::expected<std::filesystem::path, pu::Error> {
    // Looked up when an install runs, not when the component is built; a failure here returns
    // before install_over is called.
    auto executable = pu::current_executable();
    if (!executable) return std::unexpected(executable.error());
    return install_over(archive, *executable);
  };
  component.restart = [](const std::filesystem::path& program) { return pu::restart(program); };
  return component;
}

std::expected<std::filesystem::path, pu::Error> install_over(std::span<const std::uint8_t> archive,
                                                             const std::filesystem::path& executable) {
  std::filesystem::path installed;
  auto done = pu::install(archive, executable, [&installed](const std::filesystem::path& program) {
    installed = program;  // the task restarts once the job is over
    return std::expected<void, pu::Error>{};
  });
  if (!done) return std::unexpected(done.error());
  return installed;
}

std::expected<pu::Updater, pu::Error> updater(const Component& component,
                                              const std::optional<std::string>& feed_override, Comparator comparator) {
  if (!component.settings) return std::unexpected(component.settings.error());
  pu::Options options;
  // An override replaces the whole configured list, so the configured endpoints are not a fallback
  // for it. The key still comes from the settings.
  options.endpoints = feed_override ? std::vector<std::string>{*feed_override} : component.settings->endpoints;
  options.pubkey = component.settings->pubkey;
  options.running = component.running;
  options.check_timeout = kCheckLimit;
  options.connect_timeout = kConnectLimit;
  // An empty comparator leaves the option at its default. Otherwise the adapter passes on the
  // offered version as text and whether it is strictly greater: 1.4.0 offered to a running 1.4.0
  // gives false.
  if (comparator) {
    options.comparator = [comparator = std::move(comparator)](const pu::Version& running, const pu::Release& offered) {
      return comparator(pu::to_string(offered.version), pu::compare(offered.version, running) > 0);
    };
  }
  return pu::make_updater(std::move(options));
}

asio::awaitable<std::expected<std::vector<std::uint8_t>, pu::Error>> download(
    platform::runtime::Runtime& runtime, std::shared_ptr<const Component> component, pu::Updater updater,
    pu::Release release, ProgressFn progress) {
  // `release` is this coroutine's own copy, so the caller's object keeps its limit.
  release.download_timeout = kDownloadLimit;
  auto job = [component = std::move(component), updater = std::move(updater), release = std::move(release),
              progress = std::move(progress)](std::stop_token stop) {
    std::uint64_t received = 0;
    const pu::ChunkHandler on_chunk = [&](std::size_t length, std::optional<std::uint64_t> total) {
      // The updater reports the length of each chunk, while `progress` expects the sum so far:
      // chunks of 100 and 50 bytes are passed on as 100 and 150.
      received += length;
      // May be empty: the probe passes nullptr.
      if (progress) progress(received, total);
    };
    return component->download(updater, release, on_chunk, stop);
  };
  auto transfer = stoppable(runtime, std::move(job));
  auto done = co_await std::move(transfer);
  // The outer result is an error when the job itself threw; the inner one is the download's own
  // answer and is handed on unchanged.
  if (!done) co_return std::unexpected(broke_off(done.error()));
  co_return std::move(*done);
}

// ---- shared state -------------------------------------------------------------------------

UpdateState::UpdateState(platform::runtime::Runtime& runtime_, UpdateStateInit init)
    : mode(init.mode), component(std::move(init.component)), events(std::move(init.events)), runtime(runtime_) {}

std::optional<Pending> UpdateState::pending() const {
  std::lock_guard lock(pending_mutex_);
  if (!pending_) return std::nullopt;
  // Copies out the version and notes while the lock is held, since another task may take or
  // replace the release right after; the archive stays behind.
  return Pending{pu::to_string(pending_->release.version), pending_->release.notes};
}

std::optional<Waiting> UpdateState::take_pending() {
  std::lock_guard lock(pending_mutex_);
  // Empties the slot in the same locked step. The caller then owns the release and has to put it
  // back if it should stay installable.
  return std::exchange(pending_, std::nullopt);
}

void UpdateState::put_pending(Waiting waiting) {
  // Declared before the lock and so destroyed after it: a replaced release, archive bytes
  // included, is freed once the mutex is open again.
  std::optional<Waiting> dropped;
  std::lock_guard lock(pending_mutex_);
  dropped = std::exchange(pending_, std::move(waiting));
}

// ---- schedule and checks ------------------------------------------------------------------

asio::awaitable<void> timer_wait(std::chrono::steady_clock::time_point at) {
  // Takes a point in time, not a duration. A point already past completes at once, which lets
  // schedule_loop catch up after a delay.
  asio::steady_timer timer(co_await asio::this_coro::executor, at);
  co_await timer.async_wait(asio::use_awaitable);
}

void schedule(std::shared_ptr<UpdateState> state, ScheduleTimes times, WaitUntil wait) {
  if (state->mode != UpdateMode::Enabled) return;
  // Counted from this call, not from when the task gets to run.
  const auto first = std::chrono::steady_clock::now() + times.first;
  // Taken before the move below, which leaves `state` null.
  auto& runtime = state->runtime;
  runtime.spawn(schedule_loop(std::move(state), first, times.period, std::move(wait)));
}

void check_now(std::shared_ptr<UpdateState> state, bool manual) {
  switch (state->mode) {
    case UpdateMode::Enabled: {
      auto& runtime = state->runtime;
      runtime.spawn(check(std::move(state), manual));
      break;
    }
    case UpdateMode::Disabled:
      break;
    case UpdateMode::DevBuild:
      // Of the two modes that run no check, this one still answers a manual request, with a
      // failure marked visible.
      if (manual) state->events->emit(kFailed, Failure{std::string(kDevBuildSentence), true}.to_json());
      break;
  }
}

asio::awaitable<void> check(std::shared_ptr<UpdateState> state, bool manual) {
  bool idle = false;
  if (!state->checking.compare_exchange_strong(idle, true)) co_return;  // the running check owns the flag
  // Created only after the flag was won. Placed above the exchange, it would clear the flag of the
  // check that is still running when this one returns.
  ClearOnExit busy(state->checking);
  EventSink& events = *state->events;

  // While a release waits, no feed is read.
  if (auto waiting = state->pending()) {
    // A manual request is answered with the release already waiting; a scheduled check ends
    // without an event.
    if (manual) events.emit(kReady, Announce{waiting->version, waiting->notes, manual}.to_json());
    co_return;
  }

  auto built = updater(*state->component, std::nullopt, nullptr);
  if (!built) {
    check_failed(*state, built.error(), manual);
    co_return;
  }
  // Holds copies because the job runs on a pool thread and may outlast this frame. The updater is
  // copied and not moved, as the download needs it again.
  auto check_job = [component = state->component, updater = *built](std::stop_token stop) {
    return component->check(updater, stop);
  };
  auto reading = stoppable(state->runtime, std::move(check_job));
  auto checked = co_await std::move(reading);
  // `checked` nests three answers: the outer error means the job threw, the middle one that the
  // check failed, and an empty optional inside that there is no release to fetch. They are opened
  // in this order, since each dereference relies on the test before it.
  if (!checked) {
    check_failed(*state, broke_off(checked.error()), manual);
    co_return;
  }
  if (!*checked) {
    check_failed(*state, checked->error(), manual);
    co_return;
  }
  if (!**checked) {
    if (manual) events.emit(kNone, "null");
    co_return;
  }

  pu::Release release = std::move(***checked);
  events.emit(kAvailable, announce(release, manual).to_json());
  auto rule = std::make_shared<ProgressRule>();  // used by the download's one thread, chunk by chunk
  // Owns the rule and the sink through shared pointers, so a transfer that outlives this coroutine
  // can still report.
  ProgressFn progress = [rule, sink = state->events](std::uint64_t downloaded, std::optional<std::uint64_t> total) {
    if (auto event = rule->next(downloaded, total)) sink->emit(kProgress, event->to_json());
  };
  // `release` is passed as a copy: the failure message, the ready event and the pending slot still
  // need it.
  auto transfer = download(state->runtime, state->component, *built, release, std::move(progress));
  auto archive = co_await std::move(transfer);
  if (!archive) {
    std::fprintf(stderr, "Tesmara: обновление %s не скачалось: %s\n", pu::to_string(release.version).c_str(),
                 archive.error().description.c_str());
    // Visible after a scheduled check too, unlike in check_failed: by now kAvailable has already
    // announced this release.
    events.emit(kFailed, Failure{pu::describe(archive.error()), true}.to_json());
    co_return;
  }
  // Built before the release is moved into the slot. The event itself goes out after put_pending,
  // so a listener that installs on kReady finds the release there.
  const Announce ready = announce(release, manual);
  state->put_pending(Waiting{std::move(release), std::move(*archive)});
  events.emit(kReady, ready.to_json());
}

// ---- the waiting release ------------------------------------------------------------------

std::optional<Pending> updates_pending(const UpdateState& state) {
  if (state.mode != UpdateMode::Enabled) return std::nullopt;
  return state.pending();
}

asio::awaitable<std::expected<void, std::string>> updates_install(std::shared_ptr<UpdateState> state) {
  if (state->mode != UpdateMode::Enabled) co_return std::unexpected("В этом запуске обновления выключены");
  // Taken out under the lock: of two installs at once, exactly one gets the release.
  auto taken = state->take_pending();
  if (!taken) co_return std::unexpected("Обновление ещё не скачано");

  auto component = state->component;
  auto job = [component, waiting = std::move(*taken)]() mutable {
    auto installed = component->install(waiting.archive);
    // The release goes into the job and comes back with the result, so a failed install can return
    // it to the slot without copying the archive.
    return std::pair{std::move(waiting), std::move(installed)};
  };
  auto installing = state->runtime.blocking(std::move(job));
  auto done = co_await std::move(installing);
  if (!done) co_return std::unexpected("Установка прервалась: " + done.error());  // the release is lost

  // Install and restart errors end in one outcome: a failed install skips the restart, and either
  // failure puts the release back so the install can be tried again.
  auto& [waiting, installed] = *done;
  // The restart replaces this process and answers only when it could not.
  auto outcome =
      installed ? component->restart(*installed) : std::expected<void, pu::Error>(std::unexpected(installed.error()));
  if (outcome) co_return std::expected<void, std::string>{};

  std::fprintf(stderr, "Tesmara: обновление %s не встало: %s\n", pu::to_string(waiting.release.version).c_str(),
               outcome.error().description.c_str());
  state->put_pending(std::move(waiting));
  co_return std::unexpected(pu::describe(outcome.error()));
}

// ---- the update probe ---------------------------------------------------------------------

std::string megabytes(std::uint64_t bytes) {
  char text[64];
  // Counts 1048576 bytes to a unit, so 5767168 bytes print as 5,5. Even the largest 64-bit count
  // has only 14 digits before the point, well within the buffer.
  std::snprintf(text, sizeof text, "%.1f МБ", static_cast<double>(bytes) / 1048576.0);
  std::string out = text;
  std::ranges::replace(out, '.', ',');
  return out;
}

asio::awaitable<std::expected<std::string, std::string>> probe(platform::runtime::Runtime& runtime,
                                                               std::shared_ptr<const Component> component,
                                                               std::optional<std::string> feed_override, bool any) {
  const std::string running = pu::to_string(component->running);

  // The version the feed lists, noted by the comparator for the "nothing to download" line.
  struct Announced {
    std::mutex mutex;  // guards version
    std::optional<std::string> version;
  };
  // Shared because the comparator is carried into the updater and the pool job, while this
  // coroutine reads the version afterwards.
  auto announced = std::make_shared<Announced>();
  Comparator comparator = [announced, any](const std::string& offered, bool newer) {
    std::lock_guard lock(announced->mutex);
    announced->version = offered;
    // With `any`, an equal or older version is accepted as well; the offered version is noted in
    // either case.
    return newer || any;
  };

  auto built = updater(*component, feed_override, std::move(comparator));
  if (!built) co_return std::unexpected(failure_text("проверка не собралась", built.error()));

  auto check_job = [component, updater = *built](std::stop_token stop) { return component->check(updater, stop); };
  auto reading = stoppable(runtime, std::move(check_job));
  auto checked = co_await std::move(reading);
  if (!checked) co_return std::unexpected(failure_text("описание выпуска не получено", broke_off(checked.error())));
  if (!*checked) co_return std::unexpected(failure_text("описание выпуска не получено", checked->error()));
  if (!**checked) {
    std::lock_guard lock(announced->mutex);
    // The dash appears when the comparator was not called and so no version was noted.
    co_return "установлена последняя версия " + running + " (на сервере — " + announced->version.value_or("—") +
        "), скачивать нечего";
  }

  pu::Release release = std::move(***checked);
  // Read before the release is moved into the download, since both result lines name the version.
  const std::string version = pu::to_string(release.version);
  auto transfer = download(runtime, component, *built, std::move(release), nullptr);
  auto archive = co_await std::move(transfer);
  if (!archive)
    co_return std::unexpected(
        failure_text("обновление " + version + " не скачалось или не прошло проверку", archive.error()));
  // With `any`, a feed that offers the running version is still downloaded in full, and the suffix
  // says so.
  const char* suffix = version == running ? " — та же версия, что установлена: проверена сама раздача" : "";
  // The archive is used only for its size and is freed with this coroutine; nothing reaches the
  // pending slot.
  co_return "обновление " + version + " найдено, скачано " + megabytes(archive->size()) + ", подпись верна" + suffix;
}

}  // namespace arkvel_lib::updates
