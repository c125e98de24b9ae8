// GNU screen with a private socket folder and configuration: neither the
// user's ~/.screenrc nor the system's /etc/screenrc (which sets a bell
// message and a status line) changes what the window shows. The window's
// TERM is screen's own choice for the terminal it runs in
// (screen.xterm-256color under the tests' xterm-256color): like every screen
// entry but screen-bce, it has no background colour erase.
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "terminals/multiplexer.h"
#include "fakes/script_file.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* session_name = "tarvik";

class gnu_screen_session : public multiplexer {
 public:
  gnu_screen_session(const fs::path& folder, const std::filesystem::path& window_program,
                     bool background_erase)
      : folder_(folder), sockets_(folder / "screen-sockets") {
    fs::create_directory(sockets_);
    fs::permissions(sockets_, fs::perms::owner_all);  // screen refuses a folder others may enter
    std::string rc = "startup_message off\nvbell off\n";
    if (background_erase) rc += "defbce on\nterm screen-bce\n";
    write_text_file(folder / "screenrc", rc);
    write_text_file(folder / "start-screen",
                    "#!/bin/sh\n"
                    "export SCREENDIR=" +
                        shell_quoted(sockets_.string()) +
                        " SYSSCREENRC=/dev/null HOME=" + shell_quoted(folder.string()) +
                        " LC_ALL=C.UTF-8\n"
                        "exec screen -U -c screenrc -S " +
                        session_name + " " + shell_quoted(window_program.string()) + "\n",
                    true);
  }

  fs::path client_script() const override { return folder_ / "start-screen"; }

  command_result type(std::string_view text) const override {
    return run_command(control() + "stuff " + shell_quoted(text));
  }
  command_result press_enter() const override { return run_command(control() + "stuff '^M'"); }
  command_result press_ctrl_c() const override { return run_command(control() + "stuff '^C'"); }

  std::optional<std::vector<std::string>> text_rows() const override {
    // hardcopy is done by the server after the command returns: wait for
    // the whole file.
    const fs::path copy = folder_ / "hardcopy";
    std::error_code ignored;
    fs::remove(copy, ignored);
    if (run_command(control() + "hardcopy " + shell_quoted(copy.string())).status != 0) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string previous;
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(copy, std::ios::binary);
      if (!in) continue;
      std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (!bytes.empty() && bytes == previous) return rows_of(bytes);
      previous = bytes;
    }
    return {};
  }

  // screen's hardcopy has no colours.
  std::optional<std::vector<std::string>> coloured_rows() const override { return {}; }

  void stop() const override { run_command(control() + "quit"); }

 private:
  std::string control() const {
    return "SCREENDIR=" + shell_quoted(sockets_.string()) + " screen -S " + session_name + " -X ";
  }

  fs::path folder_;
  fs::path sockets_;
};

}  // namespace

std::unique_ptr<multiplexer> gnu_screen(const std::filesystem::path& folder,
                                        const std::filesystem::path& window_program,
                                        bool background_erase) {
  return std::make_unique<gnu_screen_session>(folder, window_program, background_erase);
}

}  // namespace tarvik::testing
