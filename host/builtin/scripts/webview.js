// __HOST__.webview: the web views, their sizes and places. A label left out names the caller's.
(function () {
  var host = window.__HOST__;
  if (!host) return;
  function call(command, args) {
    return window.__HOST_INTERNALS__.invoke('plugin:webview|' + command, args);
  }
  Object.defineProperty(host, 'webview', {
    value: Object.freeze({
      getAllWebviews: function () {
        return call('get_all_webviews', {});
      },
      size: function (label) {
        return call('webview_size', { label: label });
      },
      position: function (label) {
        return call('webview_position', { label: label });
      },
      toggleDevtools: function (label) {
        return call('internal_toggle_devtools', { label: label });
      }
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
