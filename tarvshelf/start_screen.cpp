#include "tarvshelf/start_screen.h"

#include <string>

#include "support/console/console.h"
#include "support/input/read_input.h"
#include "support/errors/run_time_error.h"
#include "support/files/name_rules.h"
#include "support/files/text_files.h"
#include "support/platform/host_files.h"

namespace tarvshelf {

using namespace tarvik;

std::string drive_current_directory(std::string_view spec) {
  host_files& host = the_host_files();
  char drive = host.current_drive();
  if (!spec.empty()) {
    // Only the first character counts: "d:\lib" selects drive D, an empty spec keeps the current
    // drive, and "*.tvk" raises an error.
    const char first = spec.front();
    if (first >= 'a' && first <= 'z') {
      drive = static_cast<char>(first - 'a' + 'A');
    } else if (first >= 'A' && first <= 'Z') {
      drive = first;
    } else {
      raise_error(run_time_error::illegal_function_call);
    }
  }
  if (!host.drive_exists(drive)) raise_error(run_time_error::device_unavailable);
  return std::string(1, drive) + ":\\" + host.current_directory(drive);
}

std::string first_matching_file(std::string_view pattern) {
  host_files& host = the_host_files();
  return host.first_match(search_path(pattern, host));
}

void start_screen() {
  open_file(configuration_file, program_channel, file_mode::input);
  select_file_input(program_channel);
  const std::string config_line = read_file_line();
  close_files();

  clear_screen();
  set_colours(10, 1);
  clear_screen();
  print_text("Tarvik 1 Librarian", line_end::yes);
  print_text("", line_end::yes);
  set_colours(12);
  print_text("Tarvik 1 libraries (note: to change the directory open 'tvk.txt')", line_end::yes);
  print_text("", line_end::yes);
  set_colours(13);
  const std::string directory_text = drive_current_directory(config_line);
  const std::string first_file_text = first_matching_file(config_line);
  print_text("Directory:", line_end::yes);
  print_text(directory_text, line_end::yes);
  print_text("Files:", line_end::yes);
  print_text(first_file_text, line_end::yes);
  print_text("", line_end::yes);
  set_colours(10, 1);
  print_text("1.New library", line_end::yes);
  print_text("2.Quit", line_end::yes);
  const float menu_choice = read_number("", question_mark::added);
  if (menu_choice == 2.0f) end_program();
}

}  // namespace tarvshelf
