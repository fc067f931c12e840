// __HOST__.path: the system's folders and path arithmetic as the host does it.
(function () {
  var host = window.__HOST__;
  if (!host) return;
  function call(command, args) {
    return window.__HOST_INTERNALS__.invoke('plugin:path|' + command, args);
  }
  function list(parts) {
    return Array.prototype.slice.call(parts);
  }
  Object.defineProperty(host, 'path', {
    value: Object.freeze({
      resolveDirectory: function (directory, path) {
        return call('resolve_directory', { directory: directory, path: path });
      },
      resolve: function () {
        return call('resolve', { paths: list(arguments) });
      },
      join: function () {
        return call('join', { paths: list(arguments) });
      },
      normalize: function (path) {
        return call('normalize', { path: path });
      },
      dirname: function (path) {
        return call('dirname', { path: path });
      },
      extname: function (path) {
        return call('extname', { path: path });
      },
      basename: function (path, ext) {
        return call('basename', { path: path, ext: ext });
      },
      isAbsolute: function (path) {
        return call('is_absolute', { path: path });
      }
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
