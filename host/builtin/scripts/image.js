// __HOST__.image: images as resource ids, over the built-in "image" group. Bytes travel as lists
// of numbers; pixels come back as a Uint8Array of straight RGBA.
(function () {
  var host = window.__HOST__;
  if (!host) return;
  function call(command, args) {
    return window.__HOST_INTERNALS__.invoke('plugin:image|' + command, args);
  }
  function bytesOf(data) {
    if (data instanceof ArrayBuffer) return Array.from(new Uint8Array(data));
    if (ArrayBuffer.isView(data)) {
      return Array.from(new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
    }
    return Array.from(data);
  }
  Object.defineProperty(host, 'image', {
    value: Object.freeze({
      fromRgba: function (rgba, width, height) {
        return call('new', { rgba: bytesOf(rgba), width: width, height: height });
      },
      fromBytes: function (bytes) {
        return call('from_bytes', { bytes: bytesOf(bytes) });
      },
      fromPath: function (path) {
        return call('from_path', { path: path });
      },
      rgba: function (rid) {
        return call('rgba', { rid: rid }).then(function (list) { return new Uint8Array(list); });
      },
      size: function (rid) {
        return call('size', { rid: rid });
      },
      close: function (rid) {
        return window.__HOST_INTERNALS__.invoke('plugin:resources|close', { rid: rid });
      }
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
