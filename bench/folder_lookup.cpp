// What a new output name costs tarvgen in a folder of 100, 10,000 and
// 200,000 files, against one scan of the folder (bench/folder_scan.c: readdir
// to the end, then the file made with its header), side by side: 9 rounds
// each, the order alternated, the median taken. Each run is a whole
// process: tarvgen is given the name and "system" on its standard input.
//
// Before each run the files of the last run are removed, and the run starts
// once the file system's clock has ticked past that change, as in a folder
// a person works in (not changed in the same few milliseconds).
//
// Usage: folder_lookup [tarvgen] [another tarvgen to set beside it]
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "timing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tarvik::bench::median;
using tarvik::bench::milliseconds_since;

struct cost {
  double wall_ms;
  double cpu_ms;  // user + system
};

// Runs `program` with `arguments` in `folder`, standard input from `input`
// (or /dev/null), output thrown away.
cost run(const std::string& program, const std::vector<std::string>& arguments,
         const fs::path& folder, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + program);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage used{};
  if (wait4(child, &status, 0, &used) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(program + " failed");
  const double wall = milliseconds_since(start);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {wall, ms(used.ru_utime) + ms(used.ru_stime)};
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes what a run made, then lets the coarse clock pass the folder's
// change time.
void reset(const fs::path& folder) {
  for (const char* name : {"OUT.BAS", "OUT.BAK", "FLOOR.BAS"}) fs::remove(folder / name);
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) throw std::runtime_error("folder gone");
  for (timespec now{};
       clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && !before(status.st_mtim, now);) {
  }
}

void fill(const fs::path& folder, int files) {
  fs::create_directories(folder);
  char name[32];
  for (int i = 0; i < files; ++i) {
    std::snprintf(name, sizeof name, "F%07d.TXT", i);
    const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot fill the folder");
    ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string generator = fs::absolute(argc > 1 ? argv[1] : TARVGEN_PATH).string();
  const std::string other = argc > 2 ? fs::absolute(argv[2]).string() : std::string();
  constexpr int rounds = 9;
  const fs::path work = fs::temp_directory_path() / ("folder_lookup." + std::to_string(getpid()));
  try {
    fs::create_directories(work);
    const std::string script = (work / "script").string();
    if (FILE* out = std::fopen(script.c_str(), "w")) {
      std::fputs("OUT.BAS\nsystem\n", out);
      std::fclose(out);
    }
    std::printf("a new name: %s against one scan (%s), median of %d rounds, in turns\n",
                generator.c_str(), FOLDER_SCAN_PATH, rounds);
    if (!other.empty()) std::printf("beside it: %s\n", other.c_str());
    std::printf("\n%-8s %12s %12s %7s %12s %12s %7s", "files", "tarvgen ms", "scan ms", "ratio",
                "tarvgen cpu", "scan cpu", "ratio");
    if (!other.empty()) std::printf(" %12s %7s", "other ms", "ratio");
    std::printf("\n");
    for (int files : {100, 10'000, 200'000}) {
      const fs::path folder = work / std::to_string(files);
      fill(folder, files);
      std::vector<double> ours_wall, ours_cpu, floor_wall, floor_cpu, other_wall;
      auto ours = [&] {
        reset(folder);
        const cost c = run(generator, {}, folder, script);
        ours_wall.push_back(c.wall_ms);
        ours_cpu.push_back(c.cpu_ms);
      };
      auto floor = [&] {
        reset(folder);
        const cost c = run(FOLDER_SCAN_PATH, {"FLOOR.BAS"}, folder, "");
        floor_wall.push_back(c.wall_ms);
        floor_cpu.push_back(c.cpu_ms);
      };
      auto theirs = [&] {
        if (other.empty()) return;
        reset(folder);
        other_wall.push_back(run(other, {}, folder, script).wall_ms);
      };
      for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
          ours();
          floor();
          theirs();
        } else {
          theirs();
          floor();
          ours();
        }
      }
      const double w = median(ours_wall), fw = median(floor_wall);
      const double c = median(ours_cpu), fc = median(floor_cpu);
      std::printf("%-8d %12.2f %12.2f %7.2f %12.2f %12.2f %7.2f", files, w, fw, w / fw, c, fc,
                  c / fc);
      if (!other.empty()) {
        const double o = median(other_wall);
        std::printf(" %12.2f %7.2f", o, o / fw);
      }
      std::printf("\n");
      std::fflush(stdout);
      fs::remove_all(folder);
    }
    fs::remove_all(work);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "folder_lookup: %s\n", failure.what());
    fs::remove_all(work);
    return 1;
  }
  return 0;
}
