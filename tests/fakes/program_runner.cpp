#include "fakes/program_runner.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/console/console.h"
#include "support/platform/host/posix_files.h"
#include "support/runtime/run_program.h"

namespace tarvik::testing {

temp_folder::temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

temp_folder::~temp_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void temp_folder::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string temp_folder::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool temp_folder::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

program_result run_program_in(const temp_folder& folder, scripted_keyboard& keys,
                              void (*body)(), const char* module_name, run_options options) {
  memory_display screen_out;
  fixed_clock clock(options.time);
  posix_files files(folder.path().string());
  // Every run starts from a blank screen, as a fresh terminal would show.
  the_console().screen = text_screen{};
  program_result result;
  result.status = run_program(module_name,
                              {screen_out, keys, clock, files, options.consoles, options.consoles},
                              body);
  result.plain = screen_out.plain;
  result.screen = the_console().screen;
  result.bells = screen_out.bells;
  result.paused_milliseconds = clock.paused_milliseconds;
  return result;
}

}  // namespace tarvik::testing
