#pragma once
// Runs a real program with its standard input and output on pipes, in a
// fresh folder, and gives back what it wrote and how it ended.
#include <filesystem>
#include <string>

namespace scripted {

struct run_result {
  int status = -1;  // exit status, or 128 + the signal that killed it
  std::string output;
};

class folder {
 public:
  folder();
  ~folder();
  folder(const folder&) = delete;
  folder& operator=(const folder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

run_result run_binary(const char* program, const folder& where, std::string_view input);

// The two header lines the generator starts every file with, for a file
// whose second line is not checked: returns the bytes after them.
std::string after_header(const std::string& file);

}  // namespace scripted
