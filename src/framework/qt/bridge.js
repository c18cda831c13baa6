// The page side of the host bridge, injected into every page of window `main` when its document is
// created. It defines window.ruzudev.core.invoke(command, args) -> Promise and window.ruzudevBridge.invoke
// (the same function), carried over Qt WebChannel to the host object "ruzudevHost".
//
// The host fills in @INVOKE_KEY@ (this run's invoke key) and @MAX_ARGS_BYTES@, and puts Qt's
// qwebchannel.js where the marker below stands, so that its QWebChannel stays private to this closure.
(function () {
  'use strict';
  if (window.ruzudevBridge) return;

  /*@QWEBCHANNEL@*/

  const INVOKE_KEY = '@INVOKE_KEY@';
  const MAX_ARGS_BYTES = @MAX_ARGS_BYTES@;

  // Tells this document's replies from those meant for an earlier document of the same view.
  const pageToken = (() => {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  })();

  const pending = new Map();
  const backlog = [];
  let host = null;
  let nextId = 1;

  function settled(token, id, ok, body) {
    if (token !== pageToken) return;
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (!ok) {
      call.reject(body);
      return;
    }
    let value;
    try {
      value = JSON.parse(body);
    } catch (e) {
      call.reject('invalid IPC response: ' + String(e && e.message));
      return;
    }
    call.resolve(value);
  }

  function send(message) {
    if (host === null) {
      backlog.push(message);
      return;
    }
    host.invoke(INVOKE_KEY, pageToken, message.id, message.command, message.kind, message.data);
  }

  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) return false;
    new QWebChannel(qt.webChannelTransport, (channel) => {
      host = channel.objects.ruzudevHost;
      host.settled.connect(settled);
      for (const message of backlog.splice(0)) send(message);
    });
    return true;
  }

  function bytesToBase64(bytes) {
    let text = '';
    const chunk = 0x8000;
    for (let i = 0; i < bytes.length; i += chunk) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
    }
    return btoa(text);
  }

  // An ArrayBuffer or a typed array (or DataView) travels as bytes; anything else as JSON.
  function encodeArgs(args) {
    if (args instanceof ArrayBuffer) return { kind: 'bytes', data: bytesToBase64(new Uint8Array(args)) };
    if (ArrayBuffer.isView(args)) {
      return { kind: 'bytes', data: bytesToBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength)) };
    }
    const text = args === undefined ? '{}' : JSON.stringify(args);
    return { kind: 'json', data: text === undefined ? '{}' : text };
  }

  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      let encoded;
      try {
        encoded = encodeArgs(args);
      } catch (e) {
        reject('invalid IPC payload for command `' + String(command) + '`: ' + String(e && e.message));
        return;
      }
      if (encoded.data.length > MAX_ARGS_BYTES) {
        reject('invalid IPC payload for command `' + String(command) + '`: the payload is larger than ' +
               MAX_ARGS_BYTES + ' bytes');
        return;
      }
      const id = nextId++;
      pending.set(id, { resolve, reject });
      send({ id, command: String(command), kind: encoded.kind, data: encoded.data });
    });
  }

  const core = Object.freeze({ invoke });
  Object.defineProperty(window, 'ruzudev', { value: Object.freeze({ core }), enumerable: true });
  Object.defineProperty(window, 'ruzudevBridge', { value: Object.freeze({ invoke }), enumerable: true });

  if (!connect()) {
    // The transport is put in place with the document; if it is not there yet, it is once the DOM is.
    document.addEventListener('DOMContentLoaded', connect, { once: true });
  }
})();
