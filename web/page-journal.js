// The game's journal in the browser's storage.
import { notices } from './page-failures.js';
import * as store from './page-journal-store.js';

// The game's journal (every input event as a replay script, with marks
// where the program starts and where a game ends), kept in the browser's
// storage so that a reload or a closed tab comes back to the game in
// progress. This page's journal replaces the last one's once it begins (it
// starts with the game in progress), or goes on from it when the game comes
// back from a checkpoint; a line to be settled is stored at once, others a
// moment later or when the page goes away.
//
// The local game's journal and its two checkpoints are kept in IndexedDB
// (page-journal-store.js): each write adds the new lines, in a transaction
// of its own, and a load reads only the checkpoints and the part of the
// journal it asks for. A remote game's journal is its stream, kept whole in
// localStorage, where remote.js reads it.
export const remote = window.chessRemote;  // remote.js: a game played from two devices
const remoteKey = remote && remote.journalKey();  // none: the page plays alone
export const journalKey = remoteKey || 'chess-journal';
// Where an older version of the page kept the game: moved once, then removed.
const olderKeys = [journalKey, `chess-checkpoint-0:${journalKey}`, `chess-checkpoint-1:${journalKey}`];

const localText = (key) => {
  try {
    return localStorage.getItem(key);
  } catch (error) {
    return null;
  }
};

function refused() {
  notices.set('journal', 'This browser does not let the page keep the game in progress (its storage ' +
                         'is full or turned off): a reload comes back to where it was last kept.');
}

export const journal = {
  // 'chunks' (IndexedDB), 'local' (a remote game's stream in localStorage),
  // or 'none' (IndexedDB refused: nothing more is kept).
  mode: remoteKey ? 'local' : 'chunks',
  database: null,
  given: false,  // the game went to another tab: this one keeps nothing more
  checkpoints: ['', ''],  // the newest and the one before, as text
  older: '',  // the older page's game, when IndexedDB refused it
  tail: null,  // the stored journal as last read
  damageSaid: false,
  // This page's journal as kept: its length in bytes and its last chunk,
  // which the next lines fill; the lines not yet kept.
  begun: false,
  end: 0,
  last: { at: 0, text: '', bytes: 0 },
  pending: '',
  // What the next write does besides: drop the stored journal (this page's
  // begins afresh), or the chunks after the one this page goes on from; put
  // the last chunk again (cut where this page goes on); the checkpoints.
  replace: false,
  cut: null,
  putLast: false,
  checkpointsDue: false,
  writing: null,  // the write under way, a promise
  timer: 0,
  text: null,  // a remote game's journal, once begun

  // Opens the storage before the game starts: the older page's game moved
  // from localStorage, and the checkpoints read.
  async open() {
    if (this.mode !== 'chunks') return;
    const older = olderKeys.map(localText);
    try {
      this.database = await store.openDatabase();
      if (older[0] !== null) {
        if (!await store.hasJournal(this.database, journalKey)) {
          await store.write(this.database, journalKey,
            { chunks: store.chunked(older[0], 0), checkpoints: [older[1] || '', older[2] || ''] });
        }
        for (const key of olderKeys) localStorage.removeItem(key);
      }
      this.checkpoints = await store.readCheckpoints(this.database, journalKey);
    } catch (error) {
      console.error(`chess: the browser's storage refused the journal (${error && error.message})`);
      this.database = null;
      this.mode = 'none';
      this.older = older[0] || '';
      this.checkpoints = [older[1] || '', older[2] || ''];
      refused();
    }
  },

  // The stored journal from the part that holds byte `offset` on: its text
  // and the byte it begins at.
  async read(offset) {
    if (this.mode === 'local') return { text: localText(journalKey) || '', base: 0 };
    if (this.mode === 'none') return { text: this.older, base: 0 };
    try {
      this.tail = await store.readJournal(this.database, journalKey, offset);
    } catch (error) {
      refused();
      this.tail = { text: '', base: 0, end: 0, damaged: 0, starts: [] };
    }
    if (this.tail.damaged && !this.damageSaid) {
      this.damageSaid = true;
      console.error(`chess: the journal: ${this.tail.damaged} of its stored parts missing or damaged; passed over`);
    }
    return this.tail;
  },

  // This page's journal goes on from the first `bytes` bytes of the stored
  // one as last read (a game brought back from its checkpoint); false when
  // that text is not plain ASCII, whose bytes are its characters, or does
  // not hold that byte.
  keep(bytes) {
    const tail = this.mode === 'chunks' ? this.tail : null;
    if (!tail || bytes < tail.base || bytes > tail.end || !/^[\x00-\x7f]*$/.test(tail.text)) return false;
    const at = tail.starts.reduce((best, start) => (start < bytes && start > best ? start : best), tail.base);
    const text = tail.text.slice(at - tail.base, bytes - tail.base);
    this.begun = true;
    this.end = bytes;
    this.last = { at, text, bytes: text.length };
    this.cut = { from: at, open: text !== '' };
    this.putLast = bytes !== tail.end;
    this.tail = null;
    return true;
  },

  checkpoint(which) {
    return this.checkpoints[which] || '';
  },
  keepCheckpoint(text) {
    if (this.given || this.mode !== 'chunks') return;
    this.checkpoints = [text, this.checkpoints[0]];
    this.checkpointsDue = true;
    this.flush();
  },
  forgetCheckpoints() {
    if (this.given || this.mode !== 'chunks' || (!this.checkpoints[0] && !this.checkpoints[1])) return;
    this.checkpoints = ['', ''];
    this.checkpointsDue = true;
    this.flush();
  },

  add(line, settle) {
    if (this.given) return;
    if (this.mode === 'local') {
      this.text = (this.text || '') + line;
    } else {
      if (!this.begun) {
        this.begun = true;
        this.replace = true;
      }
      this.pending += line;
    }
    this.stale = true;
    if (settle) this.flush();
    else if (!this.timer) this.timer = setTimeout(() => this.flush(), 1000);
  },
  stale: false,

  flush() {
    clearTimeout(this.timer);
    this.timer = 0;
    if (this.mode === 'local') {
      if (this.text === null || !this.stale) return;
      try {
        localStorage.setItem(journalKey, this.text);
        this.stale = false;
      } catch (error) {
        refused();
      }
      return;
    }
    if (this.mode !== 'chunks' || this.writing) return;  // the write under way starts the next
    if (!this.pending && !this.replace && !this.cut && !this.putLast && !this.checkpointsDue) return;
    this.writing = this.write().then((kept) => {
      this.writing = null;
      if (kept) this.flush();  // what was asked for meanwhile; a refused write waits for the next
    });
  },

  // One write: the lines not yet kept, filling the last chunk or beginning
  // new ones, with what else is due. Kept whole or not at all: a refused
  // write leaves everything to the next one.
  async write() {
    const pending = this.pending, bytes = store.byteLength(pending);
    const due = { replace: this.replace, cut: this.cut, putLast: this.putLast, checkpointsDue: this.checkpointsDue };
    const last = due.replace ? { at: 0, text: '', bytes: 0 } : this.last;
    const end = due.replace ? 0 : this.end;
    const plan = { chunks: [] };
    if (due.replace) plan.clear = { from: 0, open: false };
    else if (due.cut) plan.clear = due.cut;
    let next = last;
    if (last.bytes + bytes <= store.chunkBytes) {
      next = { at: last.at, text: last.text + pending, bytes: last.bytes + bytes };
      if (next.text && (pending || due.putLast)) plan.chunks.push([next.at, next.text]);
    } else {
      if (due.putLast && last.text) plan.chunks.push([last.at, last.text]);
      const parts = store.chunked(pending, end);
      plan.chunks.push(...parts);
      const [at, text] = parts[parts.length - 1];
      next = { at, text, bytes: store.byteLength(text) };
    }
    if (due.checkpointsDue) plan.checkpoints = [...this.checkpoints];
    this.pending = '';
    this.stale = false;
    this.replace = this.putLast = this.checkpointsDue = false;
    this.cut = null;
    try {
      await store.write(this.database, journalKey, plan);
      this.last = next;
      this.end = end + bytes;
      return true;
    } catch (error) {
      this.pending = pending + this.pending;
      this.replace ||= due.replace;
      this.cut ||= due.cut;
      this.putLast ||= due.putLast;
      this.checkpointsDue ||= due.checkpointsDue;
      refused();
      return false;
    }
  },

  // Every write asked for so far is over.
  async written() {
    while (this.writing) await this.writing;
  },
};
window.addEventListener('pagehide', () => journal.flush());
document.addEventListener('visibilitychange', () => { if (document.hidden) journal.flush(); });
