// Remote play's latency: a click on the host's page to the changed pixels on
// the guest's canvas (the host chooses a piece, the panel names it), over the
// direct route and over coturn's relay, beside the same click to the changed
// pixels on the host's own canvas in the same run. Both pages are in one
// Chromium, so their clocks (performance.timeOrigin + now) are one.
// Run in a network namespace of its own (tests/web/in_netns.sh).
//   node remote_latency.js SITE_DIR [CLICKS]
'use strict';
const { serve } = require('../web/serve.js');
const { signal } = require('../web/signal.js');
const support = require('../tests/web/support.js');
const { startTurn, remoteConfig, closeServers, watchCanvas, percentile } = require('../tests/web/remote_support.js');

const [site, clickCount = '30'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node remote_latency.js SITE_DIR [CLICKS]');
  process.exit(2);
}
const turnSecret = 'bench-secret';

async function measure(browser, url, body, clicks) {
  const device = async (options) => {
    const context = await browser.newContext({ serviceWorkers: 'block', ...options });
    await context.route('**/remote-config.js', (route) => route.fulfill({ contentType: 'text/javascript', body }));
    return context.newPage();
  };
  const host = await device({ viewport: { width: 1024, height: 768 } });
  await host.goto(url);
  await host.waitForFunction(() => document.body.dataset.state === 'running');
  await host.locator('#remote-start').click();
  await host.locator('#message button[data-side="1"]').click();
  await host.waitForURL(/#host=/);
  await host.waitForFunction(() => document.body.dataset.state === 'running');
  const link = await host.locator('#remote-link').getAttribute('data-link');
  const guest = await device({ viewport: { width: 1024, height: 768 } });
  await guest.goto(link);
  await guest.waitForFunction(() => window.chessRemoteState && window.chessRemoteState().connected &&
                                    document.body.dataset.state === 'running', null, { timeout: 30000 });
  const route = await host.evaluate(() => window.chessRemoteRoute());
  await support.settled(host);
  await support.settled(guest);
  await host.evaluate(watchCanvas);
  await guest.evaluate(watchCanvas);
  await host.evaluate(() => {
    window.benchPresses = [];
    document.addEventListener('mousedown', (event) => window.benchPresses.push(performance.timeOrigin + event.timeStamp), true);
  });
  const remote = [], local = [];
  // A pawn and a knight of player 1's, chosen in turn: the panel names each.
  const pieces = [[6, 0], [7, 1]];
  for (let i = 0; i < clicks; ++i) {
    const [x, y] = await support.pagePoint(host, ...support.squareCentre(...pieces[i % 2]));
    await host.mouse.move(x, y);
    await host.waitForTimeout(100);
    const before = [await host.evaluate(() => window.watchedChanges.length),
                    await guest.evaluate(() => window.watchedChanges.length)];
    await host.mouse.down();
    await host.mouse.up();
    await host.waitForFunction((n) => window.watchedChanges.length > n, before[0]);
    await guest.waitForFunction((n) => window.watchedChanges.length > n, before[1]);
    const pressed = await host.evaluate(() => window.benchPresses[window.benchPresses.length - 1]);
    const shownHere = await host.evaluate((n) => window.watchedChanges[n], before[0]);
    const shownThere = await guest.evaluate((n) => window.watchedChanges[n], before[1]);
    local.push(shownHere - pressed);
    remote.push(shownThere - pressed);
    await host.mouse.move(x + 4, y + 4);
    await support.settled(host);
    await support.settled(guest);
  }
  await host.context().close();
  await guest.context().close();
  return { route, remote, local };
}

async function main() {
  const clicks = Number(clickCount);
  const turn = startTurn(turnSecret);
  const signalling = await signal(0, '127.0.0.1');
  const server = await serve(site, 0, '127.0.0.1', { connect: [`ws://127.0.0.1:${signalling.address().port}`] });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await support.launch(['--disable-features=WebRtcHideLocalIpsWithMdns']);
  const rows = [];
  try {
    for (const relay of [false, true]) {
      const { route, remote, local } = await measure(browser, url, remoteConfig(signalling.address().port, relay ? turnSecret : null), clicks);
      rows.push(`| click on one device to pixels on the other, ${relay ? 'over the TURN relay' : 'direct'} ` +
                `(route: ${route}) | ${percentile(remote, 0.5).toFixed(1)} / ${percentile(remote, 0.95).toFixed(1)} | ` +
                `${percentile(local, 0.5).toFixed(1)} / ${percentile(local, 0.95).toFixed(1)} on the host's own canvas | 50 ms |`);
    }
  } finally {
    await browser.close();
    closeServers(server, signalling);
    turn.kill();
  }
  console.log(`| What (${clicks} clicks each, one machine) | Median / p95, ms | Reference (same run), ms | Goal |`);
  console.log('| --- | --- | --- | --- |');
  for (const row of rows) console.log(row);
}

main().then(() => process.exit(0), (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
