#pragma once
// Small files a test writes for the programs it starts: shell scripts and
// configuration.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace tarvik::testing {

// Writes `text` to `file`; as an executable script when `executable`.
inline void write_text_file(const std::filesystem::path& file, std::string_view text,
                            bool executable = false) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  if (executable) {
    using std::filesystem::perms;
    std::filesystem::permissions(file, perms::owner_all | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec);
  }
}

}  // namespace tarvik::testing
