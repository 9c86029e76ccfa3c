// Hands the page fresh credentials for coturn, in its REST scheme
// (use-auth-secret): a user name that is the time they expire, and as the
// password the base64 HMAC-SHA1 of that name under the secret the TURN server
// shares. No fixed password is ever in the page; a credential is good for
// `ttl` seconds. Behind the web server, which proxies GET /turn-credentials
// to it (dist/server/nginx-chess.conf).
//   node turn-credentials.js PORT SECRET_FILE TURN_URL... [--ttl SECONDS]
//   (listens on 127.0.0.1; answers {"iceServers": [...], "ttl": SECONDS})
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');

// The credentials of one device for `ttl` seconds from `now` (ms).
function turnCredentials(secret, urls, ttl, now = Date.now()) {
  const username = `${Math.floor(now / 1000) + ttl}:chess`;
  const credential = crypto.createHmac('sha1', secret).update(username).digest('base64');
  return { iceServers: [{ urls, username, credential }], ttl };
}

function credentialServer(port, secret, urls, ttl = 3600, host = '127.0.0.1') {
  const server = http.createServer((request, response) => {
    const headers = { 'Content-Type': 'application/json', 'Cache-Control': 'no-store',
                      'X-Content-Type-Options': 'nosniff' };
    if (request.method !== 'GET' || !/^\/turn-credentials(\?.*)?$/.test(request.url)) {
      response.writeHead(request.method === 'GET' ? 404 : 405, headers);
      response.end('{}');
      return;
    }
    response.writeHead(200, headers);
    response.end(JSON.stringify(turnCredentials(secret, urls, ttl)));
  });
  server.requestTimeout = 10000;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { turnCredentials, credentialServer };

if (require.main === module) {
  const args = process.argv.slice(2);
  let ttl = 3600;
  const ttlAt = args.indexOf('--ttl');
  if (ttlAt >= 0) {
    ttl = Number(args[ttlAt + 1]);
    args.splice(ttlAt, 2);
  }
  const [port, secretFile, ...urls] = args;
  let secret = '';
  try {
    secret = secretFile ? fs.readFileSync(secretFile, 'utf8').trim() : '';
  } catch (error) {
    console.error(`turn-credentials.js: ${secretFile}: ${error.message}`);
    process.exit(1);
  }
  if (!port || !secret || urls.length === 0 || !(ttl > 0)) {
    console.error('usage: node turn-credentials.js PORT SECRET_FILE TURN_URL... [--ttl SECONDS]');
    process.exit(2);
  }
  credentialServer(Number(port), secret, urls, ttl).then((server) => {
    console.log(`TURN credentials at http://127.0.0.1:${server.address().port}/turn-credentials`);
  }, (error) => {
    console.error(`turn-credentials.js: ${error.message}`);
    process.exit(1);
  });
}
