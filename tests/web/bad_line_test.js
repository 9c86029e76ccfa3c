// Remote play on a bad line: both browsers reach coturn only through a
// userspace UDP relay (impair.js) that first passes every datagram as it
// comes, then holds each 50 ms and drops 10.6 % on each pass (about 100 ms
// and 20 % for a datagram from one browser to the other), and cuts the line
// for 10 s on each. A whole game (fool's mate, then player 1 gives up) is
// played: the host's move during each cut counts at once on the host, the
// guest catches up once the line is back (sent only the lines it lacks,
// never the whole stream), and both end on chess-replay's screen of the
// host's stream. Prints the figures: a click on the host to the changed
// pixels on the guest, median and p95, on the clean line and on the bad one,
// and the guest's catch-up after each cut.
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
// How long the guest may take to catch up after a cut, asserted generously
// (a loaded machine): the figures printed are what counts.
const catchUpMost = { clean: 5000, bad: 15000 };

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

    // The line cut for 10 s while the host moves: its move counts at once on
    // the host, and once the line is back the guest catches up, sent only
    // the lines it lacks. Its figures: the guest's game has the host's
    // lines, then its screen shows them, in milliseconds after the line came back.
    async function cutWhileHostMoves(line, [fromRow, fromCol, toRow, toCol], moves, name) {
      const linesBefore = (await remoteState(host)).lines;
      const receivedBefore = (await remoteState(guest)).received.lines;
      relay.cut(true);
      const cutAt = Date.now();
      await click(host, fromRow, fromCol, 'left');
      await support.settled(host);
      await click(host, toRow, toCol, 'right');
      await support.settled(host);
      const afterMove = replayed(name, script(moves));
      // (Its arrow, which the host's stream says is over the square, left out.)
      await support.waitToShow(host, `the host's move during the cut on the ${line} line, on the host`, afterMove,
                               besideArrow(await hostStream(host), support.allSquares, []).squares);
      assert.equal(await host.evaluate(() => window.Module._webRemoteTurn()), 2, 'the host\'s move passed the turn');
      assert.ok((await remoteState(host)).lines > linesBefore, 'the host\'s journal has its move');
      await host.waitForTimeout(Math.max(0, cutAt + cutMs - Date.now()));
      relay.cut(false);
      const back = Date.now();
      const hostLines = (await remoteState(host)).lines;
      await guest.waitForFunction((n) => {
        const state = window.chessRemoteState && window.chessRemoteState();
        return state && state.connected && state.loaded >= n;
      }, hostLines, { timeout: 60000, polling: 20 });
      const lines = Date.now() - back;
      await support.waitToShow(guest, `the host's move on the guest after the cut on the ${line} line`, afterMove,
                               support.allSquares);
      const shown = Date.now() - back;
      const sent = (await remoteState(guest)).received.lines - receivedBefore;
      assert.ok(sent < hostLines, `the guest was sent ${sent} lines of ${hostLines} on its way back, not the whole stream`);
      assert.ok(shown < catchUpMost[line], `the guest caught up ${shown} ms after the ${line} line came back`);
      console.log(`ok: the host's move during the cut on the ${line} line counts on the host, and the guest ` +
                  `catches up, sent ${sent} of the ${hostLines} lines`);
      return { lines, shown, sent, hostLines };
    }

    const clean = await clickToOtherScreen(host, guest, clicks);
    const cleanCut = await cutWhileHostMoves('clean', [6, 5, 5, 5], [[6, 5, 5, 5]], 'clean-line-cut');
    await bothSettled(host, guest);
    await move(devices, 'guest', [1, 4, 3, 4]);
    relay.set(badLine);
    const impaired = await clickToOtherScreen(host, guest, clicks);
    console.log('ok: clicks reach the other screen on the clean line and on the bad one');

    // The game goes on, on the bad line, cut in the middle.
    const badCut = await cutWhileHostMoves('bad', [6, 6, 4, 6], [[6, 5, 5, 5], [1, 4, 3, 4], [6, 6, 4, 6]],
                                           'bad-line-cut');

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
    assert.deepEqual((await remoteState(guest)).refused, { unreadable: 0, notNow: 0, oversized: 0, checkpoint: 0 },
                     'the guest refused none of the host\'s lines');

    const figure = (values) => `${percentile(values, 0.5).toFixed(1)} / ${percentile(values, 0.95).toFixed(1)}`;
    console.log(`| What (${clicks} clicks each, through the relay) | Median / p95, ms | Goal |`);
    console.log('| --- | --- | --- |');
    console.log(`| click on the host to pixels on the guest, clean line | ${figure(clean)} | 50 ms |`);
    console.log(`| the same, ${badLine.delayMs} ms and ${badLine.loss * 100} % each pass | ${figure(impaired)} | |`);
    for (const [line, cut, goal] of [['clean', cleanCut, 1000], ['bad', badCut, 3000]]) {
      console.log(`| the guest's catch-up after a ${cutMs / 1000} s cut on the ${line} line: its game has the ` +
                  `host's lines (sent ${cut.sent} of ${cut.hostLines}) | ${cut.lines} ms | ${goal} ms |`);
      console.log(`| ... and its screen shows them | ${cut.shown} ms | ${goal} ms |`);
    }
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
