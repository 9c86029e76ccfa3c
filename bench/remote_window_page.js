// Remote play between the window and the page: a click on one device to the
// changed pixels on the other, both ways, beside the same click to the
// changed pixels on the clicking device's own screen in the same run. The
// window hosts and the page joins, and the window's player chooses a pawn
// and a knight in turn (the panel names each); then the page hosts and the
// window joins, and the page's player does. The window is pressed and looked
// at by bench-window-watch (XTest, XGetImage), the page by its own canvas
// (watchCanvas); both give times of the wall clock, which one machine shares.
// Run under an X server (with_display.sh) in a network namespace of its own
// (in_netns.sh).
//   node remote_window_page.js SITE_DIR CHESS BENCH_WINDOW_WATCH [CLICKS]
'use strict';
const { spawn } = require('child_process');
const readline = require('readline');
const { serve } = require('../web/serve.js');
const { signal } = require('../web/signal.js');
const support = require('../tests/web/support.js');
const { remoteConfig, closeServers, watchCanvas, percentile } = require('../tests/web/remote_support.js');
const { sleep, startWindow, until, windowOf, windowPoint, titleOf, newPage, remoteState, pageHostsWindowJoins } =
  require('../tests/web/window_support.js');

const [site, chess, watcher, clickCount = '30'] = process.argv.slice(2);
if (!watcher) {
  console.error('usage: node remote_window_page.js SITE_DIR CHESS BENCH_WINDOW_WATCH [CLICKS]');
  process.exit(2);
}
// A pawn and a knight of player 1's, chosen in turn.
const pieces = [[6, 0], [7, 1]];

// bench-window-watch on the device's window: each command's answer.
function watchWindow(device) {
  const child = spawn(watcher, [device.window], { stdio: ['pipe', 'pipe', 'inherit'] });
  const answers = [], waiting = [];
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    if (waiting.length) waiting.shift()(line);
    else answers.push(line);
  });
  const ask = (command) => {
    child.stdin.write(command + '\n');
    return new Promise((resolve) => (answers.length ? resolve(answers.shift()) : waiting.push(resolve)));
  };
  const time = (answer, what) => {
    const [word, at] = answer.split(' ');
    if (word !== what) throw new Error(`bench-window-watch: '${answer}', not '${what} TIME'`);
    return Number(at);
  };
  return { ask, time, stop: () => child.kill() };
}

// The page's mousedowns, in times of the wall clock.
function watchPresses() {
  window.benchPresses = [];
  document.addEventListener('mousedown', (event) => window.benchPresses.push(performance.timeOrigin + event.timeStamp),
                            true);
}

const changesSince = (page, n) =>
  page.waitForFunction((k) => window.watchedChanges.length > k, n, { timeout: 5000 })
    .then(() => page.evaluate((k) => window.watchedChanges[k], n));

// Clicks on the window (the host, player 1), timed to its own screen and the page's canvas.
async function fromTheWindow(device, page, clicks) {
  const watch = watchWindow(device);
  const remote = [], local = [];
  try {
    for (let i = 0; i < clicks; ++i) {
      const [x, y] = windowPoint(device, ...support.squareCentre(...pieces[i % 2]));
      // From beside it: a jump straight onto the piece is not always seen.
      await watch.ask(`move ${x - 3} ${y}`);
      await sleep(100);
      await watch.ask(`move ${x} ${y}`);
      await sleep(100);
      await watch.ask('quiet 300');
      await support.settled(page);
      await watch.ask('mark');
      const before = await page.evaluate(() => window.watchedChanges.length);
      const pressed = watch.time(await watch.ask('press'), 'pressed');
      const here = watch.time(await watch.ask('changed 5000'), 'changed');
      const there = await changesSince(page, before);
      // Held as a hand holds it: the game looks at the button's state.
      await sleep(Math.max(0, pressed + 250 - Date.now()));
      await watch.ask('release');
      await sleep(200);
      local.push(here - pressed);
      remote.push(there - pressed);
    }
  } finally {
    watch.stop();
  }
  return { remote, local };
}

// Clicks on the page (the host, player 1), timed to its own canvas and the window's pixels.
async function fromThePage(page, device, clicks) {
  const watch = watchWindow(device);
  const remote = [], local = [];
  try {
    for (let i = 0; i < clicks; ++i) {
      const [x, y] = await support.pagePoint(page, ...support.squareCentre(...pieces[i % 2]));
      await page.mouse.move(x, y);
      await support.settled(page);
      await watch.ask('quiet 300');
      await watch.ask('mark');
      const before = await page.evaluate(() => window.watchedChanges.length);
      const windowChange = watch.ask('changed 5000');
      await page.mouse.down();
      const here = await changesSince(page, before);
      const there = watch.time(await windowChange, 'changed');
      await page.waitForTimeout(100);
      await page.mouse.up();
      const pressed = await page.evaluate(() => window.benchPresses[window.benchPresses.length - 1]);
      local.push(here - pressed);
      remote.push(there - pressed);
    }
  } finally {
    watch.stop();
  }
  return { remote, local };
}

async function main() {
  const clicks = Number(clickCount);
  const signalling = await signal(0, '127.0.0.1');
  const signalPort = signalling.address().port;
  const server = await serve(site, 0, '127.0.0.1', { connect: [`ws://127.0.0.1:${signalPort}`] });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const config = remoteConfig(signalPort, null);
  const browser = await support.launch(['--disable-features=WebRtcHideLocalIpsWithMdns']);
  const windows = [];
  const rows = [];
  const row = (what, { remote, local }, own) =>
    rows.push(`| a click on ${what} | ${percentile(remote, 0.5).toFixed(1)} / ${percentile(remote, 0.95).toFixed(1)} | ` +
              `${percentile(local, 0.5).toFixed(1)} / ${percentile(local, 0.95).toFixed(1)} on ${own} |`);
  try {
    // The window hosts, the page joins by its link.
    const host = startWindow(chess, 'window-host', ['--remote', '--side', '1'], signalPort, url);
    windows.push(host);
    const link = await until('the window prints its link', () => host.out.match(/http\S*#join=[0-9a-f]{32}/)?.[0]);
    await windowOf(host);
    const guestPage = await newPage(browser, config);
    await guestPage.goto(link);
    await until('the page joins', async () => (await remoteState(guestPage))?.connected, 30000);
    await until('the window sees the page', () => /you play Player 1/.test(titleOf(host)));
    await guestPage.evaluate(watchCanvas);
    row('the window to pixels on the page', await fromTheWindow(host, guestPage, clicks), 'the window\'s own screen');
    await guestPage.context().close();
    host.child.kill('SIGKILL');

    // The page hosts, the window joins by the page's link.
    const code = 'be4c0ffe'.repeat(4);
    const { hostPage, guest } = await pageHostsWindowJoins({ browser, config, url, code, chess, signalPort, windows });
    await hostPage.evaluate(watchCanvas);
    await hostPage.evaluate(watchPresses);
    await sleep(500);
    row('the page to pixels on the window', await fromThePage(hostPage, guest, clicks), 'the page\'s own canvas');
  } catch (error) {
    for (const device of windows) console.error(`the window's own words: ${device.err} (exit ${device.child.exitCode})`);
    throw error;
  } finally {
    for (const device of windows) device.child.kill('SIGKILL');
    await browser.close();
    closeServers(server, signalling);
  }
  console.log(`| The window and the page (${clicks} clicks each, one machine) | Median / p95, ms | ` +
              'Reference: the same click on its own device (same run), median / p95, ms |');
  console.log('| --- | --- | --- |');
  for (const line of rows) console.log(line);
}

main().then(() => process.exit(0), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
