// Writes a compressed copy of each file of the built page beside it, as
// web/serve.js sends them to a browser that accepts them: NAME.br (Brotli at
// its best) and NAME.gz (gzip -9). A copy that would save nothing is not
// written (and an old one is removed).
//   node make-compressed.js SITE_DIR FILE...
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [site, ...names] = process.argv.slice(2);
if (!site || names.length === 0) {
  console.error('usage: node make-compressed.js SITE_DIR FILE...');
  process.exit(2);
}
const coders = {
  '.br': (bytes) => zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
  '.gz': (bytes) => zlib.gzipSync(bytes, { level: 9 }),
};
let before = 0, after = 0;
for (const name of names) {
  const file = path.join(site, name);
  const bytes = fs.readFileSync(file);
  before += bytes.length;
  let best = bytes.length;
  for (const [suffix, code] of Object.entries(coders)) {
    const packed = code(bytes);
    // Written whole under another name first, then renamed: a server never
    // sends half a copy.
    const temporary = `${file}${suffix}.${process.pid}.tmp`;
    if (packed.length < bytes.length * 0.95) {
      fs.writeFileSync(temporary, packed);
      fs.renameSync(temporary, file + suffix);
      best = Math.min(best, packed.length);
    } else {
      fs.rmSync(file + suffix, { force: true });
    }
  }
  after += best;
}
console.log(`The page's compressed copies: ${before} bytes in ${names.length} files, ${after} as sent compressed`);
