// The page's resume of a long game: a game of N input events (four moves
// tapped, then the pointer moving every 16 ms) kept in the browser's storage
// as an older page kept it (in localStorage, which the page moves into
// IndexedDB at its first load), and the time from the page's load to the
// game's board; then the same after a reload, from the journal this page
// keeps of it; beside a load with nothing kept, to the start position. Then
// a game of N clicks (four moves tapped, then clicks of the left button in
// the panel, off the board) kept in IndexedDB as this page keeps it, the
// first load playing the whole journal and keeping a checkpoint, the next
// loads coming back from it (10 s later, twice REPS less one of them),
// beside a game of 100 events from the same run;
// and what the journal's write costs a click: the page's own writes timed
// from the click's start to the storage's commit, beside the write an older
// page made at each settled line (the whole journal into localStorage,
// timed in the same page).
//   NODE_PATH=build/web/npm/node_modules node bench/page_resume.js SITE_DIR CHESS_REPLAY DATA_DIR [REPS]
'use strict';
const { serve } = require('../web/serve.js');
const support = require('../tests/web/support.js');

const [site, replay, data, repsText = '3'] = process.argv.slice(2);
if (!data) {
  console.error('usage: node bench/page_resume.js SITE_DIR CHESS_REPLAY DATA_DIR [REPS]');
  process.exit(2);
}
const reps = Number(repsText);

// A journal of `events` input events as the page before this one kept it.
function journal(events) {
  const lines = ['# chess --record, 2026.12.31 10:00:00', 'at 0.000 # start 2026.12.31 10:00:00',
    'at 0.000 pointer 320 100', 'at 0.000 buttons 0', 'at 0.000 # clock 36000000'];
  const at = (t) => `at ${(t / 1000).toFixed(3)} `;
  let t = 3000, n = 3;
  for (const [row, col, button] of [[6, 4, 1], [4, 4, 2], [1, 4, 1], [3, 4, 2], [7, 6, 1], [5, 5, 2],
    [0, 1, 1], [2, 2, 2]]) {
    const x = 2 * (131 + 20 * col + 10), y = 20 + 20 * row + 10;
    lines.push(at(t) + `pointer ${x - 6} ${y}`, at(t += 16) + `pointer ${x} ${y}`,
               at(t += 40) + `buttons ${button}`, at(t += 90) + 'buttons 0');
    t += 300;
    n += 4;
  }
  for (let seed = 1; n < events; ++n) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    lines.push(at(t += 16) + `pointer ${4 + seed % 40} ${seed % 200}`);
  }
  return lines.join('\n') + '\n';
}

// The four moves, then `clicks` clicks in the panel, each after a move of
// the pointer, as this page's journal keeps them. (Made in the page too, so
// it uses nothing around it.)
function clicksJournal(clicks) {
  const lines = ['# chess --record, 2026.12.31 10:00:00', 'at 0.000 # start 2026.12.31 10:00:00',
    'at 0.000 pointer 320 100', 'at 0.000 buttons 0', 'at 0.000 # clock 36000000'];
  const at = (t) => `at ${(t / 1000).toFixed(3)} `;
  let t = 3000;
  for (const [row, col, button] of [[6, 4, 1], [4, 4, 2], [1, 4, 1], [3, 4, 2], [7, 6, 1], [5, 5, 2],
    [0, 1, 1], [2, 2, 2]]) {
    const x = 2 * (131 + 20 * col + 10), y = 20 + 20 * row + 10;
    lines.push(at(t) + `pointer ${x} ${y}`, at(t += 40) + `buttons ${button}`,
               at(t += 90) + 'buttons 0');
    t += 300;
  }
  for (let e = 0; e < clicks; ++e)
    lines.push(at(t += 16) + `pointer ${20 + e % 2} 100`, at(t += 40) + 'buttons 1',
               at(t += 40) + 'buttons 0');
  return lines.join('\n') + '\n';
}

// `body` run in a page of the origin with the page's storage module
// (`store`), its database (`database`) and `arg`.
const inStore = (page, body, arg = null) => page.evaluate(`(async (arg) => {
  const store = await import('/page-journal-store.js');
  const database = await store.openDatabase();
  try { ${body} } finally { database.close(); }
})(${JSON.stringify(arg)})`);

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return `${v[(v.length - 1) >> 1]} (${v[0]}–${v[v.length - 1]})`;
};

async function main() {
  const board = support.replayed(replay, data, 'board',
    'left 6 4\nright 4 4\nleft 1 4\nright 3 4\nleft 7 6\nright 5 5\nleft 0 1\nright 2 2\n');
  const start = support.replayed(replay, data, 'start', '');
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await support.launch();
  const rows = [], clickRows = [];
  try {
    // The time from a load to the screenshot's squares, in ms.
    // (The storage is set on another file of the page's origin, which keeps
    // no journal of its own.)
    const timed = async (page, shot, what, reload = true, timeout = 120000) => {
      const began = Date.now();
      if (reload) await page.reload();
      else await page.goto(url);
      await support.waitToShow(page, what, shot, support.allSquares, [], timeout);
      return Date.now() - began;
    };
    const none = [];
    for (let i = 0; i < reps; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(url + 'manifest.webmanifest');
      await page.evaluate(() => localStorage.clear());
      none.push(await timed(page, start, 'a new game', false));
      await context.close();
    }
    rows.push(['nothing kept (the reference)', 0, 0, median(none), '-']);
    // `text` kept in the storage, a load, then `reloads` reloads: their
    // times, and the length of what the storage holds under `key` after the
    // first load.
    // `text` kept in localStorage as an older page kept it, a load, then
    // `reloads` reloads: their times, and what IndexedDB holds after the
    // first load (the journal's bytes).
    const loads = async (text, [what, whatNext], reloads) => {
      const first = [], next = [];
      let kept = 0;
      for (let i = 0; i < reps; ++i) {
        const context = await browser.newContext();
        const page = await context.newPage();
        await page.goto(url + 'manifest.webmanifest');
        await page.evaluate((t) => localStorage.setItem('chess-journal', t), text);
        first.push(await timed(page, board, what, false));
        await page.waitForTimeout(1500);  // past the moment the page stores its lines
        kept = await inStore(page, "return (await store.readJournal(database, 'chess-journal', 0)).end;");
        for (let j = 0; j < reloads; ++j) next.push(await timed(page, board, whatNext));
        await context.close();
      }
      return { first, next, kept };
    };
    for (const events of [100, 10000, 100000]) {
      const text = journal(events);
      const { first, next, kept } = await loads(text,
        ['the game from the older page\'s journal', 'the game from this page\'s journal'], 1);
      rows.push([`${events} events`, text.length, kept, median(first), median(next)]);
    }
    // A game of clicks made in IndexedDB as this page keeps it; one first
    // load (the whole journal), `reps` reloads from its checkpoint, then
    // clicks in the panel, each click's journal write timed, and the older
    // page's write of the same journal whole into localStorage.
    const clicksAt = 20, reloads = 2 * reps - 1;
    for (const [label, clicks] of [['100 events (the reference)', 24], ['50000 clicks', 50000],
      ['1000000 clicks', 1000000]]) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(url + 'manifest.webmanifest');
      const bytes = await inStore(page, `
        const text = (${clicksJournal.toString()})(arg);
        await store.write(database, 'chess-journal', { chunks: store.chunked(text, 0) });
        return text.length;`, clicks);
      // (The whole journal of 10^6 clicks takes minutes in the page.)
      const first = await timed(page, board, 'the game from its whole journal', false, 1200000);
      // The next loads come later, as a game resumed another time does: the
      // browser's storage has put away the whole journal's write by then.
      await page.waitForTimeout(10000);
      const next = [];
      for (let j = 0; j < reloads; ++j) next.push(await timed(page, board, 'the game from its checkpoint'));
      const checkpoint = await inStore(page, "return (await store.readCheckpoints(database, 'chess-journal'))[0].length;");
      // The page's own writes, timed from each write's start to its commit.
      await page.evaluate(async () => {
        const { journal } = await import('/page-journal.js');
        const write = journal.write;
        window.benchWrites = [];
        journal.write = async function timedWrite() {
          const began = performance.now();
          const kept = await write.call(this);
          window.benchWrites.push(performance.now() - began);
          return kept;
        };
      });
      await support.settled(page);
      const [x, y] = await support.pagePoint(page, 10, 100);
      for (let i = 0; i < clicksAt; ++i) {
        await page.mouse.move(x + (i % 2), y);
        await page.mouse.down();
        await page.mouse.up();
        await support.settled(page);
      }
      const writes = await page.evaluate(async () => {
        const { journal } = await import('/page-journal.js');
        await journal.written();
        return window.benchWrites.map((ms) => Math.round(ms * 100) / 100);
      });
      // The older page's write at each settled line: the whole journal into
      // localStorage (beyond what it holds past a few million characters).
      const older = await page.evaluate(`(() => {
        const text = (${clicksJournal.toString()})(${clicks});
        const times = [];
        for (let i = 0; i < 5; ++i) {
          const began = performance.now();
          try {
            localStorage.setItem('bench-older-journal', text);
          } catch (error) {
            return 'refused (the storage is full)';
          }
          times.push(performance.now() - began);
        }
        localStorage.removeItem('bench-older-journal');
        return times.map((ms) => Math.round(ms * 10) / 10);
      })()`).catch((error) => `not measured (${error.message})`);
      clickRows.push([label, bytes, checkpoint || '-', first, median(next),
        Array.isArray(writes) && writes.length ? `${median(writes)} (${writes.length} writes)` : '-',
        Array.isArray(older) ? median(older) : older]);
      await context.close();
    }
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
  console.log('| Kept in the browser | characters | kept after the first load, bytes | board shown, ms, ' +
              'first load | board shown, ms, next load |');
  console.log('| --- | --- | --- | --- | --- |');
  for (const row of rows) console.log(`| ${row.join(' | ')} |`);
  console.log('');
  console.log('| Game in progress | journal, characters | checkpoint, characters | board shown, ms, first load ' +
              '(the whole journal) | board shown, ms, next loads (from its checkpoint) | ' +
              'journal write a settled line, ms (this page) | the same, the older page (whole text into localStorage) |');
  console.log('| --- | --- | --- | --- | --- | --- | --- |');
  for (const row of clickRows) console.log(`| ${row.join(' | ')} |`);
}

main().catch((error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
