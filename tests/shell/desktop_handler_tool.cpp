// The real window shell hands links and reveals to the desktop: run under a virtual display
// with a private session bus (tests/e2e/with_display.sh). A temporary XDG configuration
// points `x-scheme-handler/https` and `inode/directory` at a handler that records its
// arguments, and this program plays the file manager on the bus. Through the real dispatcher:
// an allowed link reaches the handler exactly and a refused one not at all; a reveal reaches
// the file manager's ShowItems with the file's URI, and without a file manager opens the
// file's folder; the import dialog is the titled, filtered one-file dialog of the main window
// and its answer (cancel, or a chosen file) comes back as the command's. Prints one line per
// check and exits 0 when all passed.
#include "shell/commands.h"
#include "shell/links.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace wv = platform::webview;
using namespace std::chrono_literals;

namespace {

// Changed only by check(), which runs on the worker thread. main() reads it after joining that
// thread, so a plain int is enough.
int failures = 0;

// A failed check is counted and the scenario goes on, so one run reports several faults. The flush
// keeps the lines printed so far if a later step hangs or crashes.
void check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok:  " : "FAIL:", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

// Replaces existing content. The temporary stream is closed at the end of the statement, so the
// text is in the file before the caller's next line.
void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A file that does not exist yet reads as no lines, which lets wait_lines() poll a log before the
// handler has created it.
std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Waits up to 10 s for `path` to hold at least `n` lines.
std::vector<std::string> wait_lines(const fs::path& path, std::size_t n) {
  // On a timeout the caller gets whatever is there, perhaps nothing, and its own comparison
  // reports the failure.
  for (int i = 0; i < 100 && lines_of(path).size() < n; ++i) std::this_thread::sleep_for(100ms);
  return lines_of(path);
}

// The handler's desktop entry: it appends each argument to `log`.
void install_handler(const fs::path& root, const std::string& id, const std::string& mime, const fs::path& log) {
  // The file name without its folder, such as tesmara-test-web.desktop, is what mimeapps.list in
  // main() must name. Exec passes the log path first and the opened address second, the order
  // record.sh expects. The paths stand unquoted, so root must contain no spaces.
  write(root / "data/applications" / (id + ".desktop"), "[Desktop Entry]\nType=Application\nName=" + id +
                                                            "\nNoDisplay=true\nExec=" + (root / "record.sh").string() +
                                                            " " + log.string() + " %u\nMimeType=" + mime + ";\n");
}

// The file manager on the bus: records the URIs of every ShowItems call.
struct FileManager {
  // Guards `shown`: on_call() fills it on the main thread while the scenario reads it from the
  // worker through seen().
  std::mutex m;
  std::vector<std::string> shown;
  GDBusConnection* bus = nullptr;
  // The id GLib gives for the registered object; stop() needs it to take the object off the bus
  // again.
  guint registration = 0;

  // GLib calls this in the main context of the thread that registered the object, which is why
  // start() belongs on the main thread. `data` is the FileManager handed over at registration.
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FileManager*>(data);
    if (std::string_view(method) == "ShowItems") {
      GVariantIter* uris = nullptr;
      const char* startup = nullptr;
      // The array comes back as a newly allocated iterator that has to be freed below, while
      // `startup` only points into `parameters`.
      g_variant_get(parameters, "(as&s)", &uris, &startup);
      const char* uri = nullptr;
      std::lock_guard lock(self->m);
      while (g_variant_iter_loop(uris, "&s", &uri)) self->shown.emplace_back(uri);
      // The loop borrows each string and emplace_back copies it, so nothing in `shown` depends on
      // the message after this.
      g_variant_iter_free(uris);
    }
    // A null value stands for an empty reply. It goes out after the URIs are stored, so a caller
    // that has received it can count on seen() holding them.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // main thread
  bool start() {
    // GDBus checks incoming arguments against this description before on_call() runs, so the
    // "(as&s)" format there has to agree with the two arguments declared here.
    static constexpr char xml[] =
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup_id' direction='in'/>"
        "</method></interface></node>";
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a call that reaches the name finds
    // something to answer it.
    registration = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", info->interfaces[0], &vtable,
                                                     this, nullptr, nullptr);
    g_dbus_node_info_unref(info);
    return request("RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u)) == 1;
  }
  // main thread
  void stop() {
    // Giving up the name is what makes the next reveal find no file manager; the object goes after
    // it. This must also run before the FileManager is destroyed, because the registration holds a
    // pointer to it.
    request("ReleaseName", g_variant_new("(s)", "org.freedesktop.FileManager1"));
    g_dbus_connection_unregister_object(bus, registration);
  }
  // Calls the bus daemon itself and waits up to 5 s. The floating `args` are taken over by the
  // call. A failed call or a reply of another type gives 0, which start() treats as not owning the
  // name.
  guint request(const char* method, GVariant* args) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, args, G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint result = 0;
    if (reply) {
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
    }
    return result;
  }
  // Returns a copy made under the lock, so the caller can compare it while further calls arrive.
  std::vector<std::string> seen() {
    std::lock_guard lock(m);
    return shown;
  }
};

// Runs `job` on the main thread and waits for it.
template <class F>
auto run_on_main(wv::App& app, F job) {
  // The result type is taken from the job, and the job must return a value: set_value() needs an
  // argument here, hence the `return true` in callers with nothing to report.
  std::promise<decltype(job())> done;
  auto future = done.get_future();
  // Capturing by reference works because the caller stays blocked in get() until the job has run.
  // For the same reason a call from the main thread would wait for itself forever.
  app.post([&] { done.set_value(job()); });
  return future.get();
}

// What a command replied: `ok` tells success from failure, and `text` is the JSON result or the
// error message.
struct Answer {
  bool ok = false;
  std::string text;
};

// Sends a command through the dispatcher without waiting, so a test can operate a dialog while the
// command is pending. The promise is shared because the reply may come after this function has
// returned.
std::future<Answer> start_call(const arkvel_lib::commands::Context& ctx, std::string cmd, const nlohmann::json& args) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  wv::Call c{std::move(cmd), args.dump(), "main", wv::Reply([promise](bool ok, std::string text) {
               promise->set_value({ok, std::move(text)});
             })};
  // A command the dispatcher does not take would leave the future empty, so it is answered here at
  // once instead of after the 30 s of finish().
  if (!arkvel_lib::commands::dispatch(ctx, c)) promise->set_value({false, "not dispatched"});
  return future;
}

// Turns a missing answer into a failed one, so the scenario continues with a failed check. get()
// empties the future, so one pending call can be finished once.
Answer finish(std::future<Answer>& future) {
  if (future.wait_for(30s) != std::future_status::ready) return {false, "no answer"};
  return future.get();
}

// Blocks until the reply, so it suits commands that need no further action from the test;
// pick_import() has to use start_call() instead.
Answer call(const arkvel_lib::commands::Context& ctx, std::string cmd, const nlohmann::json& args) {
  auto future = start_call(ctx, std::move(cmd), args);
  return finish(future);
}

// main thread: the open file dialog on screen, if any.
GtkWindow* file_dialog() {
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    g_object_unref(window);  // the list keeps it
    // Visibility is part of the test so that a dialog already closed but still in the list is not
    // taken for a new one.
    if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window))) return window;
  }
  return nullptr;
}

// Waits up to 10 s for the file dialog.
bool wait_dialog(wv::App& app) {
  // Each look is a separate job on the main thread and the sleep is on the worker, so the main
  // loop can build and show the dialog in between.
  for (int i = 0; i < 100; ++i) {
    if (run_on_main(app, [] { return file_dialog() != nullptr; })) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// Runs the import command twice: the first dialog is inspected and cancelled, the second gets a
// file and is accepted.
void pick_import(wv::App& app, const arkvel_lib::commands::Context& ctx, const fs::path& root) {
  auto pending = start_call(ctx, "pick_import_file", nlohmann::json::object());
  check(wait_dialog(app), "pick_import_file shows a file dialog");
  // Plain values copied out of the widgets, since GTK objects may be touched on the main thread
  // only and the checks run on the worker.
  struct Seen {
    std::string title, filter;
    bool modal = false, parented = false, upper_csv = false, jsonl = false, txt = false;
  };
  auto seen = run_on_main(app, [] {
    Seen s;
    GtkWindow* dialog = file_dialog();
    // Without a dialog the defaults come back, and the checks below fail instead of following a
    // null pointer.
    if (!dialog) return s;
    s.title = gtk_window_get_title(dialog) ? gtk_window_get_title(dialog) : "";
    s.modal = gtk_window_get_modal(dialog);
    GtkWindow* parent = gtk_window_get_transient_for(dialog);
    s.parented = parent && GTK_IS_APPLICATION_WINDOW(parent);
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    if (!filter) return s;
    s.filter = gtk_file_filter_get_name(filter) ? gtk_file_filter_get_name(filter) : "";
    // Asks the filter about a bare display name in a hand-made GFileInfo, so no file with that
    // name has to exist.
    auto matches = [filter](const char* name) {
      GFileInfo* info = g_file_info_new();
      g_file_info_set_display_name(info, name);
      bool match = gtk_filter_match(GTK_FILTER(filter), info);
      g_object_unref(info);
      return match;
    };
    s.upper_csv = matches("DATA.CSV");
    s.jsonl = matches("Клиенты.JsonL");
    s.txt = matches("notes.txt");
    return s;
  });
  check(seen.title == "Файл для импорта", "the dialog's title (" + seen.title + ")");
  check(seen.modal && seen.parented, "the dialog is modal and belongs to the main window");
  check(seen.filter == "CSV, XLSX, JSONL или SQLite", "the filter's name (" + seen.filter + ")");
  check(seen.upper_csv && seen.jsonl && !seen.txt, "the filter takes the extensions in any letter case only");

  run_on_main(app, [] {
    // The response ends the dialog as its Cancel button would, without simulated input.
    gtk_dialog_response(GTK_DIALOG(file_dialog()), GTK_RESPONSE_CANCEL);
    return true;
  });
  auto a = finish(pending);
  check(a.ok && a.text == "null", "a cancelled dialog answers null (" + a.text + ")");

  const fs::path data = root / "home/Клиенты.CSV";
  // The content is 4 + 11 = 15 bytes, the sizeBytes expected below. The upper-case extension must
  // survive into fileName.
  write(data, "inn\n7707083893\n");
  pending = start_call(ctx, "pick_import_file", nlohmann::json::object());
  check(wait_dialog(app), "the dialog shows again");
  bool chosen = false;
  // Setting the file takes effect some time later, once the chooser has loaded the folder. So a
  // pass either sees the wanted file selected and accepts, or selects it again and lets the main
  // loop run for 100 ms.
  for (int i = 0; i < 100 && !chosen; ++i) {
    chosen = run_on_main(app, [&] {
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(file_dialog());
      GFile* wanted = g_file_new_for_path(data.c_str());
      GFile* current = gtk_file_chooser_get_file(chooser);
      bool ready = current && g_file_equal(current, wanted);
      if (!ready) gtk_file_chooser_set_file(chooser, wanted, nullptr);
      if (current) g_object_unref(current);
      g_object_unref(wanted);
      // Accepting in the same job that saw the selection leaves no time for it to change in
      // between.
      if (ready) gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
      return ready;
    });
    if (!chosen) std::this_thread::sleep_for(100ms);
  }
  a = finish(pending);
  // ordered_json keeps the keys as written, because the answer is compared as text. Plain json
  // would sort them and put fileName before path.
  auto expected = nlohmann::ordered_json{{"path", data.string()}, {"fileName", "Клиенты.CSV"}, {"sizeBytes", 15}};
  check(a.ok && a.text == expected.dump(), "a chosen file answers its PickedFile (" + a.text + ")");
  check(ctx.state->picked_import(data).has_value(), "the chosen file is remembered");
}

// Runs on the worker thread: it blocks on replies and on jobs that need the main loop to keep
// turning.
void scenario(wv::App& app, std::shared_ptr<arkvel_lib::AppState> state, platform::runtime::Runtime& runtime,
              const fs::path& root) {
  arkvel_lib::commands::Context ctx{app, state, runtime};
  const fs::path web_log = root / "web.log";
  const fs::path folder_log = root / "folder.log";

  // The host comes from the application's own table, so the link stays an allowed one if that host
  // changes.
  const std::string allowed =
      "https://" + std::string(arkvel_lib::links::hosts().twogis) + "/moscow/firm/70000001012345_Kofe";
  auto a = call(ctx, "open_url", {{"url", allowed}});
  check(a.ok && a.text == "null", "open_url of an allowed link answers null (" + a.text + ")");
  for (const char* refused : {"https://example.com/?q=1", "file:///etc/hosts", "https://example.com:8443/"}) {
    a = call(ctx, "open_url", {{"url", refused}});
    check(!a.ok && a.text == "Эту ссылку приложение не открывает", std::string("refused: ") + refused);
  }
  auto seen = wait_lines(web_log, 1);
  // Handlers run as separate processes, so a refused link might be recorded after the allowed one.
  // The log is therefore read again after a pause, and must still hold a single line.
  std::this_thread::sleep_for(1s);  // room for anything that should not arrive
  seen = lines_of(web_log);
  check(seen == std::vector<std::string>{allowed},
        "the handler got exactly the allowed link (" + std::to_string(seen.size()) + " line(s))");

  const fs::path report = root / "home/Downloads/Отчёт.xlsx";
  FileManager manager;
  bool owned = run_on_main(app, [&] { return manager.start(); });
  check(owned, "the test owns org.freedesktop.FileManager1");
  a = call(ctx, "reveal_file", {{"path", report.string()}});
  check(a.ok && a.text == "null", "reveal_file answers null (" + a.text + ")");
  // The Cyrillic file name is percent-encoded in the URI, so the expected value is built by GLib
  // and not by joining strings.
  g_autofree char* file_uri = g_filename_to_uri(report.c_str(), nullptr, nullptr);
  check(manager.seen() == std::vector<std::string>{file_uri}, "ShowItems got the file's URI");

  run_on_main(app, [&] {
    manager.stop();
    return true;
  });
  a = call(ctx, "reveal_file", {{"path", report.string()}});
  check(a.ok && a.text == "null", "without a file manager reveal_file still answers null (" + a.text + ")");
  g_autofree char* folder_uri = g_filename_to_uri(report.parent_path().c_str(), nullptr, nullptr);
  auto folders = wait_lines(folder_log, 1);
  // GIO hands a local folder to a "%u" handler as a path or as a URI.
  check(folders == std::vector<std::string>{folder_uri} ||
            folders == std::vector<std::string>{report.parent_path().string()},
        "the folder handler got the Downloads folder (" + (folders.empty() ? "nothing" : folders[0]) + ")");
  // The one entry is from the first reveal, made while the name was still owned.
  check(manager.seen().size() == 1, "the released name got no second call");

  pick_import(app, ctx, root);
}

}  // namespace

// Builds a throwaway desktop configuration, runs the application on this thread and the scenario
// on another. Exits with 0 when the checks passed, 1 when some failed and 2 when the test could
// not start.
int main() {
  // mkdtemp() writes the final name over the X characters, so the path has to be in a string that
  // can be changed.
  std::string pattern = (fs::temp_directory_path() / "arkvel-desktop-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 2;
  const fs::path root = pattern;
  for (const char* dir : {"home/Downloads", "config", "data/applications", "sys", "sysconfig", "cache", "webdata"})
    fs::create_directories(root / dir);
  write(root / "home/Downloads/Отчёт.xlsx", "PK");
  // The first argument is the log. After the shift each remaining one is written on a line of its
  // own, quoted so that blanks inside it survive.
  write(root / "record.sh", "#!/bin/sh\nlog=$1\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n");
  fs::permissions(root / "record.sh", fs::perms::owner_all);
  install_handler(root, "tesmara-test-web", "x-scheme-handler/https", root / "web.log");
  install_handler(root, "tesmara-test-folder", "inode/directory", root / "folder.log");
  // These names must match the ids given to install_handler() with ".desktop" added.
  write(root / "config/mimeapps.list",
        "[Default Applications]\nx-scheme-handler/https=tesmara-test-web.desktop\n"
        "inode/directory=tesmara-test-folder.desktop\n");
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root / "sys").c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (root / "sysconfig").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");
  ::unsetenv("GTK_USE_PORTAL");
  // The file dialog needs GTK's settings schemas; the data folders above hold none.
  ::setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);

  // The environment is complete by now. GLib remembers the XDG folders after first reading them,
  // and setenv() must not race with other threads.
  platform::runtime::Runtime runtime;
  auto state = std::make_shared<arkvel_lib::AppState>(runtime, arkvel_lib::AppStateInit{.base_url = "https://x"});
  // Declared out here so that the setup callback can start it and main() can join it after the
  // loop has ended.
  std::thread worker;

  wv::AppSpec spec;
  spec.app_id = "local.arkvel.test.desktop";
  spec.scheme = "arkvel";
  spec.origin = "arkvel://localhost";
  spec.data_dir = (root / "webdata").string();
  spec.cache_dir = (root / "cache").string();
  spec.main_window = wv::WindowSpec{
      .label = "main", .title = "test", .url = "arkvel://localhost/index.html", .width = 200, .height = 200};
  spec.headless = true;
  spec.serve = [](std::string_view) {
    return wv::SchemeAnswer{200, "text/html", {}, "<!doctype html><title>test</title>"};
  };
  // Starts the scenario on its own thread and returns, so that the main loop can begin to serve
  // the jobs it posts.
  spec.setup = [&](wv::App& app) {
    worker = std::thread([&app, &runtime, state, root] {
      scenario(app, state, runtime, root);
      app.exit(failures ? 1 : 0);
    });
  };
  auto result = wv::run(std::move(spec));
  // If setup never ran there is no thread to join. The join comes before the runtime stops and the
  // folder is removed, since the scenario uses both.
  if (worker.joinable()) worker.join();
  runtime.stop();
  std::error_code ec;
  // The error_code form does not throw, so a failed clean-up leaves the test's result as it is.
  fs::remove_all(root, ec);
  if (auto* error = std::get_if<wv::BuildError>(&result)) {
    std::fprintf(stderr, "the application did not start: %s\n", error->text.c_str());
    return 2;
  }
  std::printf("%s\n", failures ? "some checks failed" : "all checks passed");
  return failures ? 1 : 0;
}
