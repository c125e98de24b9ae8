// The floor for a scripted generator run on Windows: open a file for
// appending, take a lock, write one line, close it, as many times as the
// script has commands; what any program must do to append a whole line
// beside other writers.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: append_loop FILE COUNT\n");
    return 2;
  }
  const std::string name = argv[1];
  const std::wstring wide(name.begin(), name.end());
  const int count = std::atoi(argv[2]);
  const char line[] = "cls\r\n";
  for (int i = 0; i < count; ++i) {
    HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    OVERLAPPED where{};
    where.Offset = 0xFFFFFFFE;
    where.OffsetHigh = 0x7FFFFFFF;
    DWORD put = 0;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) ||
        !WriteFile(file, line, sizeof line - 1, &put, nullptr) || put != sizeof line - 1)
      return 1;
    CloseHandle(file);
  }
  return 0;
}
