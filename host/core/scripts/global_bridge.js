// The page-side bridge object: __HOST__.core.invoke and the event interface. It waits for the
// document's call channel, holding calls made before it is ready and sending them in order.
(function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__HOST__")) return;
  const internals = window.__HOST_INTERNALS__;
  if (!internals) return;

  const queue = [];
  let timer = null;

  function flush() {
    if (!internals.ready()) return;
    clearInterval(timer);
    timer = null;
    while (queue.length > 0) {
      const call = queue.shift();
      internals.invoke(call.cmd, call.args).then(call.resolve, call.reject);
    }
  }

  function invoke(cmd, args = {}) {
    if (internals.ready() && queue.length === 0) return internals.invoke(cmd, args);
    return new Promise((resolve, reject) => {
      queue.push({ cmd, args, resolve, reject });
      if (timer === null) timer = setInterval(flush, 50);
    });
  }

  async function unlisten(event, eventId) {
    internals.unregisterHandler(eventId);
    await invoke("plugin:event|unlisten", { event, eventId });
  }

  async function listen(event, handler) {
    const id = internals.registerHandler(handler);
    await invoke("plugin:event|listen", { event, handler: id });
    return () => unlisten(event, id);
  }

  async function once(event, handler) {
    const stop = await listen(event, (e) => {
      stop();
      handler(e);
    });
    return stop;
  }

  function emit(event, payload) {
    return invoke("plugin:event|emit", { event, payload });
  }

  function emitTo(target, event, payload) {
    return invoke("plugin:event|emit_to", { target, event, payload });
  }

  const bridge = {};
  const fixed = { writable: false, configurable: false, enumerable: true };
  Object.defineProperty(bridge, "core", { ...fixed, value: Object.freeze({ invoke }) });
  Object.defineProperty(bridge, "event", {
    ...fixed,
    value: Object.freeze({ listen, once, unlisten, emit, emitTo }),
  });
  Object.defineProperty(window, "__HOST__", {
    value: bridge,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
