// The page for a player who cannot see the picture or use a pointer: the
// game's words in a live region that a screen reader reads out (each move,
// a refusal, a take-back, check, whose turn it is, the end), the position on
// request, a move field that plays a typed move ("e2e4") through the game's
// own clicks, and the keyboard's Tab and Enter left to the page's controls.
// The words come from the game (Module.chess.words); nothing here knows the
// rules.
'use strict';

(function () {
  const said = document.getElementById('said');
  const panel = document.getElementById('panel');
  const form = document.getElementById('move-form');
  const field = document.getElementById('move');
  const readButton = document.getElementById('read-position');
  // The lines the live region keeps: enough to read back the last few events.
  const keptLines = 12;
  let typed = '';
  let problem = '';
  let linesSaid = 0;

  function tell(text) {
    const line = document.createElement('p');
    line.textContent = text;
    said.append(line);
    said.dataset.lines = ++linesSaid;  // all said so far, for the browser test
    while (said.childElementCount > keptLines) said.firstElementChild.remove();
  }

  const running = () => document.body.dataset.state === 'running' && window.Module;

  function readPosition() {
    if (running()) Module._webReadPosition();
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!running()) return;
    typed = field.value;
    problem = '';
    Module._webTypedMove();
    if (problem) {
      field.setAttribute('aria-invalid', 'true');
    } else {
      field.removeAttribute('aria-invalid');
      field.value = '';
    }
  });
  readButton.addEventListener('click', readPosition);

  // Keys for the page's controls stay with them: Tab moves the focus, Enter
  // and Space work a focused button, and what is typed in the move field is
  // the field's. The rest goes to the game as before; P reads the position.
  window.addEventListener('keydown', (event) => {
    const target = event.target;
    const inField = target instanceof HTMLInputElement;
    const onButton = target instanceof HTMLButtonElement;
    if (inField && event.key === 'Escape') {
      field.value = '';
      event.stopPropagation();
    } else if (event.key === 'Tab' || inField || (onButton && (event.key === 'Enter' || event.key === ' '))) {
      event.stopPropagation();
    } else if ((event.key === 'p' || event.key === 'P') && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.stopPropagation();
      event.preventDefault();
      readPosition();
    }
  }, true);

  window.chessAccess = {
    // The game's words: what an event changed, the position read out, a typed
    // move that is none (all read out), and what the panel says.
    words(kind, text) {
      if (kind === 'panel') {
        panel.textContent = text;
        return;
      }
      if (kind === 'problem') problem = text;
      tell(text);
    },
    typedText: () => typed,
  };
})();
