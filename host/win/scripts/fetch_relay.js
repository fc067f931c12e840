// Runs right after the host's set-up in every document and frame: carries the set-up's calls to
// the host's command channel as requests whose Origin header the engine itself sets, so that
// the host learns the calling document's origin from the engine and never from the page. Each
// call is a CORS-simple POST (a text body, no headers of its own), which needs no preflight.
// Everything it uses is captured before any page script runs.
(function () {
  "use strict";
  const channel = "http://ipc.localhost/";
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
  const win = window;
  const listen = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const CustomEventType = CustomEvent;
  const fetchFn = win.fetch;
  const textOf = Response.prototype.text;
  const statusOf = Object.getOwnPropertyDescriptor(Response.prototype, "status").get;
  const then = Promise.prototype.then;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const encode = encodeURIComponent;

  function send(name, detail) {
    dispatch.call(doc, new CustomEventType(name, { detail }));
  }

  function reply(id, ok, value) {
    send("orvex-bridge:reply", stringify({ id, ok, value }));
  }

  listen.call(doc, "orvex-bridge:invoke", (event) => {
    const request = event.detail;
    if (typeof request !== "string") return;
    let call;
    try {
      call = parse(request);
    } catch (_) {
      return;
    }
    if (call === null || typeof call !== "object" || typeof call.cmd !== "string") return;
    const id = call.id;
    const sent = fetchFn.call(win, channel + encode(call.cmd), {
      method: "POST",
      body: request,
      mode: "cors",
      credentials: "omit",
      cache: "no-store",
      redirect: "error",
      referrerPolicy: "unsafe-url",
    });
    then.call(
      sent,
      (response) => {
        // 204: the host ignored the call (a wrong key); like every unanswered call it never
        // settles.
        if (statusOf.call(response) === 204) return;
        then.call(textOf.call(response), (text) => {
          let answer;
          try {
            answer = parse(text);
          } catch (_) {
            return;
          }
          if (answer !== null && typeof answer === "object") reply(id, answer.ok === true, answer.value);
        });
      },
      () => reply(id, false, "the host could not be reached"),
    );
  });
  listen.call(doc, "orvex-bridge:hello", () => send("orvex-bridge:ready", null));
  send("orvex-bridge:ready", null);
})();
