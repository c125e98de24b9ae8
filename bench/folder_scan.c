/* The floor for a new output name in a large folder: one scan of the folder
 * (readdir) for an entry that differs from the name only in letter case, as
 * any program that finds names case-insensitively must make, then the file
 * made with its two header lines. Usage: folder_scan NAME (in the folder). */
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

static const char header[] = "'Tarvik_1 compiler version 0.72\r\n'I.D.# 1234 \r\n";

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* name = argv[1];
  DIR* folder = opendir(".");
  if (folder == 0) return 1;
  int found = 0;
  for (const struct dirent* entry; (entry = readdir(folder)) != 0;) {
    if (!found && strcasecmp(entry->d_name, name) == 0) found = 1;
  }
  closedir(folder);
  if (found) return 1; /* the name is meant to be new */
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 || write(fd, header, sizeof header - 1) != sizeof header - 1) return 1;
  return close(fd) == 0 ? 0 : 1;
}
