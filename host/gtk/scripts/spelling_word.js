// Runs in the host's isolated script world of every document and frame. The engine offers to
// ignore or learn a misspelled word only when it is selected, and a right click here only puts
// the caret into the word; so before the engine builds its menu, the word around the caret is
// selected, as the person would have done. A selection the person made is left as it is, and
// events a page makes up are not acted on.
(function () {
  "use strict";
  // A word is never near this long; the text looked at stays small however large the field.
  const reach = 256;
  const textInputs = new Set(["text", "search", "url", "tel", ""]);
  const segmenter = new Intl.Segmenter(undefined, { granularity: "word" });

  // [start, end) of the word that holds `at` or ends at it, in `text`; null between words.
  function wordAround(text, at) {
    const from = Math.max(0, at - reach);
    const near = text.slice(from, at + reach);
    for (const part of segmenter.segment(near)) {
      const start = from + part.index;
      if (start > at) break;
      const end = start + part.segment.length;
      if (part.isWordLike && at <= end) return [start, end];
    }
    return null;
  }

  function selectInField(field) {
    if (field.selectionStart === null || field.selectionStart !== field.selectionEnd) return;
    const word = wordAround(field.value, field.selectionStart);
    if (word !== null) field.setSelectionRange(word[0], word[1]);
  }

  function selectInEditable(root) {
    const selection = document.getSelection();
    if (selection === null || !selection.isCollapsed) return;
    const node = selection.focusNode;
    if (!(node instanceof Text) || !root.contains(node)) return;
    const word = wordAround(node.data, selection.focusOffset);
    if (word !== null) selection.setBaseAndExtent(node, word[0], node, word[1]);
  }

  function onContextMenu(event) {
    const target = event.target;
    if (!event.isTrusted || !(target instanceof HTMLElement) || !target.spellcheck) return;
    if (target instanceof HTMLTextAreaElement) {
      selectInField(target);
    } else if (target instanceof HTMLInputElement) {
      if (textInputs.has(target.type)) selectInField(target);
    } else if (target.isContentEditable) {
      selectInEditable(target);
    }
  }
  document.addEventListener("contextmenu", onContextMenu, true);
})();
