// Pictures of the programs' real screens: runs a program in a pseudo-terminal,
// types the given lines one by one, and writes what the terminal then shows as
// an SVG image.
//
//   screenshot [--folder DIR] [--title TEXT] PROGRAM OUTPUT.svg [LINE...]
//
// Each LINE is typed and ended with Enter once the screen has settled. The
// program starts in DIR (default: the current folder) and is ended when the
// picture is taken.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "end_to_end/harness.h"
#include "screenshot/screen_picture.h"

namespace {

using namespace tarvik;
using namespace std::chrono_literals;

// Longer than any pause of the programs (the tone holds the screen about half
// a second), so that a settled screen is the one waiting for the next line.
constexpr auto quiet = 1200ms;
constexpr auto limit = 30s;

struct options {
  std::filesystem::path folder = std::filesystem::current_path();
  std::string title;
  std::filesystem::path program;
  std::filesystem::path output;
  std::vector<std::string> lines;
};

int usage() {
  std::fputs("usage: screenshot [--folder DIR] [--title TEXT] PROGRAM OUTPUT.svg [LINE...]\n",
             stderr);
  return 2;
}

bool parse(int argc, char** argv, options& wanted) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "--folder" || argument == "--title") && positional.empty()) {
      if (i + 1 >= argc) return false;
      const std::string value = argv[++i];
      if (argument == "--folder") {
        wanted.folder = value;
      } else {
        wanted.title = value;
      }
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() < 2) return false;
  // The program starts in its folder, so a relative path is made absolute first.
  wanted.program = std::filesystem::absolute(positional[0]);
  wanted.output = positional[1];
  wanted.lines.assign(positional.begin() + 2, positional.end());
  if (wanted.title.empty()) wanted.title = wanted.program.filename().string();
  return true;
}

int fail(const std::string& why, const testing::terminal_session& session) {
  std::fprintf(stderr, "screenshot: %s\nthe screen shows:\n", why.c_str());
  for (int row = 1; row <= session.screen().rows(); ++row) {
    std::fprintf(stderr, "|%s|\n", session.screen().row_text(row).c_str());
  }
  return 1;
}

int run(const options& wanted) {
  testing::terminal_session session{wanted.program, wanted.folder};
  if (!session.wait_until([&](const testing::emulator&) { return !session.output().empty(); },
                          limit) ||
      !session.settle(quiet, limit)) {
    return fail("the program drew nothing that settled", session);
  }
  for (const std::string& line : wanted.lines) {
    if (const auto end = session.wait_exit(0ms)) {
      return fail("the program ended (status " + std::to_string(end->status) +
                      ") before the line \"" + line + "\"",
                  session);
    }
    session.type(line);
    session.press(VTERM_KEY_ENTER);
    if (!session.settle(quiet, limit))
      return fail("no settled screen after \"" + line + "\"", session);
  }

  std::ofstream out(wanted.output, std::ios::binary | std::ios::trunc);
  out << screenshot::svg_of(screenshot::picture_of(session.screen()), wanted.title);
  out.close();
  if (!out) {
    std::fprintf(stderr, "screenshot: cannot write %s\n", wanted.output.c_str());
    return 1;
  }
  std::printf("screenshot: %s\n", wanted.output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  options wanted;
  if (!parse(argc, argv, wanted)) return usage();
  try {
    return run(wanted);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "screenshot: %s\n", failure.what());
    return 1;
  }
}
