// The board's coordinates beside the picture: at the desktop's 1280 x 800
// and on a phone's 390 x 844 board view, each file's label stands under its
// column and each rank's beside its row, outside what the canvas shows and
// clear of the bar, hidden from a screen reader; the canvas shows what
// chess-replay shows, with the labels and without; the button hides them
// and a reload remembers it.
//   node coordinates_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { serve } = require('../../web/serve.js');
const support = require('./support.js');
const { pagePoint, squareCentre, waitToShow, allSquares } = support;

const [site, replay, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node coordinates_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}

const sizes = [
  { name: 'desktop', viewport: { width: 1280, height: 800 }, boardView: false },
  { name: 'phone', viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, boardView: true },
];

const boxOf = (page, selector) => page.$$eval(selector, (elements) => elements.map((e) => {
  const r = e.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height, shown: r.width > 0 && r.height > 0 };
}));
const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                           b.y < a.y + a.height;

// What the page shows of the picture: the whole canvas, or the board alone.
async function shownPicture(page, boardView) {
  if (!boardView) return (await boxOf(page, '#canvas'))[0];
  const [x1, y1] = await pagePoint(page, support.boardLeft - 0.5, support.boardTop - 0.5);
  const [x2, y2] = await pagePoint(page, support.boardLeft + 159.5, support.boardTop + 159.5);
  return { x: x1, y: y1, width: x2 - x1, height: y2 - y1 };
}

async function checkLabels(page, size) {
  // The labels stand beside a game on the board: once the panel says so.
  await page.waitForFunction(() => document.getElementById('panel').textContent !== '');
  const labels = await boxOf(page, '#coordinates span');
  assert.equal(labels.length, 16, `${size.name}: ${labels.length} labels`);
  const texts = await page.$$eval('#coordinates span', (spans) => spans.map((s) => s.textContent).join(''));
  assert.equal(texts, 'abcdefgh87654321');
  const picture = await shownPicture(page, size.boardView);
  const [bar] = await boxOf(page, '#bar');
  const { width, height } = size.viewport;
  for (let i = 0; i < 8; ++i) {
    const [file, rank] = [labels[i], labels[8 + i]];
    // The square's middle: pagePoint takes a pixel's centre, half a pixel on.
    const [columnX] = await pagePoint(page, ...squareCentre(7, i).map((v) => v - 0.5));
    const [, rowY] = await pagePoint(page, ...squareCentre(i, 7).map((v) => v - 0.5));
    assert.ok(file.shown && rank.shown, `${size.name}: label ${i} is not shown`);
    assert.ok(Math.abs(file.x + file.width / 2 - columnX) <= 1,
              `${size.name}: file ${texts[i]} is centred at x ${file.x + file.width / 2}, its column at ${columnX}`);
    assert.ok(Math.abs(rank.y + rank.height / 2 - rowY) <= 1,
              `${size.name}: rank ${texts[8 + i]} is centred at y ${rank.y + rank.height / 2}, its row at ${rowY}`);
    assert.ok(file.y >= picture.y + picture.height - 0.5, `${size.name}: file ${texts[i]} is on the picture`);
    assert.ok(rank.x >= picture.x + picture.width - 0.5, `${size.name}: rank ${texts[8 + i]} is on the picture`);
    for (const label of [file, rank]) {
      assert.ok(!overlaps(label, bar), `${size.name}: a label is under the bar`);
      assert.ok(label.x >= 0 && label.y >= 0 && label.x + label.width <= width &&
                label.y + label.height <= height, `${size.name}: a label leaves the page`);
      assert.ok(label.height >= 10, `${size.name}: a label is ${label.height} px tall`);
    }
  }
}

async function main() {
  const start = support.replayed(replay, data, 'start', '');
  const server = await serve(site, 0);
  const browser = await support.launch();
  const problems = [];
  try {
    for (const size of sizes) {
      const context = await browser.newContext({ viewport: size.viewport, hasTouch: !!size.hasTouch,
                                                 isMobile: !!size.isMobile });
      const page = await context.newPage();
      support.watchProblems(page, problems);
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await page.waitForFunction(() => document.body.dataset.state === 'running');
      await waitToShow(page, `${size.name}: the start`, start, allSquares);
      assert.equal(await page.evaluate(() => document.body.classList.contains('board-view')), size.boardView,
                   `${size.name}: the board view`);
      await checkLabels(page, size);
      assert.equal(await page.getAttribute('#coordinates', 'aria-hidden'), 'true');
      assert.equal(await page.getAttribute('#coordinates-setting', 'aria-pressed'), 'true');

      // Hidden by the button, and still hidden after a reload; the canvas
      // unchanged either way.
      await page.click('#coordinates-setting');
      assert.equal(await page.isVisible('#coordinates'), false, `${size.name}: the labels are not hidden`);
      await waitToShow(page, `${size.name}: the start, the labels hidden`, start, allSquares);
      await page.reload();
      await waitToShow(page, `${size.name}: the start after a reload`, start, allSquares);
      await page.waitForFunction(() => document.getElementById('panel').textContent !== '');
      assert.equal(await page.isVisible('#coordinates'), false, `${size.name}: a reload shows the labels`);
      assert.equal(await page.getAttribute('#coordinates-setting', 'aria-pressed'), 'false');
      await page.click('#coordinates-setting');
      await checkLabels(page, size);
      await page.screenshot({ path: `${support.work}/coordinates-${size.name}.png` });
      if (process.env.CHESS_SHOTS) await page.screenshot({ path: `${process.env.CHESS_SHOTS}/coordinates-${size.name}.png` });
      await context.close();
    }
    assert.deepEqual(problems, [], 'the page reported errors');
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
}

main().then(() => console.log('The coordinates stand beside the board\'s squares at each size.'), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
