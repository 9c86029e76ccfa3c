// The page in a real browser: Chromium, driven by Playwright, opens the built
// page served on this machine, waits for the board, plays with real mouse
// clicks on the canvas and keys, and compares the canvas with chess-replay's
// screenshots of the same clicks, square by square.
//   node browser_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('../../web/serve.js');

const [site, replay, data] = process.argv.slice(2);
if (!site || !replay || !data) {
  console.error('usage: node browser_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}

// This machine's Chromium, kept off the network but for the page's server.
const chromiumFlags = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic', '--no-sandbox'];
// Not 4:3, so that the picture has bars beside it.
const viewport = { width: 1000, height: 720 };
const boardLeft = 131, boardTop = 20, square = 20;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chess-web-'));

// chess-replay's run of a script: its report, its screenshot as a data URL,
// and the seconds of its sound that are heard.
function replayed(name, script) {
  const file = path.join(work, name + '.txt');
  const wav = path.join(work, name + '.wav');
  fs.writeFileSync(file, script + `shot ${name}\n`);
  const report = JSON.parse(execFileSync(replay, ['--data', data, '--shot-dir', work, '--wav', wav, file],
                                         { stdio: ['ignore', 'pipe', 'ignore'] }));
  const png = fs.readFileSync(path.join(work, name + '.png')).toString('base64');
  return { report, url: 'data:image/png;base64,' + png, heardSeconds: heardSeconds(wav) };
}

// Seconds of a mono 16-bit WAV file louder than a hundredth of full scale,
// as the page's worklet counts them.
function heardSeconds(file) {
  const bytes = fs.readFileSync(file);
  const rate = bytes.readUInt32LE(24);
  let at = 12;
  while (bytes.toString('latin1', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
  let heard = 0;
  for (let i = at + 8; i + 1 < at + 8 + bytes.readUInt32LE(at + 4); i += 2)
    if (Math.abs(bytes.readInt16LE(i)) > 0.01 * 32768) ++heard;
  return heard / rate;
}

// The 320x200 screen as the canvas shows it (the centre of each screen
// pixel's block of canvas pixels), or as a screenshot has it; 0xRRGGBB each.
async function canvasScreen(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const screen = [];
    for (let y = 0; y < 200; ++y)
      for (let x = 0; x < 320; ++x) {
        const cx = Math.floor((x + 0.5) * canvas.width / 320);
        const cy = Math.floor((y + 0.5) * canvas.height / 200);
        const i = 4 * (cy * canvas.width + cx);
        screen.push(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      }
    return screen;
  });
}

async function shotScreen(page, url) {
  return page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 320;
    canvas.height = 200;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, 320, 200);
    const screen = [];
    for (let i = 0; i < data.length; i += 4) screen.push(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
    return screen;
  }, url);
}

const close = (a, b) => [0, 8, 16].every((s) => Math.abs((a >> s & 255) - (b >> s & 255)) <= 2);

function differs(shown, expected, x1, y1, x2, y2) {
  for (let y = y1; y < y2; ++y)
    for (let x = x1; x < x2; ++x)
      if (!close(shown[y * 320 + x], expected[y * 320 + x])) return true;
  return false;
}

const allSquares = [];
for (let row = 0; row < 8; ++row) for (let col = 0; col < 8; ++col) allSquares.push([row, col]);

// The squares (and text cells: [row 1..25, first column, last column]) that
// the canvas shows otherwise than the screenshot.
function mismatches(shown, expected, squares, cells = []) {
  const wrong = [];
  for (const [row, col] of squares) {
    const x = boardLeft + square * col, y = boardTop + square * row;
    if (differs(shown, expected, x, y, x + square, y + square)) wrong.push(`square ${row},${col}`);
  }
  for (const [row, first, last] of cells)
    if (differs(shown, expected, 8 * (first - 1), 8 * (row - 1), 8 * last, 8 * row))
      wrong.push(`text row ${row}, columns ${first}..${last}`);
  return wrong;
}

// Waits until the canvas shows the screenshot's squares and cells.
async function waitToShow(page, what, shot, squares, cells) {
  const expected = await shotScreen(page, shot.url);
  let wrong = [];
  for (const started = Date.now(); Date.now() - started < 20000;) {
    wrong = mismatches(await canvasScreen(page), expected, squares, cells);
    if (wrong.length === 0) return;
    await page.waitForTimeout(100);
  }
  assert.fail(`${what}: the canvas differs from chess-replay's screenshot in ${wrong.join(', ')}`);
}

// The text row (1..25) of the replay's screen that holds the text.
function textRow(report, text) {
  const index = report.screenText.findIndex((line) => line.includes(text));
  assert.ok(index >= 0, `chess-replay's screen shows no "${text}"`);
  return index + 1;
}

// Page coordinates of screen pixel (x, y), from where the canvas is.
async function pagePoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return [box.x + (x + 0.5) * box.width / 320, box.y + (y + 0.5) * box.height / 200];
}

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
  const question = replayed('question', moves + refusal + 'key esc\n');
  assert.match(refused.report.messageText, /You can't do that!/);
  const messageRow = textRow(refused.report, "You can't do that!");
  const questionRow = textRow(question.report, 'PLAY AGAIN Y / N ?');
  const rightOfPanel = (row) => [row, 14, 40];

  const server = await serve(site, 0);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumFlags });
  const problems = [];
  try {
    const page = await browser.newPage({ viewport });
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('console', (line) => { if (line.type() === 'error') problems.push(line.text()); });
    await page.goto(`http://127.0.0.1:${server.address().port}/`);

    // The title, then the board slides to its place.
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await pointerAway(page);
    await waitToShow(page, 'the start', start, allSquares, [rightOfPanel(messageRow)]);
    const box = await page.locator('#canvas').boundingBox();
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `the picture is ${box.width}x${box.height}`);
    assert.ok(box.x > 0, 'the picture has bars beside it');
    assert.equal(await page.locator('#notice').textContent(), 'Click to turn the sound on');

    // Full screen: the picture fills the screen's height, and is back after.
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'screen');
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
    assert.ok(notice === '' || notice === 'No sound in this browser', `the notice says "${notice}"`);
    const soundOn = notice === '';
    if (soundOn) {
      // With nothing to play, the sound rests; the refusal's tone wakes it.
      await page.waitForFunction(() => window.chessSound().state === 'suspended', null,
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
    await page.keyboard.press('Escape');
    await waitToShow(page, 'the question', question, [], [rightOfPanel(questionRow)]);
    await page.keyboard.press('n');
    await page.waitForFunction(() => document.body.dataset.state !== 'running', null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'ended');
    assert.deepEqual(problems, [], 'the page reported errors');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().then(() => console.log('The page plays as chess-replay does.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
