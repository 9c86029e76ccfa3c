// A static server for the page on this machine only: the files of one
// directory (not its subdirectories, nor anything a symlink leads to outside
// it), with the types a browser wants. Nothing a client sends ends it: a
// malformed address gets 400, anything that is not a served file 404, and a
// failing read 500. Each file carries an ETag and a Last-Modified date; a
// request that has them back (or If-None-Match: *) gets 304, one with a Range
// of bytes 206 (416 past the end). Where the browser accepts it, a file is
// sent as its copy compressed at build time (NAME.br, NAME.gz, made by
// web/make-compressed.js). Every answer carries the page's
// Content-Security-Policy, X-Content-Type-Options and Referrer-Policy.
//   node serve.js [--host ADDRESS] DIR [PORT [WS-ADDRESS...]]   (on 127.0.0.1 unless
//   ADDRESS is given, such as this machine's network address; PORT 0 picks a
//   free one; it is printed; the page may connect to each WS-ADDRESS,
//   ws://HOST:PORT, as well)
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The page's Content-Security-Policy: each directive and its sources, in one
// place. The page runs only its own scripts: its files, the inline blocks of
// an HTML page and the files page.js runs from their text (both by their
// SHA-256), the sound's worklet from a blob: URL made of its fetched file, and
// WebAssembly compiled from the module's bytes; pictures of its own or of
// data: addresses (which carry nothing that runs). A service that the page is to
// reach elsewhere (remote play's signalling server) is one more source of
// connect-src, given to serve() (`connect`), e.g. 'ws://127.0.0.1:8001'.
const policy = {
  'default-src': ["'none'"],
  'script-src': ["'self'", "'wasm-unsafe-eval'", 'blob:'],
  'style-src': ["'self'"],
  'img-src': ["'self'", 'data:'],
  'connect-src': ["'self'"],
  'worker-src': ["'self'"],
  'manifest-src': ["'self'"],
  'base-uri': ["'none'"],
  'form-action': ["'none'"],
  'frame-ancestors': ["'none'"],
};
// Files that page.js runs as inline scripts, from the text it fetched.
const scriptsRunFromText = ['chess.js'];
const safetyHeaders = { 'X-Content-Type-Options': 'nosniff', 'Referrer-Policy': 'no-referrer' };

// The compressed copies a file may have, best first.
const encodings = [{ name: 'br', suffix: '.br' }, { name: 'gzip', suffix: '.gz' }];

// A request line or header longer than this is refused (431) by Node itself.
const maxHeaderBytes = 16 * 1024;
// A client that sends its request this slowly, or keeps a connection idle, is dropped.
const requestTimeoutMs = 10000;
const idleTimeoutMs = 30000;

// The file a path names, or null: one plain name of this directory with a known type.
function fileName(url) {
  const pathname = url.split('?')[0].split('#')[0];
  if (!pathname.startsWith('/')) return { status: 400 };
  let name;
  try {
    name = decodeURIComponent(pathname.slice(1));
  } catch {
    return { status: 400 };
  }
  if (name === '') name = 'index.html';
  if (name.includes('/') || name.includes('\\') || name.includes('\0') || name.startsWith('.') ||
      !types[path.extname(name)])
    return { status: 404 };
  return { name };
}

// A regular file of the served directory, symlinks followed only where they
// stay in it: its bytes and stat, or null when there is none.
function readServed(root, name) {
  let real;
  try {
    real = fs.realpathSync(path.join(root, name));
  } catch (error) {
    if (error.code === 'ENOENT' || error.code === 'ENOTDIR' || error.code === 'ELOOP') return null;
    throw error;
  }
  if (path.dirname(real) !== root) return null;
  let fd;
  try {
    fd = fs.openSync(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK);
  } catch (error) {
    if (error.code === 'ENOENT' || error.code === 'ELOOP') return null;
    throw error;
  }
  try {
    const stat = fs.fstatSync(fd);
    if (!stat.isFile()) return null;
    return { stat, body: fs.readFileSync(fd) };
  } finally {
    fs.closeSync(fd);
  }
}

// What is known of a file, kept while its size and time stay: its hash.
const hashes = new Map();

function sha256Of(file, stat, body) {
  const key = `${stat.size}:${stat.mtimeMs}:${stat.ino}`;
  const known = hashes.get(file);
  if (known && known.key === key) return known.hash;
  const hash = crypto.createHash('sha256').update(body).digest('base64');
  hashes.set(file, { key, hash });
  return hash;
}

const quotedTag = (text) =>
  '"' + crypto.createHash('sha256').update(text).digest('base64url').slice(0, 27) + '"';

// The policy for a page: its inline <script> and <style> blocks and the
// files page.js runs from their text allowed by their hashes.
function policyFor(root, body, isPage, connect = []) {
  const sources = Object.fromEntries(Object.entries(policy).map(([k, v]) => [k, [...v]]));
  sources['connect-src'].push(...connect);
  if (isPage) {
    const text = body.toString('utf8');
    const hash = (content) => `'sha256-${crypto.createHash('sha256').update(content).digest('base64')}'`;
    for (const [, content] of text.matchAll(/<script>([\s\S]*?)<\/script>/g)) sources['script-src'].push(hash(content));
    for (const [, content] of text.matchAll(/<style>([\s\S]*?)<\/style>/g)) sources['style-src'].push(hash(content));
    for (const name of scriptsRunFromText) {
      const file = readServed(root, name);
      if (file) sources['script-src'].push(`'sha256-${sha256Of(path.join(root, name), file.stat, file.body)}'`);
    }
  }
  return Object.entries(sources).map(([directive, list]) => `${directive} ${list.join(' ')}`).join('; ');
}

// Whether the Accept-Encoding header takes the coding (q above 0).
function accepts(header, coding) {
  let star = false;
  for (const part of (header || '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(p)).find(Boolean);
    const allowed = !q || Number(q[1]) > 0;
    if (name === coding) return allowed;
    if (name === '*') star = allowed;
  }
  return star;
}

// The one range of bytes a Range header asks for: {start, end} (inclusive),
// 'unsatisfiable', or null to send the whole file (no header, another unit,
// several ranges, a malformed one).
function byteRange(header, size) {
  const match = /^bytes=\s*(\d*)\s*-\s*(\d*)\s*$/.exec(header || '');
  if (!match || (match[1] === '' && match[2] === '')) return null;
  let start, end;
  if (match[1] === '') {
    const suffix = Number(match[2]);
    if (suffix === 0) return 'unsatisfiable';
    start = Math.max(0, size - suffix);
    end = size - 1;
  } else {
    start = Number(match[1]);
    end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
    if (match[2] !== '' && Number(match[2]) < start) return null;
  }
  return start >= size ? 'unsatisfiable' : { start, end };
}

function plain(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8',
                               'Content-Length': Buffer.byteLength(text), ...safetyHeaders,
                               'Content-Security-Policy': policyFor(null, null, false) });
  response.end(text);
}

function handle(root, request, response, connect) {
  response.on('error', () => {});  // a client gone mid-answer
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.setHeader('Allow', 'GET, HEAD');
    plain(response, 405, 'only GET and HEAD\n');
    return;
  }
  const { name, status } = fileName(request.url);
  if (!name) {
    plain(response, status, status === 400 ? 'bad address\n' : 'not found\n');
    return;
  }
  let file;
  try {
    file = readServed(root, name);
  } catch (error) {
    plain(response, 500, 'cannot read\n');
    return;
  }
  if (!file) {
    plain(response, 404, 'not found\n');
    return;
  }
  const { stat } = file;
  const isPage = path.extname(name) === '.html';
  const csp = policyFor(root, file.body, isPage, connect);
  // A page's tag covers its policy too, which names the hashes of other files.
  const baseTag = quotedTag(sha256Of(path.join(root, name), stat, file.body) + (isPage ? csp : ''));
  const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
  const headers = { 'Content-Type': types[path.extname(name)], 'Last-Modified': modified.toUTCString(),
                    'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding', ...safetyHeaders,
                    'Content-Security-Policy': csp };
  // The representation to send: a compressed copy the browser accepts, made
  // no earlier than the file itself, unless a range of the file is asked for.
  let body = file.body, etag = baseTag;
  if (request.headers.range === undefined) {
    for (const { name: coding, suffix } of encodings) {
      if (!accepts(request.headers['accept-encoding'], coding)) continue;
      const copy = readServed(root, name + suffix);
      if (!copy || copy.stat.mtimeMs < stat.mtimeMs) continue;
      body = copy.body;
      etag = baseTag.slice(0, -1) + '-' + coding + '"';
      headers['Content-Encoding'] = coding;
      break;
    }
  }
  headers['ETag'] = etag;
  headers['Accept-Ranges'] = 'bytes';
  const match = request.headers['if-none-match'];
  const since = Date.parse(request.headers['if-modified-since'] || '');
  const fresh = match !== undefined
    ? match.trim() === '*' ||
      match.split(',').some((tag) => tag.trim().replace(/^W\//, '') === etag)
    : !Number.isNaN(since) && modified.getTime() <= since;
  if (fresh) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  // A range, unless If-Range names another version of the file.
  const ifRange = request.headers['if-range'];
  const range = ifRange === undefined || ifRange.trim() === etag ||
                (!ifRange.trim().startsWith('"') && Date.parse(ifRange) === modified.getTime())
    ? byteRange(request.headers.range, body.length) : null;
  if (range === 'unsatisfiable') {
    headers['Content-Range'] = `bytes */${body.length}`;
    delete headers['Content-Type'];
    headers['Content-Length'] = 0;
    response.writeHead(416, headers);
    response.end();
    return;
  }
  let answer = 200;
  if (range) {
    answer = 206;
    headers['Content-Range'] = `bytes ${range.start}-${range.end}/${body.length}`;
    body = body.subarray(range.start, range.end + 1);
  }
  headers['Content-Length'] = body.length;
  response.writeHead(answer, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

// A source the page may connect to besides its own (remote play's signalling
// server): a WebSocket address, nothing that could end the header.
const connectSource = /^wss?:\/\/[A-Za-z0-9.-]+(:\d{1,5})?$/;

// `connect`: those sources, for the policy's connect-src.
function serve(directory, port, host = '127.0.0.1', { connect = [] } = {}) {
  const refused = connect.filter((source) => !connectSource.test(source));
  if (refused.length) throw new Error(`not a WebSocket address: ${refused.join(' ')}`);
  // Files are served only from the directory itself, as its real path names it.
  const root = fs.realpathSync(directory);
  const server = http.createServer({ maxHeaderSize: maxHeaderBytes }, (request, response) => {
    try {
      handle(root, request, response, connect);
    } catch (error) {
      // Whatever went wrong, the server goes on.
      console.error(`serve.js: ${request.url}: ${error.message}`);
      if (!response.headersSent) plain(response, 500, 'server error\n');
      else response.destroy();
    }
  });
  server.requestTimeout = requestTimeoutMs;
  server.headersTimeout = requestTimeoutMs;
  server.keepAliveTimeout = idleTimeoutMs;
  server.timeout = idleTimeoutMs;
  // A broken request (bad syntax, a line too long) is answered and its connection closed.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.destroyed) {
      const status = error.code === 'HPE_HEADER_OVERFLOW' ? 431 : 400;
      socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nConnection: close\r\n` +
                 'Content-Length: 0\r\n\r\n');
    }
    socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      server.on('error', (error) => console.error(`serve.js: ${error.message}`));
      resolve(server);
    });
  });
}

// The page's whole policy for another web server to send (web/make-policy.js).
function pagePolicy(directory, connect = []) {
  const root = fs.realpathSync(directory);
  const page = readServed(root, 'index.html');
  if (!page) throw new Error(`${directory} holds no index.html`);
  return policyFor(root, page.body, true, connect);
}

module.exports = { serve, pagePolicy, safetyHeaders };

if (require.main === module) {
  const args = process.argv.slice(2);
  const host = args[0] === '--host' ? args[1] : '127.0.0.1';
  const [directory, port = '8000', ...connect] = args[0] === '--host' ? args.slice(2) : args;
  if (!host || !directory || !fs.existsSync(path.join(directory, 'index.html')) ||
      !connect.every((source) => connectSource.test(source))) {
    console.error('usage: node serve.js [--host ADDRESS] DIR [PORT [WS-ADDRESS...]]   (DIR holds the built ' +
                  'page, index.html; the page may connect to each WS-ADDRESS, ws://HOST:PORT)');
    process.exit(2);
  }
  serve(directory, Number(port), host, { connect }).then((server) => {
    const where = host.includes(':') ? `[${host}]` : host;
    console.log(`The game is at http://${where}:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`serve.js: cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
}
