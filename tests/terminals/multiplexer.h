#pragma once
// A terminal multiplexer as a user runs it: its client in the test's
// pseudo-terminal (libvterm is the terminal it draws on), one program in its
// only window, and the multiplexer's own commands to type into that window
// and to dump what the window holds.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminals/shell_command.h"

namespace tarvik::testing {

class multiplexer {
 public:
  virtual ~multiplexer() = default;

  // The program to start in the pseudo-terminal: a script in the folder that
  // starts the client with the window command.
  virtual std::filesystem::path client_script() const = 0;
  // Keys into the window, as the multiplexer's own command types them.
  virtual command_result type(std::string_view text) const = 0;
  virtual command_result press_enter() const = 0;
  virtual command_result press_ctrl_c() const = 0;
  // The window's rows as the multiplexer keeps them, trailing blanks cut;
  // nothing when its dump could not be had.
  virtual std::optional<std::vector<std::string>> text_rows() const = 0;
  // The rows with the escape sequences of their colours, where the
  // multiplexer can dump them.
  virtual std::optional<std::vector<std::string>> coloured_rows() const = 0;
  // Ends the multiplexer and whatever still runs in it.
  virtual void stop() const = 0;
};

// A private server in `folder` (its sockets and configuration there too)
// whose window runs `window_program` in `folder`. GNU screen leaves erased
// cells in the terminal's default background unless `background_erase`
// (defbce on, TERM=screen-bce) is asked for.
std::unique_ptr<multiplexer> gnu_screen(const std::filesystem::path& folder,
                                        const std::filesystem::path& window_program,
                                        bool background_erase);
std::unique_ptr<multiplexer> tmux(const std::filesystem::path& folder,
                                  const std::filesystem::path& window_program);

// The rows of a text dump, trailing blanks cut.
std::vector<std::string> rows_of(std::string_view dump);

}  // namespace tarvik::testing
