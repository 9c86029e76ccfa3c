// The journal and its checkpoints in the browser's IndexedDB. The journal is
// kept in chunks, each under its journal's key and the byte offset it begins
// at, and only ever added to: a write adds its lines to the last chunk or
// begins a new one, never rewriting the whole text. Each write is one
// transaction, kept whole or not at all. Nothing here knows what a line or a
// checkpoint means; the game reads them.
export const databaseName = 'chess';
export const chunkStore = 'journal-chunks';
export const checkpointStore = 'checkpoints';
// A chunk is filled up to about this many bytes, then the next one begins:
// a write puts at most this much again, and a load from a checkpoint reads
// a few chunks.
export const chunkBytes = 1 << 12;

// The length in UTF-8 bytes, as the game counts its journal.
const ascii = /^[\x00-\x7f]*$/;
export const byteLength = (text) => (ascii.test(text) ? text.length : new TextEncoder().encode(text).length);

const requested = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
export const finished = (transaction) => new Promise((resolve, reject) => {
  transaction.oncomplete = () => resolve();
  transaction.onerror = transaction.onabort = () => reject(transaction.error || new Error('the write was cancelled'));
});

// The database, made on its first use; refused (no IndexedDB, private mode,
// storage turned off) as a rejection.
export async function openDatabase() {
  if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser has no IndexedDB');
  const request = indexedDB.open(databaseName, 1);
  request.onupgradeneeded = () => {
    request.result.createObjectStore(chunkStore);
    request.result.createObjectStore(checkpointStore);
  };
  request.onblocked = () => {};
  return requested(request);
}

const chunksOf = (key, from = 0) => IDBKeyRange.bound([key, from], [key, Infinity]);

// The journal under `key` from the chunk that holds byte `offset` on: its
// text and the offset that text begins at. A chunk that is missing (a gap
// between two) or damaged (not text, or overlapping the one before) leaves a
// line of its own length that reads as damaged, so that the bytes after it
// stay where they were; `damaged` says how many such places there were.
export async function readJournal(database, key, offset) {
  const transaction = database.transaction(chunkStore, 'readonly');
  const store = transaction.objectStore(chunkStore);
  const before = await requested(store.openKeyCursor(IDBKeyRange.bound([key, 0], [key, offset]), 'prev'));
  const base = before ? before.key[1] : 0;
  const range = chunksOf(key, base);
  const [keys, values] = await Promise.all([requested(store.getAllKeys(range)), requested(store.getAll(range))]);
  const parts = [];
  let at = base, damaged = 0;
  const fill = (to) => {
    if (to <= at) return;
    parts.push(to - at > 1 ? '\u0001'.repeat(to - at - 1) + '\n' : '\n');
    at = to;
    ++damaged;
  };
  keys.forEach((chunkKey, i) => {
    const text = values[i];
    const start = chunkKey[1];
    if (typeof text !== 'string' || !Number.isSafeInteger(start) || start < at) {
      ++damaged;
      return;
    }
    fill(start);
    parts.push(text);
    at = start + byteLength(text);
  });
  return { text: parts.join(''), base, end: at, damaged, starts: keys.map((k) => k[1]) };
}

// Whether anything is kept under `key`.
export async function hasJournal(database, key) {
  const store = database.transaction(chunkStore, 'readonly').objectStore(chunkStore);
  return (await requested(store.count(chunksOf(key)))) > 0;
}

// The two checkpoints under `key`, the newest (0) and the one before (1).
export async function readCheckpoints(database, key) {
  const store = database.transaction(checkpointStore, 'readonly').objectStore(checkpointStore);
  const [newest, before] = await Promise.all([requested(store.get([key, 0])), requested(store.get([key, 1]))]);
  return [typeof newest === 'string' ? newest : '', typeof before === 'string' ? before : ''];
}

// `text` cut into chunks at line ends, the first beginning at byte `at`.
export function chunked(text, at) {
  const chunks = [];
  for (let from = 0; from < text.length;) {
    let to = text.lastIndexOf('\n', from + chunkBytes - 1) + 1;
    if (to <= from) to = text.indexOf('\n', from + chunkBytes) + 1 || text.length;
    const part = text.slice(from, to);
    chunks.push([at, part]);
    at += byteLength(part);
    from = to;
  }
  return chunks;
}

// A write of the journal under `key`, in one transaction: `clear` drops what
// is kept first (from byte `clear.from` on: the chunks that begin there or
// later), then each of `chunks` ([offset, text]) is put; `checkpoints`, when
// given, replaces the two checkpoints ('' removes one).
export function write(database, key, { clear = null, chunks = [], checkpoints = null }) {
  const stores = checkpoints ? [chunkStore, checkpointStore] : [chunkStore];
  const transaction = database.transaction(stores, 'readwrite');
  const store = transaction.objectStore(chunkStore);
  if (clear) store.delete(IDBKeyRange.bound([key, clear.from], [key, Infinity], clear.open));
  for (const [at, text] of chunks) store.put(text, [key, at]);
  if (checkpoints) {
    const kept = transaction.objectStore(checkpointStore);
    checkpoints.forEach((text, which) => {
      if (text) kept.put(text, [key, which]);
      else kept.delete([key, which]);
    });
  }
  // Committed at once, not when the page next has its turn: a write asked
  // for as the page goes away gets through before it is gone.
  const done = finished(transaction);
  if (typeof transaction.commit === 'function') transaction.commit();
  return done;
}
