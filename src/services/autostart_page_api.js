// The start-with-session service's page API, injected after the host bridge into every page of window
// `main`: window.ruzudev.autostart.enable(), .disable() and .isEnabled(), each a promise over the
// service's own commands (refused, like every command, where the page's origin is not granted them).
(function () {
  'use strict';
  const ruzudev = window.ruzudev;
  if (!ruzudev || !ruzudev.core || 'autostart' in ruzudev) return;
  const invoke = ruzudev.core.invoke;
  const autostart = Object.freeze({
    enable: () => invoke('ruzudev:autostart|enable'),
    disable: () => invoke('ruzudev:autostart|disable'),
    isEnabled: () => invoke('ruzudev:autostart|is_enabled'),
  });
  Object.defineProperty(ruzudev, 'autostart', { value: autostart, enumerable: true });
})();
