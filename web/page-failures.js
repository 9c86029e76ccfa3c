// The page's failures, said in one sentence with what to do, and its
// notices below the picture.
import { message, notice, screenArea } from './page-elements.js';
import { layout } from './page-layout.js';
import { sound } from './page-sound.js';

// The page cannot go on: one sentence says why and what to do.
export function fail(sentence) {
  if (document.body.dataset.state === 'failed') return;
  document.body.dataset.state = 'failed';
  message.textContent = sentence;
  message.hidden = false;
  notices.clear();
  screenArea.style.cursor = 'default';
  sound.stop();
}

export const rebuild = 'reload the page, and if that does not help, build the page again with scripts/web';
export const missing = (file, why) => `The game could not start because its file ${file} did not load ` +
                               `(${why}): ${rebuild}.`;
export const damaged = (file, why) => `The game could not start because its file ${file} is damaged ` +
                               `(${why}): ${rebuild}.`;

// Notices below the picture, one line each, by topic; plain words, not buttons.
export const notices = {
  lines: new Map(),
  set(topic, text) {
    if (text) this.lines.set(topic, text);
    else this.lines.delete(topic);
    notice.replaceChildren(...[...this.lines.values()].map((line) => {
      const div = document.createElement('div');
      div.textContent = line;
      return div;
    }));
    layout();
  },
  clear() {
    this.lines.clear();
    notice.replaceChildren();
  },
};
