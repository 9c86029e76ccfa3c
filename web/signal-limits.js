// The signalling server's limits against a flooding client: its WebSocket
// server refuses a frame over maxPayload before buffering it, and each
// address may hold only so many open ids, open only so many connections a
// second and send only so many bytes a second; a connection over a limit is
// refused (HTTP 429) or closed (1008) with a reason that names it. The server is made here and handed to
// the PeerJS server (its `createWebSocketServer` option).
'use strict';
const { WebSocketServer } = require('ws');

const limits = {
  maxPayload: 64 * 1024,          // bytes of one frame
  openIdsPerAddress: 32,          // connections open at once
  connectionsPerSecond: 16,       // new connections a second
  bytesPerSecond: 256 * 1024,     // of messages a second
};

// Close codes: 1008 is "policy violation", 1009 (sent by ws) "message too big".
const policy = 1008;

// Counts of one address within the current second.
function addressTable() {
  const table = new Map();
  return {
    get(address) {
      let entry = table.get(address);
      if (!entry) {
        entry = { open: 0, second: 0, connections: 0, bytes: 0 };
        table.set(address, entry);
      }
      const second = Math.floor(Date.now() / 1000);
      if (entry.second !== second) {
        entry.second = second;
        entry.connections = 0;
        entry.bytes = 0;
      }
      return entry;
    },
    release(address, entry) {
      entry.open -= 1;
      this.forget(address, entry);
    },
    // An address with nothing open is kept only for the rest of its second.
    forget(address, entry) {
      if (entry.open <= 0)
        setTimeout(() => { if (table.get(address) === entry && entry.open <= 0) table.delete(address); },
                   1000).unref();
    },
  };
}

// The address a connection comes from: behind a web server on this machine
// (dist/server/nginx-chess.conf), which every client reaches it through, the
// one that server names in X-Real-IP; a loopback connection is this
// machine's own, so only a process here could name another.
function clientAddress(request) {
  const peer = request.socket.remoteAddress || '?';
  const named = request.headers['x-real-ip'];
  const loopback = /^(127\.|::1$|::ffff:127\.)/.test(peer);
  return loopback && typeof named === 'string' && /^[0-9a-fA-F.:]{2,45}$/.test(named) ? named : peer;
}

// A WebSocketServer for the PeerJS server's options ({ path, server }) that
// hands the PeerJS server only the connections within the limits.
class LimitedServer extends WebSocketServer {
  constructor(options, chosen) {
    super({ ...options, maxPayload: chosen.maxPayload });
    this.chosen = chosen;
    this.addresses = addressTable();
  }

  // A connection over an address's limits is refused before it is upgraded
  // (HTTP 429, the reason in the body), so that a flood costs no WebSocket.
  handleUpgrade(request, socket, head, done) {
    const address = clientAddress(request);
    const entry = this.addresses.get(address);
    entry.connections += 1;
    const refusal = entry.connections > this.chosen.connectionsPerSecond
      ? 'too many new connections a second from this address'
      : entry.open >= this.chosen.openIdsPerAddress ? 'too many open ids from this address' : '';
    if (refusal) {
      this.addresses.forget(address, entry);
      socket.on('error', () => {});
      socket.end(`HTTP/1.1 429 Too Many Requests\r\nContent-Type: text/plain\r\n` +
                 `Content-Length: ${refusal.length}\r\nConnection: close\r\n\r\n${refusal}`);
      return;
    }
    entry.open += 1;
    super.handleUpgrade(request, socket, head, (connection, ...rest) => {
      this.watch(connection, address, entry);
      done(connection, ...rest);
    });
  }

  watch(socket, address, entry) {
    const { chosen, addresses } = this;
    // A frame over the limit, or one that breaks the protocol: ws has queued
    // its close frame, and would go on reading (and dropping) whatever the
    // client still sends until the client closes too, 90 MB of it for a
    // 90 MB frame; the connection ends as soon as that frame is written.
    socket.on('error', () => {
      if (socket._socket && !socket._socket.destroyed) socket._socket.destroySoon();
    });
    socket.on('close', () => addresses.release(address, entry));
    // Counted before the PeerJS server's own listener reads the message.
    socket.on('message', (data) => {
      const now = addresses.get(address);
      now.bytes += data.length;
      if (now.bytes > chosen.bytesPerSecond && socket.readyState === socket.OPEN) {
        socket.close(policy, 'too much data a second from this address');
        setTimeout(() => socket.terminate(), 1000).unref();
      }
    });
  }
}

function limitedSocketServer(options, chosen = limits) {
  return new LimitedServer(options, chosen);
}

module.exports = { limits, limitedSocketServer };
