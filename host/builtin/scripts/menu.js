// __HOST__.menu: menus, submenus and items as resource ids, over the built-in "menu" group. An
// item's id in a chosen event is its resource id; `onChosen` hears them.
(function () {
  var host = window.__HOST__;
  if (!host) return;
  function call(command, args) {
    return window.__HOST_INTERNALS__.invoke('plugin:menu|' + command, args);
  }
  function none() {}
  Object.defineProperty(host, 'menu', {
    value: Object.freeze({
      // kind: 'Menu', 'MenuItem', 'Check', 'Icon', 'Predefined' or 'Submenu'; options: text,
      // enabled, checked, accelerator, icon (an image id), predefined (a name), items (ids).
      create: function (kind, options) {
        return call('new', Object.assign({}, options, { kind: kind }));
      },
      createDefault: function () { return call('create_default', {}); },
      append: function (rid, items) { return call('append', { rid: rid, items: [].concat(items) }).then(none); },
      prepend: function (rid, items) { return call('prepend', { rid: rid, items: [].concat(items) }).then(none); },
      insert: function (rid, items, position) {
        return call('insert', { rid: rid, items: [].concat(items), position: position }).then(none);
      },
      remove: function (rid, item) { return call('remove', { rid: rid, item: item }).then(none); },
      removeAt: function (rid, position) { return call('remove_at', { rid: rid, position: position }); },
      items: function (rid) { return call('items', { rid: rid }); },
      get: function (rid, id) { return call('get', { rid: rid, id: id }); },
      popup: function (rid, at, label) { return call('popup', { rid: rid, at: at, label: label }).then(none); },
      setAsWindowMenu: function (rid, label) {
        return call('set_as_window_menu', { rid: rid, label: label }).then(none);
      },
      setAsAppMenu: function (rid) { return call('set_as_app_menu', { rid: rid }).then(none); },
      text: function (rid) { return call('text', { rid: rid }); },
      setText: function (rid, text) { return call('set_text', { rid: rid, text: text }).then(none); },
      isEnabled: function (rid) { return call('is_enabled', { rid: rid }); },
      setEnabled: function (rid, enabled) { return call('set_enabled', { rid: rid, enabled: enabled }).then(none); },
      isChecked: function (rid) { return call('is_checked', { rid: rid }); },
      setChecked: function (rid, checked) { return call('set_checked', { rid: rid, checked: checked }).then(none); },
      setAccelerator: function (rid, accelerator) {
        return call('set_accelerator', { rid: rid, accelerator: accelerator }).then(none);
      },
      setIcon: function (rid, icon) { return call('set_icon', { rid: rid, icon: icon }).then(none); },
      close: function (rid) {
        return window.__HOST_INTERNALS__.invoke('plugin:resources|close', { rid: rid });
      },
      // handler(id) for every item the person chooses; resolves to a function that stops it.
      onChosen: function (handler) {
        return host.event.listen('host://menu-event', function (event) { handler(event.payload.id); });
      }
    }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
