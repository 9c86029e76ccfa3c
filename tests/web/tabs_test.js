// Two tabs of the page never lose a move: tab A plays 1. e4, tab B opens and
// says the game is open in another tab, A plays 1... e5 2. d4 while the
// pointer passes over B, both close, and a new tab comes back to all three
// moves. Then a tab takes the game over from another, which says so and
// keeps nothing more; and a storage that fills says so and keeps what it had.
//   node tabs_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { serve } = require('../../web/serve.js');
const support = require('./support.js');
const { settled, waitToShow, allSquares, movesScript: script, tapMoves: play, openedPage: opened } = support;

const [site, replay, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node tabs_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);

async function main() {
  const e4 = [[6, 4, 4, 4]], e5d4 = [[1, 4, 3, 4], [6, 3, 4, 3]];
  const afterE4 = replayed('e4', script(e4));
  const afterThree = replayed('three', script([...e4, ...e5d4]));
  const afterFour = replayed('four', script([...e4, ...e5d4, [3, 4, 4, 3]]));
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await support.launch();
  const problems = [];
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                               isMobile: true, deviceScaleFactor: 2 });
    const a = await opened(context, url);
    support.watchProblems(a, problems);
    await settled(a);
    await play(a, e4);
    await waitToShow(a, '1. e4 in tab A', afterE4, allSquares);

    const b = await opened(context, url, 'elsewhere');
    assert.match(await b.locator('#message').textContent(), /open in another tab/);
    await play(a, e5d4);
    await waitToShow(a, 'three moves in tab A', afterThree, allSquares);
    // The pointer passes over B, and B is tapped.
    await b.mouse.move(100, 300);
    await b.mouse.move(200, 400);
    await b.touchscreen.tap(195, 420);
    await a.waitForTimeout(1200);  // past the moment A stores its lines
    await b.close();
    await a.close();
    const c = await opened(context, url);
    support.watchProblems(c, problems);
    await waitToShow(c, 'three moves after both tabs closed', afterThree, allSquares);
    console.log('ok: a second tab says so and loses no move of the first');

    // D takes the game over from C: C says so and stops.
    const d = await opened(context, url, 'elsewhere');
    await d.locator('#message button').click();
    await d.waitForFunction(() => document.body.dataset.state === 'running');
    support.watchProblems(d, problems);
    await waitToShow(d, 'three moves in the tab that took over', afterThree, allSquares);
    await c.waitForFunction(() => document.body.dataset.state === 'elsewhere');
    assert.match(await c.locator('#message').textContent(), /went on in another tab/);
    await settled(d);
    await play(d, [[3, 4, 4, 3]]);
    await waitToShow(d, 'exd4 in the tab that took over', afterFour, allSquares);
    await d.waitForTimeout(1200);
    await c.close();
    await d.reload();
    await d.waitForFunction(() => document.body.dataset.state === 'running');
    await waitToShow(d, 'four moves after a reload', afterFour, allSquares);
    console.log('ok: a tab takes the game over, and the other stops and keeps nothing more');

    // The storage full: it refuses every write from here (as a browser at
    // its quota does), the page says so, and what was kept stays.
    await d.evaluate(() => {
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
        if (mode === 'readwrite') throw new DOMException('the storage is full', 'QuotaExceededError');
        return transaction.call(this, stores, mode, ...rest);
      };
    });
    for (let i = 0; i < 40 && !/storage is full/.test(await d.locator('#notice').textContent()); ++i) {
      await d.touchscreen.tap(195, 420);
      await settled(d);
    }
    assert.match(await d.locator('#notice').textContent(), /storage is full/);
    await d.reload();
    await d.waitForFunction(() => document.body.dataset.state === 'running');
    await waitToShow(d, 'the four moves kept before the storage filled', afterFour, allSquares);
    console.log('ok: a full storage is said, and what was kept comes back');
    assert.deepEqual(problems, [], 'the page reported errors');
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
}

main().then(() => console.log('Two tabs never lose a move.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
