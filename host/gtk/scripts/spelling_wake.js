// Runs in the host's isolated script world of every document and frame. The spelling
// dictionaries take megabytes and a noticeable moment to load, and most sessions never type into
// the page; so the host loads them when the person first puts the caret into something editable.
// One message a document at most: the listener goes with the first one.
(function () {
  "use strict";
  const channel = window.webkit.messageHandlers.orvexSpelling;
  const textInputs = new Set(["text", "search", "email", "url", "tel", ""]);
  function editable(target) {
    if (!(target instanceof HTMLElement)) return false;
    if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
    return target instanceof HTMLInputElement && textInputs.has(target.type);
  }
  function onFocus(event) {
    if (!editable(event.target)) return;
    document.removeEventListener("focusin", onFocus, true);
    channel.postMessage("");
  }
  document.addEventListener("focusin", onFocus, true);
})();
