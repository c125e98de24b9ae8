#include <cstdint>
#include <cstdio>

#include "support/errors/run_time_error.h"

namespace tarvik {

std::string_view error_message(int number) {
  for (const auto& [known, text] : error_texts) {
    if (error_number(known) == number) return text;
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

[[noreturn]] void raise_error(run_time_error error, const std::source_location& where) {
  throw program_end{.kind = end_kind::error,
                    .error_number = error_number(error),
                    .address = error_address(where),
                    .signal_number = 0,
                    .file = {}};
}

[[noreturn]] void end_program() { throw program_end{}; }

[[noreturn]] void break_end() {
  program_end end;
  end.kind = end_kind::break_key;
  throw end;
}

[[noreturn]] void signal_end(int signal_number) {
  program_end end;
  end.kind = end_kind::signal;
  end.signal_number = signal_number;
  throw end;
}

}  // namespace tarvik
