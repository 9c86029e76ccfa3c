// A page that never leaves a player stuck: a table of missing and damaged
// files, a start from a file and a browser without WebAssembly, Web Audio or AudioWorklet,
// each with the one sentence the page must show (naming the cause and what to
// do) and whether the game still plays.
//   node missing_test.js SITE_DIR
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { serve } = require('../../web/serve.js');
const support = require('./support.js');

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node missing_test.js SITE_DIR');
  process.exit(2);
}
const files = [...require('../../web/site-files.js').offline, 'sw.js'];
const again = 'reload the page, and if that does not help, build the page again with scripts/web.';
const lost = (file) => `The game could not start because its file ${file} did not load ` +
                       `(the server answered 404): ${again}`;

// Each row: what is wrong with the page, and the sentence it shows: in the
// message box when the game cannot start, or in the bar while the game plays on.
const cases = [
  { what: 'chess.js missing', remove: 'chess.js', message: lost('chess.js') },
  { what: 'chess.wasm missing', remove: 'chess.wasm', message: lost('chess.wasm') },
  { what: 'chess.data missing', remove: 'chess.data', message: lost('chess.data') },
  { what: 'page.js missing', remove: 'page.js',
    message: `The page could not start because its script page.js did not load: ${again}` },
  { what: 'chess.js cut short', cut: 'chess.js',
    message: `The game could not start because its file chess.js is damaged (it does not run): ${again}` },
  { what: 'chess.wasm cut short', cut: 'chess.wasm',
    message: /^The game could not start because its file chess\.wasm is damaged \(.+\): reload the page/ },
  { what: 'chess.data cut short', cut: 'chess.data',
    message: /^The game could not start because its file chess\.data is damaged \(\d+ bytes where the game expects \d+\): reload/ },
  { what: 'page.js cut short', cut: 'page.js',
    message: `The page could not start because its script page.js is damaged: ${again}` },
  // A module page.js imports: missing, the page cannot load; cut short, it is named.
  { what: 'page-sound.js missing', remove: 'page-sound.js',
    message: `The page could not start because its script page.js did not load: ${again}` },
  { what: 'page-sound.js cut short', cut: 'page-sound.js',
    message: `The page could not start because its script page-sound.js is damaged: ${again}` },
  { what: 'opl-worklet.js missing', remove: 'opl-worklet.js', click: true,
    notice: 'The sound could not start because its file opl-worklet.js did not load (the server answered 404): ' +
            'the game plays on silently; reload the page for sound.' },
  { what: 'opl-worklet.js cut short', cut: 'opl-worklet.js', click: true,
    notice: 'The sound could not start because its file opl-worklet.js is damaged: the game plays on silently; ' +
            'reload the page for sound.' },
  { what: 'access.js missing', remove: 'access.js',
    notice: 'The game is not read out and takes no typed moves, because the page\'s file access.js did not ' +
            `load or is damaged: ${again}` },
  { what: 'access.js cut short', cut: 'access.js',
    notice: 'The game is not read out and takes no typed moves, because the page\'s file access.js did not ' +
            `load or is damaged: ${again}` },
  { what: 'sw.js missing', remove: 'sw.js',
    notice: 'This page is not kept for offline play because its file sw.js did not load; it plays on as usual ' +
            'while the server is there.' },
  { what: 'opened as a file', fromFile: true,
    message: 'This page was opened as a file, and browsers run its game only from a web server: ' +
             'start scripts/web and open http://127.0.0.1:8000/.' },
  { what: 'a browser without WebAssembly', script: () => { delete window.WebAssembly; },
    message: 'This browser cannot run the game because it has no WebAssembly (or it is turned off): ' +
             'turn WebAssembly on, or use a current Firefox, Chrome, Edge or Safari.' },
  { what: 'a browser without Web Audio', script: () => { delete window.AudioContext; delete window.webkitAudioContext; },
    click: true,
    notice: 'This browser cannot play the game\'s sound (it has no Web Audio): the game plays on ' +
            'silently, and a current browser plays it with sound.' },
  // Without AudioWorklet (as on a page that is not a secure context) the
  // worklet's processor plays on the page's thread: the click's sound is heard.
  { what: 'a browser without AudioWorklet', script: () => { delete window.AudioWorkletNode; }, click: true,
    sounds: true },
];

// The site with one file taken away or cut to half its length.
function siteFor(row, index) {
  const dir = path.join(support.work, `site-${index}`);
  fs.mkdirSync(dir);
  for (const name of files) {
    if (name === row.remove) continue;
    const bytes = fs.readFileSync(path.join(site, name));
    fs.writeFileSync(path.join(dir, name), name === row.cut ? bytes.subarray(0, bytes.length >> 1) : bytes);
  }
  return dir;
}

const matches = (text, expected) => expected instanceof RegExp ? expected.test(text) : text === expected;

async function check(browser, row, index) {
  const dir = siteFor(row, index);
  const server = await serve(dir, 0);
  const context = await browser.newContext({ viewport: { width: 1000, height: 720 } });
  try {
    const page = await context.newPage();
    if (row.script) await page.addInitScript(row.script);
    await page.goto(row.fromFile ? 'file://' + path.join(dir, 'index.html')
                                 : `http://127.0.0.1:${server.address().port}/`);
    if (row.message) {
      await page.waitForFunction(() => document.body.dataset.state === 'failed', null, { timeout: 15000 });
      const text = await page.locator('#message').textContent();
      assert.ok(matches(text, row.message), `the page says "${text}"`);
      assert.ok(await page.locator('#message').isVisible(), 'the sentence is not shown');
      return;
    }
    await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: 15000 });
    if (row.click) {
      const box = await page.locator('#canvas').boundingBox();
      await page.mouse.click(box.x + box.width * 40 / 320, box.y + box.height * 100 / 200);
    }
    if (row.sounds) {
      // A rook blocked by its own pawn: the refusal's tone.
      for (const [button, square] of [['left', [7, 0]], ['right', [5, 0]]]) {
        await page.mouse.move(...await support.pagePoint(page, ...support.squareCentre(...square)));
        await page.mouse.down({ button });
        await page.mouse.up({ button });
        await support.settled(page);
      }
      await page.waitForFunction(() => window.chessSound().state === 'running' && window.chessSound().heard > 0,
                                 null, { timeout: 15000 });
      assert.deepEqual(await page.locator('#notice div').allTextContents(), [], 'the bar says something');
      return;
    }
    const lines = page.locator('#notice div');
    await page.waitForFunction((expected) => [...document.querySelectorAll('#notice div')]
      .some((line) => line.textContent === expected), row.notice, { timeout: 15000 }).catch(() => {});
    const shown = await lines.allTextContents();
    assert.ok(shown.includes(row.notice), `the bar says ${JSON.stringify(shown)}`);
    // The notice is words, not a button.
    assert.equal(await page.locator('#notice button').count(), 0);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
  } finally {
    await context.close();
    server.closeAllConnections();
    server.close();
  }
}

async function main() {
  const browser = await support.launch();
  const failures = [];
  try {
    for (const [index, row] of cases.entries()) {
      try {
        await check(browser, row, index);
        console.log(`ok: ${row.what}`);
      } catch (error) {
        failures.push(`${row.what}: ${error.message}`);
      }
    }
  } finally {
    await browser.close();
  }
  assert.deepEqual(failures, [], 'rows that failed');
}

main().then(() => console.log('Every missing or damaged file is named on the page.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
