// The page kept for offline play: after one visit it starts and plays with
// the server stopped; a new build, once served, replaces the old one whole
// (a notice, then one reload, and every file is the new build's), and the
// game in progress goes on in it.
//   node offline_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { serve } = require('../../web/serve.js');
const support = require('./support.js');
const { waitToShow, pagePoint, squareCentre, allSquares } = support;

const [site, replay, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node offline_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);

// A copy of the site that the test may change into a new build.
const copy = path.join(support.work, 'site');
fs.mkdirSync(copy);
const offlineFiles = require('../../web/site-files.js').offline;
for (const name of [...offlineFiles, 'sw.js']) fs.copyFileSync(path.join(site, name), path.join(copy, name));

async function stop(server) {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
}

async function click(page, button, row, col) {
  const [x, y] = squareCentre(row, col);
  await page.mouse.move(...await pagePoint(page, x - 3, y));
  await page.mouse.move(...await pagePoint(page, x, y));
  await page.mouse.down({ button });
  await page.mouse.up({ button });
  await support.settled(page);
}

// Until the page, which may load itself again meanwhile, runs the game from
// the build whose page.js ends so: the page.js that it runs (which marks its
// build), not merely the one its worker would give now.
async function runningBuild(page, ending) {
  const started = Date.now();
  for (;;) {
    // A page that loads itself again may never answer this look: it is made again.
    const look = page.evaluate(async (text) => document.body.dataset.state === 'running' &&
      window.chessBuildMark === text &&
      (await (await fetch('page.js')).text()).endsWith(text), ending).catch(() => false);
    const now = await Promise.race([look, new Promise((resolve) => setTimeout(resolve, 2000, false))]);
    if (now) return;
    assert.ok(Date.now() - started < 90000, 'the page does not run the new build');
    await page.waitForTimeout(200);
  }
}

// The end of the next build's page.js, which marks the page that runs it.
const nextBuild = '// the next build\n';

const running = (page) => page.waitForFunction(() => document.body.dataset.state === 'running', null,
                                               { timeout: 20000 });

async function main() {
  const start = replayed('start', '');
  const moved = replayed('moved', 'left 6 4\nright 4 4\n');
  const browser = await support.launch();
  let server = await serve(copy, 0);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/`;
  const problems = [];
  try {
    const context = await browser.newContext({ viewport: { width: 1000, height: 720 } });
    const page = await context.newPage();
    // With the server gone, the browser's own look for a newer worker fails; that is no fault.
    support.watchProblems(page, problems, [/sw\.js/, /ERR_CONNECTION_REFUSED/]);
    await page.goto(url);
    await running(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);

    // The server stops; the page comes back and plays.
    await stop(server);
    await page.reload();
    await running(page);
    await page.mouse.move(2, 2);
    await waitToShow(page, 'offline: the start', start, allSquares);
    await click(page, 'left', 6, 4);
    await click(page, 'right', 4, 4);
    await page.mouse.move(2, 2);
    await waitToShow(page, 'offline: a move', moved, allSquares);
    console.log('ok: the page starts and plays with the server stopped');

    // A new build on the same server: the first reload takes it whole.
    fs.appendFileSync(path.join(copy, 'page.js'), `\nwindow.chessBuildMark = ${JSON.stringify(nextBuild)};\n${nextBuild}`);
    execFileSync('node', [path.join(__dirname, '../../web/make-offline.js'), copy, ...offlineFiles]);
    const newVersion = /const version = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(copy, 'sw.js'), 'utf8'))[1];
    server = await serve(copy, port);
    await page.reload();
    await runningBuild(page, nextBuild);
    // The page runs the new build's files, and the old build is dropped.
    const pageScript = await page.evaluate(async () => (await fetch('page.js')).text());
    assert.ok(pageScript.endsWith(nextBuild), 'page.js is not the new build\'s');
    await page.waitForFunction(async (name) => {
      const kept = (await caches.keys()).filter((cache) => cache.startsWith('chess-'));
      return kept.length === 1 && kept[0] === name;
    }, 'chess-' + newVersion, { timeout: 20000, polling: 200 });
    await page.mouse.move(2, 2);
    await waitToShow(page, 'the new build: the game goes on', moved, allSquares);
    console.log('ok: a new build replaces the old one whole at the first reload');
    assert.deepEqual(problems, [], 'the page reported errors');
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
}

main().then(() => console.log('The page plays offline and takes a new build cleanly.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
