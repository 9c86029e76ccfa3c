// A whole game by touch: the Opera Game tapped on the canvas of a phone held
// upright (the board alone filling its width) and of a tablet (the whole
// picture), with a refused move and a tap off the board on the way, then
// given up and answered with the touch buttons. The canvas must equal
// chess-replay's screen of the same clicks, and chess-replay's board
// pgn-extract's final position. On a phone either way up the squares are
// large enough for a finger, and the whole picture is one tap away.
//   node touch_test.js SITE_DIR CHESS_REPLAY DATA_DIR GAME_SCRIPT PGN_FILE
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const { serve } = require('../../web/serve.js');
const support = require('./support.js');
const { settled, waitToShow, textRow, pagePoint, squareCentre, allSquares, wholeScreen } = support;

const [site, replay, data, gameScript, pgnFile] = process.argv.slice(2);
if (!pgnFile) {
  console.error('usage: node touch_test.js SITE_DIR CHESS_REPLAY DATA_DIR GAME_SCRIPT PGN_FILE');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);

const fingerSquare = 44;
const devices = [
  { name: 'phone, upright', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    isMobile: true, answer: 'n', boardView: true },
  { name: 'tablet', viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1,
    isMobile: false, answer: 'y' },
];

// The placement part of a FEN position from chess-replay's board (rows from
// the top; odd codes player 1, who plays White from the bottom).
function placementOf(board) {
  const letters = { 2: 'p', 3: 'P', 4: 'n', 5: 'N', 6: 'b', 7: 'B', 8: 'r', 9: 'R', 10: 'k', 11: 'K',
                    12: 'q', 13: 'Q' };
  return board.map((row) => row.map((code) => letters[code] || '1').join('')
    .replace(/1+/g, (run) => String(run.length))).join('/');
}

// pgn-extract's final position of the first game of a PGN file.
function pgnExtractPlacement(file) {
  const program = fs.existsSync('/usr/games/pgn-extract') ? '/usr/games/pgn-extract' : 'pgn-extract';
  const out = execFileSync(program, ['-F', '--selectonly', '1', '-s', file], { encoding: 'utf8' });
  const fens = [...out.matchAll(/\{ "([^"]+)" \}/g)];
  assert.ok(fens.length > 0, 'pgn-extract gave no final position');
  return fens[fens.length - 1][1].split(' ')[0];
}

async function tapSquare(page, row, col) {
  await page.touchscreen.tap(...await pagePoint(page, ...squareCentre(row, col)));
  await settled(page);
}

async function tapButton(page, selector) {
  await page.locator(selector).tap();
}

const hintText = (page) => page.locator('#hint').textContent();
const shown = (page, selector) => page.locator(selector).isVisible();

// Where the board's squares are on the page: its box, and a square's width and height.
async function boardBox(page) {
  const [x1, y1] = await pagePoint(page, support.boardLeft - 0.5, support.boardTop - 0.5);
  const [x2, y2] = await pagePoint(page, support.boardLeft + 159.5, support.boardTop + 159.5);
  const [left, right] = [Math.min(x1, x2), Math.max(x1, x2)];
  const [top, bottom] = [Math.min(y1, y2), Math.max(y1, y2)];
  return { x: left, y: top, width: right - left, height: bottom - top,
           squareWidth: (right - left) / 8, squareHeight: (bottom - top) / 8 };
}

// What the page shows of the canvas: only the board in the board view.
const boardViewShown = (page) => page.evaluate(() => document.body.classList.contains('board-view'));

async function playOn(browser, device, site, game, shots) {
  const context = await browser.newContext({ viewport: device.viewport, hasTouch: true,
    isMobile: device.isMobile, deviceScaleFactor: device.deviceScaleFactor });
  const page = await context.newPage();
  const problems = [];
  support.watchProblems(page, problems);
  const server = await serve(site, 0);
  try {
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await waitToShow(page, `${device.name}: the start`, shots.start, allSquares);
    await settled(page);

    // On the tablet the picture is as large as the page allows, in 4:3 with
    // its long side along the page's longer side; on the phone the board
    // alone fills its width. The bar with the buttons is beside or below.
    const { width, height } = device.viewport;
    let box = await page.locator('#canvas').boundingBox();
    assert.equal(await boardViewShown(page), !!device.boardView, `${device.name}: the board view`);
    if (device.boardView) {
      box = await boardBox(page);
      // The page's width, less the margin for the ranks beside the board.
      assert.ok(box.width <= width + 1 && box.width >= width - 30, `${device.name}: the board is ${box.width} wide`);
    } else {
      const [long, short] = width > height ? [box.width, box.height] : [box.height, box.width];
      assert.ok(Math.abs(long / short - 4 / 3) < 0.01, `${device.name}: the picture is ${box.width}x${box.height}`);
      assert.ok(long >= 0.85 * Math.min(Math.max(width, height), Math.min(width, height) * 4 / 3),
                `${device.name}: the picture is only ${box.width}x${box.height}`);
    }
    assert.ok(box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= width + 0.5 &&
              box.y + box.height <= height + 0.5, `${device.name}: the picture leaves the page`);
    for (const selector of ['#keys button[data-key="n"]', '#keys button[data-key="Escape"]', '#hint']) {
      assert.ok(await shown(page, selector), `${device.name}: ${selector} is not shown`);
      const b = await page.locator(selector).boundingBox();
      const apart = b.y >= box.y + box.height - 0.5 || b.x >= box.x + box.width - 0.5;
      assert.ok(apart && b.x + b.width <= width + 0.5 && b.y + b.height <= height + 0.5,
                `${device.name}: ${selector} is not beside or below the picture`);
    }
    assert.equal(await hintText(page), 'Tap a piece to choose it');

    // A move, then N: the game that follows begins with taps that come with
    // no movement of a pointer before them (the key as a keyboard's, which
    // makes no mouse events as a tap on the button does).
    await tapSquare(page, 6, 4);
    await tapSquare(page, 4, 4);
    await page.evaluate(() => Module._webKeyTyped('n'.charCodeAt(0)));
    await waitToShow(page, `${device.name}: a new game`, shots.start, allSquares);

    for (const [i, click] of game.entries()) {
      const expected = click.button === 'left' ? 'Tap a piece to choose it' : 'Tap the square it goes to';
      assert.equal(await hintText(page), expected, `${device.name}: the hint before tap ${i + 1}`);
      await tapSquare(page, click.row, click.col);
      if (i === game.length - 2) {
        // A tap off the board between choose and place (the panel on the
        // tablet, the bar's margin on the phone) is not a step.
        const [x, y] = device.boardView ? [5, box.y + box.height + 5] : await pagePoint(page, 40, 60);
        await page.touchscreen.tap(x, y);
        await settled(page);
        assert.equal(await hintText(page), 'Tap the square it goes to', `${device.name}: after the tap off the board`);
      }
    }
    await waitToShow(page, `${device.name}: the end of the game`, shots.end, allSquares, wholeScreen);
    assert.equal(await hintText(page), 'Tap a piece to choose it');

    // Give up with the button; the answers replace New game and Give up.
    await tapButton(page, '#keys button[data-key="Escape"]');
    await waitToShow(page, `${device.name}: the question`, shots.question, [], wholeScreen);
    await page.waitForFunction(() => !document.getElementById('answers').hidden);
    assert.ok(!await shown(page, '#keys'), `${device.name}: New game and Give up are shown with the question`);
    await tapButton(page, `#answers button[data-key="${device.answer}"]`);
    if (device.answer === 'n') {
      await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout: 10000 });
    } else {
      // Yes: the program starts again, the title, then a new board.
      await page.waitForFunction(() => document.getElementById('answers').hidden);
      await waitToShow(page, `${device.name}: the new game`, shots.start, allSquares);
      assert.equal(await hintText(page), 'Tap a piece to choose it');
      assert.ok(await shown(page, '#keys'), `${device.name}: New game and Give up are not back`);
    }
    assert.deepEqual(problems, [], `${device.name}: the page reported errors`);
    console.log(`${device.name}: the Opera Game by taps, as chess-replay plays it`);
  } finally {
    await context.close();
    server.closeAllConnections();
    server.close();
  }
}

// On a phone either way up the board view's squares are at least 44 CSS
// pixels each way, and a tap shows the whole picture, in 4:3, and back.
async function squaresOnPhones(browser, site) {
  for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    const name = `phone of ${viewport.width}x${viewport.height}`;
    const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    const page = await context.newPage();
    const server = await serve(site, 0);
    try {
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await page.waitForFunction(() => document.body.dataset.state === 'running');
      assert.ok(await boardViewShown(page), `${name}: no board view`);
      const board = await boardBox(page);
      assert.ok(board.squareWidth >= fingerSquare && board.squareHeight >= fingerSquare,
                `${name}: the squares are ${board.squareWidth}x${board.squareHeight}`);
      assert.ok(board.x >= -0.5 && board.y >= -0.5 && board.x + board.width <= viewport.width + 0.5 &&
                board.y + board.height <= viewport.height + 0.5, `${name}: the board leaves the page`);
      // What the panel says is in the bar.
      await page.waitForFunction(() => document.getElementById('panel').textContent === 'Player 1 to move');
      assert.ok(await page.locator('#panel').isVisible(), `${name}: the panel's words are not shown`);
      await page.locator('#picture-view').tap();
      assert.ok(!await boardViewShown(page), `${name}: the whole picture is not shown`);
      const whole = await page.locator('#canvas').boundingBox();
      const [long, short] = [Math.max(whole.width, whole.height), Math.min(whole.width, whole.height)];
      assert.ok(Math.abs(long / short - 4 / 3) < 0.01, `${name}: the whole picture is ${whole.width}x${whole.height}`);
      await page.locator('#picture-view').tap();
      assert.ok(await boardViewShown(page), `${name}: the board view does not come back`);
      console.log(`${name}: squares of ${board.squareWidth.toFixed(1)}x${board.squareHeight.toFixed(1)} CSS px`);
    } finally {
      await context.close();
      server.closeAllConnections();
      server.close();
    }
  }
}

async function main() {
  // A rook blocked by its own pawn first: refused, and the next tap chooses again.
  const refusal = [{ button: 'left', row: 7, col: 0 }, { button: 'right', row: 5, col: 0 }];
  const game = [...refusal, ...support.scriptClicks(gameScript)];
  const script = game.map((c) => `${c.button} ${c.row} ${c.col}\n`).join('');
  const shots = { start: replayed('start', ''), end: replayed('end', script),
                  question: replayed('question', script + 'key esc\n') };
  assert.equal(placementOf(shots.end.report.board), pgnExtractPlacement(pgnFile),
               "chess-replay's board is not pgn-extract's final position");
  textRow(shots.question.report, 'PLAY AGAIN Y / N ?');
  textRow(shots.question.report, 'Check Mate - Player 1 Wins');

  const browser = await support.launch();
  try {
    await squaresOnPhones(browser, site);
    for (const device of devices) await playOn(browser, device, site, game, shots);
  } finally {
    await browser.close();
  }
}

main().then(() => console.log('The game plays by touch as chess-replay plays its clicks.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
