// The signalling server (web/signal.js) under a flood from five clients, each
// from a loopback address of its own: three send one 90 MB OFFER each, one
// opens 10,000 ids, one streams 60 kB messages. Each is stopped with its
// reason, the server's memory stays under 150 MB (sampled from /proc as it
// runs), and a new host from another address still gets OPEN meanwhile.
//   node signal_flood_test.js
'use strict';
const { spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const WebSocket = require('ws');

const limitMb = 150;
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

function residentMb(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(__dirname, '../../web/signal.js'), '0'],
                        { stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', (data) => {
      const port = /:(\d+)\//.exec(String(data));
      if (port) resolve({ child, port: Number(port[1]) });
    });
    child.on('exit', () => reject(new Error('signal.js ended')));
  });
}

// A client from `address`: resolves with its socket and what became of it
// (OPEN, or the close code and reason).
function client(port, address) {
  const id = 'chess-' + crypto.randomBytes(16).toString('hex');
  const token = crypto.randomBytes(8).toString('hex');
  const socket = new WebSocket(`ws://127.0.0.1:${port}/peerjs?key=chess&id=${id}&token=${token}`,
                               { localAddress: address });
  socket.on('error', () => {});
  let ended;
  const closed = new Promise((resolve) => { ended = resolve; });
  socket.on('close', (code, reason) => ended({ code, reason: String(reason) }));
  // An HTTP answer in place of the upgrade: its status and body.
  socket.on('unexpected-response', (request, response) => {
    let body = '';
    response.on('data', (data) => { body += data; });
    response.on('end', () => { ended({ code: response.statusCode, reason: body }); request.destroy(); });
    response.on('error', () => {});
  });
  const opened = Promise.race([
    new Promise((resolve) => socket.on('message', (data) => {
      if (JSON.parse(String(data)).type === 'OPEN') resolve(true);
    })),
    closed.then(() => false)]);
  return { socket, opened, closed };
}

function within(promise, ms, what) {
  return Promise.race([promise, new Promise((_, reject) =>
    setTimeout(() => reject(new Error(`${what}: nothing in ${ms / 1000} s`)), ms))]);
}

async function main() {
  const { child, port } = await startServer();
  const before = residentMb(child.pid);
  let peak = before;
  const sampler = setInterval(() => { peak = Math.max(peak, residentMb(child.pid)); }, 10);

  const offer = Buffer.from(`{"type":"OFFER","dst":"chess-x","payload":"${'a'.repeat(90e6)}"}`);
  const big = ['127.0.0.2', '127.0.0.3', '127.0.0.4'].map(async (address) => {
    const c = client(port, address);
    await within(c.opened, 60000, `${address} opening`);
    c.socket.send(offer, () => {});
    return within(c.closed, 60000, `${address}'s 90 MB OFFER`);
  });

  const ids = (async () => {
    let open = 0;
    const reasons = new Set();
    const sockets = [];
    for (let i = 0; i < 10000; i += 250) {
      const batch = Array.from({ length: 250 }, () => client(port, '127.0.0.5'));
      sockets.push(...batch.map((c) => c.socket));
      const results = await within(Promise.all(batch.map(async (c) => {
        if (await c.opened) return 'open';
        return (await c.closed).reason;
      })), 60000, 'a batch of ids');
      for (const result of results) {
        if (result === 'open') open += 1;
        else reasons.add(result);
      }
    }
    sockets.forEach((socket) => socket.terminate());
    return { open, reasons };
  })();

  const stream = (async () => {
    const c = client(port, '127.0.0.6');
    await within(c.opened, 60000, 'the streamer opening');
    const message = `{"type":"OFFER","dst":"chess-y","payload":"${'b'.repeat(60000)}"}`;
    let sent = 0;
    const pump = setInterval(() => {
      for (let i = 0; i < 10 && c.socket.readyState === WebSocket.OPEN; ++i, ++sent)
        c.socket.send(message);
    }, 1);
    const closed = await within(c.closed, 60000, 'the streamer');
    clearInterval(pump);
    return { ...closed, sent };
  })();

  // A new host while the others flood.
  await new Promise((done) => setTimeout(done, 300));
  const host = client(port, '127.0.0.7');
  const hostOpened = await within(host.opened, 30000, 'the new host');

  const bigResults = await Promise.all(big);
  const idResults = await ids;
  const streamResult = await stream;
  clearInterval(sampler);
  peak = Math.max(peak, residentMb(child.pid));
  host.socket.close();
  child.kill();

  for (const [i, result] of bigResults.entries())
    check(result.code === 1009 || result.code === 1006,
          `90 MB OFFER ${i + 1} refused unbuffered (close ${result.code} ${result.reason})`);
  check(idResults.open <= 32 && [...idResults.reasons].some((r) => r.startsWith('too many')),
        `10,000 ids from one address: ${idResults.open} open, the others closed: ` +
        [...idResults.reasons].join('; '));
  check(streamResult.code === 1008 && streamResult.reason.startsWith('too much data'),
        `60 kB messages streamed: closed after ${streamResult.sent} (${streamResult.code} ` +
        `${streamResult.reason})`);
  check(hostOpened, 'a new host from another address got OPEN during the flood');
  check(peak < limitMb,
        `the server's memory ${peak.toFixed(0)} MB at most (${before.toFixed(0)} MB before), ` +
        `under ${limitMb} MB`);
  process.exit(failures ? 1 : 0);
}

main().catch((error) => {
  console.error(`FAIL ${error.message}`);
  process.exit(1);
});
