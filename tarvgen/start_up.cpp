#include "tarvgen/start_up.h"

#include <string>

#include "support/console/console.h"
#include "support/input/read_input.h"
#include "support/files/text_files.h"
#include "support/platform/clock.h"
#include "tarvgen/command_loop.h"
#include "tarvgen/identification.h"
#include "tarvgen/program_state.h"

namespace tarvgen {

using namespace tarvik;

void start_up() {
  program_state state;
  number_generator generator;
  // The number comes from the time of day at start; it is told once the
  // first screen waits for the name, so that a host's look at its time zone
  // does not hold that screen back.
  const clock_moment started = the_clock().take_moment();

  clear_screen();
  set_colours(14);
  print_text(banner, line_end::yes);
  print_text("BASIC source generator: type a command word, or system to leave", line_end::yes);
  print_text("", line_end::yes);
  state.output_file_name = read_text("File name?");
  const float clock_value = clock_seconds(the_clock().time_of_day_at(started));
  reseed_generator(generator, clock_value);
  state.identification_number = draw_identification_number(generator);
  print_text("Formatting....", line_end::yes);

  // A second start with the same name, after a mistake, keeps the work.
  open_output_keeping_backup(state.output_file_name, program_channel);
  select_file_output(program_channel);
  write_file_text(std::string("'") + banner);
  end_file_line();
  select_file_output(program_channel);
  write_file_text("'I.D.#");
  write_file_number(state.identification_number);
  end_file_line();
  close_files();

  print_text("Done", line_end::yes);
  clear_screen();
  set_colours(10, 1);
  clear_screen();
  command_loop(state);
}

}  // namespace tarvgen
