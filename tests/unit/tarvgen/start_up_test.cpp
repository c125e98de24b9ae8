// The generator's start: identification number, header lines, working screen.
#include <gtest/gtest.h>

#include "fakes/program_runner.h"
#include "support/console/number_text.h"
#include "tarvgen/identification.h"
#include "tarvgen/start_up.h"

namespace tarvgen {
namespace {

using tarvik::testing::program_result;
using tarvik::testing::row_text;
using tarvik::testing::run_program_in;
using tarvik::testing::scripted_keyboard;
using tarvik::testing::temp_folder;

// Each row is traced from the clock to the printed number. A state of 12820163 divided by 2^24 is
// about 0.76414126; a thousand million times that, rounded to the nearest float, is 764141248.
TEST(identification, worked_examples) {
  struct example {
    tarvik::time_of_day time;
    float seconds;
    // A new generator's low byte is zero and reseeding keeps it, so at midnight the state becomes
    // 0.
    std::uint32_t reseeded;
    std::uint32_t drawn;
    float number;
    const char* written;
  };
  for (const example& e :
       {example{{0, 0, 0, 0}, 0.0f, 0, 12820163, 764141248.0f, " 7.641412E+08"},
        example{{12, 0, 0, 50}, 43200.5f, 0x58F500, 13418435, 799801024.0f, " 7.99801E+08"}}) {
    SCOPED_TRACE(e.written);
    number_generator generator;
    const float seconds = clock_seconds(e.time);
    EXPECT_EQ(seconds, e.seconds);
    reseed_generator(generator, seconds);
    EXPECT_EQ(generator.state, e.reseeded);
    // Drawing advances the state first, and the number belongs to the new state, so the order of
    // these checks matters.
    const float number = draw_identification_number(generator);
    EXPECT_EQ(generator.state, e.drawn);
    EXPECT_EQ(number, e.number);
    // The text has at most seven significant digits, a blank in the sign's place and no trailing
    // zeros: 7.998010 becomes 7.99801.
    EXPECT_EQ(tarvik::number_text(number), e.written);
  }
}

// Only the bits above the low byte come from the seconds, so the result still depends on the state
// before: 0x1234AB becomes 0x0000AB.
TEST(identification, reseeding_keeps_the_low_byte) {
  number_generator generator{0x1234AB};
  reseed_generator(generator, 0.0);
  EXPECT_EQ(generator.state, 0x0000ABu);
}

// Near 86400 neighbouring floats are 1/128 apart, so rounding twice could land on a neighbour;
// hence the exact comparison.
TEST(identification, clock_seconds_rounds_the_hundredths_once) {
  EXPECT_EQ(clock_seconds({23, 59, 59, 99}), 86399.99f);
  EXPECT_EQ(clock_seconds({0, 0, 0, 1}), 0.01f);
}

TEST(start_up, writes_the_header_and_shows_the_blue_screen) {
  temp_folder folder;
  folder.write("OUT.BAS", "old contents that must go\r\n");
  // The first line answers the file name question, its outer blanks echoed but not part of the
  // name; the second is typed on the working screen and ends the run.
  auto keys = scripted_keyboard::with_lines({"  out.bas  ", "system"});
  program_result result =
      run_program_in(folder, keys, start_up, "tarvgen", {.time = {12, 0, 0, 50}});
  EXPECT_EQ(result.status, 0);
  // The clock of 12:00:00.50 is the second worked example, which fixes the I.D. number.
  EXPECT_EQ(folder.read("OUT.BAS"), "'Tarvik_1 compiler version 0.72\r\n'I.D.# 7.99801E+08 \r\n");
  const std::string& plain = result.plain;
  EXPECT_EQ(plain.rfind("Tarvik_1 compiler version 0.72\n", 0), 0u) << plain;
  EXPECT_NE(plain.find("\n\nFile name?  out.bas  \nFormatting....\nDone\nsystem\n"),
            std::string::npos)
      << plain;
  // The working screen: light green on blue everywhere, row 25 included.
  EXPECT_EQ(row_text(result.screen, 1).substr(0, 7), "system ");
  for (int row : {1, 12, 25}) EXPECT_EQ(result.screen.at(row, 40).attribute, 0x1A);
}

// A disk that takes part of the header: the file is left empty, never with a
// torn first line, and the old contents are in the BAK.
TEST(start_up, a_header_cut_short_is_cut_back_whole) {
  temp_folder folder;
  folder.write("OUT.BAS", "old work\r\n");
  auto keys = scripted_keyboard::with_lines({"out.bas", "system"});
  // The first header line takes 33 bytes with its line end, so room for 20 runs out inside it.
  program_result result = run_program_in(folder, keys, start_up, "tarvgen", {.write_room = 20});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.plain.find("Formatting....\n\nDisk full in module tarvgen"), std::string::npos)
      << result.plain;
  EXPECT_EQ(folder.read("OUT.BAS"), "");
  EXPECT_EQ(folder.read("OUT.BAK"), "old work\r\n");
  EXPECT_EQ(result.handles_left, 0u);
}

// The comma makes two fields where one is wanted, so the whole reply is dropped, not just the part
// after the comma.
TEST(start_up, a_reply_with_a_comma_is_asked_again) {
  temp_folder folder;
  auto keys = scripted_keyboard::with_lines({"a,b", "OUT.BAS", "system"});
  program_result result = run_program_in(folder, keys, start_up);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.plain.find("File name?a,b\n\nRedo from start\nFile name?OUT.BAS\n"),
            std::string::npos)
      << result.plain;
  EXPECT_TRUE(folder.exists("OUT.BAS"));
}

TEST(start_up, a_bad_name_ends_after_formatting_without_a_file) {
  temp_folder folder;
  auto keys = scripted_keyboard::with_lines({"verylongname.txt"});
  program_result result = run_program_in(folder, keys, start_up);
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.plain.find("Formatting....\n\nBad file name in module tarvgen at address "),
            std::string::npos)
      << result.plain;
  // The twelve-letter name is refused, not cut to eight letters and created.
  EXPECT_FALSE(folder.exists("VERYLONG.TXT"));
}

TEST(start_up, the_banner_is_yellow_on_black) {
  temp_folder folder;
  // With no input the run ends at the question, which leaves the banner on the screen before the
  // working screen replaces it.
  auto keys = scripted_keyboard::with_lines({});
  program_result result = run_program_in(folder, keys, start_up);
  EXPECT_EQ(result.status, 255);  // input ended at the file name
  EXPECT_EQ(row_text(result.screen, 1).substr(0, 30), "Tarvik_1 compiler version 0.72");
  EXPECT_EQ(result.screen.at(1, 1).attribute, 0x0E);
  EXPECT_EQ(row_text(result.screen, 4).substr(0, 10), "File name?");
}

}  // namespace
}  // namespace tarvgen
