#pragma once
// A host file system that passes every call to another one, except where a
// test has told it to fail. Failures of open, create and the transfers can be
// asked for one at a time or until healed; writes can be limited to a number
// of bytes, after which the disk is full.
#include <cstddef>
#include <optional>
#include <set>
#include <vector>

#include "support/platform/host_files.h"

namespace tarvik {

class faulty_host_files : public host_files {
 public:
  explicit faulty_host_files(host_files& real) : real_(real) {}

  // The next open with `access` (any access when not given) fails, after
  // `let_pass` such opens have gone through. Several such failures queue up.
  void fail_next_open(host_failure failure, std::optional<host_access> access = std::nullopt,
                      int let_pass = 0);
  // Every open, create, read, write, ... fails from now on (none: works again).
  void fail_opens(host_failure failure) { opens_ = failure; }
  void fail_creates(host_failure failure) { creates_ = failure; }
  void fail_copies(host_failure failure) { copies_ = failure; }
  void fail_reads(host_failure failure) { reads_ = failure; }
  void fail_writes(host_failure failure) { writes_ = failure; }
  void fail_seeks(host_failure failure) { seeks_ = failure; }
  void fail_sizes(host_failure failure) { sizes_ = failure; }
  void fail_truncates(host_failure failure) { truncates_ = failure; }
  void fail_closes(host_failure failure) { closes_ = failure; }
  // Writes take `bytes` more bytes in all, then report `then` (a full disk
  // unless told).
  void limit_writes(std::size_t bytes, host_failure then = host_failure::disk_full) {
    write_room_ = bytes;
    past_room_ = then;
  }
  // Every opened file is reported as a character device.
  void pretend_devices(bool devices) { devices_ = devices; }
  // Forget every failure asked for.
  void heal();

  // Handles opened through this wrapper and not yet closed.
  std::size_t open_handles() const { return handles_.size(); }
  // The access of every open tried, in order.
  const std::vector<host_access>& opens_tried() const { return opens_tried_; }
  int write_calls() const { return write_calls_; }

  char current_drive() override { return real_.current_drive(); }
  bool drive_exists(char drive) override { return real_.drive_exists(drive); }
  std::string current_directory(char drive) override { return real_.current_directory(drive); }
  bool reserves_name(std::string_view component) override { return real_.reserves_name(component); }
  host_failure open(std::string_view path, host_access access, host_handle& handle) override;
  host_failure create(std::string_view path) override;
  host_failure keep_copy(std::string_view from, std::string_view to) override;
  void remove_left_copy(std::string_view to) override { real_.remove_left_copy(to); }
  host_failure read(host_handle handle, char* bytes, std::size_t count, std::size_t& done) override;
  host_failure write(host_handle handle, const char* bytes, std::size_t count,
                     std::size_t& done) override;
  host_failure seek(host_handle handle, std::uint64_t position) override;
  host_failure size(host_handle handle, std::uint64_t& bytes) override;
  host_failure truncate_here(host_handle handle) override;
  host_failure close(host_handle handle) override;
  bool is_character_device(host_handle handle) override;
  host_failure lock(host_handle handle) override { return real_.lock(handle); }
  host_failure write_from(host_handle handle, std::uint64_t position) override {
    if (seeks_ != host_failure::none) return seeks_;
    return real_.write_from(handle, position);
  }
  bool as_last_appended(host_handle handle) override { return real_.as_last_appended(handle); }
  std::string first_match(std::string_view pattern) override { return real_.first_match(pattern); }

 private:
  struct open_failure {
    host_failure failure;
    std::optional<host_access> access;
    int let_pass;
  };

  host_files& real_;
  std::vector<open_failure> next_opens_;
  host_failure opens_ = host_failure::none;
  host_failure creates_ = host_failure::none;
  host_failure copies_ = host_failure::none;
  host_failure reads_ = host_failure::none;
  host_failure writes_ = host_failure::none;
  host_failure seeks_ = host_failure::none;
  host_failure sizes_ = host_failure::none;
  host_failure truncates_ = host_failure::none;
  host_failure closes_ = host_failure::none;
  std::optional<std::size_t> write_room_;
  host_failure past_room_ = host_failure::disk_full;
  bool devices_ = false;
  std::set<host_handle> handles_;
  std::vector<host_access> opens_tried_;
  int write_calls_ = 0;
};

}  // namespace tarvik
