// The page side of the host bridge, injected into every page of window `main` when its document is
// created, before the services' page APIs. It defines window.ruzudev.core.invoke(command, args) ->
// Promise and window.ruzudevBridge.invoke (the same function), carried over Qt WebChannel to the host
// object "ruzudevHost".
//
// It speaks the WebChannel protocol itself rather than through qwebchannel.js: every call carries an id of
// its own document (the document's random token and a number), so an answer meant for an earlier document
// of the same view can never be taken for one of this document's calls, whichever message it comes in.
//
// The host fills in @INVOKE_KEY@ (this run's invoke key) and @MAX_ARGS_BYTES@.
(function () {
  'use strict';
  if (window.ruzudevBridge) return;

  const INVOKE_KEY = '@INVOKE_KEY@';
  const MAX_ARGS_BYTES = @MAX_ARGS_BYTES@;
  const HOST_OBJECT = 'ruzudevHost';
  // Qt WebChannel message types.
  const SIGNAL = 1;
  const INIT = 3;
  const INVOKE_METHOD = 6;
  const CONNECT_TO_SIGNAL = 7;
  const RESPONSE = 10;

  const pageToken = (() => {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  })();

  const pending = new Map();  // call number -> {resolve, reject}
  const backlog = [];         // calls made before the channel was ready
  let transport = null;
  let invokeMethod = null;    // the host's invoke method, by its index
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

  function post(message) {
    transport.send(JSON.stringify(message));
  }

  function send(call) {
    if (invokeMethod === null) {
      backlog.push(call);
      return;
    }
    post({
      type: INVOKE_METHOD,
      object: HOST_OBJECT,
      method: invokeMethod,
      args: [INVOKE_KEY, pageToken, call.id, call.command, call.kind, call.data],
      id: pageToken + ':' + call.id,
    });
  }

  function received(event) {
    const message = typeof event.data === 'string' ? JSON.parse(event.data) : event.data;
    if (message.type === RESPONSE && message.id === pageToken + ':init') {
      const host = message.data && message.data[HOST_OBJECT];
      if (!host) return;
      const method = host.methods.find((m) => m[0] === 'invoke');
      const signal = host.signals.find((s) => s[0] === 'settled');
      if (!method || !signal) return;
      post({ type: CONNECT_TO_SIGNAL, object: HOST_OBJECT, signal: signal[1] });
      invokeMethod = method[1];
      for (const call of backlog.splice(0)) send(call);
    } else if (message.type === RESPONSE && typeof message.id === 'string') {
      // Most commands answer within the call: [ok, body] as its return value; the others answer later
      // through the `settled` signal (null here).
      const [token, number] = message.id.split(':');
      if (Array.isArray(message.data) && message.data.length === 2) {
        settled(token, Number(number), message.data[0], message.data[1]);
      }
    } else if (message.type === SIGNAL && message.object === HOST_OBJECT && Array.isArray(message.args)) {
      settled(...message.args);
    }
  }

  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) return false;
    transport = qt.webChannelTransport;
    transport.onmessage = received;
    post({ type: INIT, id: pageToken + ':init' });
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

  // window.ruzudev stays open for the services' page APIs that follow this script (autostart,
  // windowState); each property, like core, is fixed once defined.
  const ruzudev = {};
  Object.defineProperty(ruzudev, 'core', { value: Object.freeze({ invoke }), enumerable: true });
  Object.defineProperty(window, 'ruzudev', { value: ruzudev, enumerable: true });
  Object.defineProperty(window, 'ruzudevBridge', { value: Object.freeze({ invoke }), enumerable: true });

  if (!connect()) {
    // The transport is put in place with the document; if it is not there yet, it is once the DOM is.
    document.addEventListener('DOMContentLoaded', connect, { once: true });
  }
})();
