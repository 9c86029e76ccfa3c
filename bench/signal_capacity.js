// How many waiting games one signalling process holds: web/signal.js in a
// process of its own, and GAMES hosts connected to it as the page's PeerJS
// client connects (a WebSocket with the host's id, a heartbeat every 5 s, as
// the client sends it), waiting for their guest. Prints the process's resident
// memory and CPU while they wait, beside the same process with no game.
//   node signal_capacity.js [GAMES [SECONDS]]
'use strict';
const { spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const WebSocket = require('ws');

const [gameCount = '1000', secondsText = '10'] = process.argv.slice(2);
const games = Number(gameCount), seconds = Number(secondsText);
const heartbeatMs = 5000;
const tick = 100;  // clock ticks a second, for /proc/PID/stat

const residentMb = (pid) => Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / tick;
}

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(__dirname, '../web/signal.js'), '0'],
                        { stdio: ['ignore', 'pipe', 'inherit'], env: process.env });
    child.stdout.on('data', (data) => {
      const port = /:(\d+)\//.exec(String(data));
      if (port) resolve({ child, port: Number(port[1]) });
    });
    child.on('exit', () => reject(new Error('signal.js ended')));
  });
}

// One waiting host, the nth, from a loopback address of its own (the server
// holds few ids of one address); resolves once the server says it is open.
function waitingHost(port, n) {
  return new Promise((resolve, reject) => {
    const id = 'chess-' + crypto.randomBytes(16).toString('hex');
    const token = crypto.randomBytes(8).toString('hex');
    const socket = new WebSocket(`ws://127.0.0.1:${port}/peerjs?key=chess&id=${id}&token=${token}`,
                                 { localAddress: `127.1.${Math.floor(n / 250)}.${n % 250 + 1}` });
    socket.on('message', (data) => {
      if (JSON.parse(String(data)).type === 'OPEN') resolve(socket);
      else reject(new Error(String(data)));
    });
    socket.on('error', reject);
  });
}

async function idleCost(pid) {
  const cpu = cpuSeconds(pid), started = Date.now();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  return { cpuPercent: (cpuSeconds(pid) - cpu) / ((Date.now() - started) / 1000) * 100, mb: residentMb(pid) };
}

async function main() {
  const { child, port } = await startServer();
  const pid = child.pid;
  const empty = await idleCost(pid);
  const started = Date.now();
  const sockets = [];
  for (let i = 0; i < games; i += 100)
    sockets.push(...await Promise.all(Array.from({ length: Math.min(100, games - i) }, (_, j) => waitingHost(port, i + j))));
  const connectMs = Date.now() - started;
  const beats = setInterval(() => {
    for (const socket of sockets) socket.send(JSON.stringify({ type: 'HEARTBEAT' }));
  }, heartbeatMs);
  const full = await idleCost(pid);
  clearInterval(beats);
  const stillOpen = sockets.filter((socket) => socket.readyState === WebSocket.OPEN).length;
  for (const socket of sockets) socket.terminate();
  child.kill();
  console.log('| What | Waiting games | No game (same run) | Goal |');
  console.log('| --- | --- | --- | --- |');
  console.log(`| waiting games one signalling process holds | ${stillOpen} of ${games} open after ${seconds} s | | 1,000 |`);
  console.log(`| its resident memory | ${full.mb.toFixed(1)} MB | ${empty.mb.toFixed(1)} MB | |`);
  console.log(`| its CPU while they wait (heartbeats every 5 s) | ${full.cpuPercent.toFixed(2)} % of a core | ` +
              `${empty.cpuPercent.toFixed(2)} % | |`);
  console.log(`| time to connect them all, 100 at a time | ${connectMs} ms | | |`);
}

main().then(() => process.exit(0), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
