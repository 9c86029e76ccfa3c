// The game's journal in the browser's storage.
import { notices } from './page-failures.js';

// The game's journal (every input event as a replay script, with marks
// where the program starts and where a game ends), kept in the browser's
// storage so that a reload or a closed tab comes back to the game in
// progress. This page's journal replaces the last one's once it begins (it
// starts with the game in progress), or goes on from it when the game comes
// back from a checkpoint; a line to be settled is stored at once, others a
// moment later or when the page goes away.
export const remote = window.chessRemote;  // remote.js: a game played from two devices
export const journalKey = (remote && remote.journalKey()) || 'chess-journal';
export const journal = {
  text: null,  // this page's journal, once begun
  timer: 0,
  stored() {
    try {
      return localStorage.getItem(journalKey) || '';
    } catch (error) {
      return '';
    }
  },
  given: false,  // the game went to another tab: this one keeps nothing more
  // This page's journal goes on from the first `bytes` bytes of the stored
  // one (a game brought back from its checkpoint); false when the stored
  // text is not plain ASCII, whose bytes are its characters.
  keep(bytes) {
    const stored = this.stored();
    if (!/^[\x00-\x7f]*$/.test(stored) || bytes > stored.length) return false;
    this.text = stored.slice(0, bytes);
    this.stale = true;
    return true;
  },
  // The checkpoints beside the journal, the newest (0) and the one before
  // (1), as text; kept as the game goes, lost without a word when the
  // storage has no room for them (the journal is what counts).
  checkpoint(which) {
    try {
      return localStorage.getItem(`chess-checkpoint-${which}:${journalKey}`) || '';
    } catch (error) {
      return '';
    }
  },
  keepCheckpoint(text) {
    if (this.given) return;
    try {
      const newest = localStorage.getItem(`chess-checkpoint-0:${journalKey}`);
      if (newest) localStorage.setItem(`chess-checkpoint-1:${journalKey}`, newest);
      localStorage.setItem(`chess-checkpoint-0:${journalKey}`, text);
    } catch (error) {
      this.forgetCheckpoints();
    }
  },
  forgetCheckpoints() {
    try {
      localStorage.removeItem(`chess-checkpoint-0:${journalKey}`);
      localStorage.removeItem(`chess-checkpoint-1:${journalKey}`);
    } catch (error) {
      // nothing kept to forget
    }
  },
  stale: false,  // lines added since the journal was last stored
  add(line, settle) {
    if (this.given) return;
    this.text = (this.text || '') + line;
    this.stale = true;
    if (settle) this.flush();
    else if (!this.timer) this.timer = setTimeout(() => this.flush(), 1000);
  },
  flush() {
    clearTimeout(this.timer);
    this.timer = 0;
    if (this.text === null || !this.stale) return;
    try {
      localStorage.setItem(journalKey, this.text);
      this.stale = false;
    } catch (error) {
      notices.set('journal', 'This browser does not let the page keep the game in progress ' +
                             '(its storage is full or turned off), so a reload starts a new game.');
    }
  },
};
window.addEventListener('pagehide', () => journal.flush());
document.addEventListener('visibilitychange', () => { if (document.hidden) journal.flush(); });
