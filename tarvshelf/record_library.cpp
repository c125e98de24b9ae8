#include "tarvshelf/record_library.h"

#include <string>

#include "support/console/console.h"
#include "support/input/read_input.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"

namespace tarvshelf {

using namespace tarvik;

void record_library() {
  float line_count = 0;
  const std::string library_name = read_text("File name (ex. filname.tvk)? ");
  print_text("NOTE: The library must be 10 lines or it will cause errors in the program",
             line_end::yes);
  while (line_count != lines_per_library) {
    line_count += 1;
    print_text("                                 Line ", line_end::no);
    print_number(line_count, line_end::yes);
    const std::string line_text = read_text("", question_mark::added);
    if (line_text == "quit") end_program();
    // The name is only tested here, at the first write: open, write, close.
    open_file(library_name, program_channel, file_mode::append);
    select_file_output(program_channel);
    write_file_text(line_text);
    end_file_line();
    close_files();
    if (line_count == lines_per_library) print_text("Exit code 244: 10 lines", line_end::yes);
  }
}

}  // namespace tarvshelf
