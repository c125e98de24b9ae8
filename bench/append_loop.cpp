// The floor for a scripted generator run: open a file for appending, take
// its lock, write one line, close it, as many times as the script has
// commands. That is what any program must do to append a whole line beside
// other writers.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: append_loop FILE COUNT\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const char line[] = "cls\r\n";
  for (int i = 0; i < count; ++i) {
    int fd = ::open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
        ::write(fd, line, sizeof line - 1) != sizeof line - 1)
      return 1;
    ::close(fd);
  }
  return 0;
}
