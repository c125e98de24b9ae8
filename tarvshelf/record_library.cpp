#include "tarvshelf/record_library.h"

#include "support/console/console.h"
#include "support/input/read_input.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"

namespace tarvshelf {

using namespace tarvik;

void record_library(librarian_state& state) {
  state.line_count = 0;
  read_input("File name (ex. filname.tvk)? ", false, state.library_name);
  print_text("NOTE: The library must be 10 lines or it will cause errors in the program", true);
  while (state.line_count != lines_per_library) {
    state.line_count += 1;
    print_text("                                 Line ", false);
    print_number(state.line_count, true);
    read_input("", true, state.line_text);
    if (state.line_text == "quit") end_program();
    // The name is only tested here, at the first write: open, write, close.
    open_file(state.library_name, program_channel, file_mode::append);
    select_file_output(program_channel);
    write_file_text(state.line_text);
    end_file_line();
    close_files();
    if (state.line_count == lines_per_library) print_text("Exit code 244: 10 lines", true);
  }
}

}  // namespace tarvshelf
