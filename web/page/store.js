// Drive C: of the page: the files kept in the browser (IndexedDB) across
// reloads, shared by every tab of the page as programs share a disk. Each
// file has a stamp (its size and a version that every write changes), so a
// tab knows the list and whether its copy is current without reading the
// bytes. A tab that changes a file tells the others (BroadcastChannel); a
// program's writes go under the file's lock (Web Locks), see drive.js.

const DATABASE = 'tarvik-drive-c';

const newVersion = () =>
  typeof crypto !== 'undefined' && crypto.randomUUID
    ? crypto.randomUUID()
    : `${Date.now()}-${Math.random().toString(36).slice(2)}`;

const done = (transaction) =>
  new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = transaction.onabort = () =>
      reject(transaction.error || new DOMException('the write was given up', 'AbortError'));
  });

// The requests of a transaction, made at once: one that is refused while it
// is made (a full quota may refuse it so) gives the transaction up.
async function within(transaction, make) {
  try {
    make();
  } catch (error) {
    try {
      transaction.abort();
    } catch {
      // already over
    }
    throw error;
  }
  await done(transaction);
}

// IndexedDB: the files (name -> bytes), their stamps (name -> { size,
// version }) and a mark that the example files were given once. A
// database of the first page (files and marks only) gets its stamps here.
export function indexedDbBackend(database = DATABASE, { replaced = () => {} } = {}) {
  const opened = new Promise((resolve, reject) => {
    const request = indexedDB.open(database, 2);
    request.onupgradeneeded = (event) => {
      const db = request.result;
      if (event.oldVersion < 1) {
        db.createObjectStore('files');
        db.createObjectStore('marks');
      }
      const stamps = db.createObjectStore('stamps');
      const cursor = request.transaction.objectStore('files').openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        stamps.put({ size: at.value.byteLength, version: newVersion() }, at.key);
        at.continue();
      };
    };
    request.onsuccess = () => {
      const db = request.result;
      // A newer page wants the database: this one lets go and says so.
      db.onversionchange = () => {
        db.close();
        replaced();
      };
      resolve(db);
    };
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('an older page of this kit is open in another tab: close it'));
  });
  return {
    async stamps() {
      const db = await opened;
      const transaction = db.transaction(['stamps', 'marks'], 'readonly');
      const stamps = new Map();
      let seeded = null;
      await within(transaction, () => {
        const cursor = transaction.objectStore('stamps').openCursor();
        cursor.onsuccess = () => {
          const at = cursor.result;
          if (!at) return;
          stamps.set(at.key, at.value);
          at.continue();
        };
        seeded = transaction.objectStore('marks').get('seeded');
      });
      return { stamps, seeded: seeded.result === true };
    },
    async stamp(name) {
      const db = await opened;
      const transaction = db.transaction('stamps', 'readonly');
      let request = null;
      await within(transaction, () => (request = transaction.objectStore('stamps').get(name)));
      return request.result;
    },
    async read(name) {
      const db = await opened;
      const transaction = db.transaction(['files', 'stamps'], 'readonly');
      let bytes = null;
      let stamp = null;
      await within(transaction, () => {
        bytes = transaction.objectStore('files').get(name);
        stamp = transaction.objectStore('stamps').get(name);
      });
      if (bytes.result === undefined || stamp.result === undefined) return null;
      return { bytes: new Uint8Array(bytes.result), stamp: stamp.result };
    },
    // The bytes and their stamp in one transaction: both or neither.
    // `dropped`: other names that go in the same transaction.
    async write(name, bytes, dropped = []) {
      const db = await opened;
      const stamp = { size: bytes.length, version: newVersion() };
      const transaction = db.transaction(['files', 'stamps'], 'readwrite', { durability: 'strict' });
      await within(transaction, () => {
        const files = transaction.objectStore('files');
        const stamps = transaction.objectStore('stamps');
        for (const other of dropped) {
          files.delete(other);
          stamps.delete(other);
        }
        files.put(bytes, name);
        stamps.put(stamp, name);
      });
      return stamp;
    },
    async forget({ seeded }) {
      const db = await opened;
      const transaction = db.transaction(['files', 'stamps', 'marks'], 'readwrite', { durability: 'strict' });
      await within(transaction, () => {
        transaction.objectStore('files').clear();
        transaction.objectStore('stamps').clear();
        transaction.objectStore('marks').put(seeded, 'seeded');
      });
    },
    async markSeeded() {
      const db = await opened;
      const transaction = db.transaction('marks', 'readwrite');
      await within(transaction, () => transaction.objectStore('marks').put(true, 'seeded'));
    },
  };
}

// The same in memory: a page without IndexedDB, and the unit tests.
export function memoryBackend() {
  const saved = { files: new Map(), stamps: new Map(), seeded: false };
  return {
    saved,
    async stamps() {
      return { stamps: new Map(saved.stamps), seeded: saved.seeded };
    },
    async stamp(name) {
      return saved.stamps.get(name);
    },
    async read(name) {
      return saved.files.has(name) ? { bytes: saved.files.get(name).slice(), stamp: saved.stamps.get(name) } : null;
    },
    async write(name, bytes, dropped = []) {
      const stamp = { size: bytes.length, version: newVersion() };
      for (const other of dropped) {
        saved.files.delete(other);
        saved.stamps.delete(other);
      }
      saved.files.set(name, bytes.slice());
      saved.stamps.set(name, stamp);
      return stamp;
    },
    async forget({ seeded }) {
      saved.files.clear();
      saved.stamps.clear();
      saved.seeded = seeded;
    },
    async markSeeded() {
      saved.seeded = true;
    },
  };
}

// The Web Locks of the files, one named after each file (in upper case, as
// the programs find a name in either case). Without the API (an old
// browser) a tab is alone: the lock is taken at once.
export const lockName = (name) => `tarvik-drive-c:${name.toUpperCase()}`;

export function webLocks(locks = typeof navigator !== 'undefined' ? navigator.locks : undefined) {
  // `ifAvailable`: null at once when another holds it. The lock is held
  // until its release() is called.
  const take = (name, ifAvailable) => {
    if (!locks) return Promise.resolve({ release() {} });
    return new Promise((resolve, reject) => {
      locks
        .request(lockName(name), { ifAvailable }, (lock) => {
          if (!lock) {
            resolve(null);
            return undefined;
          }
          return new Promise((release) => resolve({ release }));
        })
        .catch(reject);
    });
  };
  return {
    take: (name) => take(name, false),
    tryTake: (name) => take(name, true),
  };
}

// Every tab of the page on one channel; a fake for the unit tests.
export function broadcastChannel(name = DATABASE) {
  if (typeof BroadcastChannel === 'undefined') return { post() {}, listen() {} };
  const channel = new BroadcastChannel(name);
  return {
    post: (message) => channel.postMessage(message),
    listen: (listener) => channel.addEventListener('message', (event) => listener(event.data)),
  };
}

const byName = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

export class FileStore {
  // `examples`: a function giving the first visit's files, [[name, bytes]].
  constructor(backend, examples = async () => [], { locks = webLocks(), channel = broadcastChannel() } = {}) {
    this.backend = backend;
    this.examples = examples;
    this.locks = locks;
    this.channel = channel;
    this.stamps = new Map(); // name -> { size, version }, as the store has it
    this.cache = new Map(); // name -> { version, bytes } read or written here
    this.listeners = [];
    this.fileListeners = [];
    channel.listen((message) => this.heard(message));
  }

  // A drive of this tab alone (no IndexedDB): other tabs' news is not its.
  alone(backend) {
    this.backend = backend;
    this.channel = { post() {}, listen() {} };
    this.isAlone = true;
  }

  async load() {
    const { stamps, seeded } = await this.backend.stamps();
    this.stamps = stamps;
    if (!seeded) await this.seed();
    this.changed();
  }

  async seed() {
    for (const [name, bytes] of await this.examples()) await this.keep(name, bytes, [], { quiet: true });
    await this.backend.markSeeded();
  }

  // The list of C:, on every change here or in another tab.
  onChange(listener) {
    this.listeners.push(listener);
  }

  // One file changed (or went, or everything did: name null).
  onFileChange(listener) {
    this.fileListeners.push(listener);
  }

  changed(name = null) {
    for (const listener of this.fileListeners) listener(name);
    for (const listener of this.listeners) listener(this.list());
  }

  list() {
    return [...this.stamps.keys()].sort(byName).map((name) => ({ name, size: this.stamps.get(name).size }));
  }

  has(name) {
    return this.stamps.has(name);
  }

  // Another tab's change: its stamp (or its absence) is the store's now.
  heard(message) {
    if (this.isAlone) return;
    if (message.forgotten) {
      // A failed read leaves the list as it was until the next resync.
      this.backend
        .stamps()
        .then(({ stamps }) => {
          this.stamps = stamps;
          this.cache.clear();
          this.changed();
        })
        .catch(() => {});
      return;
    }
    this.note(message.name, message.stamp);
    for (const other of message.dropped || []) this.note(other, null);
    this.changed(message.name);
    for (const other of message.dropped || []) this.changed(other);
  }

  // A tab that slept (hidden, frozen) may have missed news: the list is
  // read again from the store.
  async resync() {
    const { stamps } = await this.backend.stamps();
    for (const name of new Set([...this.stamps.keys(), ...stamps.keys()])) {
      const stamp = stamps.get(name) || null;
      if ((this.stamps.get(name) || null)?.version === stamp?.version) continue;
      this.note(name, stamp);
      this.changed(name);
    }
  }

  note(name, stamp) {
    if (stamp) this.stamps.set(name, stamp);
    else this.stamps.delete(name);
    if (this.cache.get(name)?.version !== stamp?.version) this.cache.delete(name);
  }

  // What the store holds under the name now, asked of the store itself.
  async fresh(name) {
    const stamp = (await this.backend.stamp(name)) || null;
    const known = this.stamps.get(name) || null;
    if (known?.version !== stamp?.version) {
      this.note(name, stamp);
      this.changed(name);
    }
    return stamp;
  }

  // The bytes of a file as the store has them (read once per version).
  async bytes(name) {
    const stamp = this.stamps.get(name);
    const cached = this.cache.get(name);
    if (stamp && cached && cached.version === stamp.version) return cached.bytes;
    const read = await this.backend.read(name);
    this.note(name, read ? read.stamp : null);
    if (read) this.cache.set(name, { version: read.stamp.version, bytes: read.bytes });
    return read ? read.bytes : null;
  }

  // Writes one file (and drops the names given); every tab hears of it
  // (`quiet`: the caller tells). A write the browser refuses leaves the
  // store and the list as they were.
  async keep(name, bytes, dropped = [], { quiet = false } = {}) {
    const stamp = await this.backend.write(name, bytes, dropped);
    for (const other of dropped) this.note(other, null);
    this.stamps.set(name, stamp);
    this.cache.set(name, { version: stamp.version, bytes });
    if (!quiet) {
      this.channel.post({ name, stamp, dropped });
      this.changed(name);
      for (const other of dropped) this.changed(other);
    }
    return stamp;
  }

  // The file's lock: take() waits for it, tryTake() gives null at once
  // while another tab holds it.
  lock(name) {
    return this.locks.take(name);
  }

  tryLock(name) {
    return this.locks.tryTake(name);
  }

  // An uploaded file under the name it is stored as, under its lock, which
  // is also the lock of the file it replaces (the names differ only in case,
  // and a lock is named in upper case): never between a program's read and
  // its write-back in another tab.
  async upload(name, bytes, replaced = null) {
    const held = await this.lock(name);
    try {
      const dropped = replaced !== null && replaced !== name ? [replaced] : [];
      await this.keep(name, bytes, dropped);
    } finally {
      held.release();
    }
    return name;
  }

  // Every file forgotten; the examples come back as on a first visit.
  async forgetAll() {
    await this.backend.forget({ seeded: false });
    this.stamps = new Map();
    this.cache.clear();
    await this.seed();
    this.channel.post({ forgotten: true });
    this.changed();
  }
}
