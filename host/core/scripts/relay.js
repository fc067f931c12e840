// Runs in the host's isolated script world of every document and frame. Page scripts cannot
// reach this world, so the origin and address it reports are the document's real ones, whatever
// a page redefines in its own world.
(function () {
  "use strict";
  const doc = document;

  // A local page inside a document of another origin could be dressed up by it so that the user
  // clicks what the page never meant to offer; such a page is stopped before it shows anything
  // and gets no call channel. Local pages inside local pages stay as they are.
  function framedByAnotherOrigin() {
    for (let w = window; w !== w.top; ) {
      w = w.parent;
      try {
        if (w.location.origin !== self.origin) return true;
      } catch (_) {
        return true;
      }
    }
    return false;
  }
  if (self.origin === @LOCAL_ORIGIN@ && framedByAnotherOrigin()) {
    window.stop();
    doc.documentElement?.remove();
    return;
  }

  const channel = window.webkit.messageHandlers.orvexBridge;

  function send(name, detail) {
    doc.dispatchEvent(new CustomEvent(name, { detail }));
  }

  doc.addEventListener("orvex-bridge:invoke", (event) => {
    const request = event.detail;
    // Longer texts are refused by the page's own call channel, which can still answer them; one
    // that arrives here anyway comes from a page script talking to the channel directly.
    if (typeof request !== "string" || request.length > @MAX_MESSAGE_LENGTH@) return;
    // One string rather than an object: the engine copies a string across to the host far more
    // cheaply. The origin and address come first, each ended by a line break; neither can hold
    // one (serialised origins and parsed addresses never do), so whatever the page put into the
    // request cannot shift them.
    channel.postMessage(self.origin + "\n" + location.href + "\n" + request).then(
      // A call the host did not answer (a wrong key) never settles: the engine then gives no
      // reply text, and nothing is passed on.
      (reply) => {
        if (typeof reply === "string") send("orvex-bridge:reply", reply);
      },
      () => {},
    );
  });
  doc.addEventListener("orvex-bridge:hello", () => send("orvex-bridge:ready", null));
  send("orvex-bridge:ready", null);
})();
