// The programs started in folders the user never typed: one named like a
// Windows device, one whose path is 128 characters long. Only typed names
// meet the device names and the length limit, so both start as in any
// folder. On Linux the start folder is the root anyway: one transcript.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scripted/host_drive.h"
#include "scripted/run_binary.h"

namespace {

using scripted::after_header;
using scripted::folder;
using scripted::on_host;
using scripted::run_binary;

TEST(start_folders, a_folder_named_like_a_device_is_just_a_folder) {
  folder here;
  std::filesystem::create_directories(here.path() / "x" / "con" / "aux");
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\nsystem\n", {.start_in = "x/con/aux"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(after_header(here.read("x/con/aux/OUT.BAS")), "cls\r\n");
}

TEST(start_folders, a_folder_of_128_characters_takes_short_names) {
  folder here;
  // Under Wine the folder is Z:\ and the path without its first "/": the
  // folder below it makes that 128 characters.
  const std::string base = here.path().string();
  ASSERT_LT(base.size(), 120u) << "the temporary folder's path is too long for this test";
  const std::string deep(128 - base.size(), 'd');
  std::filesystem::create_directory(here.path() / deep);
  here.write(deep + "/tvk.txt", on_host("C:*.TVK\r\n"));
  here.write(deep + "/ONE.TVK", "cls\r\n");

  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\nsystem\n", {.start_in = deep});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(after_header(here.read(deep + "/OUT.BAS")), "cls\r\n");

  result = run_binary(TARVSHELF_PATH, here, "2\n", {.start_in = deep});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("\nFiles:\nONE.TVK\n"), std::string::npos) << result.output;
}

}  // namespace
