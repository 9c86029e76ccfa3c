// A static server for the page on this machine only: the files of one
// directory (not its subdirectories), with the types a browser wants. Nothing
// a client sends ends it: a malformed address gets 400, anything that is not a
// served file 404, and a failing read 500; each file carries an ETag and a
// Last-Modified date, and a request that has them back gets 304.
//   node serve.js DIR [PORT]      (PORT 0 picks a free one; it is printed)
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

// What is known of a file, kept while its size and time stay: its ETag.
const tags = new Map();

function etagOf(file, stat, body) {
  const key = `${stat.size}:${stat.mtimeMs}:${stat.ino}`;
  const known = tags.get(file);
  if (known && known.key === key) return known.tag;
  const tag = '"' + crypto.createHash('sha256').update(body).digest('base64url').slice(0, 27) + '"';
  tags.set(file, { key, tag });
  return tag;
}

function plain(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8',
                               'Content-Length': Buffer.byteLength(text) });
  response.end(text);
}

function handle(directory, request, response) {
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
  const file = path.join(directory, name);
  let body, stat;
  try {
    stat = fs.statSync(file);
    if (!stat.isFile()) {
      plain(response, 404, 'not found\n');
      return;
    }
    body = fs.readFileSync(file);
  } catch (error) {
    plain(response, error.code === 'ENOENT' || error.code === 'ENOTDIR' ? 404 : 500,
          error.code === 'ENOENT' || error.code === 'ENOTDIR' ? 'not found\n' : 'cannot read\n');
    return;
  }
  const etag = etagOf(file, stat, body);
  const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
  const headers = { 'Content-Type': types[path.extname(name)], 'ETag': etag,
                    'Last-Modified': modified.toUTCString(), 'Cache-Control': 'no-cache' };
  const match = request.headers['if-none-match'];
  const since = Date.parse(request.headers['if-modified-since'] || '');
  const fresh = match !== undefined
    ? match.split(',').some((tag) => tag.trim().replace(/^W\//, '') === etag)
    : !Number.isNaN(since) && modified.getTime() <= since;
  if (fresh) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

function serve(directory, port, host = '127.0.0.1') {
  const server = http.createServer({ maxHeaderSize: maxHeaderBytes }, (request, response) => {
    try {
      handle(directory, request, response);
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

module.exports = { serve };

if (require.main === module) {
  const [directory, port = '8000'] = process.argv.slice(2);
  if (!directory || !fs.existsSync(path.join(directory, 'index.html'))) {
    console.error('usage: node serve.js DIR [PORT]   (DIR holds the built page, index.html)');
    process.exit(2);
  }
  serve(directory, Number(port)).then((server) => {
    console.log(`The game is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`serve.js: cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
}
