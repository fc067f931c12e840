// __HOST__.resources: closing an object the page made (an image, a menu, a tray icon).
(function () {
  var host = window.__HOST__;
  if (!host) return;
  Object.defineProperty(host, 'resources', {
    value: Object.freeze({
      close: function (rid) {
        return window.__HOST_INTERNALS__.invoke('plugin:resources|close', { rid: rid });
      }
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
