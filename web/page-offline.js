// The page kept for offline play by its service worker.
import { notices } from './page-failures.js';

// The service worker keeps this build's files. A newer build's worker takes
// over as soon as it has all its files; if it does so while this page loads,
// the files fetched so far may be of either build, so the page loads again.
// (A worker of an older build waits until a page asks it to take over.)
// Each load first asks the server for its build's worker, so that a new
// build is taken at the first load after it is served; a server that is
// gone answers at once, and one that is slow is waited for only so long.
let loading = true;
const updateWaitMs = 5000, installWaitMs = 20000;
const waitAtMost = (promise, ms) => Promise.race([promise, new Promise((resolve) => setTimeout(resolve, ms))]);
const updateReady = 'A new version of the game is ready: reload the page to play it.';
export async function offline() {
  if (!('serviceWorker' in navigator)) {
    if (!window.isSecureContext)
      notices.set('offline', 'Served over plain http from another machine, this page cannot be installed ' +
                             'or kept for offline play (browsers do both only for https addresses or ' +
                             'this machine); it plays fully while the server is there.');
    return;
  }
  const before = navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (loading) location.reload();
    else if (before) notices.set('update', updateReady);
  });
  const registration = await navigator.serviceWorker.getRegistration().catch(() => null);
  if (!registration || !navigator.serviceWorker.controller) return;
  if (registration.waiting) {
    registration.waiting.postMessage('take over');
    return;
  }
  await waitAtMost(registration.update().catch(() => {}), updateWaitMs);
  // A new build's worker keeping its files: once it takes over, the page
  // loads again (above); should it fail, this build plays on.
  const worker = registration.installing;
  if (worker)
    await waitAtMost(new Promise((resolve) => worker.addEventListener('statechange', () => {
      if (worker.state === 'activated' || worker.state === 'redundant') resolve();
    })), installWaitMs);
}

export function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').then((registration) => {
    if (!registration) return;  // a browser that keeps no worker for the page (a test's)
    // A newer build's worker, installed while this page runs, serves the next load.
    const watch = (worker) => {
      if (!worker) return;
      const check = () => {
        if (worker.state !== 'installing' && worker.state !== 'redundant' &&
            worker !== navigator.serviceWorker.controller && navigator.serviceWorker.controller)
          notices.set('update', updateReady);
      };
      check();
      worker.addEventListener('statechange', check);
    };
    watch(registration.waiting);
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  }, (error) => {
    console.error(error);
    notices.set('offline', 'This page is not kept for offline play because its file sw.js ' +
                           'did not load; it plays on as usual while the server is there.');
  });
}

// The page has loaded: a new build's worker taking over from here on is told
// of, not loaded at once.
export function loadingDone() { loading = false; }
