// Bootstrap of the command channel, injected into the top frame before any page script.
// The channel handler is captured here, so later page code cannot swap it; the per-launch
// token tells the shell that a message comes from this script in the top frame.
(function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.arkvel;
  if (!channel || window.__ARKVEL__) return;
  var post = channel.postMessage.bind(channel);
  var TOKEN = "@ARKVEL_TOKEN@";

  var callbacks = new Map();
  var nextCallback = 1;
  var listeners = new Map(); // event name -> Map(listener id -> callback handle)

  function transformCallback(fn, once) {
    var handle = nextCallback++;
    callbacks.set(handle, { fn: fn, once: !!once });
    return handle;
  }

  function runCallback(handle, value) {
    var entry = callbacks.get(handle);
    if (!entry) return;
    if (entry.once) callbacks.delete(handle);
    entry.fn(value);
  }

  function unregisterListener(event, eventId) {
    var byId = listeners.get(event);
    if (!byId) return;
    var handle = byId.get(eventId);
    byId.delete(eventId);
    if (handle !== undefined) callbacks.delete(handle);
  }

  function invoke(cmd, args) {
    var argsText;
    try {
      argsText = JSON.stringify(args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    return post({ token: TOKEN, cmd: String(cmd), args: argsText }).then(
      function (text) {
        var answer = JSON.parse(text);
        if (!answer.ok) throw answer.error;
        if (cmd === "plugin:event|listen" && args) {
          var byId = listeners.get(args.event) || new Map();
          byId.set(answer.value, args.handler);
          listeners.set(args.event, byId);
        } else if (cmd === "plugin:event|unlisten" && args) {
          unregisterListener(args.event, args.eventId);
        }
        return answer.value;
      },
      function (e) {
        throw String(e && e.message ? e.message : e);
      }
    );
  }

  // The shell hands every event over here as its name and its payload's JSON text.
  function emit(event, payloadText) {
    var byId = listeners.get(event);
    if (!byId) return;
    var payload = JSON.parse(payloadText);
    byId.forEach(function (handle, id) {
      runCallback(handle, { event: event, id: id, payload: payload });
    });
  }

  // A double click in a window-drag region (marked data-drag-region) maximizes or restores the
  // window; the page's own drag handler starts moves on single presses.
  function inDragRegion(target) {
    for (var el = target; el && el.nodeType === 1; el = el.parentElement) {
      if (el.matches("button, a, input, select, textarea, label, [role=button], .no-drag")) return false;
      if (el.hasAttribute("data-drag-region")) return true;
    }
    return false;
  }
  document.addEventListener("mousedown", function (e) {
    if (e.button !== 0 || e.detail !== 2 || !inDragRegion(e.target)) return;
    e.preventDefault();
    invoke("plugin:window|internal_toggle_maximize", { label: "main" }).catch(function () {});
  });

  // Dropped files never reach the page.
  ["dragover", "drop"].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, "Files") >= 0) {
        e.preventDefault();
        e.stopImmediatePropagation();
      }
    }, true);
  });

  Object.defineProperty(window, "__ARKVEL__", {
    value: Object.freeze({ invoke: invoke, transformCallback: transformCallback, __emit: emit }),
  });
  Object.defineProperty(window, "__ARKVEL_EVENTS__", {
    value: Object.freeze({ unregisterListener: unregisterListener }),
  });
})();
