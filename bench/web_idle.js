// What the page costs: the CPU time Chromium spends while the game waits for
// input (beside a blank page's, measured the same way in the same run), how
// long a click takes to be drawn (the first, which also starts the sound, and
// the later ones), the bytes the page loads, and the bytes a second visit
// downloads (kept offline by the service worker, and without it by ETag).
//   NODE_PATH=build-web/npm/node_modules node bench/web_idle.js build-web [SECONDS]
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { serve } = require('../web/serve.js');
const { pagePoint, squareCentre } = require('../tests/web/support.js');
const { countBytes, visitBytes } = require('./web_visit.js');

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

// Milliseconds from a click's press to the start of the frame that shows
// what it changed: the page is watched for the game's next picture after
// each press. Beside it, the browser's own Event Timing of each press (from
// the press to the next paint; it reports only those of 16 ms or more).
async function watchClicks(page) {
  await page.evaluate(() => {
    window.clickTimes = [];
    window.pressTimings = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        if (entry.name === 'mousedown') window.pressTimings.push([entry.startTime, entry.duration]);
    }).observe({ type: 'event', durationThreshold: 16 });
    let pressed = null;
    document.addEventListener('mousedown', (event) => { pressed = event.timeStamp; }, true);
    const show = Module.chess.show;
    Module.chess.show = (rgba) => {
      show(rgba);
      if (pressed === null) return;
      const at = pressed;
      pressed = null;
      requestAnimationFrame(() => window.clickTimes.push([at, performance.now() - at]));
    };
  });
}

async function clickSquare(page, button, row, col) {
  const [x, y] = squareCentre(row, col);
  await page.mouse.move(...await pagePoint(page, x - 3, y));
  await page.mouse.move(...await pagePoint(page, x, y));
  await page.waitForTimeout(300);  // the pointer drawn, the game waiting
  await page.mouse.down({ button });
  await page.waitForTimeout(60);
  await page.mouse.up({ button });
  await page.waitForTimeout(300);
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

async function main() {
  const server = await serve(site, 0);
  const counter = countBytes(server);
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
    // What the page itself asks for, each file once (the service worker fetches them again).
    page.on('response', async (response) => {
      const name = new URL(response.url()).pathname;
      try {
        const size = (await response.body()).length;
        if (!loaded.some(([known]) => known === name)) loaded.push([name, size]);
      } catch {}
    });
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await page.mouse.move(2, 2);
    await page.waitForTimeout(4000);  // the title pause, the slide, then idle
    const silentShare = await cpuShare(pid, page);
    // The first click (it turns the sound on), then later ones: three moves
    // of each player, each a choose and a place.
    await watchClicks(page);
    const moves = [[6, 4, 4, 4], [1, 4, 3, 4], [7, 6, 5, 5], [1, 1, 2, 1], [6, 3, 4, 3], [0, 6, 2, 5]];
    for (const [fromRow, fromCol, toRow, toCol] of moves) {
      await clickSquare(page, 'left', fromRow, fromCol);
      await clickSquare(page, 'right', toRow, toCol);
    }
    const clickTimes = await page.evaluate(() => window.clickTimes.map(([, ms]) => ms));
    const firstPress = await page.evaluate(() => window.clickTimes[0][0]);
    const pressTimings = await page.evaluate(() => window.pressTimings);
    await page.mouse.move(2, 2);
    await page.waitForFunction(() => window.chessSound().state !== 'none');
    // The sound closes 3 s after its last write; Chromium lets its audio
    // stream go a few seconds after that.
    await page.waitForTimeout(10000);
    const soundShare = await cpuShare(pid, page);

    console.log(`Chromium's CPU over ${seconds} s, all its processes, in one core's time:`);
    console.log(`  blank page (reference)            ${percent(blankShare)}`);
    console.log(`  game waiting, before any click    ${percent(silentShare)}`);
    console.log(`  game waiting, sound resting       ${percent(soundShare)}`);
    console.log('A click to the frame that shows it (ms, press to the start of that frame):');
    console.log(`  first click (starts the sound)    ${clickTimes[0].toFixed(1)}`);
    const later = clickTimes.slice(1);
    console.log(`  later clicks, median (max), ${later.length}   ${median(later).toFixed(1)} ` +
                `(${Math.max(...later).toFixed(1)})`);
    const timing = (entries) => entries.length ? entries.map(([, d]) => d).join(', ') : 'none of 16 or more';
    console.log('  Event Timing of the presses (ms, to the next paint):');
    console.log(`    first press                     ${timing(pressTimings.filter(([t]) => Math.abs(t - firstPress) < 1))}`);
    console.log(`    later presses                   ${timing(pressTimings.filter(([t]) => Math.abs(t - firstPress) >= 1))}`);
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
    await context.close();

    const kept = await visitBytes(browser, url, counter, 'allow');
    const tagged = await visitBytes(browser, url, counter, 'block');
    console.log('Bytes the server sends, headers included (first visit, second visit):');
    console.log(`  with the service worker           ${kept.first}, ${kept.second}`);
    console.log(`  without it (ETag and 304 only)    ${tagged.first}, ${tagged.second}`);
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
