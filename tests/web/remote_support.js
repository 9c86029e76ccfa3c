// What the remote play test and its benchmark share: coturn on the network
// namespace's first address (tests/web/in_netns.sh), the page's remote
// configuration for a signalling server on this machine, and the servers'
// end.
'use strict';
const { spawn } = require('child_process');
const path = require('path');
const support = require('./support.js');
const { lineLimit } = require('../../web/make-remote-config.js');

const turnAddress = '10.231.0.1';

// coturn with one user, its log in the scratch directory.
function startTurn(secret) {
  return spawn('turnserver', ['--listening-ip', turnAddress, '--relay-ip', turnAddress, '--listening-port', '3478',
    '--lt-cred-mech', '--user', `chess:${secret}`, '--realm', 'chess.test', '--no-tls', '--no-dtls', '--no-cli',
    '--fingerprint', '--log-file', path.join(support.work, 'turn.log'), '--simple-log',
    '--pidfile', path.join(support.work, 'turn.pid')], { stdio: 'ignore' });
}

// remote-config.js for a signalling server on this machine, through the
// TURN relay only when `secret` is given.
function remoteConfig(signalPort, secret) {
  const config = { signal: { host: '127.0.0.1', port: signalPort, path: '/' }, iceServers: [],
                   iceTransportPolicy: 'all', lineLimit: lineLimit() };
  if (secret) {
    config.iceServers = [{ urls: `turn:${turnAddress}:3478?transport=udp`, username: 'chess', credential: secret }];
    config.iceTransportPolicy = 'relay';
  }
  return `window.chessRemoteConfig = ${JSON.stringify(config)};\n`;
}

function closeServers(...servers) {
  for (const server of servers) {
    server.closeAllConnections();
    server.close();
  }
}

module.exports = { turnAddress, startTurn, remoteConfig, closeServers };
