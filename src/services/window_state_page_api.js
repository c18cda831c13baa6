// The window-state service's page API, injected after the host bridge into every page of window `main`:
// window.ruzudev.windowState.filename(), .restoreState(label, flags), .saveWindowState(flags) and the
// StateFlags, each call a promise over the service's own commands (refused, like every command, where the
// page's origin is not granted them). Flags left out mean StateFlags.ALL.
(function () {
  'use strict';
  const ruzudev = window.ruzudev;
  if (!ruzudev || !ruzudev.core || 'windowState' in ruzudev) return;
  const invoke = ruzudev.core.invoke;
  const StateFlags = Object.freeze({
    SIZE: 1,
    POSITION: 2,
    MAXIMIZED: 4,
    VISIBLE: 8,
    DECORATIONS: 16,
    FULLSCREEN: 32,
    ALL: 63,
  });
  const windowState = Object.freeze({
    StateFlags,
    filename: () => invoke('ruzudev:window-state|filename'),
    restoreState: (label, flags) => invoke('ruzudev:window-state|restore_state', { label, flags }),
    saveWindowState: (flags) => invoke('ruzudev:window-state|save_window_state', { flags }),
  });
  Object.defineProperty(ruzudev, 'windowState', { value: windowState, enumerable: true });
})();
