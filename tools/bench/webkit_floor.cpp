// The engine's floor for start-up: a hidden WebKitGTK window that loads an empty page from a
// custom scheme and prints "ready" when the page's script has run. Compared with the program's
// own start-to-readiness time by startup.py.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>

namespace {

constexpr char kPage[] =
    "<!doctype html><html><body><script>"
    "window.webkit.messageHandlers.ready.postMessage(1)</script></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

void activate(GtkApplication* app, gpointer) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "ready", nullptr);
  g_signal_connect(content, "script-message-received::ready",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer app) {
                     std::puts("ready");
                     std::fflush(stdout);
                     g_application_quit(G_APPLICATION(app));
                   }),
                   app);
  GtkWidget* window = gtk_application_window_new(app);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/");
}

}  // namespace

int main() {
  GtkApplication* app = gtk_application_new("local.arkvel.floor", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
  char arg0[] = "webkit_floor";
  char* argv[] = {arg0, nullptr};
  int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  return status;
}
