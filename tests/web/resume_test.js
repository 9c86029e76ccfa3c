// Resume after a reload: three moves tapped, the page reloaded, and after the
// title the board is where it was; a move more, the tab closed and a new one
// opened, and it is there too; from its checkpoint, the stored journal's
// first press damaged; from the whole journal, a chunk of it missing. A game
// that has ended leaves nothing to resume. The game an older page kept in
// localStorage comes back, and where IndexedDB is refused too.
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
  const afterFive = replayed('five', script([...four, [1, 1, 2, 1]]));
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await support.launch();
  const problems = [];
  try {
    const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
    const context = await browser.newContext(phone);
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

    // The stored journal, seen from another file of the page's origin (which
    // keeps no journal of its own) through the page's own storage module:
    // `body` runs with `store`, `database`, `key` and `arg`.
    const inStore = async (body, arg = null) => {
      const other = await context.newPage();
      await other.goto(url + 'manifest.webmanifest');
      try {
        return await other.evaluate(`(async (arg) => {
          const store = await import('/page-journal-store.js');
          const database = await store.openDatabase();
          const key = 'chess-journal';
          try { ${body} } finally { database.close(); }
        })(${JSON.stringify(arg)})`);
      } finally {
        await other.close();
      }
    };
    // The journal put back one chunk a line, and the offset of each line.
    const oneChunkALine = `
      const { text } = await store.readJournal(database, key, 0);
      const lines = text.split(/(?<=\\n)/);
      const chunks = [];
      for (let at = 0, i = 0; i < lines.length; at += lines[i++].length) chunks.push([at, lines[i]]);
      await store.write(database, key, { clear: { from: 0 }, chunks });
      const checkpoints = await store.readCheckpoints(database, key);`;
    const opening = (what) => async () => {
      const said = [];
      const loaded = await context.newPage();
      loaded.on('console', (line) => said.push(line.text()));
      await loaded.goto(url);
      await loaded.waitForFunction(() => document.body.dataset.state === 'running');
      support.watchProblems(loaded, problems, [/missing or damaged; passed over/, /chess: the journal: /]);
      await waitToShow(loaded, what.name, what.shot, allSquares);
      return { loaded, said: said.join('\n') };
    };

    // A checkpoint is kept beside the journal after each move, and a load
    // comes back from it and reads only the lines after it: the chunk of
    // the first press, damaged in the stored journal, would be left out of
    // a replay of the whole journal, and said.
    await settled(page);
    await page.close();
    const older = await inStore(`${oneChunkALine}
      const press = chunks.find(([, line]) => /buttons 1\\n$/.test(line));
      await store.write(database, key, { chunks: [[press[0], 12345]] });
      return { text, checkpoints, press };`);
    assert.ok(older.checkpoints[0], 'no checkpoint in the storage');
    let shown = await opening({ name: 'four moves from the checkpoint', shot: afterFour })();
    assert.doesNotMatch(shown.said, /missing or damaged/, 'the page read the journal before its checkpoint');
    page = shown.loaded;
    console.log('ok: the game comes back from its checkpoint and the chunks after it alone');

    // Without a checkpoint the whole journal is read, and a chunk missing
    // in it (the fourth move's first press) is passed over and said.
    await settled(page);
    await page.close();
    await inStore(`await store.write(database, key, { chunks: [arg.press], checkpoints: ['', ''] });
      ${oneChunkALine}
      const presses = chunks.filter(([, line]) => /buttons 1\\n$/.test(line));
      await new Promise((resolve, reject) => {
        const transaction = database.transaction(store.chunkStore, 'readwrite');
        transaction.objectStore(store.chunkStore).delete([key, presses[3][0]]);
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      });`, { press: older.press });
    shown = await opening({ name: 'three moves, the fourth\'s press missing', shot: afterThree })();
    assert.match(shown.said, /missing or damaged; passed over/);
    page = shown.loaded;
    console.log('ok: a chunk missing from the journal is passed over and said');

    // Given up and left: the next start is a new game.
    await settled(page);
    await page.locator('#keys button[data-key="Escape"]').tap();
    await page.waitForFunction(() => !document.getElementById('answers').hidden);
    await page.locator('#answers button[data-key="n"]').tap();
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await waitToShow(page, 'a new game after the end', start, allSquares);
    assert.equal((await inStore('return store.readCheckpoints(database, key);'))[1], '',
                 'the ended game\'s checkpoints stay');
    console.log('ok: after the end a reload starts a new game');

    // The game an older version of the page kept in localStorage comes back,
    // moved once into IndexedDB and gone from localStorage; where IndexedDB
    // is refused, it comes back from localStorage, which keeps it, and the
    // page says once that it keeps nothing more.
    const olderKeys = ['chess-journal', 'chess-checkpoint-0:chess-journal', 'chess-checkpoint-1:chess-journal'];
    for (const refused of [false, true]) {
      const fresh = await browser.newContext(phone);
      if (refused) {
        await fresh.addInitScript(() => {
          IDBFactory.prototype.open = () => { throw new DOMException('refused', 'SecurityError'); };
        });
      }
      const setup = await fresh.newPage();
      await setup.goto(url + 'manifest.webmanifest');
      await setup.evaluate(([keys, values]) => keys.forEach((key, i) => values[i] && localStorage.setItem(key, values[i])),
                           [olderKeys, [older.text, ...older.checkpoints]]);
      await setup.close();
      const what = refused ? 'the older page\'s game, IndexedDB refused' : 'the older page\'s game, moved';
      const moved = await opened(fresh, url);
      support.watchProblems(moved, problems, [/refused the journal/]);
      await waitToShow(moved, what, afterFour, allSquares);
      const left = await moved.evaluate((keys) => keys.filter((key) => localStorage.getItem(key) !== null), olderKeys);
      const notice = await moved.locator('#notice').textContent();
      if (refused) {
        assert.deepEqual(left, olderKeys.slice(0, 1 + older.checkpoints.filter(Boolean).length));
        assert.match(notice, /does not let the page keep the game in progress/);
        await settled(moved);
        await play(moved, [[1, 1, 2, 1]]);
        await waitToShow(moved, 'a move played on, IndexedDB refused', afterFive, allSquares);
      } else {
        assert.deepEqual(left, []);
        assert.doesNotMatch(notice, /keep the game/);
        await moved.reload();
        await moved.waitForFunction(() => document.body.dataset.state === 'running');
        await waitToShow(moved, 'the moved game after a reload', afterFour, allSquares);
      }
      await fresh.close();
    }
    console.log('ok: the older page\'s game is moved once, and comes back where the storage is refused');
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
