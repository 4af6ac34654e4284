/*
 * Decides the launch mode, prepares everything the window shell needs and runs it. main_entry
 * either stores an access key and ends, or goes on to run, which reads the environment and
 * settings, fills the shared AppState, builds the application context and turns both into an
 * AppSpec. wv::run then drives the program through the callbacks in that spec: they share the
 * state and update records by shared_ptr but borrow the runtime, files and configuration from
 * run's own frame. A non-zero exit code travels from the ExitRequested event through
 * REQUESTED_EXIT_CODE to the Exit event.
 */
#include "shell/startup.h"

#include "config/app_config.h"
#include "config/serve.h"
#include "platform/keychain/interaction.h"
#include "platform/runtime/runtime.h"
#include "platform/webview/window_shell.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/store_token.h"
#include "server/http_client.h"
#include "server/settings.h"
#include "shell/window.h"
#include "updates/updates.h"

#include <glib.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>

namespace arkvel_lib {

// Zero means that no exit code is to be forced. A later request with code 0 replaces an earlier 3,
// and the process then ends the ordinary way.
std::atomic<std::int32_t> REQUESTED_EXIT_CODE{0};

namespace {

namespace wv = platform::webview;

// 8388608 bytes. The error text in run spells this size out as 8MiB, so change the two together.
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// Runs `job` on a new thread with the given stack size and waits for it.
bool run_on_thread_with_stack(std::size_t stack, std::function<void()> job, std::string& error) {
  // Plain pthreads are used because std::thread has no way to set a stack size.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack);
  pthread_t thread;
  // The thread receives a pointer to this call's own `job`, which stays valid because the join
  // comes before the return. pthread_create returns its error number and does not set errno, hence
  // strerror(rc).
  int rc = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    error = std::strerror(rc);
    return false;
  }
  // Joining also makes what the job wrote visible to the caller, so run reads its results without
  // a lock.
  pthread_join(thread, nullptr);
  return true;
}

// Browser storage of the page lasts across runs: $XDG_DATA_HOME (or ~/.local/share) and the
// cache folder alike, under the application identifier.
std::pair<std::string, std::string> web_storage_dirs(std::string_view identifier) {
  // For the identifier local.arkvel.control and default folders this gives
  // ~/.local/share/local.arkvel.control/webview and ~/.cache/local.arkvel.control/webview.
  std::filesystem::path data = g_get_user_data_dir();
  std::filesystem::path cache = g_get_user_cache_dir();
  return {(data / identifier / "webview").string(), (cache / identifier / "webview").string()};
}

void on_run_event(wv::App& app, const wv::RunEvent& event, const std::shared_ptr<AppState>& state) {
  switch (event.kind) {
    case wv::RunEventKind::Exit:
      // _Exit runs no destructors or atexit handlers and need not flush stdio, so stdout is
      // flushed by hand first. A zero code leaves the exit status to run's return value.
      if (std::int32_t code = REQUESTED_EXIT_CODE.load(); code != 0) {
        std::fflush(stdout);
        std::_Exit(code);
      }
      break;
    case wv::RunEventKind::ExitRequested:
      // The restart code is not stored, otherwise a restart would end the process with 2147483647
      // as its status. A request without a code leaves the earlier value in place.
      if (event.code && *event.code != kRestartCode) REQUESTED_EXIT_CODE.exchange(*event.code);
      break;
    case wv::RunEventKind::Reopen:
      show_window(app, *state);
      break;
  }
}

}  // namespace

std::optional<std::string> server_address_override(const char* value) {
  // getenv answers null for an unset variable, so that test must come before GLib reads the text
  // up to its terminator.
  if (!value || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
  auto accepted = settings::validate_base_url(value);
  if (!accepted) return std::nullopt;  // a refused address is ignored without a word
  return std::move(*accepted);
}

bool headless_check_requested(const char* value) {
  if (!value) return false;
  std::string_view v(value);
  // The value is not read as a boolean word: "1", "false" and "00" all turn the headless check on.
  if (v.empty() || v == "0") return false;
  return g_utf8_validate(v.data(), static_cast<gssize>(v.size()), nullptr);
}

int run() {
  const bool headless = headless_check_requested(std::getenv("ARKVEL_HEADLESS_CHECK"));
  auto override = server_address_override(std::getenv("ARKVEL_SERVER_URL"));
  // An accepted override replaces the saved address for this launch, and the saved one is then not
  // loaded.
  std::string base_url = override ? std::move(*override) : settings::load_base_url();

  std::optional<std::string> install_id;
  // A headless launch makes no install id. In an ordinary launch a failure here is only reported,
  // and the id stays empty.
  if (!headless) {
    if (auto id = settings::ensure_install_id())
      install_id = std::move(*id);
    else
      std::fprintf(stderr, "Tesmara: %s\n", id.error().c_str());
  }
  auto client = api::build_client();
  if (!client) {
    std::fprintf(stderr, "Tesmara: не удалось запустить приложение: %s\n", client.error().c_str());
    return 1;
  }
  const bool signed_out = settings::load_signed_out();

  // The run time of the window shell: tasks, timers and the blocking pool.
  platform::runtime::Runtime runtime;

  std::shared_ptr<headless::Readiness> readiness;
  // A non-null readiness record is how later code recognises a headless launch; show_window and
  // setup both test the pointer.
  if (headless) readiness = std::make_shared<headless::Readiness>(runtime.executor(), std::chrono::steady_clock::now());
  auto state = std::make_shared<AppState>(runtime, AppStateInit{.client = std::move(*client),
                                                                .install_id = std::move(install_id),
                                                                .base_url = std::move(base_url),
                                                                .signed_out = signed_out,
                                                                .readiness = readiness});

  // The compiled-in context, built on its own thread with a large stack.
  std::optional<config::AppContext> context;
  // Two separate failures: thread_error is set when the thread could not start, build_error when
  // the builder ran and refused.
  std::string thread_error, build_error;
  bool built = run_on_thread_with_stack(
      kContextStack,
      [&] {
        auto made = config::build_app_context(config::embedded_files());
        if (made)
          context.emplace(std::move(*made));
        else
          build_error = made.error();
      },
      thread_error);
  if (!built) {
    std::fprintf(stderr, "Tesmara: unable to create thread with 8MiB stack: %s\n", thread_error.c_str());
    return 101;
  }
  if (!context) {
    std::fprintf(stderr, "Tesmara: the generated context panicked during creation: %s\n", build_error.c_str());
    return 101;
  }

  // cfg points into context, and spec.serve keeps that reference, so context must not be replaced
  // or destroyed before wv::run returns.
  const config::AppConfig& cfg = context->config;
  // Updates run in an ordinary launch; the headless check only probes them on request.
  auto update_events = std::make_shared<updates::AppEvents>();
  // The update state takes update_events before any App exists; the setup callback binds the App
  // to it later.
  auto update_state = std::make_shared<updates::UpdateState>(
      runtime,
      updates::UpdateStateInit{.mode = headless ? updates::UpdateMode::Disabled : updates::UpdateMode::Enabled,
                               .component = std::make_shared<const updates::Component>(updates::Component::system(cfg)),
                               .events = update_events});
  // front() needs at least one configured window.
  const config::WindowConfig& main_window = cfg.windows.front();
  auto [data_dir, cache_dir] = web_storage_dirs(cfg.identifier);
  std::string origin(config::app_origin);

  wv::AppSpec spec;
  spec.app_id = cfg.identifier;
  spec.scheme = config::app_scheme;
  spec.origin = origin;
  spec.data_dir = data_dir;
  spec.cache_dir = cache_dir;
  // The address is the origin plus "/", not the configured url field. A missing minimum size
  // becomes 0 by 0.
  spec.main_window = wv::WindowSpec{
      .label = main_window.label,
      .title = main_window.title,
      .url = origin + "/",
      .width = main_window.inner_size.width,
      .height = main_window.inner_size.height,
      .min_width = main_window.min_inner_size ? main_window.min_inner_size->width : 0,
      .min_height = main_window.min_inner_size ? main_window.min_inner_size->height : 0,
      .visible = main_window.visible,
      .resizable = main_window.resizable,
  };
  spec.about = wv::AboutInfo{cfg.product_name, cfg.version, context->package.description};
  spec.headless = headless;
  const config::Icon& icon = context->default_window_icon;
  // The pixels are copied, so the spec owns its icon.
  spec.icon = wv::Icon{static_cast<int>(icon.width), static_cast<int>(icon.height),
                       std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end())};
  const config::EmbeddedFiles& files = *context->files;
  spec.serve = [&files, &cfg](std::string_view uri) {
    config::Response r = config::serve(files, cfg, uri);
    return wv::SchemeAnswer{r.status, std::move(r.content_type), std::move(r.headers), std::move(r.body)};
  };
  spec.permitted = [authority = context->permissions](std::string_view cmd, std::string_view label, bool local) {
    return config::permitted(authority, cmd, label, local);
  };
  spec.dispatch = [state, &runtime, update_state](wv::App& app, wv::Call& call) {
    return commands::dispatch(commands::Context{app, state, runtime, update_state}, call);
  };
  spec.build_menu = [] { return menu::build(); };
  spec.on_menu = [update_state](std::string_view id) { menu::on_event(id, update_state); };
  spec.setup = [state, &runtime, update_state, update_events](wv::App& app) {
    // Binding comes first because setup starts the update schedule, whose events need the app.
    update_events->bind(app);
    setup(app, state, runtime, update_state);
  };
  spec.on_run_event = [state](wv::App& app, const wv::RunEvent& event) { on_run_event(app, event, state); };
  spec.offload = [&runtime](std::function<void()> job) { runtime.post_blocking(std::move(job)); };

  auto outcome = wv::run(std::move(spec));
  if (const auto* failed = std::get_if<wv::BuildError>(&outcome)) {
    std::fprintf(stderr, "Tesmara: не удалось запустить приложение: %s\n", failed->text.c_str());
    return 1;
  }
  // Locals are destroyed in reverse order, so the runtime would outlive the context and the state;
  // it is stopped here while they still exist.
  runtime.stop();
  return 0;
}

int main_entry(int argc, char** argv) {
  // No keychain window may ever appear, in any launch mode.
  platform::keychain::set_user_interaction_allowed(false);
  // The flag counts at any position after the program name, and a match ends the process before
  // run loads settings or builds a client.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--store-token") == 0) std::exit(store_token_from_stdin());
  return run();
}

}  // namespace arkvel_lib
