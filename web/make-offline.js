// Writes the page's service worker for one build: the build's version (a
// hash of all its files) and each file's name and SHA-256, then web/sw.js.
//   node make-offline.js SITE_DIR FILE...
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [site, ...names] = process.argv.slice(2);
if (!site || names.length === 0) {
  console.error('usage: node make-offline.js SITE_DIR FILE...');
  process.exit(2);
}
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const files = names.map((name) => [name, sha256(fs.readFileSync(path.join(site, name)))]);
const worker = fs.readFileSync(path.join(__dirname, 'sw.js'), 'utf8');
const version = sha256(JSON.stringify(files) + worker).slice(0, 16);
fs.writeFileSync(path.join(site, 'sw.js'),
  `// Made by web/make-offline.js for the build ${version}.\n` +
  `const version = '${version}';\nconst files = ${JSON.stringify(files, null, 1)};\n\n${worker}`);
console.log(`The page's offline copy: build ${version}, ${files.length} files`);
