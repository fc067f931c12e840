// __HOST__.app: the application's name and versions, and listeners for its own events.
(function () {
  var host = window.__HOST__;
  var internals = window.__HOST_INTERNALS__;
  if (!host) return;
  function call(command, args) {
    return internals.invoke('plugin:app|' + command, args || {});
  }
  function remove(event, id) {
    internals.unregisterHandler(id);
    return call('remove_listener', { event: event, id: id });
  }
  Object.defineProperty(host, 'app', {
    value: Object.freeze({
      getName: function () {
        return call('name');
      },
      getVersion: function () {
        return call('version');
      },
      getIdentifier: function () {
        return call('identifier');
      },
      getToolkitVersion: function () {
        return call('toolkit_version');
      },
      getBundleType: function () {
        return call('bundle_type');
      },
      supportsMultipleWindows: function () {
        return call('supports_multiple_windows');
      },
      // Resolves to a function that stops listening.
      listen: function (event, handler) {
        var id = internals.registerHandler(handler);
        return call('register_listener', { event: event, handler: id }).then(function () {
          return function () {
            return remove(event, id);
          };
        });
      }
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
