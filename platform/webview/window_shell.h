// The window shell: one application window with one web view, a custom scheme that serves the
// embedded interface, a command channel from the page and events back to it, and the
// application menu. GTK and WebKit types stay inside the backend; everything above it sees
// these records only.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::webview {

struct WindowSpec {
  std::string label;
  std::string title;
  std::string url;  // first page, on the application's own origin
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool visible = false;
  bool resizable = true;
};

struct SchemeAnswer {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Answers one page call exactly once, from any thread. A call dropped without an answer is
// rejected, so the page's promise never hangs.
class Reply {
public:
  using Sink = std::function<void(bool ok, std::string text)>;
  explicit Reply(Sink sink);
  void resolve(std::string json) const;  // the answer's JSON text
  void reject(std::string text) const;   // the failure text the page receives unchanged

private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Call {
  std::string cmd;
  std::string args_json;  // one JSON object
  std::string window_label;
  Reply reply;
};

enum class Predefined {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Fullscreen,
  Minimize,
  Maximize,
  CloseWindow,
};
struct PredefinedItem {
  Predefined kind;
  std::string label;
};
struct CustomItem {
  std::string id;
  std::string label;
};
struct Separator {};
using MenuItem = std::variant<PredefinedItem, CustomItem, Separator>;
struct Submenu {
  std::string title;
  std::vector<MenuItem> items;
};
struct Menu {
  std::vector<Submenu> submenus;
};

struct AboutInfo {
  std::string name;
  std::string version;
  std::string comments;
};

enum class RunEventKind { Exit, ExitRequested, Reopen };
struct RunEvent {
  RunEventKind kind;
  std::optional<int> code;  // ExitRequested only
};

class App;

// A one-file open dialog.
struct OpenFileDialog {
  std::string title;
  std::string filter_name;
  std::vector<std::string> extensions;  // without the dot, matched in any letter case
  std::string parent;                   // label of the window it belongs to, when that exists
};

// What an open dialog answered: the chosen file's path, nothing when the user cancelled, or
// the reason when the chosen entry is not a local file.
using FileChoice = std::expected<std::optional<std::string>, std::string>;
// How a desktop operation ended: nothing on success, else the system's description.
using DesktopResult = std::optional<std::string>;

struct Icon {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

struct AppSpec {
  std::string app_id;
  std::string scheme;    // e.g. "arkvel"
  std::string origin;    // e.g. "arkvel://localhost"
  std::string data_dir;  // browser storage that lasts across runs
  std::string cache_dir;
  WindowSpec main_window;
  AboutInfo about;
  Icon icon;
  bool headless = false;  // the window is never presented

  // Runs off the main thread; may block briefly (decoding).
  std::function<SchemeAnswer(std::string_view uri)> serve;
  // Built-in "plugin:" commands: whether the caller may run this one.
  std::function<bool(std::string_view cmd, std::string_view window_label, bool local)> permitted;
  // The program's own commands, on the main thread. Answers whether the name was handled.
  std::function<bool(App&, Call&)> dispatch;
  // Built on the main thread while the application starts; an error makes the start fail.
  std::function<std::expected<Menu, std::string>()> build_menu;
  std::function<void(std::string_view id)> on_menu;
  // Runs once on the main thread after the main window exists.
  std::function<void(App&)> setup;
  std::function<void(App&, const RunEvent&)> on_run_event;
  // Runs blocking work off the main thread (serving files).
  std::function<void(std::function<void()>)> offload;
};

// A handle to the running application. Requests may be made from any thread and hop to the
// main thread; the two queries run on the main thread only (tasks use on_main).
class App {
public:
  virtual ~App() = default;
  virtual void exit(int code) = 0;
  virtual void show(std::string_view label) = 0;
  virtual void unminimize(std::string_view label) = 0;
  virtual void set_focus(std::string_view label) = 0;
  virtual bool has_window(std::string_view label) = 0;  // main thread
  virtual bool is_visible(std::string_view label) = 0;  // main thread
  virtual void emit(std::string_view event, std::string payload_json) = 0;
  virtual void post(std::function<void()> job) = 0;

  // Desktop operations. Each hops to the main thread and calls `done` there once when it
  // ends; `done` dropped without a call means the component ended without an answer.
  // Shows a native one-file open dialog.
  virtual void pick_file(OpenFileDialog dialog, std::function<void(FileChoice)> done) = 0;
  // Selects the file in the file manager (org.freedesktop.FileManager1), else opens its folder.
  virtual void reveal(std::string path, std::function<void(DesktopResult)> done) = 0;
  // Opens the URI with the system's default handler for its scheme (no shell involved).
  virtual void open_uri(std::string uri, std::function<void(DesktopResult)> done) = 0;
};

// Builds the application and runs its event loop on the calling thread; answers the status the
// loop ended with, or the error text when the application could not be built.
struct RunResult {
  int status = 0;
};
struct BuildError {
  std::string text;
};
std::variant<RunResult, BuildError> run(AppSpec spec);

}  // namespace platform::webview
