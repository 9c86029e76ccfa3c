// A static server for the page on this machine only: the files of one
// directory (not its subdirectories), with the types a browser wants.
//   node serve.js DIR [PORT]      (PORT 0 picks a free one; it is printed)
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

function serve(directory, port, host = '127.0.0.1') {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname.slice(1)) ||
                 'index.html';
    const type = types[path.extname(name)];
    const file = path.join(directory, name);
    if (name.includes('/') || name.includes('\\') || !type || !fs.existsSync(file)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    const body = fs.readFileSync(file);
    response.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length,
                              'Cache-Control': 'no-cache' });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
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
