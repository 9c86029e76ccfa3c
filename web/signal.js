// The signalling server of remote play: the PeerJS server (npm `peer`), through
// which two pages find each other and agree on their WebRTC data channel; the
// game's moves never pass through it. It keeps no list of waiting games for
// anyone to read, and ends no game: a page that loses it goes on over its
// channel and connects again.
//   node signal.js [PORT [HOST]]     (default 8001 on 127.0.0.1; PORT 0 picks a free one)
'use strict';
const { PeerServer } = require('peer');
const { limitedSocketServer } = require('./signal-limits');

// The pages' key, and how long a page may stay silent before it is dropped.
const key = 'chess';
const aliveTimeoutMs = 60000;

function signal(port, host = '127.0.0.1') {
  return new Promise((resolve, reject) => {
    const server = PeerServer({ port, host, path: '/', key, allow_discovery: false,
                                alive_timeout: aliveTimeoutMs, concurrent_limit: 20000,
                                createWebSocketServer: limitedSocketServer },
                              (http) => resolve(http));
    server.on('error', (error) => console.error(`signal.js: ${error.message}`));
    setTimeout(() => reject(new Error(`cannot listen on ${host}:${port}`)), 10000).unref();
  });
}

module.exports = { signal, key };

if (require.main === module) {
  const [port = '8001', host = '127.0.0.1'] = process.argv.slice(2);
  signal(Number(port), host).then((http) => {
    console.log(`Remote play's signalling is at ws://${host}:${http.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`signal.js: ${error.message}`);
    process.exit(1);
  });
}
