// The page without a pointer and without sight: Fool's Mate played with the
// keyboard alone (Tab to the move field, the moves typed, Enter), the live
// region and the accessibility tree checked after each move, the check and
// the end; a square that is none, moves that cannot be begun, a move before
// and after a new game begun with N, a refusal, the position read out by a
// focused button; the focus ring on every control; axe-core's checks on the
// board and at the end's question. The canvas must show what chess-replay
// shows for the same clicks.
//   node access_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const { serve } = require('../../web/serve.js');
const support = require('./support.js');
const { waitToShow, allSquares, wholeScreen } = support;

const [site, replay, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node access_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);

// How many lines the live region has said so far, and the last `count` it keeps.
const saidLines = (page) => page.$eval('#said', (said) => Number(said.dataset.lines || 0));
const lastLines = (page, count) => page.$$eval('#said p', (lines, n) =>
  lines.slice(lines.length - n).map((p) => p.textContent), count);

// Waits until the live region has said these lines, after the `before` it had said.
async function waitToSay(page, before, lines, what) {
  let count = 0;
  for (const started = Date.now(); Date.now() - started < 20000;) {
    count = await saidLines(page) - before;
    if (count >= lines.length) break;
    await page.waitForTimeout(50);
  }
  const said = count > 0 ? await lastLines(page, count) : [];
  assert.deepEqual(said, lines, `${what}: the live region said ${JSON.stringify(said)}`);
  // The accessibility tree holds them too, last in the log, in order.
  const plain = (text) => text.replace(/[\\"']/g, '');
  const tree = plain(await page.locator('#said').ariaSnapshot()).split('\n').map((l) => l.trim());
  assert.deepEqual(tree.slice(tree.length - lines.length), lines.map((l) => `- paragraph: ${plain(l)}`),
                   `${what}: the accessibility tree's log ends ${JSON.stringify(tree.slice(-lines.length))}`);
}

// Tab until the focus is on the element, at most a round of the page's controls.
async function tabTo(page, selector) {
  for (let i = 0; i < 12; ++i) {
    if (await page.evaluate((s) => document.activeElement === document.querySelector(s), selector)) {
      const ring = await page.evaluate(() => {
        const style = getComputedStyle(document.activeElement);
        return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
      });
      assert.ok(ring, `${selector} has the focus but no focus ring`);
      return;
    }
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reaches ${selector}`);
}

// One move typed in the move field and played; the live region's words for
// it, and the accessibility tree's.
async function typeMove(page, text, lines) {
  await tabTo(page, '#move');
  const before = await saidLines(page);
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await waitToSay(page, before, lines, text);
}

// axe-core's findings of serious or critical impact. Its script is evaluated
// by the test's driver, which the page's policy does not govern: an inline
// script tag would be (rightly) refused.
async function axeFindings(page) {
  await page.evaluate(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

async function main() {
  const moves = 'left 6 5\nright 5 5\nleft 1 4\nright 3 4\nleft 7 7\nright 5 7\nleft 6 6\nright 4 6\n' +
                'left 0 3\nright 4 7\n';
  const question = replayed('question', moves + 'key esc\n');

  const server = await serve(site, 0);
  const browser = await support.launch();
  const problems = [];
  try {
    const page = await browser.newPage({ viewport: { width: 1000, height: 720 } });
    support.watchProblems(page, problems);
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await page.waitForFunction(() => /Player 1 to move\.$/.test(document.getElementById('said').textContent));

    // The accessibility tree names the game and holds its controls.
    const tree = await page.locator('body').ariaSnapshot();
    for (const part of [/application "The game: N starts a new game/, /img "The chess board/,
      /textbox "Move"/, /button "Read the position/, /log "What happens in the game"/])
      assert.match(tree, part, 'the accessibility tree');
    assert.deepEqual(await axeFindings(page), [], 'axe-core on the board');

    // Tab reaches every control, each with its ring; the game's area first.
    for (const selector of ['#screen', '#move', '#read-position', '#fullscreen']) await tabTo(page, selector);

    // Enter on a focused button works it: the position read out.
    await tabTo(page, '#read-position');
    let before = await saidLines(page);
    await page.keyboard.press('Enter');
    await waitToSay(page, before, ['Player 1 (grey, at the bottom): king e1, queen d1, rooks a1 and h1, ' +
      'bishops c1 and f1, knights b1 and g1, pawns a2, b2, c2, d2, e2, f2, g2 and h2. Player 2 (red, at ' +
      'the top): king e8, queen d8, rooks a8 and h8, bishops c8 and f8, knights b8 and g8, pawns a7, b7, ' +
      'c7, d7, e7, f7, g7 and h7. Player 1 to move.'], 'the position');

    // A square that is none: a sentence, the field kept and marked.
    await typeMove(page, 'e9e4', ['"e9" is not a square: a square is a letter a to h and a digit 1 to 8, ' +
                                  'such as e2.']);
    assert.equal(await page.inputValue('#move'), 'e9e4');
    assert.equal(await page.getAttribute('#move', 'aria-invalid'), 'true');
    assert.ok((await page.locator('#move-problem').textContent()).startsWith('"e9" is not a square'),
              'the sentence is not shown beside the field');
    assert.equal(await page.getAttribute('#move', 'aria-errormessage'), 'move-problem');
    // In the narrow bar beside the picture the sentence goes under the field, within the page.
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.waitForFunction(() => document.getElementById('bar').classList.contains('beside'));
    const box = await page.locator('#move-problem').boundingBox();
    assert.ok(box.x + box.width <= 1280 && box.width >= 120,
              `the sentence stands in ${Math.round(box.width)} px up to x ${Math.round(box.x + box.width)}`);
    await page.setViewportSize({ width: 1000, height: 720 });
    await page.fill('#move', '');

    // Moves that cannot be begun say why, and the field keeps them.
    await typeMove(page, 'e3e4', ['There is no piece on e3.']);
    assert.equal(await page.getAttribute('#move', 'aria-invalid'), 'true');
    await page.fill('#move', '');
    await typeMove(page, 'e7e5', ["The pawn on e7 is player 2's."]);
    await page.fill('#move', '');

    // The first move typed after a new game is played, with no pointer between.
    await typeMove(page, 'e2e4', ['Player 1: pawn e2 to e4.', 'Player 2 to move.']);
    await tabTo(page, '#screen');
    before = await saidLines(page);
    await page.keyboard.press('n');
    await waitToSay(page, before, ['A new game.', 'Player 1 to move.'], 'a new game');

    // The game's keys do not reach it from the page's buttons: Esc on Read
    // the position gives nothing up, N on Full screen starts no game (the
    // next move's words come alone).
    await tabTo(page, '#read-position');
    await page.keyboard.press('Escape');
    await tabTo(page, '#fullscreen');
    await page.keyboard.press('n');

    // The square cursor, walked from the king with the arrows; Enter chooses and places.
    await tabTo(page, '#screen');
    for (const [key, said] of [['ArrowUp', 'e1, player 1\'s king'], ['ArrowRight', 'f1, player 1\'s bishop'],
      ['ArrowUp', 'f2, player 1\'s pawn']]) {
      before = await saidLines(page);
      await page.keyboard.press(key);
      await waitToSay(page, before, [said], key);
    }
    await page.keyboard.press('Enter');
    before = await saidLines(page);
    await page.keyboard.press('ArrowUp');
    await waitToSay(page, before, ['f3, empty'], 'the cursor on f3');
    before = await saidLines(page);
    await page.keyboard.press('Enter');
    await waitToSay(page, before, ['Player 1: pawn f2 to f3.', 'Player 2 to move.'], 'the cursor\'s move');
    before = await saidLines(page);
    await page.keyboard.press('l');
    await waitToSay(page, before, ['Last move: Player 1: pawn f2 to f3.'], 'the last move');
    // Asked in the move field: where the knights stand, what attacks a square.
    await typeMove(page, 'n', ['Player 1\'s knights: b1 and g1. Player 2\'s knights: b8 and g8.']);
    await typeMove(page, '?e4', ['On e4: nothing. Attacked by player 1\'s pawn f3.']);
    assert.equal(await page.inputValue('#move'), '', 'the field is emptied after an answer');
    await typeMove(page, 'e7-e5', ['Player 2: pawn e7 to e5.', 'Player 1 to move.']);
    // The rook is blocked by its own pawn; the game's refusal, as it says it.
    await typeMove(page, 'h1 h3', ["You can't do that!"]);
    await typeMove(page, 'G2G4', ['Player 1: pawn g2 to g4.', 'Player 2 to move.']);
    await typeMove(page, 'Qh4+', ['Player 2: queen d8 to h4.', 'Check.', 'Player 1 to move.']);
    // The move list holds every move of the game, however many lines the live region keeps.
    assert.deepEqual(await page.$$eval('#moves li', (items) => items.map((li) => li.textContent)),
                     ['Player 1: pawn f2 to f3.', 'Player 2: pawn e7 to e5.', 'Player 1: pawn g2 to g4.',
                      'Player 2: queen d8 to h4.']);

    // Esc with the focus on the game gives up: the winner line and the question.
    await tabTo(page, '#screen');
    before = await saidLines(page);
    await page.keyboard.press('Escape');
    await waitToSay(page, before, ['Check Mate - Player 2 Wins.', 'PLAY AGAIN Y / N ?'], 'the end');
    await waitToShow(page, 'the question', question, allSquares, wholeScreen);
    assert.deepEqual(await axeFindings(page), [], 'axe-core at the question');

    // N leaves; the page's own button to play again is reached and worked by keys.
    await page.keyboard.press('n');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout: 10000 });
    await tabTo(page, '#message button');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: 20000 });

    // Less motion and more contrast, as the system asks: the board's slide
    // into place not shown; each piece outlined at 4.5:1 or more from its
    // square, the empty squares as ever.
    const seen = await browser.newPage({ viewport: { width: 1000, height: 720 }, forcedColors: 'active',
                                         reducedMotion: 'reduce' });
    support.watchProblems(seen, problems);
    await seen.goto(`http://127.0.0.1:${server.address().port}/`);
    await seen.waitForFunction(() => /Player 1 to move\.$/.test(document.getElementById('said').textContent));
    const start = replayed('start', '');
    const emptySquares = allSquares.filter(([row]) => row >= 2 && row <= 5);
    await waitToShow(seen, 'the empty squares with more contrast', start, emptySquares, []);
    const shown = await support.canvasScreen(seen);
    const luminance = (rgb) => {
      const [r, g, b] = [rgb >> 16, (rgb >> 8) & 255, rgb & 255].map((c) => {
        const v = c / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => (Math.max(luminance(a), luminance(b)) + 0.05) /
                               (Math.min(luminance(a), luminance(b)) + 0.05);
    for (const [row, col] of allSquares.filter(([r]) => r <= 1 || r >= 6)) {
      const x0 = support.boardLeft + 20 * col, y0 = support.boardTop + 20 * row;
      const squareColour = shown[y0 * 320 + x0 + 1];
      let lowest = Infinity;
      for (let y = y0; y < y0 + 20; ++y)
        for (let x = x0; x < x0 + 20; ++x) {
          const c = shown[y * 320 + x];
          const besideSquare = [[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) =>
            shown[(y + dy) * 320 + x + dx] === squareColour);
          if (c !== squareColour && besideSquare) lowest = Math.min(lowest, contrast(c, squareColour));
        }
      assert.ok(lowest >= 4.5, `the piece on square ${row},${col} stands out at ${lowest.toFixed(2)}:1`);
    }
    // A new game's frames: with less motion, no slide.
    await seen.evaluate(() => {
      const show = Module.chess.show;
      window.framesShown = 0;
      Module.chess.show = (rgba) => { ++window.framesShown; show(rgba); };
    });
    await seen.focus('#screen');
    // The game takes no key before the pointer has moved (its habit).
    const polls = await seen.evaluate(() => window.chessIdlePolls());
    await seen.mouse.move(10, 10);
    await seen.mouse.move(20, 20);
    await seen.waitForFunction((before) => window.chessIdlePolls() >= before + 2, polls, { timeout: 20000 });
    await seen.evaluate(() => { window.framesShown = 0; });  // the pointer's frames not counted
    const beforeNew = await saidLines(seen);
    await seen.keyboard.press('n');
    await waitToSay(seen, beforeNew, ['A new game.', 'Player 1 to move.'], 'a new game with less motion');
    const frames = await seen.evaluate(() => window.framesShown);
    assert.ok(frames <= 4, `a new game with less motion showed ${frames} frames (some 50 slide it)`);
    await seen.close();
    assert.deepEqual(problems, [], 'the page reported errors');
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
}

main().then(() => console.log('Fool\'s Mate played and heard with the keyboard alone.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
