// The engine's floor: a WebKitGTK window that loads a page from a custom scheme and prints
// "ready" when the page's script has run.
//   webkit_floor          a hidden window and an empty page; quits at "ready" (startup.py's
//                         floor for start-to-readiness)
//   webkit_floor still    a shown 1440 × 900 window, a page where nothing moves; stays open
//   webkit_floor flask    likewise, with the start page's motion: the flask's two waves drawn
//                         on a canvas every animation frame, six live dots and a pulsing start ring
//                         (all standing still when reduced motion is asked for)
// The shown forms are idle.py's floor for idle CPU; they run until killed.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr char kEmpty[] =
    "<!doctype html><html><body><script>"
    "window.webkit.messageHandlers.ready.postMessage(1)</script></body></html>";

constexpr char kStill[] =
    "<!doctype html><html><body style='margin:0;background:#f0f1f4'><p>Tesmara</p><script>"
    "window.webkit.messageHandlers.ready.postMessage(1)</script></body></html>";

// The wave formula, layers and timing as the start page draws them.
constexpr char kFlask[] = R"page(<!doctype html><html><head><style>
body{margin:0;background:#f0f1f4;font:14px sans-serif}
.dot{position:relative;display:inline-flex;width:8px;height:8px;margin:12px}
.dot span{position:absolute;inset:0;border-radius:50%;background:#1fc16b}
.dot span.ring{animation:ring 1s ease-out infinite}
@keyframes ring{from{transform:scale(1);opacity:.6}to{transform:scale(2);opacity:0}}
.play{position:relative;width:56px;height:56px;margin:12px;border-radius:50%;background:#9947eb}
.play::after{content:"";position:absolute;inset:0;border-radius:inherit;border:2px solid #9947eb;
  animation:pulse 2s cubic-bezier(.4,0,.6,1) infinite}
@keyframes pulse{0%{transform:scale(1);opacity:.5}70%,100%{transform:scale(1.6);opacity:0}}
.flask{position:relative;width:321px;height:190px}
.flask>*{position:absolute;inset:0;width:100%;height:100%}
@media (prefers-reduced-motion:reduce){.dot span.ring{display:none}.play::after{animation:none}}
</style></head><body>
<div>
<span class="dot"><span class="ring"></span><span></span></span><span class="dot"><span class="ring"></span><span></span></span>
<span class="dot"><span class="ring"></span><span></span></span><span class="dot"><span class="ring"></span><span></span></span>
<span class="dot"><span class="ring"></span><span></span></span><span class="dot"><span class="ring"></span><span></span></span>
</div>
<div class="play"></div>
<div class="flask">
<svg viewBox="0 0 321 190"><circle cx="160.5" cy="91" r="70" fill="#f6f7f9" stroke="#e1e4ea" stroke-width="2"/></svg>
<canvas id="liquid"></canvas>
<svg viewBox="0 0 321 190"><text x="160.5" y="95" text-anchor="middle" font-size="28">42%</text></svg>
</div>
<script>
const layers = [[0.55, 4.5, 1.8, 0.022, 8, 0.014, 0.7 * Math.PI], [0.8, 6, 2.5, 0.035, 10, 0.018, 0]];
const level = 161 - 42 / 100 * 140;
const canvas = document.getElementById("liquid");
canvas.width = 321 * devicePixelRatio;
canvas.height = 190 * devicePixelRatio;
const g = canvas.getContext("2d");
let t = 0;
function draw() {
  g.setTransform(devicePixelRatio, 0, 0, devicePixelRatio, 0, 0);
  g.clearRect(0, 0, 321, 190);
  g.save();
  g.beginPath();
  g.arc(160.5, 91, 70, 0, 2 * Math.PI);
  g.clip();
  g.fillStyle = "#9947EB";
  for (const [opacity, A, f, v, S, s, p] of layers) {
    g.beginPath();
    for (let i = 0; i <= 36; i++) {
      const l = i / 36, n = l - 0.5;
      const y = level + S * Math.sin(t * s + p) * n * (1 + 1.5 * Math.abs(n)) + A * Math.sin(l * Math.PI * f + t * v + p)
        + 0.4 * A * Math.sin(l * Math.PI * 1.6 * f + 1.3 * t * v + p) + 0.2 * A * Math.sin(l * Math.PI * 0.6 * f + 0.7 * t * v + p + 1.2);
      g.lineTo(90.5 + l * 140, y);
    }
    g.lineTo(230.5, 161);
    g.lineTo(90.5, 161);
    g.closePath();
    g.globalAlpha = opacity;
    g.fill();
  }
  g.restore();
  t += 1;
  if (!matchMedia("(prefers-reduced-motion: reduce)").matches) requestAnimationFrame(draw);
}
draw();
window.webkit.messageHandlers.ready.postMessage(1);
</script></body></html>)page";

struct Mode {
  const char* page;
  bool shown;
};

Mode mode{kEmpty, false};

void serve(WebKitURISchemeRequest* request, gpointer) {
  const gssize size = static_cast<gssize>(std::strlen(mode.page));
  GInputStream* stream = g_memory_input_stream_new_from_data(mode.page, size, nullptr);
  webkit_uri_scheme_request_finish(request, stream, size, "text/html");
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
                     if (!mode.shown) g_application_quit(G_APPLICATION(app));
                   }),
                   app);
  GtkWidget* window = gtk_application_window_new(app);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_window_set_child(GTK_WINDOW(window), view);
  if (mode.shown) {
    gtk_window_set_title(GTK_WINDOW(window), "Floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    gtk_window_present(GTK_WINDOW(window));
  }
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view page = argc > 1 ? argv[1] : "";
  if (page == "still") mode = {kStill, true};
  if (page == "flask") mode = {kFlask, true};
  GtkApplication* app = gtk_application_new("local.arkvel.floor", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
  char arg0[] = "webkit_floor";
  char* args[] = {arg0, nullptr};
  int status = g_application_run(G_APPLICATION(app), 1, args);
  g_object_unref(app);
  return status;
}
