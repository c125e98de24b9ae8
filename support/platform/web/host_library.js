// What the browser lacks for the POSIX host as it is, as system calls of
// the emscripten run-time (linked with --js-library):
// - the standard streams are the page's terminal: writes go to xterm.js,
//   reads take the keys the page hands in, and the terminal answers the
//   mode, size and foreground-group questions a terminal answers;
// - a poll or read that must wait for keys sleeps (ASYNCIFY) until keys come
//   or the poll's time is up, so the page goes on meanwhile;
// - drive C: follows the page's store, shared with the page's other tabs
//   (web/page/drive.js): an open reads the file fresh from the store, the
//   file's lock (flock, see web_locks.cpp) is its Web Lock, and a close
//   after writing stores the file before its lock is let go and the
//   program goes on. A store that refuses the write fails the close with
//   ENOSPC, which the program reports as a full disk.
// Every other descriptor (the signal pipe) and the rest of every call goes
// to emscripten's own call. The page's side is Module.tarvikHost
// (web/page/bridge.js), its drive Module.tarvikHost.drive.

// emscripten's own implementations, kept under other names; this file is
// read after the system libraries, so they are there to take.
var tarvikOwnCalls = {};
[
  '__syscall_poll',
  '__syscall_ioctl',
  '__syscall_openat',
  '__syscall_ftruncate64',
  'fd_read',
  'fd_write',
  'fd_close',
].forEach(function (name) {
  tarvikOwnCalls['$tarvik_own_' + name] = LibraryManager.library[name];
  tarvikOwnCalls['$tarvik_own_' + name + '__deps'] = LibraryManager.library[name + '__deps'] || [];
});
mergeInto(LibraryManager.library, tarvikOwnCalls);

mergeInto(LibraryManager.library, {
  $TARVIK_TERMINAL__deps: ['$FS'],
  $TARVIK_TERMINAL: {
    // The terminal's mode as the program last set it (struct termios).
    mode: null,
    host: function () {
      return Module['tarvikHost'];
    },
    // The standard streams while they are the emscripten tty they start as.
    is_terminal: function (fd) {
      if (fd < 0 || fd > 2) return false;
      var stream = FS.getStream(fd);
      return !!(stream && stream.tty);
    },
    // Readiness of one poll entry; files and pipes answer for themselves.
    poll_mask: function (fd, events) {
      var POLLIN = 1,
        POLLOUT = 4,
        POLLERR = 8,
        POLLHUP = 16,
        POLLNVAL = 32;
      var stream = FS.getStream(fd);
      if (!stream) return POLLNVAL;
      var mask;
      if (TARVIK_TERMINAL.is_terminal(fd)) {
        mask = POLLOUT | (TARVIK_TERMINAL.host().available() > 0 ? POLLIN : 0);
      } else {
        mask = stream.stream_ops.poll ? stream.stream_ops.poll(stream) : POLLIN | POLLOUT;
      }
      return mask & (events | POLLERR | POLLHUP);
    },
    // Whether the program waits for keys with nothing else to do: it asks
    // POLLPRI on the terminal where its deadline is only the display's (the
    // blink's turn, see posix_waiter.cpp).
    idle_wait: function (fds, nfds) {
      var POLLPRI = 2;
      for (var i = 0; i < nfds; i++) {
        var entry = fds + 8 * i;
        var fd = HEAP32[entry >> 2];
        if (TARVIK_TERMINAL.is_terminal(fd) && HEAP16[(entry + 4) >> 1] & POLLPRI) return true;
      }
      return false;
    },
    poll_once: function (fds, nfds) {
      var ready = 0;
      for (var i = 0; i < nfds; i++) {
        var entry = fds + 8 * i; // struct pollfd: int fd; short events, revents
        var mask = TARVIK_TERMINAL.poll_mask(HEAP32[entry >> 2], HEAP16[(entry + 4) >> 1]);
        HEAP16[(entry + 6) >> 1] = mask;
        if (mask) ready++;
      }
      return ready;
    },
    // Copies waiting keys into the iovecs; the count into *pnum.
    read_keys: function (iov, iovcnt, pnum) {
      var host = TARVIK_TERMINAL.host();
      var total = 0;
      for (var i = 0; i < iovcnt; i++) {
        var base = HEAPU32[(iov + 8 * i) >> 2];
        var length = HEAPU32[(iov + 8 * i + 4) >> 2];
        var keys = host.take(length);
        HEAPU8.set(keys, base);
        total += keys.length;
        if (keys.length < length) break;
      }
      HEAPU32[pnum >> 2] = total;
      return 0;
    },
  },

  __syscall_poll__deps: ['$TARVIK_TERMINAL', '$tarvik_own___syscall_poll'],
  __syscall_poll: function (fds, nfds, timeout) {
    return Asyncify.handleSleep(function (wakeUp) {
      var ready = TARVIK_TERMINAL.poll_once(fds, nfds);
      if (ready !== 0 || timeout === 0) {
        wakeUp(ready);
        return;
      }
      TARVIK_TERMINAL.host().whenInput(
        function () {
          wakeUp(TARVIK_TERMINAL.poll_once(fds, nfds));
        },
        timeout,
        TARVIK_TERMINAL.idle_wait(fds, nfds),
      );
    });
  },

  fd_read__deps: ['$TARVIK_TERMINAL', '$tarvik_own_fd_read'],
  fd_read: function (fd, iov, iovcnt, pnum) {
    if (!TARVIK_TERMINAL.is_terminal(fd)) return tarvik_own_fd_read(fd, iov, iovcnt, pnum);
    var host = TARVIK_TERMINAL.host();
    var O_NONBLOCK = 2048,
      EAGAIN = 6;
    return Asyncify.handleSleep(function (wakeUp) {
      if (host.available() > 0) {
        wakeUp(TARVIK_TERMINAL.read_keys(iov, iovcnt, pnum));
      } else if (FS.getStream(fd).flags & O_NONBLOCK) {
        wakeUp(EAGAIN);
      } else {
        host.whenInput(function () {
          wakeUp(TARVIK_TERMINAL.read_keys(iov, iovcnt, pnum));
        }, -1);
      }
    });
  },

  fd_write__deps: ['$TARVIK_TERMINAL', '$TARVIK_FILES', '$tarvik_own_fd_write'],
  fd_write: function (fd, iov, iovcnt, pnum) {
    if (!TARVIK_TERMINAL.is_terminal(fd)) {
      TARVIK_FILES.wrote(fd);
      return tarvik_own_fd_write(fd, iov, iovcnt, pnum);
    }
    var total = 0;
    for (var i = 0; i < iovcnt; i++) {
      var base = HEAPU32[(iov + 8 * i) >> 2];
      var length = HEAPU32[(iov + 8 * i + 4) >> 2];
      if (length > 0) TARVIK_TERMINAL.host().write(HEAPU8.slice(base, base + length));
      total += length;
    }
    HEAPU32[pnum >> 2] = total;
    return 0;
  },

  // The Linux numbers, which emscripten's libc uses too.
  __syscall_ioctl__deps: ['$TARVIK_TERMINAL', '$tarvik_own___syscall_ioctl'],
  __syscall_ioctl: function (fd, op, varargs) {
    if (!TARVIK_TERMINAL.is_terminal(fd)) return tarvik_own___syscall_ioctl(fd, op, varargs);
    var TCGETS = 0x5401,
      TCSETS = 0x5402,
      TCSETSW = 0x5403,
      TCSETSF = 0x5404,
      TCFLSH = 0x540b;
    var TIOCGPGRP = 0x540f,
      TIOCGWINSZ = 0x5413,
      FIONREAD = 0x541b,
      TERMIOS_SIZE = 60;
    var argument = HEAP32[varargs >> 2];
    var host = TARVIK_TERMINAL.host();
    switch (op) {
      case TCGETS:
        if (TARVIK_TERMINAL.mode) HEAPU8.set(TARVIK_TERMINAL.mode, argument);
        else HEAPU8.fill(0, argument, argument + TERMIOS_SIZE);
        return 0;
      case TCSETSF:
        host.discardInput();
      // fall through
      case TCSETS:
      case TCSETSW:
        TARVIK_TERMINAL.mode = HEAPU8.slice(argument, argument + TERMIOS_SIZE);
        return 0;
      case TCFLSH:
        if (argument === 0 || argument === 2) host.discardInput(); // TCIFLUSH, TCIOFLUSH
        return 0;
      case TIOCGWINSZ: {
        // struct winsize: rows, columns, then pixels; the page's terminal's size
        var size = host.windowSize();
        if (!size) return -28; // EINVAL: it cannot tell
        HEAP16[argument >> 1] = size.rows;
        HEAP16[(argument + 2) >> 1] = size.columns;
        HEAP16[(argument + 4) >> 1] = 0;
        HEAP16[(argument + 6) >> 1] = 0;
        return 0;
      }
      case TIOCGPGRP: // the program is the terminal's foreground: getpgrp()'s value
        HEAP32[argument >> 2] = 42;
        return 0;
      case FIONREAD:
        HEAP32[argument >> 2] = host.available();
        return 0;
      default:
        return -28; // EINVAL
    }
  },

  // The open reads the file fresh from the store first. A file that the
  // open creates counts as written: its close stores it.
  __syscall_openat__deps: ['$TARVIK_FILES', '$SYSCALLS', '$tarvik_own___syscall_openat'],
  __syscall_openat: function (dirfd, path, flags, varargs) {
    return Asyncify.handleSleep(function (wakeUp) {
      var drive = TARVIK_FILES.drive();
      var full = null;
      try {
        full = drive ? SYSCALLS.calculateAt(dirfd, UTF8ToString(path)) : null;
      } catch (error) {
        full = null; // the call itself tells what is wrong with it
      }
      if (full === null) {
        wakeUp(tarvik_own___syscall_openat(dirfd, path, flags, varargs));
        return;
      }
      var open = function () {
        var existed = FS.analyzePath(full).exists;
        var fd = tarvik_own___syscall_openat(dirfd, path, flags, varargs);
        if (fd >= 0 && !existed) FS.getStream(fd).tarvikMade = true;
        wakeUp(fd);
      };
      drive.opening(full).then(open, open);
    });
  },

  __syscall_ftruncate64__deps: ['$TARVIK_FILES', '$tarvik_own___syscall_ftruncate64'],
  __syscall_ftruncate64: function (fd, low, high) {
    TARVIK_FILES.wrote(fd);
    return tarvik_own___syscall_ftruncate64(fd, low, high);
  },

  // flock for web_locks.cpp: 0 when the lock is this opening's, 1 while
  // another tab holds it (the program waits and asks again, as for
  // another program's lock). It lasts until the close.
  tarvik_web_flock__deps: ['$TARVIK_FILES'],
  tarvik_web_flock: function (fd, operation) {
    var LOCK_UN = 8;
    // Whatever the call does, it goes through handleSleep: when it slept,
    // the same call is made again to rewind, and must find it there.
    return Asyncify.handleSleep(function (wakeUp) {
      var stream = FS.getStream(fd);
      var drive = TARVIK_FILES.drive();
      if (!stream || !drive || !FS.isFile(stream.node.mode) || operation & LOCK_UN || stream.tarvikLock) {
        wakeUp(0);
        return;
      }
      drive.locking(FS.getPath(stream.node)).then(
        function (lock) {
          if (lock) stream.tarvikLock = lock;
          wakeUp(lock ? 0 : 1);
        },
        function () {
          wakeUp(0);
        },
      );
    });
  },

  fd_close__deps: ['$TARVIK_FILES', '$tarvik_own_fd_close'],
  fd_close: function (fd) {
    var ENOSPC = 51; // WASI's number, which emscripten's libc uses
    return Asyncify.handleSleep(function (wakeUp) {
      var stream = FS.getStream(fd);
      var drive = TARVIK_FILES.drive();
      var file = stream && drive && FS.isFile(stream.node.mode) ? stream : null;
      var result = tarvik_own_fd_close(fd);
      if (!file) {
        wakeUp(result);
        return;
      }
      var facts = { wrote: !!file.tarvikWrote, made: !!file.tarvikMade, lock: file.tarvikLock || null };
      drive.closed(file.node, facts).then(
        function (kept) {
          wakeUp(kept ? result : ENOSPC);
        },
        function () {
          wakeUp(ENOSPC);
        },
      );
    });
  },

  $TARVIK_FILES__deps: ['$FS'],
  $TARVIK_FILES: {
    drive: function () {
      return Module['tarvikHost'] && Module['tarvikHost'].drive;
    },
    wrote: function (fd) {
      var stream = FS.getStream(fd);
      if (stream) stream.tarvikWrote = true;
    },
  },
});
