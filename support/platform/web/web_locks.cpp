// flock in the browser: the page's tabs share drive C: as programs share a
// disk, and a file's lock is its Web Lock (host_library.js). The C
// library's own flock only pretends. Only LOCK_NB is asked for: a lock
// that another tab holds is waited for as the POSIX host waits for one.
#include <sys/file.h>

#include <cerrno>

extern "C" {

// 0: taken (or nothing to take), 1: another tab holds it.
int tarvik_web_flock(int fd, int operation);

int flock(int fd, int operation) {
  if (tarvik_web_flock(fd, operation) == 0) return 0;
  errno = EWOULDBLOCK;
  return -1;
}

}  // extern "C"
