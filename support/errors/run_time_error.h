#pragma once
// Run-time errors and the three ways a program ends. None of the operations
// returns: each unwinds to run_program, which closes the files, shows what the
// end asks for, puts the terminal back and hands over the exit status.
#include <source_location>
#include <string>
#include <string_view>

#include "support/errors/error_numbers.h"

namespace tarvik {

enum class end_kind { normal, error, break_key, signal };

// What unwinds. Only run_program catches it.
struct program_end {
  end_kind kind = end_kind::normal;
  int error_number = 0;   // for an error end
  std::string address;    // "XXXX:XXXX" for an error
  int signal_number = 0;  // for a signal end
  // The file an error is about, as the program named it; "" for none. Only
  // the standard error's line tells it: the report keeps its old form.
  std::string file;
};

// The message of an error number; "Unprintable error" when it has none
// (a number can come from outside the list, as a program end carries it).
std::string_view error_message(int number);

// A stable address for a place in the program, "XXXX:XXXX".
std::string error_address(const std::source_location& where);

[[noreturn]] void raise_error(run_time_error error,
                              const std::source_location& where = std::source_location::current());
[[noreturn]] void end_program();
[[noreturn]] void break_end();
// A signal that ends the program (SIGHUP, SIGTERM, SIGINT or SIGQUIT, or an
// end of the Windows console): close the files, restore, exit 128 + the signal.
[[noreturn]] void signal_end(int signal_number);

}  // namespace tarvik
