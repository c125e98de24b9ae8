// Drive C: of the page: the files kept in the browser (IndexedDB) across
// reloads. A running program has a copy in its own memory file system; what
// it closes is taken back from there and committed before it goes on, so a
// closed tab loses nothing the program had closed.

const DATABASE = 'tarvik-drive-c';

// IndexedDB, one record per file (name -> bytes), and a mark that the
// example files were given once.
export function indexedDbBackend(database = DATABASE) {
  const opened = new Promise((resolve, reject) => {
    const request = indexedDB.open(database, 1);
    request.onupgradeneeded = () => {
      request.result.createObjectStore('files');
      request.result.createObjectStore('marks');
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const done = (transaction) =>
    new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    });
  return {
    async readAll() {
      const db = await opened;
      const transaction = db.transaction(['files', 'marks'], 'readonly');
      const files = new Map();
      const cursor = transaction.objectStore('files').openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        files.set(at.key, new Uint8Array(at.value));
        at.continue();
      };
      const seeded = transaction.objectStore('marks').get('seeded');
      await done(transaction);
      return { files, seeded: seeded.result === true };
    },
    async change(written, removed, { seeded } = {}) {
      const db = await opened;
      const transaction = db.transaction(['files', 'marks'], 'readwrite', { durability: 'strict' });
      const files = transaction.objectStore('files');
      for (const [name, bytes] of written) files.put(bytes, name);
      for (const name of removed) files.delete(name);
      if (seeded !== undefined) transaction.objectStore('marks').put(seeded, 'seeded');
      await done(transaction);
    },
  };
}

// The same in memory, for the bridge's tests.
export function memoryBackend() {
  const saved = { files: new Map(), seeded: false };
  return {
    saved,
    async readAll() {
      return { files: new Map(saved.files), seeded: saved.seeded };
    },
    async change(written, removed, { seeded } = {}) {
      for (const [name, bytes] of written) saved.files.set(name, bytes.slice());
      for (const name of removed) saved.files.delete(name);
      if (seeded !== undefined) saved.seeded = seeded;
    },
  };
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// A name that can be a file of C: itself: the last part of what was given.
export function uploadName(name) {
  const base = String(name).split(/[\\/]/).pop();
  return base === '' || base === '.' || base === '..' ? null : base;
}

export class FileStore {
  // `examples`: a function giving the first visit's files, [[name, bytes]].
  constructor(backend, examples = async () => []) {
    this.backend = backend;
    this.examples = examples;
    this.files = new Map();
    this.running = null; // { fs, folder } while a program runs
    this.listeners = [];
  }

  async load() {
    const { files, seeded } = await this.backend.readAll();
    this.files = files;
    if (!seeded) await this.seed();
    this.changed();
  }

  async seed() {
    const given = await this.examples();
    for (const [name, bytes] of given) this.files.set(name, bytes);
    await this.backend.change(given, [], { seeded: true });
  }

  onChange(listener) {
    this.listeners.push(listener);
  }

  changed() {
    for (const listener of this.listeners) listener(this.list());
  }

  list() {
    return [...this.files.keys()].sort().map((name) => ({ name, size: this.files.get(name).length }));
  }

  bytes(name) {
    return this.files.get(name);
  }

  // Into the folder of a program about to start: every file of C:.
  copyInto(fs, folder) {
    fs.mkdirTree ? fs.mkdirTree(folder) : fs.mkdir(folder);
    for (const [name, bytes] of this.files) fs.writeFile(`${folder}/${name}`, bytes);
    this.running = { fs, folder };
  }

  // The program's folder as it is now: what changed is committed.
  async takeFrom(fs, folder) {
    const present = new Map();
    for (const name of fs.readdir(folder)) {
      if (name === '.' || name === '..') continue;
      const path = `${folder}/${name}`;
      if (!fs.isFile(fs.stat(path).mode)) continue;
      present.set(name, fs.readFile(path));
    }
    const written = [];
    for (const [name, bytes] of present) {
      const kept = this.files.get(name);
      if (!kept || !sameBytes(kept, bytes)) written.push([name, bytes]);
    }
    const removed = [...this.files.keys()].filter((name) => !present.has(name));
    if (written.length === 0 && removed.length === 0) return;
    for (const [name, bytes] of written) this.files.set(name, bytes);
    for (const name of removed) this.files.delete(name);
    this.changed();
    await this.backend.change(written, removed);
  }

  // A program closed a file: C: is brought up to date before it goes on.
  async closedByProgram() {
    if (this.running) await this.takeFrom(this.running.fs, this.running.folder);
  }

  async programEnded() {
    if (!this.running) return;
    const { fs, folder } = this.running;
    await this.takeFrom(fs, folder);
    this.running = null;
  }

  // An uploaded file: into C:, and into a running program's folder too, so
  // that it finds the file at its next open.
  async upload(name, bytes) {
    const kept = uploadName(name);
    if (kept === null) throw new Error(`no file name in "${name}"`);
    this.files.set(kept, bytes);
    if (this.running) this.running.fs.writeFile(`${this.running.folder}/${kept}`, bytes);
    this.changed();
    await this.backend.change([[kept, bytes]], []);
    return kept;
  }

  // Every file forgotten; the examples come back as on a first visit.
  async forgetAll() {
    const removed = [...this.files.keys()];
    this.files = new Map();
    await this.backend.change([], removed, { seeded: false });
    await this.seed();
    this.changed();
  }
}
