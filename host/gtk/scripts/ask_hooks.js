// Runs in the page's own world of every document and frame, before the page's scripts. The engine
// says that a page asks for a permission or shows a dialog but not which of its frames does, so
// each asking function first tells the host's world of the same frame, which reports the frame's
// real origin. A page that undoes this only loses the naming of its own frame: its questions then
// name the window's page, and its dialogs no page at all.
(function () {
  "use strict";
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const apply = Reflect.apply;
  const describe = Object.getOwnPropertyDescriptor;
  const define = Object.defineProperty;

  function announce(kind) {
    try {
      apply(dispatch, doc, [new Custom("orvex-permission:ask", { detail: kind })]);
    } catch (_) {}
  }

  // `when` says whether the engine will ask at all; an announcement it does not follow with a
  // request could lend this frame's name to another frame's question.
  function hook(owner, name, kind, when) {
    const property = owner && describe(owner, name);
    if (!property || typeof property.value !== "function") return;
    const original = property.value;
    const wrapped = {
      [name](...args) {
        if (!when || when()) announce(kind);
        return apply(original, this, args);
      },
    }[name];
    define(owner, name, { ...property, value: wrapped });
  }

  const some = Array.prototype.some;
  const ancestors = location.ancestorOrigins || [];
  const framedByAnotherOrigin = () => apply(some, ancestors, [(o) => o !== self.origin]);

  if (typeof Notification === "function") {
    const state = describe(Notification, "permission")?.get;
    // The engine answers by itself once it knows the answer, and always refuses a frame of
    // another origin.
    hook(Notification, "requestPermission", "notifications", () =>
      (!state || apply(state, Notification, []) === "default") && !framedByAnotherOrigin());
  }
  if (typeof Geolocation === "function") {
    hook(Geolocation.prototype, "getCurrentPosition", "geolocation");
    hook(Geolocation.prototype, "watchPosition", "geolocation");
  }
  if (typeof MediaDevices === "function") {
    hook(MediaDevices.prototype, "getUserMedia", "media");
    hook(MediaDevices.prototype, "getDisplayMedia", "media");
    hook(MediaDevices.prototype, "enumerateDevices", "device-info");
  }
  if (typeof Clipboard === "function") {
    hook(Clipboard.prototype, "read", "clipboard");
    hook(Clipboard.prototype, "readText", "clipboard");
  }
  hook(Navigator.prototype, "requestMediaKeySystemAccess", "media-keys");
  // The engine brings a dialog before the host before the calling script goes on, so the
  // announcement just before it is its frame's. (The functions live on the window itself.)
  for (const name of ["alert", "confirm", "prompt"]) {
    hook(describe(window, name) ? window : Window.prototype, name, "dialog");
  }
})();
