// The game's journal in the browser's storage.
import { notices } from './page-failures.js';

// The game's journal (every input event as a replay script, with marks
// where the program starts and where a game ends), kept in the browser's
// storage so that a reload or a closed tab comes back to the game in
// progress. This page's journal replaces the last one's once it begins (it
// starts with the game in progress); a line to be settled is stored at
// once, others a moment later or when the page goes away.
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
  add(line, settle) {
    if (this.given) return;
    this.text = (this.text || '') + line;
    if (settle) this.flush();
    else if (!this.timer) this.timer = setTimeout(() => this.flush(), 1000);
  },
  flush() {
    clearTimeout(this.timer);
    this.timer = 0;
    if (this.text === null) return;
    try {
      localStorage.setItem(journalKey, this.text);
    } catch (error) {
      notices.set('journal', 'This browser does not let the page keep the game in progress ' +
                             '(its storage is full or turned off), so a reload starts a new game.');
    }
  },
};
window.addEventListener('pagehide', () => journal.flush());
document.addEventListener('visibilitychange', () => { if (document.hidden) journal.flush(); });
