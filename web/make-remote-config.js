// Writes remote-config.js, remote play's configuration for the page: where its
// signalling server is and which ICE servers (STUN, and TURN for the relay)
// the browsers use. Without a configuration file there are none: the page
// contacts no public server unless the user names one.
// It also carries the longest line the two devices send each other, read
// from the game's own src/shared/remote_limits.h, so that the page and the
// game refuse the same lines.
// With --sources it prints instead the addresses the page's policy must let
// it connect to (serve.js's connect-src), one a line.
// (--page-host ADDRESS: the page is served at that address as well as on
// this machine, and finds the signalling there).
//   node make-remote-config.js [--sources [--page-host ADDRESS]] SIGNAL_PORT [CONFIG.json]  > remote-config.js
'use strict';
const fs = require('fs');
const path = require('path');

// One of the game's remote limits (remoteLineLimit, remoteCheckpointPart), or the build stops here.
function gameLimit(name) {
  const header = path.join(__dirname, '..', 'src', 'shared', 'remote_limits.h');
  const found = new RegExp(`constexpr std::size_t ${name} = (\\d+);`).exec(fs.readFileSync(header, 'utf8'));
  if (!found) {
    console.error(`make-remote-config.js: ${header} names no ${name}`);
    process.exit(2);
  }
  return Number(found[1]);
}
const lineLimit = () => gameLimit('remoteLineLimit');

function main() {
  let args = process.argv.slice(2);
  const sources = args[0] === '--sources';
  if (sources) args = args.slice(1);
  const pageHost = args[0] === '--page-host' ? args[1] : null;
  if (pageHost) args = args.slice(2);
  const [port, file] = args;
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
    // An address of the page's server that hands out ICE servers with fresh credentials.
    if (typeof given.iceServersFrom === 'string') config.iceServersFrom = given.iceServersFrom;
  }
  if (sources) {
    // The page looks for the signalling server at its own host name when none is named.
    const scheme = config.signal.secure ? 'wss' : 'ws';
    const hosts = config.signal.host ? [config.signal.host]
      : ['127.0.0.1', 'localhost', ...(pageHost ? [pageHost.includes(':') ? `[${pageHost}]` : pageHost] : [])];
    for (const host of hosts) console.log(`${scheme}://${host}:${config.signal.port}`);
    process.exit(0);
  }
  config.lineLimit = lineLimit();
  config.checkpointPart = gameLimit('remoteCheckpointPart');
  process.stdout.write(`// Written by web/make-remote-config.js for this build.\n` +
                       `window.chessRemoteConfig = ${JSON.stringify(config, null, 2)};\n`);
}

module.exports = { lineLimit, gameLimit };
if (require.main === module) main();
