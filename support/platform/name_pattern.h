#pragma once
// The wildcard match of the file search, in the manner of eight-plus-three
// names: the pattern's name part and extension are matched separately
// against the host name split at its last dot.
#include <string_view>

namespace tarvik {

// Letters match in either case (the CP437 letters that have both, cp437.h). "*" matches any run of
// characters, "?" one character, and a "?" at the end of a part also matches nothing. A pattern
// without a dot matches only names without an extension; "*.*" matches
// every name, with or without a dot.
bool matches_pattern(std::string_view pattern, std::string_view name);

}  // namespace tarvik
