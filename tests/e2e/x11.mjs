// A few X11 requests spoken directly over the server's Unix socket, for what the command-line tools here
// cannot do: asking a window to close the way a window manager does (WM_DELETE_WINDOW).
import { connect } from 'node:net';

function pad4(n) {
  return (4 - (n % 4)) % 4;
}

class XConnection {
  constructor(socket) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.waiters = [];
    socket.on('data', (chunk) => {
      this.buffer = Buffer.concat([this.buffer, chunk]);
      this.pump();
    });
  }

  pump() {
    while (this.waiters.length > 0) {
      const { size, resolve } = this.waiters[0];
      const need = typeof size === 'function' ? size(this.buffer) : size;
      if (need === undefined || this.buffer.length < need) return;
      this.waiters.shift();
      const out = this.buffer.subarray(0, need);
      this.buffer = this.buffer.subarray(need);
      resolve(out);
    }
  }

  read(size) {
    return new Promise((resolve) => {
      this.waiters.push({ size, resolve });
      this.pump();
    });
  }

  // A reply (32 bytes plus its extra length); errors (first byte 0) and events are skipped.
  async reply() {
    for (;;) {
      const head = await this.read(32);
      if (head[0] === 1) {
        const extra = head.readUInt32LE(4) * 4;
        return extra > 0 ? Buffer.concat([head, await this.read(extra)]) : head;
      }
      if (head[0] === 0) throw new Error(`X11 error ${head[1]}`);
    }
  }

  write(buffer) {
    this.socket.write(buffer);
  }

  async internAtom(name) {
    const bytes = Buffer.from(name, 'latin1');
    const request = Buffer.alloc(8 + bytes.length + pad4(bytes.length));
    request.writeUInt8(16, 0); // InternAtom
    request.writeUInt8(0, 1); // only-if-exists: no
    request.writeUInt16LE(request.length / 4, 2);
    request.writeUInt16LE(bytes.length, 4);
    bytes.copy(request, 8);
    this.write(request);
    return (await this.reply()).readUInt32LE(8);
  }

  async sync() {
    const request = Buffer.alloc(4);
    request.writeUInt8(43, 0); // GetInputFocus
    request.writeUInt16LE(1, 2);
    this.write(request);
    await this.reply();
  }

  close() {
    this.socket.end();
  }
}

async function open(display) {
  const number = String(display).replace(/^:/, '').split('.')[0];
  const socket = connect(`/tmp/.X11-unix/X${number}`);
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('error', reject);
  });
  const x = new XConnection(socket);
  const setup = Buffer.alloc(12);
  setup.write('l', 0, 'latin1'); // little-endian
  setup.writeUInt16LE(11, 2);
  setup.writeUInt16LE(0, 4);
  x.write(setup);
  const head = await x.read(8);
  const rest = await x.read(head.readUInt16LE(6) * 4);
  if (head[0] !== 1) throw new Error(`X11 connection refused: ${rest.toString('latin1')}`);
  return x;
}

// Sends the window the WM_DELETE_WINDOW message a window manager sends when the user closes it.
export async function requestClose(display, windowId) {
  const x = await open(display);
  try {
    const protocols = await x.internAtom('WM_PROTOCOLS');
    const deleteWindow = await x.internAtom('WM_DELETE_WINDOW');
    const request = Buffer.alloc(44);
    request.writeUInt8(25, 0); // SendEvent
    request.writeUInt8(0, 1); // propagate: no
    request.writeUInt16LE(11, 2);
    request.writeUInt32LE(windowId, 4);
    request.writeUInt32LE(0, 8); // event mask: none, so it goes to the window's owner
    const event = request.subarray(12);
    event.writeUInt8(33, 0); // ClientMessage
    event.writeUInt8(32, 1); // format
    event.writeUInt32LE(windowId, 4);
    event.writeUInt32LE(protocols, 8);
    event.writeUInt32LE(deleteWindow, 12);
    event.writeUInt32LE(0, 16); // CurrentTime
    x.write(request);
    await x.sync();
  } finally {
    x.close();
  }
}
