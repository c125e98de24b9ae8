#include "support/files/name_rules.h"

#include <algorithm>
#include <array>

#include "support/errors/run_time_error.h"
#include "support/platform/cp437.h"
#include "support/platform/host_files.h"

namespace tarvik {
namespace {


constexpr int longest_name_part = 8;
constexpr std::size_t root_length = 3;  // "C:\"
constexpr int longest_extension = 3;

bool is_separator(char c) { return c == '\\' || c == '/'; }

char upper_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Asked for every character of every name: a switch, not a search.
bool is_forbidden(char c, bool allow_wildcards) {
  if (static_cast<unsigned char>(c) < 32) return true;
  switch (c) {
    case '*':
    case '?':
      return !allow_wildcards;
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
      return true;
    default:
      return false;
  }
}

// Rule 1. The names of this list are devices of the layer; none is offered
// on this host, and the pipe device is gone for good.
void refuse_device(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return;
  constexpr std::array<std::string_view, 9> devices = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                       "LPT1", "LPT2", "LPT3", "PIPE"};
  std::string head;
  for (char c : name.substr(0, 4)) head += upper_case(c);
  if (std::find(devices.begin(), devices.end(), head) == devices.end()) return;
  raise_error(head == "PIPE" ? run_time_error::feature_removed
                             : run_time_error::device_unavailable);
}

// The host's own device names ("CON", "NUL.TXT" on Windows) in any typed
// component: a unit that does not exist, as the layer's devices are here.
void refuse_reserved_names(std::string_view typed, host_files& host) {
  while (!typed.empty()) {
    std::size_t end = 0;
    while (end < typed.size() && !is_separator(typed[end])) ++end;
    if (host.reserves_name(typed.substr(0, end))) raise_error(run_time_error::device_unavailable);
    typed.remove_prefix(std::min(end + 1, typed.size()));
  }
}

// Each component without its trailing points and blanks, as DOS and Windows
// take it: "out." and "lib " name OUT and LIB on every host. A component
// that begins with a point is left to rule 4 ("." and "..", or error 64).
std::string without_trailing_points(std::string_view typed) {
  std::string shaped;
  shaped.reserve(typed.size());
  std::size_t start = 0;
  while (start <= typed.size()) {
    std::size_t end = start;
    while (end < typed.size() && !is_separator(typed[end])) ++end;
    std::string_view component = typed.substr(start, end - start);
    if (!component.empty() && component.front() != '.') {
      while (!component.empty() && (component.back() == '.' || component.back() == ' '))
        component.remove_suffix(1);
    }
    shaped += component;
    if (end < typed.size()) shaped += typed[end];
    start = end + 1;
  }
  return shaped;
}

// Rule 4, one character at a time, onto a path that already holds the drive,
// the root separator and perhaps the current directory.
class component_builder {
 public:
  component_builder(std::string& path, bool allow_wildcards)
      : path_(path),
        start_(path.size()),
        typed_from_(path.size()),
        allow_wildcards_(allow_wildcards) {}

  // Where the components that come from the typed name begin: after the
  // current directory, or before what of it a ".." took away.
  std::size_t typed_from() const { return typed_from_; }

  void add(char c) {
    if (is_separator(c)) {
      end_component();
      // An empty component (a doubled separator) adds nothing.
      if (!path_.empty() && !is_separator(path_.back())) path_ += c;
      begin_component();
      return;
    }
    if (is_forbidden(c, allow_wildcards_)) raise_error(run_time_error::bad_file_name);
    if (path_.size() == start_ && c == '.') {
      dotted_ = true;
    } else if (dotted_) {
      // Only "." and ".." may begin with a dot.
      if (c != '.' || path_.size() - start_ >= 2) raise_error(run_time_error::bad_file_name);
    } else if (c == '.') {
      if (in_extension_) raise_error(run_time_error::bad_file_name);
      in_extension_ = true;
    } else if (!in_extension_) {
      if (name_length_ == longest_name_part) {
        path_ += '.';
        in_extension_ = true;
        extension_length_ = 1;
      } else {
        ++name_length_;
      }
    } else if (extension_length_ < longest_extension) {
      ++extension_length_;
    } else {
      return;  // extension characters beyond three are dropped
    }
    path_ += upper_case(c);
  }

  // Ends the last component. "." and ".." drop their own separator, so a
  // path that ends in one of them ends in the separator before it. The
  // eight-plus-three cut can leave blanks (and the point it put in) at the
  // end, as in "ABCDEFGH.I  ": they go as a typed name's do, so that the
  // name typed again names the same file.
  void end_component() {
    std::string_view component = std::string_view(path_).substr(start_);
    if (!dotted_) {
      while (path_.size() > start_ && (path_.back() == ' ' || path_.back() == '.'))
        path_.pop_back();
    } else if (component == ".") {
      path_.erase(start_);
    } else if (component == "..") {
      path_.erase(start_);
      if (start_ <= root_end) raise_error(run_time_error::bad_file_name);
      std::size_t previous = path_.find_last_of("\\/", start_ - 2);
      path_.erase(previous + 1);
      typed_from_ = std::min(typed_from_, path_.size());
    }
  }

 private:
  void begin_component() {
    start_ = path_.size();
    dotted_ = in_extension_ = false;
    name_length_ = extension_length_ = 0;
  }

  static constexpr std::size_t root_end = root_length;
  std::string& path_;
  std::size_t start_;
  std::size_t typed_from_;
  bool allow_wildcards_;
  bool dotted_ = false;
  bool in_extension_ = false;
  int name_length_ = 0;
  int extension_length_ = 0;
};

}  // namespace

std::string full_path(std::string_view name, host_files& host, name_rule_options options) {
  if (options.recognise_devices) refuse_device(name);

  char drive = host.current_drive();
  if (name.size() >= 2 && name[1] == ':') {
    if (!is_letter(name[0])) raise_error(run_time_error::device_unavailable);
    drive = upper_case(name[0]);
    if (!host.drive_exists(drive)) raise_error(run_time_error::device_unavailable);
    name.remove_prefix(2);
  }
  std::string path{drive, ':'};

  if (!name.empty() && is_separator(name.front())) {
    path += name.front();
    name.remove_prefix(1);
  } else {
    path += '\\';
    path += host.current_directory(drive);
    if (!is_separator(path.back())) path += '\\';
  }

  component_builder builder(path, options.allow_wildcards);
  for (char c : without_trailing_points(name)) builder.add(c);
  builder.end_component();

  // The length and the host's device names look only at what was typed:
  // the current directory, which the user did not type (and which DOS kept
  // short), counts as the root. A path from a root counts whole.
  const std::string_view typed = std::string_view(path).substr(builder.typed_from());
  if (root_length + typed.size() > longest_path) raise_error(run_time_error::bad_file_name);
  if (options.recognise_devices) refuse_reserved_names(typed, host);
  return path;
}

std::string search_path(std::string_view pattern, host_files& host) {
  std::string path =
      full_path(pattern, host, {.recognise_devices = false, .allow_wildcards = true});
  if (is_separator(path.back())) path += "*.*";
  return path;
}

bool same_path(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return same_name_but_case({&x, 1}, {&y, 1}) || (is_separator(x) && is_separator(y));
  });
}

}  // namespace tarvik
