// Loaded into a program under test (LD_PRELOAD) to stand for a file system
// that refuses locks: flock() fails as NFS without its lock service does,
// and with TARVIK_SHIM_NO_RECORD_LOCKS set the locks of fcntl() fail too.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

bool record_lock(int command) {
  return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK ||
         command == F_OFD_SETLKW;
}

using fcntl_call = int (*)(int, int, ...);

int forward(const char* name, int fd, int command, void* argument) {
  if (record_lock(command) && std::getenv("TARVIK_SHIM_NO_RECORD_LOCKS") != nullptr) {
    errno = ENOLCK;
    return -1;
  }
  auto next = reinterpret_cast<fcntl_call>(::dlsym(RTLD_NEXT, name));
  return next(fd, command, argument);
}

}  // namespace

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}

extern "C" int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return forward("fcntl", fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return forward("fcntl64", fd, command, argument);
}

// A 32-bit system's programs built with a 64-bit time_t (armhf here) call
// fcntl under this name. The shim itself is built without that setting, so
// that fcntl and fcntl64 above are the plain C library's names.
#if defined(__TIMESIZE) && __TIMESIZE == 32
extern "C" int __fcntl_time64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return forward("__fcntl_time64", fd, command, argument);
}
#endif
