// Runs at the start of every document, frames included: the engine's own windows cover the page
// and take every drop of files, so the host learns of one only from the page. In the top
// document each step of a drag that carries files is reported to the host over the web view's
// message port, the dropped files beside the last report, which the engine hands to the host with
// their paths. Drags inside the page (no files) are left alone, and the page's own handlers see
// every event as before; the only change is that a file dropped on the page, or on any frame of
// it, is no longer loaded by the engine in place of the page (frames only cancel: the host hears
// of the top document's drags alone). A file input still takes the files dropped on it, as it
// would without the relay. Everything it uses is captured before any page script runs.
(function () {
  "use strict";
  const top = window === window.top;
  const port = window.chrome && window.chrome.webview;
  if (top && (!port || typeof port.postMessageWithAdditionalObjects !== "function")) return;
  const post = top ? port.postMessage : null;
  const postWithFiles = top ? port.postMessageWithAdditionalObjects : null;
  const listen = EventTarget.prototype.addEventListener;
  const prevent = Event.prototype.preventDefault;
  const targetOf = Object.getOwnPropertyDescriptor(Event.prototype, "target").get;
  const inputTypeOf = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "type").get;
  const disabledOf = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "disabled").get;
  const transferOf = Object.getOwnPropertyDescriptor(DragEvent.prototype, "dataTransfer").get;
  const typesOf = Object.getOwnPropertyDescriptor(DataTransfer.prototype, "types").get;
  const filesOf = Object.getOwnPropertyDescriptor(DataTransfer.prototype, "files").get;
  const xOf = Object.getOwnPropertyDescriptor(MouseEvent.prototype, "clientX").get;
  const yOf = Object.getOwnPropertyDescriptor(MouseEvent.prototype, "clientY").get;
  const { indexOf } = Array.prototype;
  const round = Math.round;
  const stringify = JSON.stringify;
  const win = window;

  function carriesFiles(event) {
    const transfer = transferOf.call(event);
    return transfer !== null && indexOf.call(typesOf.call(transfer), "Files") >= 0;
  }
  // The engine fills a file input of the document with the files dropped on it (not one inside a
  // shadow tree, seen here as its host), but only while no step of the drag has its default
  // prevented. The getters' own checks tell an input from anything dressed up as one.
  function overFileInput(event) {
    try {
      const target = targetOf.call(event);
      return inputTypeOf.call(target) === "file" && !disabledOf.call(target);
    } catch {
      return false;
    }
  }
  function report(step, event) {
    const scale = win.devicePixelRatio || 1;
    return stringify({
      orvexDrag: step,
      x: round(xOf.call(event) * scale),
      y: round(yOf.call(event) * scale),
    });
  }

  // A frame keeps the engine from loading the files, and tells no one.
  if (!top) {
    for (const step of ["dragenter", "dragover", "drop"]) {
      listen.call(
        win,
        step,
        (event) => {
          if (carriesFiles(event) && !overFileInput(event)) prevent.call(event);
        },
        true,
      );
    }
    return;
  }

  // Enter and leave come for every element the pointer crosses; the host hears of the page's.
  let depth = 0;
  listen.call(
    win,
    "dragenter",
    (event) => {
      if (!carriesFiles(event)) return;
      if (!overFileInput(event)) prevent.call(event);
      if (depth++ === 0) post.call(port, report("enter", event));
    },
    true,
  );
  listen.call(
    win,
    "dragover",
    (event) => {
      if (!carriesFiles(event)) return;
      if (!overFileInput(event)) prevent.call(event);
      post.call(port, report("over", event));
    },
    true,
  );
  listen.call(
    win,
    "dragleave",
    (event) => {
      if (!carriesFiles(event) || depth === 0) return;
      if (--depth === 0) post.call(port, report("leave", event));
    },
    true,
  );
  listen.call(
    win,
    "drop",
    (event) => {
      if (!carriesFiles(event)) return;
      if (!overFileInput(event)) prevent.call(event);
      depth = 0;
      postWithFiles.call(port, report("drop", event), filesOf.call(transferOf.call(event)));
    },
    true,
  );
})();
