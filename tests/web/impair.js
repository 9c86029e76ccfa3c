// A bad line for the remote tests, made in userspace (the kernel here has no
// netem): a UDP relay in front of a UDP server (coturn), through which the
// browsers reach it. Each datagram, each way, is held for the line's delay,
// dropped at the line's loss rate, or dropped while the line is cut; each
// client of the relay has its own socket toward the server, so the server
// sees it as a client of its own. The loss is drawn from a seeded generator,
// so that a run drops the same share whatever the machine's load.
'use strict';
const dgram = require('dgram');

// mulberry32: a small generator of numbers in [0, 1) from a 32-bit seed.
function seeded(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Listens on `address` (port 0 picks a free one) and relays to
// `target` {address, port}. The line starts clean; set() changes its delay
// (ms, each pass) and loss (0 to 1, each pass), cut() cuts it or mends it.
function impairedRelay({ address, target, seed = 1 }) {
  const random = seeded(seed);
  const line = { delayMs: 0, loss: 0, cut: false };
  const counts = { passed: 0, lost: 0, cut: 0 };
  const clients = new Map();  // "address:port" -> its socket toward the server
  const front = dgram.createSocket('udp4');
  const timers = new Set();

  function pass(send) {
    if (line.cut) {
      ++counts.cut;
      return;
    }
    if (line.loss > 0 && random() < line.loss) {
      ++counts.lost;
      return;
    }
    ++counts.passed;
    if (line.delayMs <= 0) {
      send();
      return;
    }
    const timer = setTimeout(() => {
      timers.delete(timer);
      send();
    }, line.delayMs);
    timers.add(timer);
  }

  front.on('message', (message, from) => {
    const key = `${from.address}:${from.port}`;
    let back = clients.get(key);
    if (!back) {
      back = dgram.createSocket('udp4');
      back.bind(0, address);
      back.on('message', (answer) => pass(() => front.send(answer, from.port, from.address)));
      back.on('error', () => {});
      clients.set(key, back);
    }
    pass(() => back.send(message, target.port, target.address));
  });
  front.on('error', (error) => console.error(`impair.js: ${error.message}`));

  return new Promise((resolve) => {
    front.bind(0, address, () => resolve({
      port: front.address().port,
      counts,
      set({ delayMs = line.delayMs, loss = line.loss }) {
        line.delayMs = delayMs;
        line.loss = loss;
      },
      cut(on) { line.cut = on; },
      close() {
        for (const timer of timers) clearTimeout(timer);
        for (const socket of clients.values()) socket.close();
        front.close();
      },
    }));
  });
}

module.exports = { impairedRelay, seeded };
