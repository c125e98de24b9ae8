#pragma once
// A fresh folder for one test, removed with all it holds at the end: drive C:
// of a program run in it.
#include <cstdlib>
#ifdef _WIN32
#include <process.h>
#endif
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvik::testing {

// A new folder in the temporary folder, its name starting with `prefix`.
inline std::filesystem::path make_temp_folder(const std::string& prefix) {
#ifdef _WIN32
  // No mkdtemp: try names until one is new.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           (prefix + std::to_string(::_getpid()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("no temporary folder");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
#endif
}

class temp_folder {
 public:
  temp_folder() : path_(make_temp_folder("tarvik-")) {}
  // A test may have taken its own rights away (a read-only folder); give them
  // back so that everything goes.
  ~temp_folder() {
    std::error_code ignored;
#ifdef _WIN32
    // Windows removes no folder that is a current directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
#endif
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace tarvik::testing
