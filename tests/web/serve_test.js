// serve.js under hostile requests: a table of requests no browser would send
// (malformed escapes, a way out of the directory, a directory, a long address,
// garbage, a client that stalls or leaves mid-answer). Each gets its status,
// and after each the server still serves the page, with ETag and 304. Then a
// table of what HTTP asks of it: symlinks that lead out of the directory,
// If-None-Match: *, ranges, the compressed copies and the safety headers.
//   node serve_test.js SITE_DIR
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const zlib = require('zlib');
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
// Symlinks: out of the directory to a file and to a directory, and to a file in it.
fs.symlinkSync('/etc/passwd', path.join(work, 'passwd.html'));
fs.symlinkSync('/etc', path.join(work, 'etc.js'));
fs.symlinkSync('page.js', path.join(work, 'alias.js'));
// The build's compressed copies, and one older than its file (a stale copy).
execFileSync('node', [path.join(__dirname, '../../web/make-compressed.js'), work, 'index.html', 'page.js']);
fs.writeFileSync(path.join(work, 'stale.js'), 'const fresh = 1;\n'.repeat(200));
fs.writeFileSync(path.join(work, 'stale.js.gz'), zlib.gzipSync('const old = 1;\n'.repeat(200)));
fs.utimesSync(path.join(work, 'stale.js.gz'), new Date(0), new Date(0));
const pageJs = fs.readFileSync(path.join(work, 'page.js'));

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

// One request: the status, the headers and the body as sent (not decoded).
function request(port, target, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const sent = http.request({ host: '127.0.0.1', port, path: target, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
    });
    sent.on('error', reject);
    sent.end();
  });
}

const decoded = (answer) => ({ br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync }[
  answer.headers['content-encoding']] || ((body) => body))(answer.body);
const etagOf = async (port, target, headers = {}) => (await request(port, target, headers)).headers.etag;
const size = pageJs.length;

// Each row: the request, the status, and what else must hold of the answer.
const answers = [
  { what: 'a symlink to a file outside the directory', target: '/passwd.html', status: 404,
    check: (a) => assert.ok(!a.body.toString().includes('root:'), 'it sent /etc/passwd') },
  { what: 'a symlink to a directory outside', target: '/etc.js', status: 404 },
  { what: 'a symlink to a file of the directory', target: '/alias.js', status: 200,
    check: (a) => assert.deepEqual(a.body, pageJs) },
  { what: 'If-None-Match: *', target: '/page.js', headers: { 'If-None-Match': '*' }, status: 304 },
  { what: 'If-None-Match: * for no such file', target: '/none.js', headers: { 'If-None-Match': '*' },
    status: 404 },
  { what: 'the first ten bytes', target: '/page.js', headers: { Range: 'bytes=0-9' }, status: 206,
    check: (a) => {
      assert.equal(a.headers['content-range'], `bytes 0-9/${size}`);
      assert.deepEqual(a.body, pageJs.subarray(0, 10));
    } },
  { what: 'the last five bytes', target: '/page.js', headers: { Range: 'bytes=-5' }, status: 206,
    check: (a) => assert.deepEqual(a.body, pageJs.subarray(size - 5)) },
  { what: 'from a byte to the end, compression asked for too', target: '/page.js',
    headers: { Range: `bytes=${size - 3}-`, 'Accept-Encoding': 'br, gzip' }, status: 206,
    check: (a) => {
      assert.equal(a.headers['content-encoding'], undefined);
      assert.deepEqual(a.body, pageJs.subarray(size - 3));
    } },
  { what: 'a range past the end', target: '/page.js', headers: { Range: `bytes=${size}-` }, status: 416,
    check: (a) => assert.equal(a.headers['content-range'], `bytes */${size}`) },
  { what: 'several ranges: the whole file', target: '/page.js', headers: { Range: 'bytes=0-1,5-6' },
    status: 200, check: (a) => assert.deepEqual(a.body, pageJs) },
  { what: 'a range of another version (If-Range)', target: '/page.js',
    headers: { Range: 'bytes=0-9', 'If-Range': '"another"' }, status: 200,
    check: (a) => assert.deepEqual(a.body, pageJs) },
  { what: 'Brotli accepted', target: '/page.js', headers: { 'Accept-Encoding': 'gzip, deflate, br' },
    status: 200, check: (a) => {
      assert.equal(a.headers['content-encoding'], 'br');
      assert.ok(a.body.length < size / 2, `${a.body.length} bytes`);
      assert.deepEqual(decoded(a), pageJs);
      assert.equal(a.headers.vary, 'Accept-Encoding');
    } },
  { what: 'gzip alone accepted', target: '/', headers: { 'Accept-Encoding': 'gzip, br;q=0' }, status: 200,
    check: (a) => {
      assert.equal(a.headers['content-encoding'], 'gzip');
      assert.deepEqual(decoded(a), fs.readFileSync(path.join(work, 'index.html')));
    } },
  { what: 'no compression accepted', target: '/page.js', headers: { 'Accept-Encoding': 'identity' },
    status: 200, check: (a) => assert.deepEqual(a.body, pageJs) },
  { what: 'a compressed copy older than its file', target: '/stale.js', headers: { 'Accept-Encoding': 'gzip' },
    status: 200, check: (a) => {
      assert.equal(a.headers['content-encoding'], undefined);
      assert.ok(a.body.toString().startsWith('const fresh'));
    } },
  { what: 'a compressed copy asked for by its own name', target: '/page.js.br', status: 404 },
  { what: 'the compressed answer revalidated', target: '/page.js', status: 304,
    headers: async (port) => {
      const etag = await etagOf(port, '/page.js', { 'Accept-Encoding': 'br' });
      assert.notEqual(etag, await etagOf(port, '/page.js'), 'the same ETag for both encodings');
      return { 'Accept-Encoding': 'br', 'If-None-Match': etag };
    } },
  { what: "the page's policy and the safety headers", target: '/', status: 200, check: (a) => {
    const policy = a.headers['content-security-policy'] || '';
    const inline = /<script>([\s\S]*?)<\/script>/.exec(a.body.toString())[1];
    const hash = require('crypto').createHash('sha256').update(inline).digest('base64');
    assert.match(policy, /default-src 'none'/);
    assert.ok(policy.includes(`'sha256-${hash}'`), `the inline script's hash is not in: ${policy}`);
    assert.ok(!policy.includes('unsafe-inline'), policy);
    assert.equal(a.headers['x-content-type-options'], 'nosniff');
    assert.equal(a.headers['referrer-policy'], 'no-referrer');
  } },
  { what: 'the safety headers on a refusal', target: '/none.js', status: 404, check: (a) => {
    assert.equal(a.headers['x-content-type-options'], 'nosniff');
    assert.ok(a.headers['content-security-policy'], 'no policy');
  } },
  { what: 'HEAD of a range', target: '/page.js', method: 'HEAD', headers: { Range: 'bytes=0-9' }, status: 206,
    check: (a) => {
      assert.equal(a.headers['content-length'], '10');
      assert.equal(a.body.length, 0);
    } },
];

async function main() {
  const server = await serve(work, 0);
  const port = server.address().port;
  const failures = [];
  try {
    await servesThePage(port);
    for (const row of answers) {
      try {
        const headers = typeof row.headers === 'function' ? await row.headers(port) : row.headers;
        const answer = await request(port, row.target, headers, row.method);
        assert.equal(answer.status, row.status, `status ${answer.status}`);
        if (row.check) row.check(answer);
        console.log(`ok: ${row.what} -> ${row.status}`);
      } catch (error) {
        failures.push(`${row.what}: ${error.message}`);
      }
    }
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
