// tmux with a private server socket and configuration (no status line, so
// the window is the whole terminal its client runs in).
#include "terminals/multiplexer.h"
#include "fakes/script_file.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

// Each control command is a short-lived tmux process that finds the server through socket_, so the
// methods can be const. They succeed only once the client script has started the server.
class tmux_session : public multiplexer {
 public:
  tmux_session(const fs::path& folder, const std::filesystem::path& window_program)
      : folder_(folder), socket_(folder / "tmux-socket") {
    write_text_file(folder / "tmux.conf",
                    "set -g status off\nset -g default-terminal tmux-256color\n");
    // The configuration is named relative to the working directory, so the script must be started
    // in the folder. With exec, tmux takes the place of the shell, and its exit is the script's.
    write_text_file(folder / "start-tmux",
                    "#!/bin/sh\n"
                    "export HOME=" +
                        shell_quoted(folder.string()) +
                        " LC_ALL=C.UTF-8\n"
                        "exec tmux -u -S " +
                        shell_quoted(socket_.string()) + " -f tmux.conf new-session -s tarvik -c " +
                        shell_quoted(folder.string()) + " " +
                        shell_quoted(window_program.string()) + "\n",
                    true);
  }

  fs::path client_script() const override { return folder_ / "start-tmux"; }

  command_result type(std::string_view text) const override {
    // With -l the text is typed literally: "Enter" arrives as five letters, not as the key.
    return run_command(control() + "send-keys -t tarvik -l " + shell_quoted(text));
  }
  command_result press_enter() const override {
    return run_command(control() + "send-keys -t tarvik Enter");
  }
  command_result press_ctrl_c() const override {
    return run_command(control() + "send-keys -t tarvik C-c");
  }

  std::optional<std::vector<std::string>> text_rows() const override { return capture(""); }
  std::optional<std::vector<std::string>> coloured_rows() const override { return capture("-e "); }

  // Ends only the server on this socket; the result is dropped, so a server already gone does no
  // harm.
  void stop() const override { run_command(control() + "kill-server"); }

 private:
  std::string control() const { return "tmux -S " + shell_quoted(socket_.string()) + " "; }

  std::optional<std::vector<std::string>> capture(const std::string& options) const {
    // -p prints the dump to standard output, where run_command collects it. Error messages land in
    // the same string, so the status is checked before it is split into rows.
    const command_result dump = run_command(control() + "capture-pane -t tarvik -p " + options);
    if (dump.status != 0) return {};
    return rows_of(dump.output);
  }

  fs::path folder_;
  fs::path socket_;
};

}  // namespace

std::unique_ptr<multiplexer> tmux(const std::filesystem::path& folder,
                                  const std::filesystem::path& window_program) {
  return std::make_unique<tmux_session>(folder, window_program);
}

}  // namespace tarvik::testing
