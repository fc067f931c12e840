// Serves only local documents, where the opener may be called; elsewhere such clicks are left to
// the window's own handling of the person's link requests.
if (@LINK_ORIGINS@.indexOf(self.origin) < 0) return;
window.addEventListener('click', function (event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  var link = event.composedPath().find(function (node) {
    return node instanceof Node && node.nodeName.toUpperCase() === 'A';
  });
  if (!link || !link.href) return;
  if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
  var url = new URL(link.href);
  if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
  event.preventDefault();
  window.__HOST_INTERNALS__.invoke('plugin:opener|open_url', { url: url });
});
