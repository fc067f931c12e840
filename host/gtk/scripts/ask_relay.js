// Runs in the host's isolated script world of every document and frame, next to the asking
// functions' announcements in the page's world (which cannot reach this world). It passes each
// on with the frame's real origin, so whatever a page announces can only ever name itself.
(function () {
  "use strict";
  const channel = window.webkit.messageHandlers.orvexPermissionAsk;
  // A page may dispatch announcements itself; beyond a few a second they carry no information.
  const perSecond = 16;
  let windowStart = 0;
  let sent = 0;

  document.addEventListener("orvex-permission:ask", (event) => {
    const kind = event.detail;
    if (typeof kind !== "string" || !/^[a-z-]{1,32}$/.test(kind)) return;
    const now = Date.now();
    if (now - windowStart >= 1000) {
      windowStart = now;
      sent = 0;
    }
    if (++sent > perSecond) return;
    channel.postMessage(kind + "\n" + self.origin);
  });
})();
