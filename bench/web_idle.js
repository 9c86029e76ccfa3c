// What the page costs: the CPU time Chromium spends while the game waits for
// input (beside a blank page's, measured the same way in the same run), and
// the bytes the page loads.
//   NODE_PATH=build-web/npm/node_modules node bench/web_idle.js build-web [SECONDS]
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { serve } = require('../web/serve.js');

const [site, secondsText = '10'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web_idle.js SITE_DIR [SECONDS]');
  process.exit(2);
}
const seconds = Number(secondsText);
const chromiumFlags = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic', '--no-sandbox'];
const ticksPerSecond = 100;  // the kernel's clock ticks in /proc/PID/stat

// CPU ticks used so far by the descendants of a process (the browser this
// script started, with all of its processes).
function treeTicks(root) {
  const parent = new Map(), ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(fields[1]));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = parent.get(pid); p; p = parent.get(p)) if (p === root) { total += t; break; }
  }
  return total;
}

async function cpuShare(pid, page) {
  const before = treeTicks(pid);
  await page.waitForTimeout(seconds * 1000);
  return (treeTicks(pid) - before) / ticksPerSecond / seconds;
}

const percent = (share) => (100 * share).toFixed(2) + ' %';

async function main() {
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumFlags });
  const pid = process.pid;
  try {
    const blank = await browser.newPage();
    await blank.waitForTimeout(2000);
    const blankShare = await cpuShare(pid, blank);
    await blank.close();

    const context = await browser.newContext({ viewport: { width: 1000, height: 720 } });
    const page = await context.newPage();
    const loaded = [];
    context.on('response', async (response) => {
      try { loaded.push([new URL(response.url()).pathname, (await response.body()).length]); } catch {}
    });
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await page.mouse.move(2, 2);
    await page.waitForTimeout(4000);  // the title pause, the slide, then idle
    const silentShare = await cpuShare(pid, page);
    // A click on the panel (no square) turns the sound on.
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.click(box.x + box.width * 40 / 320, box.y + box.height * 100 / 200);
    await page.mouse.move(2, 2);
    await page.waitForFunction(() => window.chessSound().state === 'running');
    await page.waitForTimeout(4000);  // the sound rests after 3 s without a write
    const soundShare = await cpuShare(pid, page);

    console.log(`Chromium's CPU over ${seconds} s, all its processes, in one core's time:`);
    console.log(`  blank page (reference)            ${percent(blankShare)}`);
    console.log(`  game waiting, before any click    ${percent(silentShare)}`);
    console.log(`  game waiting, sound resting       ${percent(soundShare)}`);
    console.log('What the page loads (bytes, and gzip -9 for a compressing server):');
    // The worklet's script is fetched by the audio thread, out of the page's sight.
    if (!loaded.some(([name]) => name === '/opl-worklet.js'))
      loaded.push(['/opl-worklet.js', fs.statSync(`${site}/opl-worklet.js`).size]);
    let total = 0, packed = 0;
    for (const [name, size] of loaded) {
      const file = `${site}/${name === '/' ? 'index.html' : name.slice(1)}`;
      const gz = fs.existsSync(file) ? zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length : size;
      total += size;
      packed += gz;
      console.log(`  ${name.padEnd(18)} ${String(size).padStart(9)} ${String(gz).padStart(9)}`);
    }
    console.log(`  ${'total'.padEnd(18)} ${String(total).padStart(9)} ${String(packed).padStart(9)}`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
