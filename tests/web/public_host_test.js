// The public host of dist/server/, run for real in a network namespace of its
// own (in_netns.sh): Debian's nginx serves the built page over TLS with a
// certificate from a test CA (which the test's Chromium trusts through its
// NSS database), with the compressed copies and the page's policy from
// web/make-policy.js, and proxies the signalling to two signalling processes
// by the game's code; coturn takes only time-limited credentials
// (use-auth-secret), which web/turn-credentials.js hands each page fresh.
// Two devices play a move each through it, over the TURN relay; a client
// that names its own address in X-Real-IP is counted by its real one; then
// 1,000 waiting games connect through nginx, split between the two processes.
//   node public_host_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { execFileSync, spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const https = require('https');
const path = require('path');
const WebSocket = require('ws');
const { chromium } = require('playwright-core');
const { signal } = require('../../web/signal.js');
const { credentialServer } = require('../../web/turn-credentials.js');
const support = require('./support.js');
const { turnAddress, closeServers, remotePlay, webrtcFlags } = require('./remote_support.js');

const [site, replay, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node public_host_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);
const { bothSettled, move, script, besideArrow, hostStream, hostGame, joinGame } = remotePlay(replayed);
const top = path.join(__dirname, '../..');
const dist = path.join(top, 'dist/server');
const domain = 'chess.test';
const work = support.work;
const file = (name) => path.join(work, name);
const waitingGames = 1000;

// A test CA and a certificate for the domain signed by it.
function makeCertificates() {
  const openssl = (...args) => execFileSync('openssl', args, { stdio: 'pipe' });
  openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Chess test CA',
          '-keyout', file('ca.key'), '-out', file('ca.pem'), '-addext', 'basicConstraints=critical,CA:TRUE',
          '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
  openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', `/CN=${domain}`, '-keyout', file('server.key'),
          '-out', file('server.csr'));
  fs.writeFileSync(file('server.ext'), `subjectAltName=DNS:${domain}\nextendedKeyUsage=serverAuth\n`);
  openssl('x509', '-req', '-in', file('server.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'),
          '-CAcreateserial', '-days', '2', '-extfile', file('server.ext'), '-out', file('server.pem'));
  // Chromium on Linux trusts the CAs of its user's NSS database.
  const nss = file('home/.pki/nssdb');
  fs.mkdirSync(nss, { recursive: true });
  execFileSync('certutil', ['-d', `sql:${nss}`, '-N', '--empty-password']);
  execFileSync('certutil', ['-d', `sql:${nss}`, '-A', '-n', 'chess-test-ca', '-t', 'C,,', '-i', file('ca.pem')]);
}

// dist/'s files with the test's names, ports and paths put in.
function fromDist(name, replacements) {
  let text = fs.readFileSync(path.join(dist, name), 'utf8');
  for (const [from, to] of replacements) text = text.split(from).join(to);
  return text;
}

// The built page, with the remote configuration dist/server/remote.json gives.
function publicSite() {
  const root = file('www');
  fs.mkdirSync(root);
  fs.chmodSync(work, 0o755);  // nginx's workers read the page as nobody
  for (const name of fs.readdirSync(site))
    if (fs.statSync(path.join(site, name)).isFile()) fs.copyFileSync(path.join(site, name), path.join(root, name));
  const config = JSON.parse(fromDist('remote.json', [['chess.example', domain]]));
  config.iceTransportPolicy = 'relay';  // here, so that the relay and its credentials are what carries the game
  fs.writeFileSync(file('remote.json'), JSON.stringify(config));
  fs.writeFileSync(path.join(root, 'remote-config.js'), execFileSync('node',
    [path.join(top, 'web/make-remote-config.js'), '443', file('remote.json')], { encoding: 'utf8' }));
  // As scripts/web --remote-config does: the offline copy's list and the compressed copies made again.
  const files = require('../../web/site-files.js');
  execFileSync('node', [path.join(top, 'web/make-offline.js'), root, ...files.offline], { stdio: 'ignore' });
  execFileSync('node', [path.join(top, 'web/make-compressed.js'), root, ...files.compressed], { stdio: 'ignore' });
  fs.writeFileSync(file('chess-policy.conf'), execFileSync('node', [path.join(top, 'web/make-policy.js'), root],
                                                          { encoding: 'utf8' }));
  return root;
}

// The servers this test started end with it, however it ends.
const children = [];
process.on('exit', () => {
  for (const child of children) if (child.exitCode === null) child.kill('SIGKILL');
});

function startNginx(root) {
  const site = fromDist('nginx-chess.conf', [
    ['chess.example', domain], ['/etc/ssl/chess/fullchain.pem', file('server.pem')],
    ['/etc/ssl/chess/privkey.pem', file('server.key')], ['/var/www/chess', root],
    ['/etc/nginx/chess-policy.conf', file('chess-policy.conf')], ['listen [::]:80;', ''],
    ['listen [::]:443 ssl http2;', '']]);
  fs.writeFileSync(file('nginx-site.conf'), site);
  fs.mkdirSync(file('nginx'), { recursive: true });
  // In a user namespace whose root is the user who runs the test
  // (tests/web/in_netns.sh), nobody, whom nginx's workers run as by default,
  // has no id: they stay that user.
  const ownRoot = !/^\s*0\s+0\s/.test(fs.readFileSync('/proc/self/uid_map', 'utf8'));
  fs.writeFileSync(file('nginx.conf'), [
    'include /etc/nginx/modules-enabled/*.conf;', ...(ownRoot ? ['user root root;'] : []), 'worker_processes 2;', `pid ${file('nginx.pid')};`,
    `error_log ${file('nginx-error.log')};`, 'events { worker_connections 4096; }',
    'http {', '  include /etc/nginx/mime.types;', `  access_log ${file('access.log')};`,
    ...['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((kind) => `  ${kind}_temp_path ${file('nginx')};`),
    `  include ${file('nginx-site.conf')};`, '}', ''].join('\n'));
  // Debian's modules are named from nginx's own prefix.
  const args = ['-c', file('nginx.conf'), '-p', '/usr/share/nginx/', '-e', file('nginx-error.log')];
  execFileSync('nginx', ['-t', '-q', ...args], { stdio: 'inherit' });
  const child = spawn('nginx', [...args, '-g', 'daemon off;'], { stdio: 'inherit' });
  children.push(child);
  return child;
}

function startCoturn(secret) {
  fs.writeFileSync(file('turnserver.conf'), fromDist('turnserver.conf', [
    ['REPLACE-WITH-THE-SECRET', secret], ['chess.example', domain], ['PUBLIC_ADDRESS', turnAddress],
    ['/etc/ssl/chess/fullchain.pem', file('server.pem')], ['/etc/ssl/chess/privkey.pem', file('server.key')]]) +
    // The test's two devices are on the namespace's own network, which a public relay refuses.
    `listening-ip=${turnAddress}\nallowed-peer-ip=${turnAddress}\nlog-file=${file('turn.log')}\nsimple-log\n` +
    `pidfile=${file('turn.pid')}\n`);
  const child = spawn('turnserver', ['-c', file('turnserver.conf')], { stdio: 'ignore' });
  children.push(child);
  return child;
}

// Each signalling process counts the WebSockets it was given.
function counted(server) {
  server.socketsTaken = 0;
  server.on('upgrade', () => { ++server.socketsTaken; });
  return server;
}

// A waiting game through nginx, the nth, from an address of its own on the
// namespace's network (the signalling holds few ids of one address); resolves
// once its signalling says it is open.
const clientAddresses = 50;
function waitingHost(ca, n) {
  return new Promise((resolve, reject) => {
    const id = 'chess-' + crypto.randomBytes(16).toString('hex');
    const token = crypto.randomBytes(8).toString('hex');
    const socket = new WebSocket(`wss://${turnAddress}/signal/peerjs?key=chess&id=${id}&token=${token}`,
                                 { ca, servername: domain, headers: { Host: domain },
                                   localAddress: `10.231.0.${100 + n % clientAddresses}` });
    const timer = setTimeout(() => reject(new Error(`${id} was never opened`)), 60000);
    socket.on('message', (message) => {
      clearTimeout(timer);
      if (JSON.parse(String(message)).type === 'OPEN') resolve(socket);
      else reject(new Error(String(message)));
    });
    socket.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
  });
}

// One connection to a signalling server from `localAddress`, naming its own
// X-Real-IP: 'open' once the server says so, or the refusal's reason.
function namingItsOwnAddress(url, named, options) {
  return new Promise((resolve, reject) => {
    const id = 'chess-' + crypto.randomBytes(16).toString('hex');
    const token = crypto.randomBytes(8).toString('hex');
    const socket = new WebSocket(`${url}peerjs?key=chess&id=${id}&token=${token}`,
                                 { ...options, headers: { ...options.headers, 'X-Real-IP': named } });
    const timer = setTimeout(() => reject(new Error(`${id} had no answer`)), 60000);
    const done = (outcome) => {
      clearTimeout(timer);
      resolve({ outcome, socket });
    };
    socket.on('message', (message) => done(JSON.parse(String(message)).type === 'OPEN' ? 'open' : String(message)));
    socket.on('unexpected-response', (request, response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => done(`${response.statusCode} ${body}`));
    });
    socket.on('error', (error) => done(error.message));
  });
}

// More connections than the signalling takes of one address, from one
// address, each naming another in X-Real-IP: some are refused as that one
// address's, whatever they name.
async function spoofedBurst(url, options, sockets) {
  const tries = 40;
  const answers = await Promise.all(Array.from({ length: tries }, (_, i) =>
    namingItsOwnAddress(url, `192.0.2.${i + 1}`, options)));
  sockets.push(...answers.map((answer) => answer.socket));
  const refused = answers.filter(({ outcome }) => outcome !== 'open');
  assert.ok(refused.length >= tries - 32, `only ${refused.length} of ${tries} refused`);
  for (const { outcome } of refused) assert.match(outcome, /^429 too many .* from this address$/);
  return refused.length;
}

async function main() {
  makeCertificates();
  const secret = crypto.randomBytes(32).toString('hex');
  fs.writeFileSync(file('turn-secret'), secret);
  const root = publicSite();
  const signals = [counted(await signal(8101, '127.0.0.1')), counted(await signal(8102, '127.0.0.1'))];
  // (By address: WebRTC does not take the browser's host resolver rules.)
  const credentials = await credentialServer(8110, secret, [`turn:${turnAddress}:3478?transport=udp`]);
  const ca = fs.readFileSync(file('ca.pem'));
  const sockets = [];
  let turn = null, nginx = null, browser = null;
  try {
    turn = startCoturn(secret);
    nginx = startNginx(root);
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium', env: { ...process.env, HOME: file('home') },
      args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
             '--disable-quic', ...webrtcFlags, `--host-resolver-rules=MAP ${domain} ${turnAddress}`] });
    // nginx answers over TLS with the module's compressed copy and the page's policy.
    let answer = null;
    for (let tries = 0; !answer; ++tries) {
      answer = await new Promise((resolve) => https.get({ host: turnAddress, servername: domain, port: 443,
        path: '/chess.wasm', headers: { Host: domain, 'Accept-Encoding': 'br' }, ca }, (response) => {
        response.resume();
        response.on('end', () => resolve(response));
      }).on('error', () => resolve(null)));
      assert.ok(answer || tries < 100, 'nginx does not answer');
      if (!answer) await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal(answer.statusCode, 200);
    assert.equal(answer.headers['content-encoding'], 'br', 'the Brotli copy is sent');
    assert.match(answer.headers['content-security-policy'] || '', /script-src 'self'/);
    const options = { viewport: { width: 1024, height: 768 } };
    const devices = { host: await (await browser.newContext(options)).newPage(),
                      guest: await (await browser.newContext({ ...options, hasTouch: true })).newPage() };
    const { host, guest } = devices;
    const problems = [];
    for (const page of [host, guest]) support.watchProblems(page, problems, [/WebSocket|peer-unavailable/]);
    const link = await hostGame(host, `https://${domain}/`, async () =>
      assert.equal(await host.evaluate(() => window.isSecureContext), true));
    assert.ok(link.startsWith(`https://${domain}/#join=`), link);
    await joinGame(guest, link);
    await bothSettled(host, guest);
    assert.equal(await host.evaluate(() => window.chessRemoteRoute()), 'relay', 'the game goes through coturn');
    const opening = [[6, 4, 4, 4], [1, 4, 3, 4]];
    await move(devices, 'host', opening[0]);
    await move(devices, 'guest', opening[1]);
    const shot = replayed('public-opening', script(opening));
    await support.waitToShow(host, 'the opening on the host', shot,
                             besideArrow(await hostStream(host), support.allSquares, []).squares);
    await support.waitToShow(guest, 'the opening on the guest', shot, support.allSquares);
    assert.deepEqual(problems, [], 'the pages reported errors');
    const routed = signals.map((server) => server.socketsTaken);
    assert.equal(routed.filter((count) => count > 0).length, 1, `both devices of the game on one process: ${routed}`);
    console.log('ok: a game over https through nginx, its signalling on one process, its moves through coturn');

    // A client names its own address in X-Real-IP: through nginx (which
    // puts the client's real address there) and straight to a signalling
    // process listening on the network (which trusts the header only from
    // this machine), it is counted by its real address all the same.
    execFileSync('ip', ['addr', 'add', '10.231.0.99/24', 'dev', 'web0']);
    const spoofer = '10.231.0.99';
    const throughNginx = await spoofedBurst(`wss://${turnAddress}/signal/`,
      { ca, servername: domain, headers: { Host: domain }, localAddress: spoofer }, sockets);
    signals.push(await signal(8103, turnAddress));
    const straight = await spoofedBurst(`ws://${turnAddress}:8103/`, { headers: {}, localAddress: spoofer }, sockets);
    console.log(`ok: a client naming its own X-Real-IP is counted by its real address (${throughNginx} and ` +
                `${straight} of 40 refused, through nginx and straight)`);

    // 1,000 waiting games, fifty at a time (one from each address: the
    // signalling takes only so many new connections a second of one).
    for (let n = 0; n < clientAddresses; ++n)
      execFileSync('ip', ['addr', 'add', `10.231.0.${100 + n}/24`, 'dev', 'web0']);
    const before = signals.map((server) => server.socketsTaken);
    for (let started = 0; started < waitingGames; started += clientAddresses) {
      const batch = Date.now();
      sockets.push(...await Promise.all(Array.from({ length: Math.min(clientAddresses, waitingGames - started) },
                                                   (_, i) => waitingHost(ca, started + i))));
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, batch + 150 - Date.now())));
    }
    const split = signals.slice(0, 2).map((server, index) => server.socketsTaken - before[index]);
    assert.equal(split[0] + split[1], waitingGames, `the games split ${split}`);
    assert.ok(Math.min(...split) > waitingGames / 4, `the games split ${split}`);
    console.log(`ok: ${waitingGames} waiting games connected, ${split.join(' and ')} on the two signalling processes`);
  } catch (error) {
    if (process.env.REMOTE_DEBUG)
      for (const name of ['nginx-error.log', 'access.log', 'turn.log'])
        console.log(fs.readFileSync(file(name), 'utf8').slice(-3000));
    throw error;
  } finally {
    for (const socket of sockets) socket.terminate();
    if (browser) await browser.close();
    closeServers(...signals, credentials);
    for (const child of [nginx, turn]) {
      if (!child || child.exitCode !== null) continue;
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill();
      await ended;
    }
  }
}

main().then(() => {
  console.log('The public host plays.');
  process.exit(0);
}, (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
