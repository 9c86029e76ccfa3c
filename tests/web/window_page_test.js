// Remote play between the window and the page: the window hosts and a
// Chromium page joins by the window's link, then the page hosts and the
// window joins by the page's; Fool's Mate by real clicks on each mover's
// device (xdotool on the window, the mouse on the page), the window's
// pixels (window-check) and the page's canvas both equal to chess-replay's
// screen of the same clicks after every move; mid-game the window is killed
// (SIGKILL) and started again, then the page's tab is closed and opened
// again, and both catch up. A hostile page guest's messages are refused and
// counted by the window.
// Run under an X server (with_display.sh) in a network namespace of its own
// (in_netns.sh).
//   node window_page_test.js SITE_DIR CHESS_REPLAY DATA_DIR CHESS WINDOW_CHECK
'use strict';
const assert = require('assert/strict');
const { serve } = require('../../web/serve.js');
const { signal } = require('../../web/signal.js');
const support = require('./support.js');
const { remoteConfig, closeServers } = require('./remote_support.js');
const { pagePoint, squareCentre, allSquares, waitToShow } = support;
const { sleep, startWindow, until, xdotool, windowOf, windowClick, windowShows, titleOf, newPage, stopWindow,
        remoteState, pageHostsWindowJoins } = require('./window_support.js');

const [site, replay, data, chess, check] = process.argv.slice(2);
if (!check) {
  console.error('usage: node window_page_test.js SITE_DIR CHESS_REPLAY DATA_DIR CHESS WINDOW_CHECK');
  process.exit(2);
}
const webrtcFlags = ['--disable-features=WebRtcHideLocalIpsWithMdns'];
const moves = [[6, 5, 5, 5], [1, 4, 3, 4], [6, 6, 4, 6], [0, 3, 4, 7]];  // f3 e5 g4 Qh4#
const shots = [support.replayed(replay, data, 'start', '')];
for (let i = 0; i < moves.length; ++i)
  shots.push(support.replayed(replay, data, `move${i}`, support.movesScript(moves.slice(0, i + 1))));

async function pageClick(page, row, col, button) {
  const [x, y] = await pagePoint(page, ...squareCentre(row, col));
  await page.mouse.move(x - 3, y);
  await page.mouse.move(x, y);
  await page.mouse.down({ button });
  await page.waitForTimeout(100);
  await page.mouse.up({ button });
  await page.waitForTimeout(200);
}

// ------------------------------------------------------------ the game

// What is done on the page, done again once the page is running when it
// loaded itself again meanwhile (a guest that catches up so).
async function survivingReload(page, act) {
  for (let tries = 1; ; ++tries) {
    try {
      return await act();
    } catch (error) {
      if (tries === 3 || !/context was destroyed|navigation/.test(error.message)) throw error;
      await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: 30000 });
    }
  }
}

// Fool's Mate, each move by its mover's device; after each, the next mover
// takes the game's pointer off the board (only the side to move moves it),
// and both devices show chess-replay's screen of the clicks so far. After
// move i, breaks[i] (if any) kills a device and starts it again, and both
// show that screen again before the game goes on.
async function foolsMate(label, grey, red, breaks = {}) {
  const devices = { 1: grey, 2: red };
  const offBoard = async (device) => {
    if (device.page) await survivingReload(device.page, async () => device.page.mouse.move(...await pagePoint(device.page, 2, 2)));
    else {
      await windowOf(device);  // a guest out of step starts again, in a new window
      // From beside it: a pointer already there would make no motion.
      xdotool('mousemove', '--window', device.window, 8, 8);
      await sleep(100);
      xdotool('mousemove', '--window', device.window, 2, 2);
    }
  };
  const shows = async (what, index) => {
    for (const device of [grey, red]) {
      if (device.page) await survivingReload(device.page, () => waitToShow(device.page, `${label}, ${what}`, shots[index], allSquares));
      else await windowShows(check, device, `${label}, ${what}`, index === 0 ? 'start' : `move${index - 1}`);
    }
  };
  await offBoard(grey);
  await shows('the start', 0);
  for (let i = 0; i < moves.length; ++i) {
    const mover = devices[i % 2 ? 2 : 1], next = devices[i % 2 ? 1 : 2];
    const [a, b, c, d] = moves[i];
    if (mover.page) {
      await pageClick(mover.page, a, b, 'left');
      await pageClick(mover.page, c, d, 'right');
    } else {
      await windowClick(mover, a, b, 1);
      await windowClick(mover, c, d, 3);
    }
    await offBoard(next);
    await shows(`move ${i + 1}`, i + 1);
    if (breaks[i]) {
      const what = await breaks[i]();
      await offBoard(next);
      await shows(`move ${i + 1}, ${what}`, i + 1);
    }
  }
  console.log(`ok: ${label}: Fool's Mate by clicks on each mover's device, both screens as chess-replay's`);
}

// The page's tab closed and the same address opened again in its browser
// context, which keeps what the page stored.
async function reopen(holder, address) {
  const context = holder.page.context();
  await holder.page.close();
  holder.page = await context.newPage();
  await holder.page.goto(address);
  await until('the page opened again is connected', async () => (await remoteState(holder.page))?.connected, 30000);
}

async function main() {
  const signalling = await signal(0, '127.0.0.1');
  const signalPort = signalling.address().port;
  const server = await serve(site, 0, '127.0.0.1', { connect: [`ws://127.0.0.1:${signalPort}`] });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const config = remoteConfig(signalPort, null);
  const browser = await support.launch(webrtcFlags);
  const windows = [];
  try {
    // The window hosts, the page joins by its link.
    const host = startWindow(chess, 'window-host', ['--remote', '--side', '1'], signalPort, url);
    windows.push(host);
    const link = await until('the window prints its link', () => host.out.match(/http\S*#join=[0-9a-f]{32}/)?.[0]);
    assert.ok(link.startsWith(url), 'the link opens the page');
    await windowOf(host);
    assert.match(titleOf(host), /waiting for the other player to join/);
    let page = await newPage(browser, config);
    await page.goto(link);
    await until('the page joins', async () => (await remoteState(page))?.connected);
    assert.equal((await remoteState(page)).side, 2, 'the page plays player 2');
    // The window's checkpoint is another build's: the page plays the whole stream.
    assert.equal((await remoteState(page)).base, 0, 'the page took no checkpoint of the window\'s build');
    await until('the window sees the page', () => /you play Player 1/.test(titleOf(host)));
    // Mid-game the window is killed and started again, then the page's tab
    // is closed and opened again: both catch up and play on.
    const guestPage = { page };
    await foolsMate('the window hosts, the page joins', host, guestPage, {
      1: async () => {
        await host.restart();
        await until('the window hosts again', () => /you play Player 1/.test(titleOf(host)), 30000);
        return 'the window killed and started again';
      },
      2: async () => {
        await reopen(guestPage, link);
        return 'the page closed and opened again';
      },
    });
    page = guestPage.page;
    const pageGuest = await remoteState(page);
    assert.deepEqual([pageGuest.outOfStep, pageGuest.playedAgain], [0, 0],
                     'the page followed the window host that came back without playing the game again');

    // A hostile guest: a message too long, one that is no message, and an
    // input not its to make (player 1 is to move).
    await page.evaluate(() => {
      window.chessRemoteSendRaw('x'.repeat(5000));
      window.chessRemoteSendRaw('{not json');
      window.chessRemoteSendRaw(JSON.stringify({ k: 'input', line: 'key x' }));
    });
    await sleep(1000);
    await stopWindow(host);
    assert.match(host.err, /refused of the other device's messages: 1 unreadable, 1 not its to make then, 1 too long/,
                 `the window counts what it refused: ${host.err}`);
    console.log('ok: the hostile guest\'s messages are refused and counted');
    await page.context().close();

    // The page hosts, the window joins by the page's link.
    const code = 'c0ffee00'.repeat(4);
    const { hostPage, guest } = await pageHostsWindowJoins({ browser, config, url, code, chess, signalPort, windows });
    const pageHost = { page: hostPage };
    const noCheckpoint = () => assert.doesNotMatch(guest.err, /begins at the host's checkpoint/,
                                                   'the window took no checkpoint of the page\'s build');
    await foolsMate('the page hosts, the window joins', pageHost, guest, {
      1: async () => {
        noCheckpoint();
        await guest.restart();
        await until('the window joins again', () => /you play Player 2/.test(titleOf(guest)), 30000);
        return 'the window killed and started again';
      },
      2: async () => {
        assert.doesNotMatch(guest.err, /playing it again/,
                            `the window followed the page without falling out of step: ${guest.err}`);
        noCheckpoint();
        await reopen(pageHost, `${url}#host=${code}&side=1`);
        return 'the page closed and opened again';
      },
    });
    noCheckpoint();
    // The page host came back with the stream the window has: the window
    // goes on with it, without playing it again.
    assert.doesNotMatch(guest.err, /playing it again/,
                        `the window followed the page host that came back without falling out of step: ${guest.err}`);
    console.log('ok: the window stays in step with the page host that came back');
  } catch (error) {
    // Said before the clean-up, which a stuck page can hold up past the test's time.
    console.error(error.stack || error.message);
    for (const device of windows) console.error(device.err.split('\n').slice(-8).join('\n'));
    if (process.env.REMOTE_DEBUG)
      for (const page of browser.contexts().flatMap((context) => context.pages()))
        await page.screenshot({ path: `/tmp/window-page-${Date.now()}.png` }).catch(() => {});
    if (process.env.REMOTE_DEBUG)
      for (const page of browser.contexts().flatMap((context) => context.pages()))
        console.log(JSON.stringify(await remoteState(page).catch(() => null)), await page.evaluate(() => Object.entries(localStorage).map(([k, v]) => k + ':' + v.slice(-3000))).catch(() => ''));
    throw error;
  } finally {
    for (const device of windows) device.child.kill('SIGKILL');
    await browser.close();
    closeServers(server, signalling);
  }
}

main().then(() => {
  console.log('The window and the page play each other.');
  process.exit(0);
}, (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
