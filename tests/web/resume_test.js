// Resume after a reload: three moves tapped, the page reloaded, and after the
// title the board is where it was; a move more, the tab closed and a new one
// opened, and it is there too; and from its checkpoint, the stored journal's
// first press spoiled. A game that has ended leaves nothing to resume.
//   node resume_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { serve } = require('../../web/serve.js');
const support = require('./support.js');
const { settled, waitToShow, allSquares, movesScript: script, tapMoves: play, openedPage: opened } = support;

const [site, replay, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node resume_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);


async function main() {
  const three = [[6, 4, 4, 4], [1, 4, 3, 4], [7, 6, 5, 5]];
  const four = [...three, [0, 1, 2, 2]];
  const start = replayed('start', '');
  const afterThree = replayed('three', script(three));
  const afterFour = replayed('four', script(four));
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await support.launch();
  const problems = [];
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                               isMobile: true, deviceScaleFactor: 2 });
    let page = await opened(context, url);
    support.watchProblems(page, problems);
    await waitToShow(page, 'the start', start, allSquares);
    await settled(page);
    await play(page, three);
    await waitToShow(page, 'three moves', afterThree, allSquares);

    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await waitToShow(page, 'three moves after the reload', afterThree, allSquares);
    assert.equal(await page.locator('#hint').textContent(), 'Tap a piece to choose it');
    await settled(page);
    await play(page, four.slice(3));
    await waitToShow(page, 'a fourth move after the reload', afterFour, allSquares);
    console.log('ok: three moves, a reload, and the game goes on where it was');

    // The tab closed, another opened.
    await page.waitForTimeout(100);
    await page.close();
    page = await opened(context, url);
    support.watchProblems(page, problems);
    await waitToShow(page, 'four moves in a new tab', afterFour, allSquares);
    console.log('ok: a closed tab comes back to the game in progress');

    // A checkpoint is kept beside the journal after each move, and a load
    // comes back from it: the first press, spoiled in the stored journal
    // (from another file of the page's origin, which keeps no journal),
    // would be left out of a replay of the whole journal, and said.
    await settled(page);
    await page.close();
    const other = await context.newPage();
    await other.goto(url + 'manifest.webmanifest');
    const kept = await other.evaluate(() => {
      const journal = localStorage.getItem('chess-journal');
      localStorage.setItem('chess-journal', journal.replace(/buttons 1\n/, 'buttonz 1\n'));
      return localStorage.getItem('chess-checkpoint-0:chess-journal') !== null;
    });
    await other.close();
    assert.ok(kept, 'no checkpoint in the storage');
    page = await opened(context, url);
    support.watchProblems(page, problems);
    await waitToShow(page, 'four moves from the checkpoint', afterFour, allSquares);
    console.log('ok: the game comes back from its checkpoint and the lines after it');

    // Given up and left: the next start is a new game.
    await settled(page);
    await page.locator('#keys button[data-key="Escape"]').tap();
    await page.waitForFunction(() => !document.getElementById('answers').hidden);
    await page.locator('#answers button[data-key="n"]').tap();
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await waitToShow(page, 'a new game after the end', start, allSquares);
    assert.equal(await page.evaluate(() => localStorage.getItem('chess-checkpoint-1:chess-journal')), null,
                 'the ended game\'s checkpoints stay');
    console.log('ok: after the end a reload starts a new game');
    assert.deepEqual(problems, [], 'the page reported errors');
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
}

main().then(() => console.log('The page comes back to the game in progress.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
