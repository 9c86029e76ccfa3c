// Remote play on a bad line: both browsers reach coturn only through a
// userspace UDP relay (impair.js) that holds each datagram 50 ms and drops
// 10.6 % on each pass (about 100 ms and 20 % for a datagram from one browser
// to the other), and cuts the line for 10 s in the middle of the game. A
// whole game (fool's mate, then player 1 gives up) is played: the host's move during the cut counts
// at once on the host, the guest catches up once the line is back, and both
// end on chess-replay's screen of the host's stream. Prints the figures: a
// click on the host to the changed pixels on the guest, median and p95, on
// the clean line and on the bad one, and the guest's catch-up after the cut.
// Run in a network namespace of its own (in_netns.sh).
//   node bad_line_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { serve } = require('../../web/serve.js');
const { signal } = require('../../web/signal.js');
const support = require('./support.js');
const { impairedRelay } = require('./impair.js');
const { turnAddress, startTurn, remoteConfig, closeServers, remotePlay, webrtcFlags, clickToOtherScreen,
        percentile } = require('./remote_support.js');

const [site, replay, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node bad_line_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);
const { newDevice, remoteState, hostStream, besideArrow, bothSettled, click, move, script, bothShowStream,
        hostGame, joinGame } = remotePlay(replayed);
const secret = 'bad-line-secret';
const badLine = { delayMs: 50, loss: 0.106 };
const cutMs = 10000;
const clicks = 10;

async function main() {
  const turn = startTurn(secret);
  const relay = await impairedRelay({ address: turnAddress, target: { address: turnAddress, port: 3478 }, seed: 31 });
  const signalling = await signal(0, '127.0.0.1');
  const server = await serve(site, 0, '127.0.0.1', { connect: [`ws://127.0.0.1:${signalling.address().port}`] });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const config = remoteConfig(signalling.address().port, secret, relay.port);
  const browser = await support.launch(webrtcFlags);
  const problems = [];
  const allowed = [/WebSocket|ERR_CONNECTION_REFUSED|peer-unavailable|Could not connect to peer|ICE|negotiation/];
  try {
    const devices = {
      host: await (await newDevice(browser, { viewport: { width: 1024, height: 768 } }, config)).newPage(),
      // A tablet: its picture shows the panel that names the piece chosen.
      guest: await (await newDevice(browser, { viewport: { width: 1024, height: 768 }, hasTouch: true },
                                    config)).newPage(),
    };
    const { host, guest } = devices;
    support.watchProblems(host, problems, allowed);
    support.watchProblems(guest, problems, allowed);
    await joinGame(guest, await hostGame(host, url));
    await bothSettled(host, guest);
    assert.equal(await host.evaluate(() => window.chessRemoteRoute()), 'relay', 'the route goes through the relay');

    const clean = await clickToOtherScreen(host, guest, clicks);
    relay.set(badLine);
    const impaired = await clickToOtherScreen(host, guest, clicks);
    console.log('ok: clicks reach the other screen on the clean line and on the bad one');

    // The game, on the bad line, cut in the middle.
    await move(devices, 'host', [6, 5, 5, 5]);
    await move(devices, 'guest', [1, 4, 3, 4]);
    const linesBefore = (await remoteState(host)).lines;
    relay.cut(true);
    const cutAt = Date.now();
    await click(host, 6, 6, 'left');
    await support.settled(host);
    await click(host, 4, 6, 'right');
    await support.settled(host);
    const duringCut = script([[6, 5, 5, 5], [1, 4, 3, 4], [6, 6, 4, 6]]);
    const afterMove = replayed('bad-line-cut', duringCut);
    // (Its arrow, which the host's stream says is over g4, left out.)
    await support.waitToShow(host, 'the host\'s move during the cut, on the host', afterMove,
                             besideArrow(await hostStream(host), support.allSquares, []).squares);
    assert.equal(await host.evaluate(() => window.Module._webRemoteTurn()), 2, 'the host\'s move passed the turn');
    assert.ok((await remoteState(host)).lines > linesBefore, 'the host\'s journal has its move');
    console.log('ok: the host\'s move during the cut counts on the host');
    await host.waitForTimeout(Math.max(0, cutAt + cutMs - Date.now()));
    relay.cut(false);
    const back = Date.now();
    const hostLines = (await remoteState(host)).lines;
    await guest.waitForFunction((n) => {
      const state = window.chessRemoteState && window.chessRemoteState();
      return state && state.connected && state.loaded >= n;
    }, hostLines, { timeout: 60000, polling: 20 });
    const catchUp = Date.now() - back;
    await support.waitToShow(guest, 'the host\'s move on the guest', afterMove, support.allSquares);
    const shown = Date.now() - back;
    console.log('ok: the guest caught up after the cut');

    await bothSettled(host, guest);
    await move(devices, 'guest', [0, 3, 4, 7]);
    await bothSettled(host, guest);
    // Mate (the game says check): player 1 gives up, and the game asks on both whether to play again.
    await host.keyboard.press('Escape');
    for (const page of [host, guest])
      await page.waitForFunction(() => window.chessRemoteState().asking, null, { timeout: 30000 });
    await bothSettled(host, guest);
    await bothShowStream(devices, 'bad-line-end');
    console.log('ok: fool\'s mate and the end on the bad line, both screens as chess-replay shows the host\'s stream');
    assert.deepEqual(problems, [], 'the pages reported errors');
    assert.deepEqual((await remoteState(guest)).refused, { unreadable: 0, notNow: 0, oversized: 0 },
                     'the guest refused none of the host\'s lines');

    const figure = (values) => `${percentile(values, 0.5).toFixed(1)} / ${percentile(values, 0.95).toFixed(1)}`;
    console.log(`| What (${clicks} clicks each, through the relay) | Median / p95, ms | Goal |`);
    console.log('| --- | --- | --- |');
    console.log(`| click on the host to pixels on the guest, clean line | ${figure(clean)} | 50 ms |`);
    console.log(`| the same, ${badLine.delayMs} ms and ${badLine.loss * 100} % each pass | ${figure(impaired)} | |`);
    console.log(`| the guest's catch-up after a ${cutMs / 1000} s cut: its game has the host's lines | ` +
                `${catchUp} ms | 3000 ms |`);
    console.log(`| ... and its screen shows them | ${shown} ms | 3000 ms |`);
    console.log(`relay: ${JSON.stringify(relay.counts)}`);
  } catch (error) {
    if (process.env.REMOTE_DEBUG)
      for (const [index, page] of browser.contexts().flatMap((context) => context.pages()).entries()) {
        await page.screenshot({ path: `/tmp/bad-line-${index}.png` }).catch(() => {});
        console.log((await page.evaluate(() => Object.entries(localStorage).map(([k, v]) => k + ':' +
          v.slice(-4000)).join('\n')).catch(() => '')));
        console.log(JSON.stringify(await page.evaluate(() => [window.chessRemoteState(),
          window.watchedChanges && window.watchedChanges.length]).catch(() => '')));
      }
    throw error;
  } finally {
    await browser.close();
    closeServers(server, signalling);
    relay.close();
    turn.kill();
  }
}

main().then(() => {
  console.log('Remote play holds on a bad line.');
  process.exit(0);
}, (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
