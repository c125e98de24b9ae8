#pragma once
// Where the programs find a test's folder on their host. On Linux drive C:'s
// root is the folder; on Windows (under Wine, where Z: is "/") the folder is
// the current directory of drive Z:, named by the drive letter alone.
#include <string>
#include <utility>

namespace scripted {

// A configuration line written for Linux's drive C:, for the host's drive.
inline std::string on_host(std::string config) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  const std::pair<std::string, std::string> forms[] = {
      {"C:\\", "Z:"}, {"c:\\", "z:"}, {"C:", "Z:"}};
  for (const auto& [linux_form, windows_form] : forms) {
    for (std::size_t at = config.find(linux_form); at != std::string::npos;
         at = config.find(linux_form, at)) {
      config.replace(at, linux_form.size(), windows_form);
    }
  }
#endif
  return config;
}

}  // namespace scripted
