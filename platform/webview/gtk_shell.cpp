// GTK 4 + WebKitGTK 6.0 backend of the window shell. Everything in this file that touches GTK,
// GDK or WebKit runs on the main thread; other threads reach it through App::post.
#include "platform/webview/window_shell.h"

#include "platform/webview/bridge_script.h"
#include "platform/webview/page_recovery.h"
#include "platform/webview/title_bar.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <random>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::webview {

// ---- Reply ---------------------------------------------------------------------------------

struct Reply::State {
  // The state is shared by every copy of one Reply, and its sink runs at most once. When the last
  // copy goes away unanswered, the destructor sends the refusal itself, so a command that drops
  // its Reply still gives the page an answer.
  Sink sink;
  std::atomic<bool> answered{false};
  // exchange returns the old value: the first caller reads false and gets true back, later callers
  // read true and get false. The atomic swap makes this hold when two threads answer at the same
  // moment, so a second resolve or reject is silently dropped.
  bool take() { return !answered.exchange(true); }
  ~State() {
    if (take()) sink(false, "the command ended without an answer");
  }
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Reply::resolve(std::string json) const {
  if (state_->take()) state_->sink(true, std::move(json));
}

void Reply::reject(std::string text) const {
  if (state_->take()) state_->sink(false, std::move(text));
}

namespace {

// ---- small RAII helpers ----------------------------------------------------------------------

template <class T>
struct GObjectDeleter {
  void operator()(T* p) const { g_object_unref(p); }
};
// Adopts a reference that the caller already owns and drops it at the end of the scope; it never
// adds one. Wrap only results handed over with ownership, and take a g_object_ref first for a
// borrowed pointer. A null pointer is fine, since unique_ptr skips the deleter for it.
template <class T>
using GRef = std::unique_ptr<T, GObjectDeleter<T>>;

// Takes ownership of a GLib-allocated string and frees it after copying; null becomes an empty
// string. The caller must not use `s` afterwards.
std::string take_string(char* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

// Runs `job` on the main thread; the job owns what it captures until it has run.
void post_main(std::function<void()> job) {
  // On a thread that already owns the main context, such as inside a GTK callback, GLib runs the
  // job at once, before post_main returns. From other threads it is queued. Callers therefore
  // can't count on the job being deferred, nor on it being finished when this returns.
  auto* heap = new std::function<void()>(std::move(job));  // owned by the GLib source below
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Gives 32 hexadecimal digits, each from one draw reduced to 0..15. Since 16 divides the
// power-of-two range of the generator, the remainder favours no digit. The token is made once per
// Backend and has to match in every page message.
std::string random_token() {
  std::random_device rd;
  std::string out;
  static constexpr char hex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) out.push_back(hex[rd() % 16]);
  return out;
}

// ---- desktop operations (main thread) ---------------------------------------------------------

std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

struct LaunchState {
  std::function<void(DesktopResult)> done;
};

// Opens `uri` with the default handler for its scheme; the launch context carries the display
// and the start-up notification.
void launch_default(const std::string& uri, std::function<void(DesktopResult)> done) {
  // Without a display a plain launch context is used, so the launch itself can still be tried.
  // Both calls return a reference we own, which the GRef drops once the asynchronous call has been
  // started.
  GdkDisplay* display = gdk_display_get_default();
  GRef<GAppLaunchContext> context(display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                                          : g_app_launch_context_new());
  auto state = std::make_unique<LaunchState>(LaunchState{std::move(done)});
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context.get(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // Takes back the ownership given up by state.release() below, so the state is freed on
        // both outcomes. `done` runs once, with std::nullopt for success or the error text for
        // failure.
        std::unique_ptr<LaunchState> state(static_cast<LaunchState*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error))
          state->done(std::nullopt);
        else
          state->done(take_error(error));
      },
      state.release());
}

// Travels through the whole reveal: reveal_file makes it, each asynchronous step releases it into
// the next callback, and that callback wraps it again at once. Just one step owns it at a time,
// and `done` is called by whichever step ends the chain.
struct RevealState {
  std::string path;
  std::function<void(DesktopResult)> done;
};

// The fall-back of a reveal: the file's folder in the default handler for folders.
void open_folder(std::unique_ptr<RevealState> state) {
  GRef<GFile> file(g_file_new_for_path(state->path.c_str()));
  // The root folder has no parent and gives null here; the path itself is then opened instead. For
  // "/home/a/b.txt" the folder "/home/a" is opened.
  GRef<GFile> parent(g_file_get_parent(file.get()));
  g_autofree char* uri = g_file_get_uri(parent ? parent.get() : file.get());
  launch_default(uri, std::move(state->done));
}

void on_items_shown(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealState> state(static_cast<RevealState*>(data));
  GError* error = nullptr;
  // A reply of any shape counts as success, because the call was made without an expected reply
  // type. An error, for instance when no file manager offers the interface on the bus, isn't
  // reported to the caller: it is dropped and the folder is opened instead.
  if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)) {
    g_variant_unref(reply);
    state->done(std::nullopt);
    return;
  }
  g_clear_error(&error);
  open_folder(std::move(state));
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealState> state(static_cast<RevealState*>(data));
  GError* error = nullptr;
  GRef<GDBusConnection> bus(g_bus_get_finish(result, &error));
  // `uri` stays null both when the session bus can't be reached and when the path can't be turned
  // into a URI, as with a relative path. Either way the single test below leads to the folder
  // fall-back.
  g_autofree char* uri = bus ? g_filename_to_uri(state->path.c_str(), nullptr, &error) : nullptr;
  if (!uri) {
    g_clear_error(&error);
    open_folder(std::move(state));
    return;
  }
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri);
  // g_variant_new consumes the builder and returns a floating value that the call takes over, so
  // nothing is freed here. The format "(ass)" is an array of strings followed by one string. The
  // -1 selects the default D-Bus timeout.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_items_shown, state.release());
}

void reveal_file(std::string path, std::function<void(DesktopResult)> done) {
  auto state = std::make_unique<RevealState>(RevealState{std::move(path), std::move(done)});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, state.release());
}

struct DialogState {
  std::function<void(FileChoice)> done;
};

// Turns the dialog's response into one of three results: a path, std::nullopt when the user did
// not accept, or an error text when the accepted entry has no local path. An empty `done` marks a
// dialog already answered, which keeps a second response from dropping the reference again.
void on_dialog_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  if (!state->done) return;
  FileChoice choice{std::nullopt};
  if (response == GTK_RESPONSE_ACCEPT) {
    GRef<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
    char* path = file ? g_file_get_path(file.get()) : nullptr;
    if (path)
      choice = std::optional<std::string>(take_string(path));
    else
      choice = std::unexpected(std::string("the chosen entry is not a local file"));
  }
  // The callback is moved out of the state before it runs. The state is already marked as answered
  // if the callback leads to another response, and the function being run no longer lives in
  // memory that goes with the dialog.
  auto done = std::exchange(state->done, nullptr);
  done(std::move(choice));
  g_object_unref(dialog);  // the reference taken when it was made; frees the state too
}

// `parent` may be null.
void show_file_dialog(const OpenFileDialog& spec, GtkWindow* parent, std::function<void(FileChoice)> done) {
  // GTK keeps no reference of its own to a native chooser, so the one returned here must stay
  // alive while the dialog is open. That is why it isn't held in a GRef: on_dialog_response drops
  // it.
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(spec.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  GRef<GtkFileFilter> filter(gtk_file_filter_new());
  gtk_file_filter_set_name(filter.get(), spec.filter_name.c_str());
  for (const auto& ext : spec.extensions) gtk_file_filter_add_suffix(filter.get(), ext.c_str());  // any case
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(native), filter.get());
  gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(native), filter.get());
  auto state = std::make_unique<DialogState>(DialogState{std::move(done)});
  // The closure owns the state and deletes it when the handler is disconnected, which happens when
  // the dialog is destroyed. The handler itself must only borrow `data`, unlike the asynchronous
  // callbacks above, which take ownership.
  g_signal_connect_data(
      native, "response", G_CALLBACK(on_dialog_response), state.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<DialogState>(static_cast<DialogState*>(data)); },
      GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

// The latest pointer press seen on the window, kept because GDK starts a window move from a
// device, button, position and time, while the page's start_dragging message carries none of them.
// `device` stays null until the first press.
struct Press {
  GdkDevice* device = nullptr;  // owned by the display
  guint button = 0;
  double x = 0, y = 0;  // surface coordinates
  guint32 time = 0;
};

// ---- the backend ---------------------------------------------------------------------------

class Backend final : public App {
public:
  explicit Backend(AppSpec spec) : spec_(std::move(spec)), token_(random_token()) {}

  std::variant<RunResult, BuildError> run();

  // App
  void exit(int code) override {
    // The run event is delivered before the loop is told to stop, so the hook still sees a live
    // application and window. Called on the main thread, all of this happens before exit returns.
    post_main([this, code] {
      if (spec_.on_run_event) spec_.on_run_event(*this, RunEvent{RunEventKind::ExitRequested, code});
      g_application_quit(G_APPLICATION(app_));
    });
  }
  void show(std::string_view label) override {
    // The presentation is held back until the header bar has its colour, so the window may still
    // be hidden when this job ends. set_focus waits in the same way; unminimize doesn't, since it
    // changes no visibility of its own.
    with_window(label, [this](GtkWindow* w) { when_coloured([w] { gtk_widget_set_visible(GTK_WIDGET(w), TRUE); }); });
  }
  void unminimize(std::string_view label) override {
    with_window(label, [](GtkWindow* w) { gtk_window_unminimize(w); });
  }
  void set_focus(std::string_view label) override {
    with_window(label, [this](GtkWindow* w) { when_coloured([w] { gtk_window_present(w); }); });
  }
  bool has_window(std::string_view label) override { return find_window(std::string(label)) != nullptr; }
  // Reads GTK state directly instead of posting, because the answer is needed at once; call it on
  // the main thread. An unknown label, or a window not yet made, gives false.
  bool is_visible(std::string_view label) override {
    GtkWindow* w = find_window(std::string(label));
    return w && gtk_widget_get_visible(GTK_WIDGET(w));
  }
  void emit(std::string_view event, std::string payload_json) override {
    post_main([this, event = std::string(event), payload = std::move(payload_json)] {
      // An event emitted before the web view exists is dropped, not queued. The event name and the
      // payload travel as named string arguments instead of being pasted into the script, so
      // quotes or line breaks in them can't alter it. The page receives the payload as JSON text.
      if (!view_) return;
      GVariantDict args;
      g_variant_dict_init(&args, nullptr);
      g_variant_dict_insert(&args, "event", "s", event.c_str());
      g_variant_dict_insert(&args, "payload", "s", payload.c_str());
      static constexpr char body[] = "window.__ARKVEL__ && window.__ARKVEL__.__emit(event, payload);";
      // No callback is given, so the outcome of the script is not looked at. The && in the body
      // makes the call do nothing on a page where the bridge object is absent.
      webkit_web_view_call_async_javascript_function(view_, body, -1, g_variant_dict_end(&args), nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
    });
  }
  void post(std::function<void()> job) override { post_main(std::move(job)); }
  void pick_file(OpenFileDialog dialog, std::function<void(FileChoice)> done) override {
    post_main([this, dialog = std::move(dialog), done = std::move(done)] {
      show_file_dialog(dialog, find_window(dialog.parent), done);
    });
  }
  void reveal(std::string path, std::function<void(DesktopResult)> done) override {
    post_main([path = std::move(path), done = std::move(done)] { reveal_file(path, done); });
  }
  void open_uri(std::string uri, std::function<void(DesktopResult)> done) override {
    post_main([uri = std::move(uri), done = std::move(done)] { launch_default(uri, done); });
  }

  // The user's own quit: an exit request without a code.
  void exit_without_code() {
    if (spec_.on_run_event) spec_.on_run_event(*this, RunEvent{RunEventKind::ExitRequested, std::nullopt});
    g_application_quit(G_APPLICATION(app_));
  }

private:
  template <class F>
  void with_window(std::string_view label, F f) {
    // The label is copied because the view may point at text that is gone by the time a queued job
    // runs. The window is looked up inside the job for the same reason: it has to be the state at
    // that moment, and an unknown label simply does nothing.
    post_main([this, l = std::string(label), f] {
      if (GtkWindow* w = find_window(l)) f(w);
    });
  }

  // There is a single window, so a label is either the main window's or unknown. Even for the
  // right label this gives null until create_main_window has run.
  GtkWindow* find_window(const std::string& label) const {
    return label == spec_.main_window.label ? window_ : nullptr;
  }

  bool own_origin(const char* uri) const {
    if (!uri) return false;
    std::string_view u(uri);
    return u == spec_.origin || u.starts_with(spec_.origin + "/");
  }

  // -- start-up
  static void on_startup(GApplication*, gpointer self) { static_cast<Backend*>(self)->startup(); }
  static void on_activate(GApplication*, gpointer self) { static_cast<Backend*>(self)->activate(); }
  void startup();
  void activate();
  void create_main_window();
  void install_menu(const Menu& menu);

  // -- web view
  void configure_web_context(WebKitWebContext* context);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  void serve(WebKitURISchemeRequest* request);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle_message(JSCValue* value, WebKitScriptMessageReply* reply);
  bool handle_builtin(const std::string& cmd, const nlohmann::json& args, const Reply& reply);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_press(GtkGestureClick* gesture, int, double x, double y, gpointer self);
  static void on_theme_color(WebKitWebView*, GParamSpec*, gpointer self);
  void follow_theme_color();
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  void recover_page(WebKitWebProcessTerminationReason reason);
  void paint_title_bar(const GdkRGBA& colour);
  void when_coloured(std::function<void()> then);
  static void on_page_colour(GObject* view, GAsyncResult* result, gpointer self);
  void colour_wait_over();
  static constexpr unsigned kColourWaitMs = 1000;

  AppSpec spec_;
  // Put into the bridge script when the window is made and compared in handle_message. It must not
  // change between the two, or every command from the page is refused.
  std::string token_;
  GtkApplication* app_ = nullptr;  // owned by run()
  GtkWindow* window_ = nullptr;    // owned by the application
  WebKitWebView* view_ = nullptr;  // owned by the window
  // One provider for the window's lifetime; paint_title_bar replaces its whole style sheet each
  // time, so old colours don't pile up.
  GRef<GtkCssProvider> title_bar_style_;
  // The window is first presented only once the header bar has taken the page's colour.
  bool bar_coloured_ = false;
  // True while the one read of the page's colour is under way. Later requests then only join
  // after_colour_, whose entries run in the order they were added.
  bool reading_colour_ = false;
  std::vector<std::function<void()>> after_colour_;
  GRef<GMenu> menu_model_;
  // Set when building the menu fails. It makes activate do nothing and makes run return a
  // BuildError in place of a result.
  std::optional<std::string> build_error_;
  bool activated_ = false;
  std::uint64_t next_listener_ = 1;
  Press last_press_;
  platform::webview::ReloadPacing reload_pacing_;
  unsigned pending_reload_ = 0;  // GLib source id of a paced reload, 0 when none waits
};

std::variant<RunResult, BuildError> Backend::run() {
  // X11 takes the window's class from the program name: the application id, which the desktop
  // entry names as its window class, so the window groups under the entry's icon.
  g_set_prgname(spec_.app_id.c_str());
  // With G_APPLICATION_NON_UNIQUE every process is its own primary instance: a second start isn't
  // handed over to a running one.
  GRef<GtkApplication> app(gtk_application_new(spec_.app_id.c_str(), G_APPLICATION_NON_UNIQUE));
  app_ = app.get();
  g_signal_connect(app_, "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
  char arg0[] = "arkvel";
  char* argv[] = {arg0, nullptr};
  int status = g_application_run(G_APPLICATION(app_), 1, argv);
  // A failed build leaves before the Exit event is sent, so the hook hears of Exit only for a run
  // that got past start-up. On the normal path the event comes while the pointers are still set;
  // they are cleared afterwards because the application is released when this function returns.
  if (build_error_) return BuildError{*build_error_};
  if (spec_.on_run_event) spec_.on_run_event(*this, RunEvent{RunEventKind::Exit, std::nullopt});
  window_ = nullptr;
  view_ = nullptr;
  app_ = nullptr;
  return RunResult{status};
}

void Backend::startup() {
  if (!spec_.build_menu) return;
  auto menu = spec_.build_menu();
  if (!menu) {
    // Quitting here only marks the application to stop: GApplication can still send the activation
    // that follows start-up. The stored error is what keeps activate from building a window in
    // that case.
    build_error_ = menu.error();
    g_application_quit(G_APPLICATION(app_));
    return;
  }
  install_menu(*menu);
}

// GTK 4 takes window icons only by name from the icon theme: the compiled-in pixels are written
// once into a private theme folder under the cache folder and named after the application.
void install_icon(const AppSpec& spec) {
  const Icon& icon = spec.icon;
  // The pixels must be tightly packed RGBA: a 64 by 64 icon needs exactly 64 * 64 * 4 = 16384
  // bytes. The sides are checked for being positive first, since a negative int would turn into a
  // huge number in the multiplication. A wrong size only means no icon; start-up goes on.
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4)
    return;
  std::string size = std::to_string(icon.width) + "x" + std::to_string(icon.height);
  g_autofree char* theme_root = g_build_filename(spec.cache_dir.c_str(), "icons", nullptr);
  g_autofree char* dir = g_build_filename(theme_root, "hicolor", size.c_str(), "apps", nullptr);
  g_autofree char* file = g_build_filename(dir, (spec.app_id + ".png").c_str(), nullptr);
  // A file already there is taken as it is, without comparing its pixels. The folder layout below
  // theme_root, "hicolor/<size>/apps", is the one an icon theme lookup expects, and the file's
  // base name must equal the name set as default icon below.
  if (!g_file_test(file, G_FILE_TEST_EXISTS)) {
    if (g_mkdir_with_parents(dir, 0700) != 0) return;
    // The pixbuf borrows the pixels and doesn't copy or free them, so `spec` has to outlive it; it
    // does, as both stay within this call. The row length is width * 4 bytes because rows have no
    // padding.
    GRef<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                    icon.height, icon.width * 4, nullptr, nullptr));
    if (!gdk_pixbuf_save(pixbuf.get(), file, "png", nullptr, nullptr)) return;
  }
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
  gtk_icon_theme_add_search_path(theme, theme_root);
  gtk_window_set_default_icon_name(spec.app_id.c_str());
}

void Backend::activate() {
  if (build_error_) return;
  // The first activation builds the window; a later one only reports Reopen and leaves it to the
  // hook to bring the window forward.
  if (activated_) {
    if (spec_.on_run_event) spec_.on_run_event(*this, RunEvent{RunEventKind::Reopen, std::nullopt});
    return;
  }
  activated_ = true;
  if (!spec_.headless) install_icon(spec_);
  // The window exists before the setup hook runs, so setup can already address it by its label.
  // The menu model was made in startup, which GApplication sends before activate, and the header
  // bar depends on that.
  create_main_window();
  if (spec_.setup) spec_.setup(*this);
}

// ---- menu ------------------------------------------------------------------------------------

struct PredefinedAction {
  Predefined kind;
  const char* name;
  const char* accel;  // standard shortcut, or nullptr
};
// Each name is used in three places: the action registered on the application, the "app."
// reference in the menu, and the comparisons in the handler of install_menu. A renamed or added
// entry has to be changed in all of them, or the item is shown but does nothing.
constexpr PredefinedAction kPredefined[] = {
    {Predefined::About, "about", nullptr},
    {Predefined::Services, "services", nullptr},
    {Predefined::Hide, "hide", "<Control>h"},
    {Predefined::HideOthers, "hide-others", nullptr},
    {Predefined::ShowAll, "show-all", nullptr},
    {Predefined::Quit, "quit", "<Control>q"},
    {Predefined::Undo, "undo", nullptr},
    {Predefined::Redo, "redo", nullptr},
    {Predefined::Cut, "cut", nullptr},
    {Predefined::Copy, "copy", nullptr},
    {Predefined::Paste, "paste", nullptr},
    {Predefined::SelectAll, "select-all", nullptr},
    {Predefined::Fullscreen, "fullscreen", "F11"},
    {Predefined::Minimize, "minimize", nullptr},
    {Predefined::Maximize, "maximize", nullptr},
    {Predefined::CloseWindow, "close-window", "<Control>w"},
};

// Linux has no services menu and no other applications to hide: those items are left out.
bool available_here(Predefined kind) { return kind != Predefined::Services && kind != Predefined::HideOthers; }

// Works in two steps: first it registers the actions on the application, then it builds a menu
// model that refers to them by name. All predefined actions share one handler, which tells them
// apart by action name and reads window_ and view_ when fired, since neither exists yet when the
// menu is installed.
void Backend::install_menu(const Menu& menu) {
  auto activate_predefined = +[](GSimpleAction* action, GVariant*, gpointer data) {
    auto* self = static_cast<Backend*>(data);
    std::string_view name = g_action_get_name(G_ACTION(action));
    GtkWindow* w = self->window_;
    WebKitWebView* v = self->view_;
    auto edit = [v](const char* command) {
      if (v) webkit_web_view_execute_editing_command(v, command);
    };
    if (name == "about") {
      GtkWidget* about = gtk_about_dialog_new();
      gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(about), self->spec_.about.name.c_str());
      gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(about), self->spec_.about.version.c_str());
      gtk_about_dialog_set_comments(GTK_ABOUT_DIALOG(about), self->spec_.about.comments.c_str());
      if (w) gtk_window_set_transient_for(GTK_WINDOW(about), w);
      gtk_window_set_modal(GTK_WINDOW(about), TRUE);
      if (!self->spec_.headless) gtk_window_present(GTK_WINDOW(about));
    } else if (name == "quit") {
      self->exit_without_code();
    } else if (name == "undo") {
      edit(WEBKIT_EDITING_COMMAND_UNDO);
    } else if (name == "redo") {
      edit(WEBKIT_EDITING_COMMAND_REDO);
    } else if (name == "cut") {
      edit(WEBKIT_EDITING_COMMAND_CUT);
    } else if (name == "copy") {
      edit(WEBKIT_EDITING_COMMAND_COPY);
    } else if (name == "paste") {
      edit(WEBKIT_EDITING_COMMAND_PASTE);
    } else if (name == "select-all") {
      edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    } else if (!w) {
      // The place of this test in the chain matters: the actions above work without a window,
      // while those below use `w` unchecked. A new action that needs the window belongs after it.
      return;
    } else if (name == "hide" || name == "minimize") {
      gtk_window_minimize(w);
    } else if (name == "show-all") {
      if (!self->spec_.headless) gtk_window_present(w);
    } else if (name == "fullscreen") {
      gtk_window_is_fullscreen(w) ? gtk_window_unfullscreen(w) : gtk_window_fullscreen(w);
    } else if (name == "maximize") {
      gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
    } else if (name == "close-window") {
      gtk_window_close(w);
    }
  };
  for (const auto& p : kPredefined) {
    // Actions are registered for the whole table and not just for the items the menu shows. A
    // shortcut such as Ctrl+Q therefore works even if the menu has no Quit entry.
    if (!available_here(p.kind)) continue;
    GRef<GSimpleAction> action(g_simple_action_new(p.name, nullptr));
    g_signal_connect(action.get(), "activate", G_CALLBACK(activate_predefined), this);
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action.get()));
    if (p.accel) {
      std::string detailed = std::string("app.") + p.name;
      const char* accels[] = {p.accel, nullptr};
      gtk_application_set_accels_for_action(app_, detailed.c_str(), accels);
    }
  }
  // One action serves all custom items. It takes a string parameter, and each menu item carries
  // its own id as the target, so the handler receives the id of the item chosen and passes it to
  // on_menu.
  GRef<GSimpleAction> custom(g_simple_action_new("custom", G_VARIANT_TYPE_STRING));
  g_signal_connect(custom.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* id, gpointer data) {
                     auto* self = static_cast<Backend*>(data);
                     if (self->spec_.on_menu) self->spec_.on_menu(g_variant_get_string(id, nullptr));
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(custom.get()));

  menu_model_.reset(g_menu_new());
  for (const auto& sub : menu.submenus) {
    GRef<GMenu> submenu(g_menu_new());
    GRef<GMenu> section(g_menu_new());
    // GMenu has no separator item; GTK draws the dividing line between sections instead. Items are
    // gathered in `section` and flushed at each separator. An empty section is skipped, so A,
    // separator, separator, B gives the two sections A and B with one line, and a leading or
    // trailing separator draws nothing.
    auto flush = [&] {
      if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) == 0) return;
      g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
      // The submenu holds its own reference to the section just appended, so replacing ours starts
      // a fresh section without touching the old one.
      section.reset(g_menu_new());
    };
    for (const auto& item : sub.items) {
      if (std::holds_alternative<Separator>(item)) {
        flush();
      } else if (const auto* p = std::get_if<PredefinedItem>(&item)) {
        if (!available_here(p->kind)) continue;
        for (const auto& known : kPredefined)
          if (known.kind == p->kind)
            g_menu_append(section.get(), p->label.c_str(), (std::string("app.") + known.name).c_str());
      } else if (const auto* c = std::get_if<CustomItem>(&item)) {
        GRef<GMenuItem> entry(g_menu_item_new(c->label.c_str(), nullptr));
        g_menu_item_set_action_and_target_value(entry.get(), "app.custom", g_variant_new_string(c->id.c_str()));
        g_menu_append_item(section.get(), entry.get());
      }
    }
    // The items after the last separator have not been appended yet; without this call they would
    // be missing from the submenu.
    flush();
    g_menu_append_submenu(menu_model_.get(), sub.title.c_str(), G_MENU_MODEL(submenu.get()));
  }
}

// ---- window ----------------------------------------------------------------------------------

void Backend::create_main_window() {
  const WindowSpec& ws = spec_.main_window;
  window_ = GTK_WINDOW(gtk_application_window_new(app_));
  gtk_window_set_title(window_, ws.title.c_str());
  gtk_window_set_default_size(window_, ws.width, ws.height);
  gtk_window_set_resizable(window_, ws.resizable);

  // Window controls and the application menu live in a header bar; the page's own top rows
  // below it stay drag regions.
  GtkWidget* header = gtk_header_bar_new();
  if (menu_model_) {
    GtkWidget* button = gtk_menu_button_new();
    gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "open-menu-symbolic");
    gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), G_MENU_MODEL(menu_model_.get()));
    gtk_widget_set_tooltip_text(button, spec_.about.name.c_str());
    gtk_header_bar_pack_start(GTK_HEADER_BAR(header), button);
  }
  gtk_widget_add_css_class(header, "arkvel-page");
  // The window's own ground, seen until the web view draws its first frame, is the page's too.
  gtk_widget_add_css_class(GTK_WIDGET(window_), "arkvel-page");
  gtk_window_set_titlebar(window_, header);
  // The provider is attached to the display and not to one widget, and it starts empty. Widgets
  // with the class added above can be styled by it once paint_title_bar loads the first sheet.
  title_bar_style_.reset(gtk_css_provider_new());
  gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window_)),
                                             GTK_STYLE_PROVIDER(title_bar_style_.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  WebKitWebContext* context = webkit_web_context_get_default();
  configure_web_context(context);

  GRef<WebKitNetworkSession> session(webkit_network_session_new(spec_.data_dir.c_str(), spec_.cache_dir.c_str()));
  GRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
  std::string bootstrap(kBridgeScript);
  static constexpr std::string_view placeholder = "@ARKVEL_TOKEN@";
  // The script must contain the placeholder: if find came back with npos, replace would throw
  // std::out_of_range. Only the first occurrence is filled in.
  bootstrap.replace(bootstrap.find(placeholder), placeholder.size(), token_);
  std::string allow = spec_.origin + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  // The script carries the token, so it is added only to top frames of our own origin: frames
  // inside the page and pages of other origins don't receive it. Running at document start puts
  // the bridge in place before the page's own scripts.
  WebKitUserScript* script = webkit_user_script_new(bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "arkvel", nullptr);
  // The detail after "::" has to equal the handler name registered in the line above, or messages
  // from the page reach no one.
  g_signal_connect(content.get(), "script-message-with-reply-received::arkvel", G_CALLBACK(on_message), this);

  GRef<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // The page's one canvas is a small picture: drawing it on the processor costs little, and the
  // accelerated canvas ends the web process within minutes where the GL is software (Mesa under
  // Xvfb, virtual machines).
  webkit_settings_set_enable_2d_canvas_acceleration(settings.get(), FALSE);

  // The context, session and content manager can be given to a web view only while it is being
  // constructed, hence g_object_new with properties and no setters afterwards. The new view is
  // floating until gtk_window_set_child makes the window its owner.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session.get(),
                                       "user-content-manager", content.get(), "settings", settings.get(), nullptr));
  gtk_widget_set_size_request(GTK_WIDGET(view_), ws.min_width, ws.min_height);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  // The header bar follows the page's colour from then on; the first presentation reads it
  // from the page itself (when_coloured).
  g_signal_connect(view_, "notify::theme-color", G_CALLBACK(on_theme_color), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  gtk_window_set_child(window_, GTK_WIDGET(view_));

  // Remember the last press so that a drag request from the page can start a window move.
  GtkGesture* press = gtk_gesture_click_new();
  // Button 0 means any button. The capture phase lets the window see the press on its way down,
  // before the web view can claim it.
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
  g_signal_connect(press, "pressed", G_CALLBACK(on_press), this);
  gtk_widget_add_controller(GTK_WIDGET(window_), GTK_EVENT_CONTROLLER(press));

  // Files dropped on the window are taken here, before the web view sees them, and ignored.
  GtkDropTarget* drop = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drop), GTK_PHASE_CAPTURE);
  g_signal_connect(drop, "drop",
                   G_CALLBACK(+[](GtkDropTarget*, const GValue*, double, double, gpointer) { return TRUE; }), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(window_), GTK_EVENT_CONTROLLER(drop));

  // Loading comes last, after the bridge script, the message handler and the policy handler are in
  // place, so the first page already runs under all of them. view_ must be set as well, because
  // serve compares each request with it.
  webkit_web_view_load_uri(view_, ws.url.c_str());
  if (ws.visible && !spec_.headless) when_coloured([w = window_] { gtk_window_present(w); });
}

void Backend::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  static_cast<Backend*>(self)->recover_page(reason);
}

// main thread. Without this the window would keep showing the dead page's last frame and
// answer no click. Loading the page's address again brings back the same screen.
void Backend::recover_page(WebKitWebProcessTerminationReason reason) {
  // A process ended on purpose through the API needs no recovery. While a reload is waiting,
  // further notices are ignored, so there is never more than one timer.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || pending_reload_ != 0) return;
  auto wait = platform::webview::next_reload(reload_pacing_, std::chrono::steady_clock::now());
  std::fprintf(stderr, "Tesmara: процесс страницы %s; страница загрузится заново через %lld с\n",
               reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "превысил предел памяти" : "завершился сбоем",
               static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
  auto reload = +[](gpointer data) {
    auto* backend = static_cast<Backend*>(data);
    // Cleared before reloading: the one-shot source is gone once this runs, and a left-over id
    // would make recover_page ignore the next crash.
    backend->pending_reload_ = 0;
    if (backend->view_) webkit_web_view_reload(backend->view_);
  };
  pending_reload_ = g_timeout_add_once(static_cast<unsigned>(wait.count()), reload, this);
}

void Backend::on_theme_color(WebKitWebView*, GParamSpec*, gpointer self) {
  static_cast<Backend*>(self)->follow_theme_color();
}

// main thread. The header bar takes the page's theme colour as its ground, with a readable
// title and symbols on it; GTK's dark variant follows so the window buttons and the menu read
// as well. A page without a theme colour leaves the bar as it was.
void Backend::follow_theme_color() {
  GdkRGBA colour;
  if (view_ && webkit_web_view_get_theme_color(view_, &colour)) paint_title_bar(colour);
}

void Backend::paint_title_bar(const GdkRGBA& colour) {
  // A fully transparent colour says nothing about the page's ground, so the bar keeps its look.
  // Any other alpha is accepted, but only red, green and blue are passed on.
  if (colour.alpha <= 0) return;
  auto look = platform::webview::title_bar_look({colour.red, colour.green, colour.blue});
  g_object_set(gtk_settings_get_for_display(gtk_widget_get_display(GTK_WIDGET(window_))),
               "gtk-application-prefer-dark-theme", look.dark ? TRUE : FALSE, nullptr);
#if GTK_CHECK_VERSION(4, 12, 0)
  gtk_css_provider_load_from_string(title_bar_style_.get(), look.css.c_str());
#else
  gtk_css_provider_load_from_data(title_bar_style_.get(), look.css.c_str(), -1);
#endif
}

// main thread. WebKit's theme-colour notice can trail the page's first frame, and a window
// presented before it would flash GTK's own grey (or the other theme's colour). So the first
// presentation waits for one read of the page's theme-color element, which is in place from
// the first byte and set by the pre-paint script before the page can ask to be shown. The read
// is asynchronous; a page that answers nothing usable still gets its window, with the bar as it is.
void Backend::when_coloured(std::function<void()> then) {
  // Runs `then` at once if the colour has been settled or there is no page to ask; otherwise it
  // queues it. The first queued request starts the read and the timer, and later ones share them.
  if (bar_coloured_ || !view_) {
    then();
    return;
  }
  after_colour_.push_back(std::move(then));
  if (reading_colour_) return;
  reading_colour_ = true;
  static constexpr char body[] =
      "const meta = document.querySelector('meta[name=\"theme-color\"]'); return meta ? meta.content : '';";
  // Its own script world: nothing the page defines can answer in its place.
  webkit_web_view_call_async_javascript_function(view_, body, -1, nullptr, "arkvel-title-bar", nullptr, nullptr,
                                                 on_page_colour, this);
  // A page whose script never yields (or a stalled web process) never answers: the window is
  // then shown anyway, as the fall-back reveal promises.
  g_timeout_add_once(
      kColourWaitMs, +[](gpointer self) { static_cast<Backend*>(self)->colour_wait_over(); }, this);
}

// Reached from both the page's answer and the timer, whichever is first; the timer isn't
// cancelled, so this usually runs twice. The second run finds an empty list and does nothing.
// After it, when_coloured no longer waits, even if the colour was never read.
void Backend::colour_wait_over() {
  bar_coloured_ = true;
  reading_colour_ = false;
  // The flags are set and the list is moved out before any callback runs. A callback that calls
  // when_coloured again is then run directly and can't change the list being walked.
  auto waiting = std::move(after_colour_);
  after_colour_.clear();
  for (auto& then : waiting) then();
}

void Backend::on_page_colour(GObject* view, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<Backend*>(data);
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    if (jsc_value_is_string(value)) {
      g_autofree char* text = jsc_value_to_string(value);
      GdkRGBA colour;
      // Painting comes before colour_wait_over, so the waiting windows are presented with the bar
      // already coloured. An empty or unreadable value leaves the bar alone. An answer that
      // arrives after the timer still paints; only the waiting has ended by then.
      if (gdk_rgba_parse(&colour, text)) self->paint_title_bar(colour);
    }
    g_object_unref(value);
  }
  g_clear_error(&error);
  self->colour_wait_over();
}

void Backend::on_press(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  auto* self = static_cast<Backend*>(data);
  GtkEventController* controller = GTK_EVENT_CONTROLLER(gesture);
  GtkWidget* widget = gtk_event_controller_get_widget(controller);
  GtkNative* native = gtk_widget_get_native(widget);
  double sx = 0, sy = 0;
  // The gesture reports positions relative to the window widget, whereas a move needs them
  // relative to its surface, which can also hold the shadow around the window. The transform is
  // that offset: a press at x = 100 with an offset of 14 is stored as 114.
  if (native) gtk_native_get_surface_transform(native, &sx, &sy);
  self->last_press_ = Press{gtk_event_controller_get_current_event_device(controller),
                            gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)), x + sx, y + sy,
                            gtk_event_controller_get_current_event_time(controller)};
}

// ---- serving the application's own origin -----------------------------------------------------

void Backend::configure_web_context(WebKitWebContext* context) {
  // Keeps a later call from registering the scheme a second time on the shared default context.
  // The handler is bound to the backend that made the first call.
  static bool registered = false;  // the default context lives for the whole process
  if (registered) return;
  registered = true;
  webkit_web_context_register_uri_scheme(context, spec_.scheme.c_str(), on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marked secure, the scheme's pages count as a secure context to WebKit; marked CORS-enabled, it
  // can be the target of cross-origin requests, which are otherwise refused for unknown schemes.
  webkit_security_manager_register_uri_scheme_as_secure(security, spec_.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, spec_.scheme.c_str());
}

void Backend::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<Backend*>(self)->serve(request);
}

void Backend::serve(WebKitURISchemeRequest* request) {
  // Only our own web view is served.
  if (webkit_uri_scheme_request_get_web_view(request) != view_) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not served to this view");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  auto finish = [request = std::shared_ptr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                                                   GObjectDeleter<WebKitURISchemeRequest>{})](
                    SchemeAnswer answer) {
    // main thread
    auto* body = new std::string(std::move(answer.body));  // owned by the GBytes below
    GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body)));
    // g_memory_input_stream_new_from_bytes took its own reference; drop ours.
    GRef<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body->size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request.get(), response.get());
  };
  // Without an offload hook the answer is produced right here, and the main loop stands still
  // until it is ready. With one, spec_.serve runs wherever the hook puts it and must not touch GTK
  // or WebKit; only `finish` returns to the main thread.
  if (!spec_.offload) {
    finish(spec_.serve(uri));
    return;
  }
  spec_.offload([this, uri = std::move(uri), finish] {
    // The answer sits in a shared_ptr because std::function needs a copyable job; the copies share
    // one body, which is moved out when the request is finished.
    auto answer = std::make_shared<SchemeAnswer>(spec_.serve(uri));
    post_main([answer, finish] { finish(std::move(*answer)); });
  });
}

// ---- navigation ------------------------------------------------------------------------------

gboolean Backend::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
  auto* self = static_cast<Backend*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);  // outside links go through open_url
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // TRUE tells WebKit that the decision was made here, FALSE leaves it to the default handling.
    // A navigation that leaves our origin, or has no address, is ignored and the current page
    // stays. Own-origin navigations and response decisions fall through to FALSE.
    if (!self->own_origin(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- the command channel ---------------------------------------------------------------------

gboolean Backend::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self) {
  static_cast<Backend*>(self)->handle_message(value, reply);
  return TRUE;
}

// Gives an empty string for a property that is missing or not a string, so callers can't tell
// these cases from an empty value.
std::string property(JSCValue* object, const char* name) {
  GRef<JSCValue> v(jsc_value_object_get_property(object, name));
  if (!v || !jsc_value_is_string(v.get())) return {};
  return take_string(jsc_value_to_string(v.get()));
}

void Backend::handle_message(JSCValue* value, WebKitScriptMessageReply* raw_reply) {
  // The reply and the context it answers in stay alive until the answer comes, on any thread.
  webkit_script_message_reply_ref(raw_reply);
  std::shared_ptr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                      GObjectDeleter<JSCContext>{});
  // The extra reference taken above is dropped inside this sink. That balances only because Reply
  // runs its sink exactly once: on the first answer, or from the state's destructor. Any thread
  // may answer, since the JavaScript objects are touched only in the posted job.
  Reply reply([raw_reply, context](bool ok, std::string text) {
    post_main([raw_reply, context, ok, text = std::move(text)] {
      std::string envelope;
      if (ok) {
        // The text is inserted unchanged, so a command must resolve with valid JSON: "null" gives
        // {"ok":true,"value":null}, while an empty string would break the envelope. Error texts
        // are plain and go through the JSON library, which quotes them.
        envelope = "{\"ok\":true,\"value\":" + text + "}";  // text is the command's JSON answer
      } else {
        envelope = nlohmann::json{{"ok", false}, {"error", text}}.dump();
      }
      GRef<JSCValue> answer(jsc_value_new_string(context.get(), envelope.c_str()));
      webkit_script_message_reply_return_value(raw_reply, answer.get());
      webkit_script_message_reply_unref(raw_reply);
    });
  });

  // The checks stand in this order because a property can only be read from an object. A message
  // needs both the token and a view that currently shows our own origin; after a refusal nothing
  // of the command is read.
  if (!jsc_value_is_object(value) || property(value, "token") != token_ ||
      !own_origin(webkit_web_view_get_uri(view_))) {
    reply.reject("command refused: not from the application's own page");
    return;
  }
  std::string cmd = property(value, "cmd");
  std::string args_text = property(value, "args");
  if (args_text.empty()) args_text = "{}";

  if (cmd.starts_with("plugin:")) {
    // Parsing with exceptions off gives a discarded value for malformed text. That is not an
    // object, so the command is handled with an empty one. The permission test comes first all the
    // same, and with no `permitted` hook every plugin command is refused.
    auto args = nlohmann::json::parse(args_text, nullptr, false);
    if (!spec_.permitted || !spec_.permitted(cmd, spec_.main_window.label, true)) {
      reply.reject(cmd + " not allowed: the command is not permitted for this window");
      return;
    }
    if (!handle_builtin(cmd, args.is_object() ? args : nlohmann::json::object(), reply))
      reply.reject("Command " + cmd + " not found");
    return;
  }
  Call call{cmd, std::move(args_text), spec_.main_window.label, reply};
  // A dispatcher returning false means the command is unknown. If it has already answered through
  // its copy of the reply, the rejection here is ignored, as the first answer wins. When it
  // returns true, it can keep the copy and answer later.
  if (!spec_.dispatch || !spec_.dispatch(*this, call)) reply.reject("Command " + cmd + " not found");
}

// Returns false only for a command it doesn't know, and then without answering, so that the caller
// can reject it. Every path that returns true has answered.
bool Backend::handle_builtin(const std::string& cmd, const nlohmann::json& args, const Reply& reply) {
  if (cmd == "plugin:event|listen") {
    // The number, counting from 1, is all the page gets: no list of listeners is kept here, and
    // emit sends every event to the page regardless. For that reason unlisten below has nothing to
    // remove.
    reply.resolve(std::to_string(next_listener_++));
    return true;
  }
  if (cmd == "plugin:event|unlisten") {
    reply.resolve("null");
    return true;
  }
  std::string label = args.value("label", spec_.main_window.label);
  GtkWindow* w = find_window(label);
  if (cmd == "plugin:window|start_dragging") {
    GdkSurface* surface = w ? gtk_native_get_surface(GTK_NATIVE(w)) : nullptr;
    // Besides a missing window, this refuses a drag before any press was seen. The move uses the
    // press recorded by on_press, so that gesture has to see the event before the page asks.
    if (!surface || !GDK_IS_TOPLEVEL(surface) || !last_press_.device) {
      reply.reject("start_dragging: no pointer press to start from");
      return true;
    }
    gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), last_press_.device, static_cast<int>(last_press_.button),
                            last_press_.x, last_press_.y, last_press_.time);
    reply.resolve("null");
    return true;
  }
  // The commands below all act on the window, so a bad label is answered here, before the command
  // name is checked any further.
  if (!w) {
    reply.reject("window not found: " + label);
    return true;
  }
  if (cmd == "plugin:window|internal_toggle_maximize") {
    gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
  } else if (cmd == "plugin:window|set_focus" || cmd == "plugin:window|show") {
    // The reply is sent without waiting for the colour, so the page may hear of success before the
    // window is visible. In a headless run the command succeeds without presenting anything.
    if (!spec_.headless) when_coloured([w] { gtk_window_present(w); });
  } else {
    return false;
  }
  reply.resolve("null");
  return true;
}

}  // namespace

std::variant<RunResult, BuildError> run(AppSpec spec) {
  // The backend lives only for this call. Its address is handed to the hooks and to the jobs it
  // posts, so an App reference kept by a hook must not be used once run has returned.
  Backend backend(std::move(spec));
  return backend.run();
}

}  // namespace platform::webview
