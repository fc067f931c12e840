// The host's own page-side set-up, first in every document and frame. It owns the call channel
// of this document: calls go to the relay of the host's isolated script world as DOM events, and
// replies come back the same way. Everything it needs is captured before any page script runs.
(function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__HOST_INTERNALS__")) return;

  const key = "@BRIDGE_KEY@";
  const maxMessageLength = @MAX_MESSAGE_LENGTH@;
  const tooLarge = @TOO_LARGE@;
  const doc = document;
  const listen = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const CustomEventType = CustomEvent;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isView = ArrayBuffer.isView;
  const ArrayBufferType = ArrayBuffer;
  const Uint8ArrayType = Uint8Array;
  const arrayFrom = Array.from;
  const MapType = Map;
  const PromiseType = Promise;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;

  const pending = new MapType();
  const handlers = new MapType();
  let nextCall = 1;
  // Handler numbers of this document start at a random point, so that no other document (the
  // page this one replaced, a frame) holds numbers that name this document's handlers.
  const seed = new Uint32Array(1);
  crypto.getRandomValues(seed);
  let nextHandler = seed[0] * 0x200000 + 1;
  let relayReady = false;

  function send(name, detail) {
    dispatch.call(doc, new CustomEventType(name, { detail }));
  }

  listen.call(doc, "orvex-bridge:ready", () => {
    relayReady = true;
  });
  listen.call(doc, "orvex-bridge:reply", (event) => {
    let reply;
    try {
      reply = parse(event.detail);
    } catch (_) {
      return;
    }
    if (reply === null || typeof reply !== "object") return;
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    (reply.ok ? call.resolve : call.reject)(reply.value);
  });
  // Whichever script world started first, this makes the relay announce itself again.
  send("orvex-bridge:hello", null);

  function payloadOf(args) {
    if (args instanceof ArrayBufferType) return { bytes: arrayFrom(new Uint8ArrayType(args)) };
    if (isView(args)) {
      return { bytes: arrayFrom(new Uint8ArrayType(args.buffer, args.byteOffset, args.byteLength)) };
    }
    return { args: args === undefined ? {} : args };
  }

  function invoke(cmd, args) {
    return new PromiseType((resolve, reject) => {
      const id = nextCall++;
      pending.set(id, { resolve, reject });
      const message = payloadOf(args);
      message.id = id;
      message.cmd = cmd;
      message.key = key;
      const text = stringify(message);
      if (text.length > maxMessageLength) {
        pending.delete(id);
        reject(tooLarge);
        return;
      }
      send("orvex-bridge:invoke", text);
    });
  }

  function registerHandler(handler) {
    const id = nextHandler++;
    handlers.set(id, handler);
    return id;
  }

  function unregisterHandler(id) {
    handlers.delete(id);
  }

  // Called by the host with the text of {event, id, payload} for a handler registered here; a
  // text, parsed here, so that nothing of the payload is ever read as script.
  function deliver(text) {
    if (typeof text !== "string") return;
    let message;
    try {
      message = parse(text);
    } catch (_) {
      return;
    }
    if (message === null || typeof message !== "object") return;
    const handler = handlers.get(message.id);
    if (handler) handler({ event: message.event, id: message.id, payload: message.payload });
  }

  defineProperty(window, "__HOST_INTERNALS__", {
    value: freeze({
      invoke,
      ready: () => relayReady,
      registerHandler,
      unregisterHandler,
      deliver,
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
