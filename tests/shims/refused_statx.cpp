// Loaded into a program under test (LD_PRELOAD) to stand for a kernel or a
// sandbox without statx(): every call fails as an older kernel fails it.
#include <cerrno>

struct statx;

extern "C" int statx(int, const char*, int, unsigned int, struct statx*) {
  errno = ENOSYS;
  return -1;
}
