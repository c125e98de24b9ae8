#pragma once
// Small files a test writes for the programs it starts: shell scripts and
// configuration.
#include <filesystem>
#include <string_view>

namespace tarvik::testing {

// Writes `text` to `file`; as an executable script when `executable`.
void write_text_file(const std::filesystem::path& file, std::string_view text,
                     bool executable = false);

}  // namespace tarvik::testing
