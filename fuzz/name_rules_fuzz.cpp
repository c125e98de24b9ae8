// Any typed name through the name rules, with and without device names and
// wildcards, and as the file search's pattern. A path that comes out starts
// with an existing drive and its root, is at most 129 characters beyond
// the drive's current directory, which counts as the root (129 in all from a
// typed root; a search path may have "*.*" beyond that), is upper case, made of allowed characters
// in components of at most eight plus three with no "." or "..", and the
// rules leave it as it is when it is typed again. A refused name is refused
// with 64, 68 or 80; 68 only for a drive or a device, 80 only for the pipe.
//
// The first input byte chooses the setting: bits 0-1 the options (or the
// search path), bits 2-4 the current directories; the rest is the name.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fakes/memory_host_files.h"
#include "support/errors/run_time_error.h"
#include "support/files/name_rules.h"

namespace tarvik::fuzz {
namespace {

using testing::memory_host_files;

constexpr int bad_file_name = error_number(run_time_error::bad_file_name);
constexpr int device_unavailable = error_number(run_time_error::device_unavailable);
constexpr int feature_removed = error_number(run_time_error::feature_removed);

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_forbidden(char c, bool wildcards) {
  if (static_cast<unsigned char>(c) < 32) return true;
  if (c == '*' || c == '?') return !wildcards;
  return std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

std::string upper(std::string_view text) {
  std::string out;
  for (char c : text) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

bool names_pipe(std::string_view name) {
  return name.size() >= 5 && name[4] == ':' && upper(name.substr(0, 4)) == "PIPE";
}

bool names_device(std::string_view name) {
  static constexpr std::string_view devices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                 "LPT1", "LPT2", "LPT3", "PIPE"};
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string head = upper(name.substr(0, 4));
  for (std::string_view device : devices) {
    if (head == device) return true;
  }
  return false;
}

void check_component(std::string_view component, const std::string& path) {
  if (component == "." || component == "..") fail("a dot component in " + shown(path));
  const std::size_t dot = component.find('.');
  const std::size_t name_length = dot == std::string_view::npos ? component.size() : dot;
  if (name_length == 0 && !component.empty()) {
    fail("a component that begins with a dot in " + shown(path));
  }
  if (name_length > 8) fail("a name part longer than eight in " + shown(path));
  if (dot != std::string_view::npos) {
    const std::string_view extension = component.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) {
      fail("two dots in a component of " + shown(path));
    }
    if (extension.size() > 3) fail("an extension longer than three in " + shown(path));
  }
}

// `completed`: a search path with "*.*" appended behind the rules' limit;
// `directory`: the current directory that the path may hold beyond it.
void check_path(const std::string& path, bool wildcards, bool completed, std::size_t directory) {
  const std::size_t limit =
      static_cast<std::size_t>(longest_path) + (completed ? 3 : 0) + directory;
  if (path.size() > limit) fail("path too long: " + shown(path));
  if (path.size() < 3 || (path[0] != 'C' && path[0] != 'D') || path[1] != ':' ||
      !is_separator(path[2])) {
    fail("path without a drive and its root: " + shown(path));
  }
  std::size_t start = 3;
  for (std::size_t i = 3; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) {
      const char c = path[i];
      if (is_forbidden(c, wildcards)) fail("a forbidden character in " + shown(path));
      if (c >= 'a' && c <= 'z') fail("a lower-case letter in " + shown(path));
      continue;
    }
    const std::string_view component = std::string_view(path).substr(start, i - start);
    // Only the last component may be empty: a path that names a directory.
    if (component.empty() && i < path.size()) fail("an empty component in " + shown(path));
    check_component(component, path);
    start = i + 1;
  }
}

struct outcome {
  std::string path;
  int error = 0;
};

template <typename rule>
outcome apply(rule make) {
  try {
    return {make()};
  } catch (const program_end& end) {
    if (end.kind != end_kind::error) fail("the name rules ended the program without an error");
    return {{}, end.error_number};
  }
}

void check_name(memory_host_files& host, std::string_view name, int choice) {
  const bool as_search = choice == 3;
  const name_rule_options options{.recognise_devices = (choice & 1) == 0,
                                  .allow_wildcards = (choice & 2) != 0};
  const bool wildcards = as_search || options.allow_wildcards;
  const bool devices = !as_search && options.recognise_devices;
  auto make = [&](std::string_view typed) {
    return apply(
        [&] { return as_search ? search_path(typed, host) : full_path(typed, host, options); });
  };

  const outcome first = make(name);
  if (first.error != 0) {
    const int e = first.error;
    if (e != bad_file_name && e != device_unavailable && e != feature_removed) {
      fail("error " + std::to_string(e) + " for " + shown(name));
    }
    if (e == feature_removed && !(devices && names_pipe(name))) {
      fail("error 80 for " + shown(name) + ", which names no pipe");
    }
    if (e == device_unavailable && !(devices && names_device(name)) &&
        !(name.size() >= 2 && name[1] == ':')) {
      fail("error 68 for " + shown(name) + ", which names no drive and no device");
    }
    return;
  }
  bool completed = false;
  if (as_search) {
    // The search path is the path of the rules, "*.*" appended to a directory.
    if (is_separator(first.path.back())) fail("a search path that ends in a separator");
    const outcome plain = apply([&] {
      return full_path(name, host, {.recognise_devices = false, .allow_wildcards = true});
    });
    completed = plain.error == 0 && is_separator(plain.path.back());
    if (plain.error != 0 || first.path != plain.path + (completed ? "*.*" : "")) {
      fail("search path " + shown(first.path) + " is not the full path of " + shown(name) +
           " completed");
    }
  }
  // A name from a root counts whole; any other may sit in the current
  // directory, which counts as the root.
  std::string_view after_drive = name;
  if (after_drive.size() >= 2 && after_drive[1] == ':') after_drive.remove_prefix(2);
  const bool from_root = !after_drive.empty() && is_separator(after_drive.front());
  const std::string directory = host.current_directory(first.path[0]);
  check_path(first.path, wildcards, completed,
             from_root || directory.empty() ? 0 : directory.size() + 1);
  if (first.path.size() > static_cast<std::size_t>(longest_path)) return;  // too long to type again

  const outcome again = make(first.path);
  if (again.error != 0 || again.path != first.path) {
    fail(shown(name) + " gives " + shown(first.path) + ", which typed again gives " +
         (again.error ? "error " + std::to_string(again.error) : shown(again.path)));
  }
  std::string backslashed = first.path;
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  if (!same_path(first.path, backslashed)) fail("same_path tells the separators apart");
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvik::fuzz;
  if (size == 0) return 0;
  static const char* const directories[] = {
      "",
      "LIBS",
      "A\\B",
      "SRC\\LONGNAME.EXT",
      "DIR1\\DIR2\\DIR3\\DIR4\\DIR5\\DIR6\\DIR7\\DIR8\\DIR9\\DIR10\\DIR11\\DIR12\\DIR13\\DIR14\\"
      "DIR15\\DIR16\\DIR17\\DIR18\\DIR19\\DIR2",
      "ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\"
      "ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK",
      "X",
      "Y\\Z"};
  memory_host_files host;
  host.directory_of_c = directories[(data[0] >> 2) & 7];
  host.directory_of_d = directories[((data[0] >> 2) + 3) & 7];
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
  check_name(host, name, data[0] & 3);
  return 0;
}
