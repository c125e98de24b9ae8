#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "support/errors/run_time_error.h"

namespace tarvik {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 22> messages = {{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {80, "Feature removed"},
}};

}  // namespace

std::string_view error_message(int number) {
  for (const auto& [known, text] : messages) {
    if (known == number) return text;
  }
  return "Unprintable error";
}

// The segment is a hash of the source file's own name (not its folder, so the
// address is the same in every build tree), the offset its line.
std::string error_address(const std::source_location& where) {
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (char c : file) {
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  }
  unsigned segment = (hash ^ (hash >> 16)) & 0xFFFF;
  unsigned offset = where.line() & 0xFFFF;
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

[[noreturn]] void raise_error(int number, const std::source_location& where) {
  throw program_end{end_kind::error, number, error_address(where)};
}

[[noreturn]] void end_program() { throw program_end{end_kind::normal, 0, {}}; }

[[noreturn]] void break_end() { throw program_end{end_kind::break_key, 0, {}}; }

[[noreturn]] void signal_end(int signal_number) {
  throw program_end{end_kind::signal, signal_number, {}};
}

}  // namespace tarvik
