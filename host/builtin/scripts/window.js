// __HOST__.window: the window group's queries. A label left out names the calling window.
(function () {
  var host = window.__HOST__;
  if (!host) return;
  function call(command, args) {
    return window.__HOST_INTERNALS__.invoke('plugin:window|' + command, args);
  }
  function query(command) {
    return function (label) {
      return call(command, { label: label });
    };
  }
  var queries = {
    title: 'title',
    scaleFactor: 'scale_factor',
    innerPosition: 'inner_position',
    outerPosition: 'outer_position',
    innerSize: 'inner_size',
    outerSize: 'outer_size',
    isFullscreen: 'is_fullscreen',
    isMinimized: 'is_minimized',
    isMaximized: 'is_maximized',
    isFocused: 'is_focused',
    isDecorated: 'is_decorated',
    isResizable: 'is_resizable',
    isMaximizable: 'is_maximizable',
    isMinimizable: 'is_minimizable',
    isClosable: 'is_closable',
    isVisible: 'is_visible',
    isEnabled: 'is_enabled',
    isAlwaysOnTop: 'is_always_on_top',
    theme: 'theme',
    currentMonitor: 'current_monitor',
    primaryMonitor: 'primary_monitor',
    availableMonitors: 'available_monitors',
    cursorPosition: 'cursor_position',
    activityName: 'activity_name',
    sceneIdentifier: 'scene_identifier',
    toggleMaximize: 'internal_toggle_maximize'
  };
  var api = {
    getAllWindows: function () {
      return call('get_all_windows', {});
    },
    monitorFromPoint: function (x, y, label) {
      return call('monitor_from_point', { x: x, y: y, label: label });
    }
  };
  Object.keys(queries).forEach(function (name) {
    api[name] = query(queries[name]);
  });
  Object.defineProperty(host, 'window', {
    value: Object.freeze(api),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
