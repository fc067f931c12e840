(function () {
  var host = window.__HOST__;
  if (!host) return;
  function call(command, args) {
    return window.__HOST_INTERNALS__.invoke(command, args);
  }
  Object.defineProperty(host, 'opener', {
    value: Object.freeze({
      openUrl: function (url, withProgram) {
        return call('plugin:opener|open_url', { url: url, with: withProgram }).then(function () {});
      },
      openPath: function (path, withProgram) {
        return call('plugin:opener|open_path', { path: path, with: withProgram }).then(function () {});
      },
      revealItemInDir: function (path) {
        return call('plugin:opener|reveal_item_in_dir', { paths: typeof path === 'string' ? [path] : path });
      }
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
