// On a touch screen, a bar of the keys a soft keyboard lacks, below the
// screen. Each sends what xterm.js sends for that key (the cursor keys in
// the mode the program set), as typed, and leaves the focus in the screen
// so that the soft keyboard stays up.
const keys = [
  ['Esc', 'Esc', () => '\x1b'],
  ['Tab', 'Tab', () => '\t'],
  ['Ins', 'Insert', () => '\x1b[2~'],
  ['Del', 'Delete', () => '\x1b[3~'],
  ['Home', 'Home', (app) => (app ? '\x1bOH' : '\x1b[H')],
  ['End', 'End', (app) => (app ? '\x1bOF' : '\x1b[F')],
  ['\u2190', 'Left', (app) => (app ? '\x1bOD' : '\x1b[D')],
  ['\u2191', 'Up', (app) => (app ? '\x1bOA' : '\x1b[A')],
  ['\u2193', 'Down', (app) => (app ? '\x1bOB' : '\x1b[B')],
  ['\u2192', 'Right', (app) => (app ? '\x1bOC' : '\x1b[C')],
  ['Ctrl-C', 'Ctrl-C', () => '\x03'],
];

export function touchScreen() {
  return window.matchMedia('(any-pointer: coarse)').matches;
}

export function keyBar(term, after) {
  const bar = document.createElement('div');
  bar.id = 'keybar';
  bar.setAttribute('role', 'group');
  bar.setAttribute('aria-label', 'Keys a soft keyboard lacks');
  for (const [label, name, sequence] of keys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    if (label !== name) button.setAttribute('aria-label', name);
    // Pressed, the button does not take the focus from the screen.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      term.input(sequence(term.modes.applicationCursorKeysMode), true);
      term.focus();
    });
    bar.append(button);
  }
  after.after(bar);
  return bar;
}
