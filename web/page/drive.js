// Drive C: as a running program sees it: a folder of its memory file system
// (emscripten's FS) that follows the store. The program's system calls
// (support/platform/web/host_library.js) come here:
// - an open reads the file fresh from the store (when its copy is not the
//   store's version);
// - the lock of a file (flock, taken before an opening's first write) is
//   the file's Web Lock; taken, the file is read fresh once more, so an
//   append goes after every line another tab wrote;
// - a close after writing stores that one file, then lets the lock go. A
//   store that refuses the write fails the close: the program reports a
//   full disk, and the file is cut back to what the store holds.

const basename = (path) => path.slice(path.lastIndexOf('/') + 1);

export class ProgramDrive {
  // `notKept(name, bytes, error)`: a file the store refused, with the bytes
  // the program wrote, for the page to offer.
  constructor(store, fs, folder, { notKept = () => {} } = {}) {
    this.store = store;
    this.fs = fs;
    this.folder = folder;
    this.notKept = notKept;
    // name -> the store's version that the program's copy is, or null
    // for a file of the program's own that the store does not have.
    this.held = new Map();
    this.queue = Promise.resolve();
    this.following = (name) => this.follow(name);
    store.onFileChange(this.following);
  }

  // The store's files into the folder, before the program starts.
  async fill() {
    this.fs.mkdirTree ? this.fs.mkdirTree(this.folder) : this.fs.mkdir(this.folder);
    for (const { name } of this.store.list()) {
      const bytes = await this.store.bytes(name);
      if (bytes === null) continue;
      this.fs.writeFile(this.path(name), bytes);
      this.held.set(name, this.store.stamps.get(name).version);
    }
  }

  // The program has ended: the store's changes no longer reach the folder.
  end() {
    this.store.fileListeners = this.store.fileListeners.filter((listener) => listener !== this.following);
  }

  path(name) {
    return `${this.folder}/${name}`;
  }

  // The name of a file of C: under `path` (as the FS has it), or null for
  // anything the store does not keep (folders, hidden files, elsewhere).
  nameOf(path) {
    const name = basename(path);
    return path === this.path(name) && name !== '' && !name.startsWith('.') ? name : null;
  }

  // One change at a time: the store's bytes never land over newer ones.
  serially(work) {
    const turn = this.queue.then(work);
    this.queue = turn.catch(() => {});
    return turn;
  }

  node(name) {
    const found = this.fs.analyzePath(this.path(name));
    return found.exists && this.fs.isFile(found.object.mode) ? found.object : null;
  }

  isOpen(node) {
    return this.fs.streams.some((stream) => stream && stream.node === node);
  }

  // The program's copy of `name` made the store's: its bytes when its
  // version is another, gone when the store lost a file it had. A file of
  // the program's own (never stored) stays.
  refresh(name, stamp) {
    const mine = this.held.get(name);
    if (stamp) {
      if (mine === stamp.version && this.node(name)) return Promise.resolve();
      return this.store.bytes(name).then((bytes) => {
        if (bytes === null) return;
        this.fs.writeFile(this.path(name), bytes);
        this.held.set(name, this.store.stamps.get(name).version);
      });
    }
    if (mine !== undefined && mine !== null) {
      const node = this.node(name);
      if (node && !this.isOpen(node)) this.fs.unlink(this.path(name));
      this.held.delete(name);
    }
    return Promise.resolve();
  }

  // Another tab (or an upload) changed the store: the folder follows, so
  // that a listing and a search by name see what the store holds. A file
  // the program has open is read fresh at its next open or lock instead.
  follow(name) {
    const names = name === null ? new Set([...this.held.keys(), ...this.store.stamps.keys()]) : [name];
    for (const each of names) {
      this.serially(() => {
        const node = this.node(each);
        if (node && this.isOpen(node)) return undefined;
        return this.refresh(each, this.store.stamps.get(each));
      });
    }
  }

  // An open of `path` is about to be made.
  opening(path) {
    const name = this.nameOf(path);
    if (name === null) return Promise.resolve();
    return this.serially(async () => this.refresh(name, await this.store.fresh(name)));
  }

  // flock: the file's lock, at once or not at all (null): the program
  // waits and tries again as it waits for another program's lock.
  locking(path) {
    const name = this.nameOf(path);
    if (name === null) return this.store.tryLock(basename(path));
    return this.serially(async () => {
      const lock = await this.store.tryLock(name);
      if (lock === null) return null;
      try {
        await this.refresh(name, await this.store.fresh(name));
      } catch (error) {
        lock.release();
        throw error;
      }
      lock.size = this.node(name)?.usedBytes ?? 0;
      return lock;
    });
  }

  // A file was closed. `wrote`: the opening wrote or cut it; `made`: the
  // open created it. Stores it under its lock (taken now if the opening
  // took none), then lets the lock go. False when the store refused it.
  closed(node, { wrote, made, lock }) {
    const path = this.fs.getPath(node);
    const name = this.nameOf(path);
    if (name === null || (!wrote && !made)) {
      lock?.release();
      return Promise.resolve(true);
    }
    return this.serially(async () => {
      let held = lock;
      try {
        held ??= await this.store.lock(name);
        if (!wrote) {
          // Only made: another tab's file of that name comes first.
          const stamp = await this.store.fresh(name);
          if (stamp) {
            await this.refresh(name, stamp);
            return true;
          }
        }
        const bytes = node.contents ? node.contents.slice(0, node.usedBytes) : new Uint8Array(0);
        try {
          const stamp = await this.store.keep(name, bytes);
          this.held.set(name, stamp.version);
          return true;
        } catch (error) {
          this.notKept(name, bytes, error);
          await this.cutBack(name, node, held);
          return false;
        }
      } finally {
        held?.release();
      }
    });
  }

  // After a refused write: the file as the store holds it, or, when even a
  // read fails, as long as it was when its lock was taken.
  async cutBack(name, node, lock) {
    let kept = null;
    try {
      kept = await this.store.backend.read(name);
    } catch {
      kept = null;
    }
    if (kept) {
      this.fs.writeFile(this.path(name), kept.bytes);
      this.held.set(name, kept.stamp.version);
    } else {
      const size = lock?.size ?? 0;
      this.fs.writeFile(this.path(name), node.contents ? node.contents.slice(0, Math.min(size, node.usedBytes)) : []);
      if (!this.store.has(name)) this.held.set(name, null);
    }
  }
}
