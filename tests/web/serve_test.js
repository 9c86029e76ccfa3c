// serve.js under hostile requests: a table of requests no browser would send
// (malformed escapes, a way out of the directory, a directory, a long address,
// garbage, a client that stalls or leaves mid-answer). Each gets its status,
// and after each the server still serves the page, with ETag and 304.
//   node serve_test.js SITE_DIR
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { serve } = require('../../web/serve.js');

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node serve_test.js SITE_DIR');
  process.exit(2);
}

// The site's files, and a directory named like a served file.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chess-serve-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));
for (const name of ['index.html', 'page.js']) fs.copyFileSync(path.join(site, name), path.join(work, name));
fs.mkdirSync(path.join(work, 'old.js'));
fs.writeFileSync(path.join(work, 'old.js', 'index.html'), 'inside');

// Sends raw bytes; resolves with the status of the answer (0 for none before the end).
function raw(port, bytes, { keepOpenMs = 0, leaveAfterBytes = 0 } = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let answer = '';
    socket.setTimeout(15000, () => reject(new Error('no answer in 15 s')));
    socket.on('connect', () => {
      socket.write(bytes);
      if (keepOpenMs) setTimeout(() => socket.end(), keepOpenMs);
    });
    socket.on('data', (chunk) => {
      answer += chunk.toString('latin1');
      if (leaveAfterBytes && answer.length >= leaveAfterBytes) {
        socket.destroy();
        resolve(Number(answer.slice(9, 12)));
      }
    });
    socket.on('end', () => resolve(Number(answer.slice(9, 12)) || 0));
    socket.on('close', () => resolve(Number(answer.slice(9, 12)) || 0));
    socket.on('error', () => resolve(Number(answer.slice(9, 12)) || 0));
  });
}

const get = (target) => `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`;

const cases = [
  { what: 'a lone percent sign', bytes: get('/%'), status: 400 },
  { what: 'a percent sign that escapes nothing', bytes: get('/%ZZ'), status: 400 },
  { what: 'a percent sign at the end of a name', bytes: get('/100%'), status: 400 },
  { what: 'a way out of the directory', bytes: get('/../index.html'), status: 404 },
  { what: 'an escaped way out', bytes: get('/%2e%2e/index.html'), status: 404 },
  { what: 'an escaped slash', bytes: get('/old.js%2findex.html'), status: 404 },
  { what: 'a directory named like a served file', bytes: get('/old.js'), status: 404 },
  { what: 'the same with a slash', bytes: get('/old.js/'), status: 404 },
  { what: 'an escaped NUL', bytes: get('/index.html%00'), status: 404 },
  { what: 'a file of no served type', bytes: get('/serve.js.map'), status: 404 },
  { what: 'an address of 64 kB', bytes: get('/' + 'a'.repeat(65536)), status: 431 },
  { what: 'no path at all', bytes: get('*'), status: 400 },
  { what: 'garbage', bytes: '\x00\x01\x02 not http at all\r\n\r\n', status: 400 },
  { what: 'another method', bytes: 'DELETE /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', status: 405 },
  { what: 'a client that leaves mid-answer', bytes: get('/page.js'), leaveAfterBytes: 20, status: 200 },
  // A client that sends half a request and stalls: the others are served
  // meanwhile, and when it gives up, its half request gets 400.
  { what: 'a slow client', bytes: 'GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n', keepOpenMs: 3000,
    status: 400, meanwhile: true },
];

async function servesThePage(port) {
  const response = await fetch(`http://127.0.0.1:${port}/`);
  assert.equal(response.status, 200);
  await response.arrayBuffer();
  const etag = response.headers.get('etag');
  assert.ok(etag && response.headers.get('last-modified'), 'no ETag or Last-Modified');
  const again = await fetch(`http://127.0.0.1:${port}/`, { headers: { 'If-None-Match': etag } });
  assert.equal(again.status, 304);
  const since = await fetch(`http://127.0.0.1:${port}/page.js`,
                            { headers: { 'If-Modified-Since': new Date(Date.now() + 60000).toUTCString() } });
  assert.equal(since.status, 304);
}

async function main() {
  const server = await serve(work, 0);
  const port = server.address().port;
  const failures = [];
  try {
    await servesThePage(port);
    for (const row of cases) {
      try {
        const answer = raw(port, row.bytes, row);
        if (row.meanwhile) await servesThePage(port);
        assert.equal(await answer, row.status, `status ${await answer}`);
        await servesThePage(port);
        console.log(`ok: ${row.what} -> ${row.status}, and the page is served after it`);
      } catch (error) {
        failures.push(`${row.what}: ${error.message}`);
      }
    }
  } finally {
    server.closeAllConnections();
    server.close();
  }
  assert.deepEqual(failures, [], 'rows that failed');
}

main().then(() => console.log('serve.js answers every request after each hostile one.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
