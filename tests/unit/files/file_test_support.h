#pragma once
// What the file tests share: a fresh host folder per test, drive C: on it
// through a wrapper that fails on demand, and a way to see which run-time
// error an operation raised.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "fakes/faulty_host_files.h"
#include "fakes/host_files_in.h"
#include "fakes/open_files.h"
#include "fakes/temp_folder.h"
#include "fakes/test_run.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"

namespace tarvik {

using testing::open_file_count;

// The error number an operation raised; 0 when it raised none.
template <typename operation>
int error_of(operation&& run) {
  try {
    run();
  } catch (const program_end& end) {
    return end.kind == end_kind::error ? end.error_number : -1;
  }
  return 0;
}

class file_test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<testing::temp_folder>();
    root_ = folder_->path();
    real_ = testing::host_files_in(root_);
    host_ = std::make_unique<faulty_host_files>(*real_);
    run_.run().devices.files = host_.get();
  }

  void TearDown() override {
    host_->heal();
    error_of([] { close_files(); });
    folder_.reset();
  }

  faulty_host_files& host() { return *host_; }
  std::filesystem::path host_path(std::string_view name) const { return root_ / name; }

  void put(std::string_view name, std::string_view bytes) const {
    std::ofstream(host_path(name), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string contents(std::string_view name) const {
    std::ifstream in(host_path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(host_path(name)); }

  // One write statement to file 1.
  static void write_line(std::string_view text) {
    select_file_output(1);
    write_file_text(text);
    end_file_line();
  }

 private:
  std::unique_ptr<testing::temp_folder> folder_;
  std::filesystem::path root_;
  std::unique_ptr<host_files> real_;
  std::unique_ptr<faulty_host_files> host_;
  testing::test_run run_;
};

}  // namespace tarvik
