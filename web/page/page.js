// The page: an 80 x 25 xterm.js screen in the PC's colours, the choice of
// program, drive C: with its files, and the program itself (tarvgen.js or
// tarvshelf.js, built by `make web`) on the bridge.
import { TerminalBridge } from './bridge.js';
import { ProgramDrive } from './drive.js';
import { filesTable, notKeptNotice, uploadFiles } from './files_view.js';
import { ProgramLoader } from './loader.js';
import { FileStore, indexedDbBackend, memoryBackend } from './store.js';
import { keepOffline } from './offline.js';
import { tabKeys } from './keyboard.js';
import { textFromInputEvents } from './input.js';
import { keyBar, touchScreen } from './keybar.js';
import { fitScreen } from './fit.js';
import { watchMotion } from './motion.js';
import { ANSI_PALETTE, SCREEN_COLUMNS, SCREEN_ROWS } from './pc_screen.js';

// The sixteen colours of the PC's text screen (VGA values) in xterm.js's
// ANSI order, as the renderer sends them (PC blue as ANSI blue, and so on),
// and the screen's size: the programs' own, from the build.
// xterm.js's names of the ANSI palette's sixteen entries, in order.
const ansiNames = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
const themeNames = [...ansiNames, ...ansiNames.map((name) => `bright${name[0].toUpperCase()}${name.slice(1)}`)];
const ansiTheme = Object.fromEntries(themeNames.map((name, i) => [name, ANSI_PALETTE[i]]));

// Drive C: inside a running program's memory file system.
const DRIVE_FOLDER = '/C';

const store = new FileStore(indexedDbBackend(undefined, { replaced: () => replacedByNewerPage() }), async () => {
  const given = await Promise.all(
    ['tvk.txt', 'HELLO.TVK'].map(async (name) => {
      // A first visit that cannot fetch them starts with an empty drive.
      const response = await fetch(`examples/${name}`).catch(() => null);
      return response?.ok ? [name, new Uint8Array(await response.arrayBuffer())] : null;
    }),
  );
  return given.filter((file) => file !== null);
});

const bridge = new TerminalBridge({
  write: (bytes) => {
    term.write(bytes);
    page.written += bytes.length;
  },
  bell: beep,
  size: () => ({ columns: term.cols, rows: term.rows }),
});

const choices = [...document.querySelectorAll('input[name="program"]')];
const chosen = () => choices.find((c) => c.checked).value;

// A program's instance is made ahead (its code loaded and compiled once
// per page) while the page does the rest; each run takes a fresh one.
const loader = new ProgramLoader();
let ahead = null;
function prepare(name) {
  const made = loader.instance(name, {
    tarvikHost: bridge,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
  });
  made.catch(() => {});
  ahead = { name, made };
}
function instance(name) {
  if (ahead === null || ahead.name !== name) prepare(name);
  const { made } = ahead;
  ahead = null;
  return made;
}

// ?run=tarvgen starts a program at once (the benchmarks' first screen).
const asked = new URLSearchParams(location.search).get('run');
if (choices.some((c) => c.value === asked)) choices.find((c) => c.value === asked).checked = true;
prepare(chosen());

// What takes longest starts first: the program's instance and drive C:,
// while xterm.js loads.
const loaded = store.load();
const { Terminal } = await import('./xterm.mjs');

const term = new Terminal({
  cols: SCREEN_COLUMNS,
  rows: SCREEN_ROWS,
  scrollback: 0,
  screenReaderMode: true,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, monospace',
  fontSize: 16,
  lineHeight: 1,
  letterSpacing: 0,
  cursorStyle: 'underline',
  cursorBlink: true,
  drawBoldTextInBrightColors: false,
  minimumContrastRatio: 1,
  theme: { ...ansiTheme, background: ansiTheme.black, foreground: ansiTheme.white, cursor: ansiTheme.white },
});

// The tone and the bell: a short beep, once a key has allowed sound.
let audio = null;
function allowSound() {
  if (audio === null && typeof AudioContext !== 'undefined') audio = new AudioContext();
  if (audio && audio.state === 'suspended') audio.resume();
}
function beep() {
  page.beeps += 1;
  if (audio === null || audio.state !== 'running') return;
  const tone = audio.createOscillator();
  const volume = audio.createGain();
  tone.type = 'square';
  tone.frequency.value = 294; // the D the generator plays
  volume.gain.value = 0.08;
  tone.connect(volume).connect(audio.destination);
  tone.start();
  tone.stop(audio.currentTime + 0.2);
}

term.onData((data) => bridge.type(data));
// When the program's first screen was drawn, for the benchmarks.
term.onWriteParsed(() => {
  if (page.firstScreenAt === null && page.running !== null && page.screenText()[0] !== '') {
    page.firstScreenAt = performance.now();
  }
});
term.onBell(beep);

// What the tests and the benchmarks read.
const page = {
  term,
  bridge,
  store,
  running: null,
  beeps: 0,
  written: 0,
  runs: 0,
  lastStatus: null,
  firstScreenAt: null,
  screenText: () => {
    const lines = [];
    for (let y = 0; y < term.rows; y++) lines.push(term.buffer.active.getLine(y).translateToString(true));
    return lines;
  },
};
window.tarvikPage = page;

// xterm.js draws no blink: the program redraws its blinking cells, hidden
// and shown in turns, unless the page sets reduceMotion on its host (the
// bridge), which the program asks at each turn: with "reduce motion" the
// cells stay shown and the cursor steady.
watchMotion((reduce) => {
  bridge.reduceMotion = reduce;
  term.options.cursorBlink = !reduce;
});

// The list of drive C:, each file with its size and a Download link, as
// the store holds it whichever tab changed it.
const showFiles = filesTable(document.querySelector('#files tbody'), store);
store.onChange(showFiles);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') store.resync().catch(() => {});
});
const notKept = notKeptNotice(document.getElementById('not-kept'));

const status = document.getElementById('status');
// Another tab opened drive C: for a newer page of the kit: this one has
// let go of it.
function replacedByNewerPage() {
  status.textContent = 'A newer page of this kit opened drive C: in another tab: reload this page to go on';
}
const runButton = document.getElementById('run');
const forgetButton = document.getElementById('forget');
function showChoice() {
  runButton.textContent = `${page.runs > 0 ? 'Run again' : 'Run'}: ${chosen()}`;
}
choices.forEach((c) =>
  c.addEventListener('change', () => {
    showChoice();
    prepare(chosen());
  }),
);

function setRunning(name) {
  page.running = name;
  runButton.disabled = name !== null;
  forgetButton.disabled = name !== null;
  choices.forEach((c) => (c.disabled = name !== null));
}

// A program that cannot load says so and offers a Retry; the controls
// come back.
const retryButton = document.createElement('button');
retryButton.type = 'button';
retryButton.textContent = 'Retry';
retryButton.addEventListener('click', () => {
  retryButton.remove();
  if (page.running === null) runProgram(chosen());
});

async function runProgram(name) {
  setRunning(name);
  retryButton.remove();
  status.textContent = `${name} is running`;
  bridge.discardInput();
  term.reset();
  let program;
  let drive;
  try {
    program = await instance(name);
    drive = new ProgramDrive(store, program.FS, DRIVE_FOLDER, { notKept });
    await drive.fill();
  } catch (error) {
    drive?.end();
    page.lastStatus = `could not be loaded: ${error}`;
    status.textContent = `${name} could not be loaded (${error.message || error}). Check the connection, then Retry.`;
    setRunning(null);
    showChoice();
    runButton.after(retryButton);
    retryButton.focus();
    return;
  }
  bridge.drive = drive;
  program.FS.chdir(DRIVE_FOLDER);
  term.focus();
  let ended;
  try {
    ended = `ended with exit status ${await program.ccall('main', 'number', [], [], { async: true })}`;
  } catch (error) {
    ended = error && error.name === 'ExitStatus' ? `ended with exit status ${error.status}` : `failed: ${error}`;
  }
  // Locks of files the program left open go with it.
  for (const stream of program.FS.streams) stream?.tarvikLock?.release();
  bridge.drive = null;
  drive.end();
  page.runs += 1;
  page.lastStatus = ended;
  status.textContent = `${name} ${ended}`;
  setRunning(null);
  showChoice();
  prepare(chosen());
  runButton.focus();
}

document.getElementById('start').addEventListener('submit', (event) => {
  event.preventDefault();
  if (page.running === null) runProgram(chosen());
});

document.getElementById('upload').addEventListener('change', async (event) => {
  const files = [...event.target.files];
  event.target.value = '';
  const told = await uploadFiles(files, store);
  if (told !== '') status.textContent = told;
  page.uploads = (page.uploads || 0) + 1;
  if (page.running !== null) term.focus();
});

forgetButton.addEventListener('click', async () => {
  if (!window.confirm('Forget every file of drive C: in this browser? The example files come back.')) return;
  try {
    await store.forgetAll();
    status.textContent = 'Drive C: forgotten; the example files are back';
  } catch (error) {
    status.textContent = `Drive C: could not be forgotten (${error})`;
  }
});

document.addEventListener('keydown', allowSound, { capture: true });
document.addEventListener('pointerdown', allowSound, { capture: true });

term.open(document.getElementById('screen'));
// The keys' input is named by the visible heading above the screen.
term.textarea.setAttribute('aria-labelledby', 'screen-heading');
tabKeys(term, { running: () => page.running !== null, shown: document.getElementById('tab-mode') });
textFromInputEvents(term, (text) => term.input(text, true));
if (touchScreen()) keyBar(term, document.getElementById('screen'));
fitScreen(term, document.querySelector('main'));
if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
// Without IndexedDB (a private window of some browsers) the programs run
// all the same, on a drive C: that lasts as long as the page.
const usable = loaded.then(
  () => 'Choose a program and run it',
  async (error) => {
    store.alone(memoryBackend());
    await store.load();
    return `Drive C: cannot be kept in this browser (${error}): files last until the page is closed`;
  },
);
usable.then((told) => {
  showFiles(store.list());
  status.textContent = told;
  showChoice();
  page.ready = true;
  if (asked === chosen()) runProgram(asked);
  keepOffline(() => page.running === null);
});
