#pragma once
// Every run-time error the support layer and the programs raise, by name.
// The one list below gives both the enumeration and the message table, so a
// number cannot lack its message or have two; the numbers are the ones the
// programs report, so they must not change.
#include <array>
#include <cstddef>
#include <string_view>

namespace tarvik {

// name, number, message; in the order of the numbers.
// clang-format off
#define TARVIK_RUN_TIME_ERRORS(row)                           \
  row(illegal_function_call, 5, "Illegal function call")      \
  row(overflow, 6, "Overflow")                                \
  row(out_of_string_space, 14, "Out of string space")         \
  row(device_timeout, 24, "Device timeout")                   \
  row(device_fault, 25, "Device fault")                       \
  row(out_of_paper, 27, "Out of paper")                       \
  row(bad_file_name_or_number, 52, "Bad file name or number") \
  row(file_not_found, 53, "File not found")                   \
  row(bad_file_mode, 54, "Bad file mode")                     \
  row(file_already_open, 55, "File already open")             \
  row(device_io_error, 57, "Device I/O error")                \
  row(disk_full, 61, "Disk full")                             \
  row(input_past_end_of_file, 62, "Input past end of file")   \
  row(bad_file_name, 64, "Bad file name")                     \
  row(too_many_files, 67, "Too many files")                   \
  row(device_unavailable, 68, "Device unavailable")           \
  row(permission_denied, 70, "Permission denied")             \
  row(disk_not_ready, 71, "Disk not ready")                   \
  row(disk_media_error, 72, "Disk-media error")               \
  row(path_file_access_error, 75, "Path/File access error")   \
  row(path_not_found, 76, "Path not found")                   \
  row(feature_removed, 80, "Feature removed")
// clang-format on

#define TARVIK_ERROR_ENUMERATOR(name, number, text) name = number,
enum class run_time_error : int { TARVIK_RUN_TIME_ERRORS(TARVIK_ERROR_ENUMERATOR) };
#undef TARVIK_ERROR_ENUMERATOR

struct error_text {
  run_time_error error;
  std::string_view message;
};

#define TARVIK_ERROR_TEXT(name, number, text) error_text{run_time_error::name, text},
inline constexpr std::array error_texts{TARVIK_RUN_TIME_ERRORS(TARVIK_ERROR_TEXT)};
#undef TARVIK_ERROR_TEXT

constexpr int error_number(run_time_error error) { return static_cast<int>(error); }

namespace error_list_checks {
// Strictly rising numbers: sorted, and no number named twice.
constexpr bool numbers_rise() {
  for (std::size_t i = 1; i < error_texts.size(); ++i) {
    if (error_number(error_texts[i - 1].error) >= error_number(error_texts[i].error)) return false;
  }
  return true;
}
constexpr bool messages_present() {
  for (const error_text& row : error_texts) {
    if (row.message.empty()) return false;
  }
  return true;
}
}  // namespace error_list_checks
static_assert(error_list_checks::numbers_rise(), "error numbers must rise, each once");
static_assert(error_list_checks::messages_present(), "every error needs its message");
#undef TARVIK_RUN_TIME_ERRORS

}  // namespace tarvik
