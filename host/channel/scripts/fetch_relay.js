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
  const createObject = Object.create;
  const stringify = JSON.stringify;
  const encode = encodeURIComponent;
  const codeAt = String.prototype.charCodeAt;
  const startsWith = String.prototype.startsWith;
  const { push, shift, indexOf, splice } = Array.prototype;
  const setTimer = win.setTimeout;
  const clearTimer = win.clearTimeout;
  const blockedOf = Object.getOwnPropertyDescriptor(
    SecurityPolicyViolationEvent.prototype,
    "blockedURI",
  ).get;
  const dispositionOf = Object.getOwnPropertyDescriptor(
    SecurityPolicyViolationEvent.prototype,
    "disposition",
  ).get;

  // The relay runs in the page's own world, so its requests fall under the page's content
  // security policy. A page whose connect-src leaves the channel out gets its calls refused by
  // the engine, which rejects the request and then reports the violation a moment later (in
  // either order): each refused call is matched with one report, and says so.
  const cspRefusal =
    "the page's content security policy does not allow calls to the host (connect-src)";
  const unreachable = "the host could not be reached";
  // How long a failed call waits for the engine's report before it is taken for a lost host.
  const reportWait = 250;
  let reports = 0;
  const waiting = [];
  listen.call(doc, "securitypolicyviolation", (event) => {
    let blocked;
    try {
      if (dispositionOf.call(event) !== "enforce") return;
      blocked = blockedOf.call(event);
    } catch (_) {
      return;
    }
    if (typeof blocked !== "string" || !startsWith.call(blocked, channel)) return;
    const first = shift.call(waiting);
    if (first === undefined) {
      ++reports;
      return;
    }
    clearTimer.call(win, first.timer);
    reply(first.id, false, cspRefusal);
  });
  function failed(id) {
    if (reports > 0) {
      --reports;
      reply(id, false, cspRefusal);
      return;
    }
    const entry = { id, timer: 0 };
    entry.timer = setTimer.call(
      win,
      () => {
        const at = indexOf.call(waiting, entry);
        if (at >= 0) splice.call(waiting, at, 1);
        reply(id, false, unreachable);
      },
      reportWait,
    );
    push.call(waiting, entry);
  }

  // The host bounds a call by the bytes of its body, which the engine sends as UTF-8 (a lone
  // surrogate as U+FFFD); a text's length in UTF-16 units can be a third of that.
  const maxBytes = @MAX_MESSAGE_BYTES@;
  const tooLarge = @TOO_LARGE@;
  function overLimit(text) {
    const length = text.length;
    if (length > maxBytes) return true;
    if (length * 3 <= maxBytes) return false;
    let bytes = 0;
    for (let i = 0; i < length; ++i) {
      const unit = codeAt.call(text, i);
      if (unit < 0x80) {
        bytes += 1;
      } else if (unit < 0x800) {
        bytes += 2;
      } else if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < length) {
        const next = codeAt.call(text, i + 1);
        if (next >= 0xdc00 && next < 0xe000) {
          bytes += 4;
          ++i;
        } else {
          bytes += 3;
        }
      } else {
        bytes += 3;
      }
      if (bytes > maxBytes) return true;
    }
    return false;
  }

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
    if (overLimit(request)) {
      reply(id, false, tooLarge);
      return;
    }
    if (inFlight < maxInFlight) {
      carry(id, call.cmd, request);
    } else {
      queued[last++] = { id, cmd: call.cmd, request };
    }
  });

  // The engine lets a page have only so many requests in flight, and fails the rest, and more
  // besides, once a flood of calls passes that: the relay keeps to a few at a time and holds the
  // rest, in order, until one ends.
  // Without a prototype, no page script can hook what is stored in it.
  const maxInFlight = 64;
  let inFlight = 0;
  const queued = createObject(null);
  let next = 0;
  let last = 0;
  function ended() {
    --inFlight;
    if (next === last) return;
    const held = queued[next];
    delete queued[next++];
    carry(held.id, held.cmd, held.request);
  }
  function carry(id, cmd, request) {
    ++inFlight;
    const sent = fetchFn.call(win, channel + encode(cmd), {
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
        // settles. Its response is still read to the end, as every one is, before the request
        // counts as ended.
        const ignored = statusOf.call(response) === 204;
        then.call(
          textOf.call(response),
          (text) => {
            ended();
            if (ignored) return;
            let answer;
            try {
              answer = parse(text);
            } catch (_) {
              return;
            }
            if (answer !== null && typeof answer === "object") reply(id, answer.ok === true, answer.value);
          },
          ended,
        );
      },
      () => {
        ended();
        failed(id);
      },
    );
  }
  listen.call(doc, "orvex-bridge:hello", () => send("orvex-bridge:ready", null));
  send("orvex-bridge:ready", null);
})();
