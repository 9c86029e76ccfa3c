// What the page's benchmarks share: the bytes a server sends, and the bytes of
// a first and a second visit of the page in a new browser context.
'use strict';

// The bytes the server sends from now on, headers included.
function countBytes(server) {
  const sockets = new Set();
  let closed = 0;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => { closed += socket.bytesWritten; sockets.delete(socket); });
  });
  let start = 0;
  const sent = () => closed + [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
  return { reset() { start = sent(); }, get bytes() { return sent() - start; } };
}

// A first visit (until the game runs and, with service workers allowed, the
// page's worker has its copy and controls the page) and a second one.
async function visitBytes(browser, url, counter, serviceWorkers) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 720 }, serviceWorkers });
  const running = (page) => page.waitForFunction(() => document.body.dataset.state === 'running');
  let page = await context.newPage();
  counter.reset();
  await page.goto(url);
  await running(page);
  if (serviceWorkers === 'allow') {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  }
  await page.waitForTimeout(1000);
  const first = counter.bytes;
  await page.close();
  page = await context.newPage();
  counter.reset();
  await page.goto(url);
  await running(page);
  await page.waitForTimeout(1000);
  const second = counter.bytes;
  await context.close();
  return { first, second };
}

module.exports = { countBytes, visitBytes };
