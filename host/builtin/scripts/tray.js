// __HOST__.tray: icons in the desktop's tray as resource ids, over the built-in "tray" group,
// and the clicks on them.
(function () {
  var host = window.__HOST__;
  if (!host) return;
  function call(command, args) {
    return window.__HOST_INTERNALS__.invoke('plugin:tray|' + command, args);
  }
  function set(command, key) {
    return function (rid, value) {
      var args = { rid: rid };
      args[key] = value === undefined ? null : value;
      return call(command, args);
    };
  }
  Object.defineProperty(host, 'tray', {
    value: Object.freeze({
      // options: id, icon (an image id), menu (a menu id), tooltip, title, tempDirPath,
      // iconAsTemplate, showMenuOnLeftClick. Resolves to {rid, id}.
      create: function (options) {
        var o = options || {};
        return call('new', {
          id: o.id, icon: o.icon, menu: o.menu, tooltip: o.tooltip, title: o.title,
          tempDirPath: o.tempDirPath, iconAsTemplate: o.iconAsTemplate,
          showMenuOnLeftClick: o.showMenuOnLeftClick
        }).then(function (made) { return { rid: made[0], id: made[1] }; });
      },
      getById: function (id) { return call('get_by_id', { id: id }); },
      removeById: function (id) { return call('remove_by_id', { id: id }); },
      setIcon: set('set_icon', 'icon'),
      setMenu: set('set_menu', 'menu'),
      setTooltip: set('set_tooltip', 'tooltip'),
      setTitle: set('set_title', 'title'),
      setVisible: set('set_visible', 'visible'),
      setShowMenuOnLeftClick: set('set_show_menu_on_left_click', 'onLeft'),
      setTempDirPath: set('set_temp_dir_path', 'path'),
      setIconAsTemplate: set('set_icon_as_template', 'asTemplate'),
      setIconWithAsTemplate: function (rid, icon, asTemplate) {
        return call('set_icon_with_as_template', { rid: rid, icon: icon, asTemplate: asTemplate });
      },
      // Clicks on the page's icons: handler({id, type, button, buttonState, position}).
      // Resolves to a function that stops listening.
      onEvent: function (handler) {
        return host.event.listen('host://tray-event', function (e) { handler(e.payload); });
      }
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
