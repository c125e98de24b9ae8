#include "emulated_paths.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

const char* tarvik_emulated_path(const char* inside_build) {
  static const char* const build = [] {
    const char* named = std::getenv("TARVIK_EMULATED_BUILD");
    if (named == nullptr || *named == '\0') {
      std::fputs("TARVIK_EMULATED_BUILD names no cross build (see scripts/arm-test.sh)\n", stderr);
      std::exit(2);
    }
    return named;
  }();
  // Kept for the run: callers hold the pointers.
  static std::map<std::string, std::string> paths;
  auto [entry, added] = paths.try_emplace(inside_build);
  if (added) entry->second = std::string(build) + "/" + inside_build;
  return entry->second.c_str();
}
