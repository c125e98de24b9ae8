#pragma once
// The name rules: how a typed file name becomes a full drive path.
#include <string>
#include <string_view>

namespace tarvik {

class host_files;

struct name_rule_options {
  bool recognise_devices = true;  // "KYBD:", "PIPE:" and their kin
  bool allow_wildcards = false;   // "*" and "?" copied as typed (the file search)
};

inline constexpr int longest_path = 129;

// The full path ("C:\DIR\NAME.EXT"). Raises 64, 68 (and 80 for "PIPE:").
std::string full_path(std::string_view name, host_files& host, name_rule_options options = {});

// The search path of the librarian's file search: the rules without devices,
// wildcards allowed, and "*.*" appended when the path ends in a separator.
// Raises 64 and 68.
std::string search_path(std::string_view pattern, host_files& host);

// Whether two full paths name the same file: "\" and "/" are the same
// separator, and letters match in either case (cp437.h).
bool same_path(std::string_view a, std::string_view b);

}  // namespace tarvik
