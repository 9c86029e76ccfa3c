// The bytes of a visit of the page: the site as built, its files sent as the
// compressed copies the browser accepts, beside the same site without them
// (every file sent as it is), in the same run. Headers are counted, and the
// service worker makes its copy on the first visit, as in a browser.
//   NODE_PATH=build-web/npm/node_modules node bench/web_bytes.js build-web
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('../web/serve.js');
const { countBytes, visitBytes } = require('./web_visit.js');

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web_bytes.js SITE_DIR');
  process.exit(2);
}
const chromiumFlags = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic', '--no-sandbox'];

// The site without its compressed copies.
const plain = fs.mkdtempSync(path.join(os.tmpdir(), 'chess-bytes-'));
process.on('exit', () => fs.rmSync(plain, { recursive: true, force: true }));
for (const entry of fs.readdirSync(site, { withFileTypes: true }))
  if (entry.isFile() && !/\.(br|gz)$/.test(entry.name))
    fs.copyFileSync(path.join(site, entry.name), path.join(plain, entry.name));

async function visits(browser, directory) {
  const server = await serve(directory, 0);
  try {
    const counter = countBytes(server);
    return await visitBytes(browser, `http://127.0.0.1:${server.address().port}/`, counter, 'allow');
  } finally {
    server.closeAllConnections();
    server.close();
  }
}

async function main() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumFlags });
  try {
    const compressed = await visits(browser, site);
    const whole = await visits(browser, plain);
    const number = (n) => n.toLocaleString('en-US');
    console.log('| What | Compressed copies (as built) | Every file as it is (same run) | Ratio |');
    console.log('| --- | --- | --- | --- |');
    console.log(`| bytes of a first visit, headers included | ${number(compressed.first)} | ` +
                `${number(whole.first)} | ${(compressed.first / whole.first).toFixed(2)} |`);
    console.log(`| bytes of a second visit | ${number(compressed.second)} | ${number(whole.second)} | |`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
