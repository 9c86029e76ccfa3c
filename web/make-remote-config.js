// Writes remote-config.js, remote play's configuration for the page: where its
// signalling server is and which ICE servers (STUN, and TURN for the relay)
// the browsers use. Without a configuration file there are none: the page
// contacts no public server unless the user names one.
// With --sources it prints instead the addresses the page's policy must let
// it connect to (serve.js's connect-src), one a line.
//   node make-remote-config.js [--sources] SIGNAL_PORT [CONFIG.json]  > remote-config.js
'use strict';
const fs = require('fs');

const args = process.argv.slice(2);
const sources = args[0] === '--sources';
const [port, file] = sources ? args.slice(1) : args;
const config = { signal: { port: Number(port) || 8001, path: '/' }, iceServers: [], iceTransportPolicy: 'all' };
if (file) {
  let given;
  try {
    given = JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (error) {
    console.error(`make-remote-config.js: ${file}: ${error.message}`);
    process.exit(2);
  }
  if (given.signal) Object.assign(config.signal, given.signal);
  if (Array.isArray(given.iceServers)) config.iceServers = given.iceServers;
  if (given.iceTransportPolicy === 'relay') config.iceTransportPolicy = 'relay';
}
if (sources) {
  // The page looks for the signalling server at its own host name when none is named.
  const scheme = config.signal.secure ? 'wss' : 'ws';
  const hosts = config.signal.host ? [config.signal.host] : ['127.0.0.1', 'localhost'];
  for (const host of hosts) console.log(`${scheme}://${host}:${config.signal.port}`);
  process.exit(0);
}
process.stdout.write(`// Written by web/make-remote-config.js for this build.\n` +
                     `window.chessRemoteConfig = ${JSON.stringify(config, null, 2)};\n`);
