// Cost of reading a large file item by item and line by line.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "fakes/temp_folder.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"
#include "support/platform/posix/posix_files.h"
#include "support/runtime/run_time.h"

namespace tarvik {
namespace {

// One megabyte of library-like lines: plain, quoted, with commas and blanks.
class large_file {
 public:
  // The stream is local, so it is flushed and closed when the constructor returns, before a reader
  // can open the file. Binary mode keeps each \r\n exactly as spelled.
  large_file() {
    std::ofstream out(folder_.path() / "BIG.TXT", std::ios::binary);
    const char* lines[] = {"print \"Hello world\"\r\n", "  for i = 1 to 10  \r\n",
                           "color 14, 1\r\n", "\"a, quoted item\" , next\r\n", "\r\n"};
    // The size is tested only between rounds of five lines, so the last round is always whole. A
    // round is 82 bytes, and the loop stops after 12788 of them at 1048616 bytes, 40 past the
    // megabyte.
    for (std::size_t written = 0; written < (1u << 20);) {
      for (const char* line : lines) {
        out << line;
        written += std::char_traits<char>::length(line);
      }
    }
  }
  std::string folder() const { return folder_.path().string(); }

 private:
  testing::temp_folder folder_;
};

template <typename Read>
void read_whole_file(benchmark::State& state, Read read) {
  // The file is built once, outside the timed loop.
  large_file file;
  posix_files host(file.folder());
  run_time session;
  session.devices.files = &host;
  run_time_scope installed(session);
  std::int64_t items = 0;
  for (auto _ : state) {
    // Each pass starts from a default table and opens the file anew, so reading begins again at
    // the first byte. Opening and closing are part of the measured time.
    session.files = open_file_table{};
    open_file("BIG.TXT", 1, file_mode::input);
    try {
      // Only the exception leaves this loop; the call that throws is not counted as an item.
      for (;;) {
        benchmark::DoNotOptimize(read());
        ++items;
      }
    } catch (const program_end&) {
      // the end of the data: error 62
    }
    close_files();
  }
  // Items are already summed over the passes, while the bytes are per pass and need multiplying.
  state.SetItemsProcessed(items);
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}

void bench_read_file_item(benchmark::State& state) {
  read_whole_file(state, [] {
    select_file_input(1);
    std::string item = read_file_item();
    end_file_input();
    return item;
  });
}

void bench_read_file_line(benchmark::State& state) {
  read_whole_file(state, [] {
    select_file_input(1);
    return read_file_line();
  });
}

BENCHMARK(bench_read_file_item)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_read_file_line)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvik
