// The page in a real browser: Chromium, driven by Playwright, opens the built
// page served on this machine, waits for the board, plays with real mouse
// clicks on the canvas and keys, and compares the canvas with chess-replay's
// screenshots of the same clicks, square by square.
//   node browser_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { serve } = require('../../web/serve.js');
const support = require('./support.js');
const { waitToShow, textRow, pagePoint, allSquares, boardLeft, boardTop, square } = support;

const [site, replay, data] = process.argv.slice(2);
if (!site || !replay || !data) {
  console.error('usage: node browser_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);

// Not 4:3, so that the picture has bars beside it.
const viewport = { width: 1000, height: 720 };

// One click: the pointer moves onto the square (a click at the same spot
// as the last one is not an event), the button goes down and up.
async function click(page, button, row, col) {
  const x = boardLeft + square * col + square / 2, y = boardTop + square * row + square / 2;
  await page.mouse.move(...await pagePoint(page, x - 3, y));
  await page.mouse.move(...await pagePoint(page, x, y));
  await page.mouse.down({ button });
  await page.waitForTimeout(50);
  await page.mouse.up({ button });
  await page.waitForTimeout(100);
}

// The pointer off the board and the message line: over the bar beside the picture.
const pointerAway = (page) => page.mouse.move(2, 2);

async function main() {
  const moves = 'left 6 4\nright 4 4\nleft 1 3\nright 3 3\n';
  const refusal = 'left 7 0\nright 5 0\n';
  const start = replayed('start', '');
  const moved = replayed('moved', moves);
  const refused = replayed('refused', moves + refusal);
  // The message line ages by the seconds the game sees: the question comes
  // once it has, on the page as in the replay, however long the page took.
  const aged = replayed('aged', moves + refusal + 'wait 5\n');
  const question = replayed('question', moves + refusal + 'wait 5\nkey esc\n');
  assert.match(refused.report.messageText, /You can't do that!/);
  const messageRow = textRow(refused.report, "You can't do that!");
  const questionRow = textRow(question.report, 'PLAY AGAIN Y / N ?');
  const rightOfPanel = (row) => [row, 14, 40];

  const server = await serve(site, 0);
  const browser = await support.launch();
  const problems = [];
  try {
    const page = await browser.newPage({ viewport });
    support.watchProblems(page, problems);
    await page.addInitScript(() => {
      window.keysSeen = [];
      window.addEventListener('keydown', (event) => window.keysSeen.push(event.key), { capture: true, passive: true });
    });
    await page.goto(`http://127.0.0.1:${server.address().port}/`);

    // The title, then the board slides to its place.
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await pointerAway(page);
    await waitToShow(page, 'the start', start, allSquares, [rightOfPanel(messageRow)]);
    const box = await page.locator('#canvas').boundingBox();
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `the picture is ${box.width}x${box.height}`);
    assert.ok(box.x > 0, 'the picture has bars beside it');
    assert.equal(await page.locator('#notice').textContent(),
                 'Click anywhere or press a key to turn the sound on.');

    // Full screen: the picture fills the screen's height, and is back after.
    // The button is held a while, as a hand holds it: the page's first press
    // starts the sound, whose notices move the bar's buttons, only once it
    // is released, so the button is still under the pointer then.
    const button = await page.locator('#fullscreen').boundingBox();
    await page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
    await page.mouse.down();
    await page.waitForTimeout(300);
    await page.mouse.up();
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
    await page.waitForFunction((height) => document.getElementById('canvas')
      .getBoundingClientRect().height === height, viewport.height);
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction((height) => document.getElementById('canvas')
      .getBoundingClientRect().height === height, box.height);

    // Player 1's pawn, then player 2's, with real clicks.
    for (const line of moves.trim().split('\n')) {
      const [button, row, col] = line.split(' ');
      await click(page, button, Number(row), Number(col));
    }
    await pointerAway(page);
    await waitToShow(page, 'two moves', moved, allSquares);

    // The first click turned the sound on, if this browser can play any.
    await page.waitForFunction(() => !document.getElementById('notice').textContent.endsWith('…'));
    const notice = await page.locator('#notice').textContent();
    assert.ok(notice === '' || notice.startsWith('This browser cannot play'), `the notice says "${notice}"`);
    const soundOn = notice === '';
    if (soundOn) {
      // With nothing to play, the sound rests (closed); the refusal wakes it.
      await page.waitForFunction(() => window.chessSound().state === 'resting', null,
                                 { timeout: 10000 });
    } else {
      console.log('note: no sound in this browser');
    }
    const soundBefore = await page.evaluate(() => window.chessSound());

    // A rook blocked by its own pawn: refused, the message line says so.
    await click(page, 'left', 7, 0);
    await click(page, 'right', 5, 0);
    await pointerAway(page);
    await waitToShow(page, 'the refused move', refused, allSquares, [rightOfPanel(messageRow)]);
    if (soundOn) {
      // The refusal's rising tone reached the worklet and sounded.
      await page.waitForFunction((before) => window.chessSound().applied > before,
                                 soundBefore.applied, { timeout: 5000 });
      // It lasts as long as chess-replay's rendering of the same writes.
      await page.waitForTimeout(500);
      const heard = await page.evaluate(() => window.chessSound());
      const seconds = (heard.heard - soundBefore.heard) / heard.sampleRate;
      const expected = refused.heardSeconds - moved.heardSeconds;
      assert.ok(expected > 0.1, `chess-replay's refusal tone lasts ${expected} s`);
      assert.ok(Math.abs(seconds - expected) < 0.25 * expected,
                `the refusal tone sounds ${seconds.toFixed(3)} s, chess-replay's ${expected.toFixed(3)} s`);
    }

    // Esc gives up, the question comes; N ends the game.
    await waitToShow(page, 'the message line aged', aged, [], [rightOfPanel(messageRow)]);
    // Once the game has taken in the refusal's clicks: a key typed while it
    // still sounds the refusal is thrown away with what is left of them.
    await support.settled(page);
    await page.keyboard.press('Escape');
    await waitToShow(page, 'the question', question, [], [rightOfPanel(questionRow)]).catch(async (error) => {
      // What the page had of the key: where the focus was, the keys it saw, what the game said last.
      console.error(await page.evaluate(() => `the focus on ${document.activeElement.id || document.activeElement.tagName}; ` +
        `keys seen: ${window.keysSeen.join(' ')}; the game said last: ` +
        [...document.querySelectorAll('#said p')].slice(-3).map((p) => p.textContent).join(' ')).catch(() => ''));
      throw error;
    });
    await page.keyboard.press('n');
    await page.waitForFunction(() => document.body.dataset.state !== 'running', null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'ended');
    assert.deepEqual(problems, [], 'the page reported errors');
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
}

main().then(() => console.log('The page plays as chess-replay does.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
