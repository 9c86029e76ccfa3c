// Writes remote-config.js, remote play's configuration for the page: where its
// signalling server is and which ICE servers (STUN, and TURN for the relay)
// the browsers use. Without a configuration file there are none: the page
// contacts no public server unless the user names one.
//   node make-remote-config.js SIGNAL_PORT [CONFIG.json]  > remote-config.js
'use strict';
const fs = require('fs');

const [port, file] = process.argv.slice(2);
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
process.stdout.write(`// Written by web/make-remote-config.js for this build.\n` +
                     `window.chessRemoteConfig = ${JSON.stringify(config, null, 2)};\n`);
