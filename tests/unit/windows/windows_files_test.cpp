// The Windows file layer on its own: drives and their current directories,
// the names Windows keeps for devices, bytes kept as they are, the file search.
#include "support/platform/windows/windows_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "fakes/temp_folder.h"
#include "unit/files/file_test_support.h"

namespace tarvik {
namespace {

using testing::temp_folder;

std::string drive_path(const std::filesystem::path& path) { return path.string(); }

TEST(windows_files, drives_and_their_current_directories) {
  temp_folder folder;
  std::filesystem::create_directory(folder.path() / "Sub");
  std::filesystem::current_path(folder.path() / "Sub");
  windows_files files;
  const std::string here = drive_path(std::filesystem::current_path());
  const char drive = files.current_drive();
  EXPECT_EQ(drive, here[0]);
  EXPECT_TRUE(files.drive_exists(drive));
  EXPECT_TRUE(files.drive_exists(static_cast<char>(drive - 'A' + 'a')));
  EXPECT_EQ(files.current_directory(drive), here.substr(3));
  // A drive with no current directory of its own is at its root; one that
  // has one keeps it, whichever drive is current.
  const DWORD drives = GetLogicalDrives();
  for (char other = 'A'; other <= 'Z'; ++other) {
    if (other == drive) continue;
    const std::string name = std::string("=") + other + ":";
    if (!(drives >> (other - 'A') & 1u)) {
      EXPECT_FALSE(files.drive_exists(other)) << other;
      continue;
    }
    SetEnvironmentVariableA(name.c_str(), nullptr);
    EXPECT_EQ(files.current_directory(other), "") << other;
    SetEnvironmentVariableA(name.c_str(), (std::string(1, other) + ":\\KEPT\\DIR").c_str());
    EXPECT_EQ(files.current_directory(other), "KEPT\\DIR") << other;
    SetEnvironmentVariableA(name.c_str(), nullptr);
  }
  EXPECT_EQ(files.current_drive(), drive);
}

// A current folder whose names have characters with no CP437 code is used
// as it is: told with "?" for them, and every path built on it reaches the
// real folder, also after a ".." and in the search.
TEST(windows_files, a_current_folder_beyond_cp437_is_used_as_it_is) {
  temp_folder folder;
  const std::filesystem::path deep = folder.path() / std::filesystem::path(L"\u0141ukasz") /
                                     std::filesystem::path(L"\u4E2D\u6587");
  std::filesystem::create_directories(deep / L"Sub");
  std::filesystem::create_directories(folder.path() / L"\u0141ukasz" / L"Next");
  std::filesystem::current_path(deep);
  windows_files files;
  const char drive = files.current_drive();
  const std::string shown = files.current_directory(drive);
  const std::string base = drive_path(folder.path()).substr(3);
  EXPECT_EQ(shown, base + "\\?ukasz\\??");

  const std::string here = std::string(1, drive) + ":\\" + shown + "\\";
  EXPECT_EQ(files.create(here + "HELLO.BAS"), host_failure::none);
  EXPECT_TRUE(std::filesystem::exists(deep / "HELLO.BAS"));
  EXPECT_EQ(files.create(here + "Sub\\IN.BAS"), host_failure::none);
  EXPECT_TRUE(std::filesystem::exists(deep / "Sub" / "IN.BAS"));
  EXPECT_EQ(files.create(here + "..\\Next\\UP.BAS"), host_failure::none);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / L"\u0141ukasz" / "Next" / "UP.BAS"));
  const std::string up = std::string(1, drive) + ":\\" + base + "\\?ukasz\\Next\\UP2.BAS";
  EXPECT_EQ(files.create(up), host_failure::none);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / L"\u0141ukasz" / "Next" / "UP2.BAS"));
  host_handle handle = 0;
  ASSERT_EQ(files.open(here + "HELLO.BAS", host_access::append, handle), host_failure::none);
  EXPECT_EQ(files.close(handle), host_failure::none);
  EXPECT_EQ(files.first_match(here + "*.BAS"), "HELLO.BAS");
  // A folder that is not the current one must be named in CP437.
  EXPECT_EQ(files.first_match(std::string(1, drive) + ":\\" + base + "\\?UKASZ\\NEXT\\*.*"), "");
  std::filesystem::current_path(folder.path());
}

class reserved_names : public file_test {};

TEST_F(reserved_names, are_devices_that_are_not_there) {
  const char* names[] = {"CON",      "nul",  "NUL.TXT",  "aux.bas",  "PRN",        "COM1",
                         "com9.txt", "LPT1", "LPT9.DAT", "SUB\\CON", "CON\\X.TXT", "CONOUT$"};
  std::filesystem::create_directory(host_path("SUB"));
  for (const char* name : names) {
    for (file_mode mode : {file_mode::input, file_mode::output, file_mode::append}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(error_of([&] { open_file(name, 1, mode); }),
                error_number(run_time_error::device_unavailable));
    }
  }
  EXPECT_EQ(host().open_handles(), 0u);
  // Names that only look like them are files.
  for (const char* name : {"CONS.TXT", "COM0", "LPT10.TXT", "NULL", "AUXX.BAS", "XCON"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { open_file(name, 1, file_mode::output); }), 0);
    close_files();
  }
  EXPECT_TRUE(exists("COM0"));
  // The superscript two is CP437's 0xFD; Windows keeps COM and LPT with it.
  for (const char* name : {"COM\xFD", "lpt\xFD.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { open_file(name, 1, file_mode::output); }),
              error_number(run_time_error::device_unavailable));
  }
}

// The folders of the current directory were not typed: one named like a
// device is a folder there, and the files in it open. Typed, it is a device.
// Windows makes and removes such folders only by the names that skip its
// parsing of device names.
std::wstring unparsed(std::filesystem::path path) {
  return L"\\\\?\\" + path.make_preferred().wstring();
}

TEST_F(reserved_names, count_only_in_the_typed_name) {
  const char* folders[] = {"x", "x/con", "x/con/nul.d", "x/con/nul.d/work"};
  struct removal {
    std::function<void()> run;
    ~removal() { run(); }
  } remove_them{[&] {
    std::filesystem::current_path(host_path(""));
    DeleteFileW(unparsed(host_path("x/con/nul.d/work/OUT.BAS")).c_str());
    for (auto folder = std::rbegin(folders); folder != std::rend(folders); ++folder) {
      RemoveDirectoryW(unparsed(host_path(*folder)).c_str());
    }
  }};
  for (const char* folder : folders) {
    ASSERT_TRUE(CreateDirectoryW(unparsed(host_path(folder)).c_str(), nullptr))
        << folder << ": " << GetLastError();
  }
  std::filesystem::current_path(host_path("x/con/nul.d/work"));
  EXPECT_EQ(error_of([&] {
              open_file("out.bas", 1, file_mode::output);
              write_line("cls");
              close_files();
            }),
            0);
  EXPECT_EQ(contents("x/con/nul.d/work/OUT.BAS"), "cls\r\n");
  EXPECT_EQ(error_of([&] { open_file("..\\work\\out.bas", 1, file_mode::input); }), 0);
  close_files();
  EXPECT_EQ(error_of([&] { open_file("..\\..\\nul.d\\work\\out.bas", 1, file_mode::input); }),
            error_number(run_time_error::device_unavailable));
  EXPECT_EQ(
      error_of([&] { open_file("..\\..\\..\\con\\nul.d\\work\\out.bas", 1, file_mode::input); }),
      error_number(run_time_error::device_unavailable));
  EXPECT_EQ(host().open_handles(), 0u);
}

// The limit of 129 counts the drive and the typed path: from a folder whose
// path is 128 characters long, short names work, and a long one is refused
// only when what was typed passes the limit.
TEST_F(reserved_names, leave_the_length_to_the_typed_path) {
  const std::string root = host_path("").string();
  ASSERT_LT(root.size(), 120u);
  // "C:\" and 128 characters.
  const std::string folder_name(3 + 128 - root.size(), 'D');
  std::filesystem::create_directory(host_path(folder_name));
  std::filesystem::current_path(host_path(folder_name));
  const std::string here = std::filesystem::current_path().string();
  ASSERT_EQ(here.size(), 3u + 128u) << here;
  EXPECT_EQ(error_of([&] {
              open_file("OUT.BAS", 1, file_mode::output);
              write_line("cls");
              close_files();
              open_file(here.substr(0, 2) + "out.bas", 1, file_mode::append);
              close_files();
            }),
            0);
  EXPECT_EQ(contents(folder_name + "/OUT.BAS"), "cls\r\n");
  // 126 typed characters: "C:\\" and they make 129, a folder that is not there.
  std::string longest;
  for (int i = 0; i < 13; ++i) longest += "abcdefgh\\";
  longest += "abcdefg.a";
  EXPECT_EQ(error_of([&] { open_file(longest, 1, file_mode::input); }),
            error_number(run_time_error::path_not_found));
  EXPECT_EQ(error_of([&] { open_file(longest + "b", 1, file_mode::input); }),
            error_number(run_time_error::bad_file_name));
}

TEST(windows_files, bytes_stay_as_they_are) {
  temp_folder folder;
  std::filesystem::current_path(folder.path());
  windows_files files;
  const std::string path = drive_path(folder.path() / "BYTES.DAT");
  const std::string bytes("A\r\nB\x1A\nC\r\r\n\x1A\0Z", 12);
  ASSERT_EQ(files.create(path), host_failure::none);
  host_handle handle = 0;
  ASSERT_EQ(files.open(path, host_access::write, handle), host_failure::none);
  std::size_t done = 0;
  ASSERT_EQ(files.write(handle, bytes.data(), bytes.size(), done), host_failure::none);
  EXPECT_EQ(done, bytes.size());
  ASSERT_EQ(files.close(handle), host_failure::none);
  EXPECT_EQ(folder.read("BYTES.DAT"), bytes);

  ASSERT_EQ(files.open(path, host_access::read, handle), host_failure::none);
  std::string back(64, '-');
  ASSERT_EQ(files.read(handle, back.data(), back.size(), done), host_failure::none);
  back.resize(done);
  EXPECT_EQ(back, bytes);
  std::uint64_t size = 0;
  EXPECT_EQ(files.size(handle, size), host_failure::none);
  EXPECT_EQ(size, bytes.size());
  EXPECT_FALSE(files.is_character_device(handle));
  EXPECT_EQ(files.close(handle), host_failure::none);
  // An existing file (another program's, made in the create race) counts
  // as created, and is not emptied.
  EXPECT_EQ(files.create(path), host_failure::none);
  EXPECT_EQ(folder.read("BYTES.DAT"), bytes);
}

TEST(windows_files, a_folder_or_a_missing_path_is_no_file) {
  temp_folder folder;
  std::filesystem::create_directory(folder.path() / "DIR");
  windows_files files;
  host_handle handle = 0;
  EXPECT_EQ(files.open(drive_path(folder.path() / "DIR"), host_access::read, handle),
            host_failure::access_denied);
  EXPECT_EQ(files.open(drive_path(folder.path() / "NONE.TXT"), host_access::read, handle),
            host_failure::not_found);
  EXPECT_EQ(files.open(drive_path(folder.path() / "NONE" / "A.TXT"), host_access::read, handle),
            host_failure::path_not_found);
  EXPECT_EQ(files.create(drive_path(folder.path() / "NONE" / "A.TXT")),
            host_failure::path_not_found);
}

TEST(windows_files, first_match_takes_only_ordinary_visible_files) {
  temp_folder folder;
  std::filesystem::create_directory(folder.path() / "DIR.TVK");
  folder.write("HIDDEN.TVK", "x");
  SetFileAttributesW((folder.path() / "HIDDEN.TVK").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
  folder.write("AA.TVK", "x");
  SetFileAttributesW((folder.path() / "AA.TVK").wstring().c_str(), FILE_ATTRIBUTE_SYSTEM);
  folder.write("one.tvk", "x");
  folder.write("NOTES.TXT", "x");
  std::ofstream(folder.path() / std::filesystem::path(u8"\u00E9T\u00E9.BAS")) << "x";
  windows_files files;
  const std::string in = drive_path(folder.path()) + "\\";
  EXPECT_EQ(files.first_match(in + "*.TVK"), "one.tvk");
  EXPECT_EQ(files.first_match(in + "O?E.*"), "one.tvk");
  EXPECT_EQ(files.first_match(in + "*.BAT"), "");
  EXPECT_EQ(files.first_match(in + "\x82T\x82.*"), "\x82T\x82.BAS");
  EXPECT_EQ(files.first_match(in + "NONE\\*.*"), "");
  EXPECT_EQ(files.first_match(in + "H*.TVK"), "");
  EXPECT_EQ(files.first_match(in + "A*.TVK"), "");
}

std::string write_all(windows_files& files, host_handle handle, const std::string& bytes) {
  std::size_t done = 0;
  const host_failure failure = files.write(handle, bytes.data(), bytes.size(), done);
  return failure == host_failure::none && done == bytes.size() ? "" : "write failed";
}

// An append handle writes at the end whatever its position and whatever
// another handle wrote meanwhile; write_from writes over the bytes there.
TEST(windows_files, an_append_handle_writes_at_the_end_unless_told_where) {
  temp_folder folder;
  folder.write("LIB.TXT", "one\r\n");
  windows_files files;
  const std::string path = drive_path(folder.path() / "LIB.TXT");
  host_handle first = 0;
  host_handle second = 0;
  ASSERT_EQ(files.open(path, host_access::append, first), host_failure::none);
  ASSERT_EQ(files.open(path, host_access::append, second), host_failure::none);
  ASSERT_EQ(files.seek(first, 0), host_failure::none);
  // The second writes and closes (its lock goes with it) after the first
  // was opened and put at the start.
  EXPECT_EQ(write_all(files, second, "two\r\n"), "");
  EXPECT_EQ(files.close(second), host_failure::none);
  EXPECT_EQ(write_all(files, first, "three\r\n"), "");
  EXPECT_EQ(files.close(first), host_failure::none);
  EXPECT_EQ(folder.read("LIB.TXT"), "one\r\ntwo\r\nthree\r\n");

  folder.write("LIB.TXT", "one\r\n\x1a\x1a");
  ASSERT_EQ(files.open(path, host_access::append, first), host_failure::none);
  ASSERT_EQ(files.lock(first), host_failure::none);
  ASSERT_EQ(files.write_from(first, 5), host_failure::none);
  EXPECT_FALSE(files.as_last_appended(first));
  EXPECT_EQ(write_all(files, first, "ab"), "");
  EXPECT_EQ(files.close(first), host_failure::none);
  EXPECT_EQ(folder.read("LIB.TXT"), "one\r\nab");
}

// The file as this program's last append left it is known again without a
// look at its end; another file put under its name is not, even with the
// same size and an older write time.
TEST(windows_files, the_last_append_is_known_by_file_and_state) {
  temp_folder folder;
  folder.write("LIB.TXT", "one\r\n");
  windows_files files;
  const std::string path = drive_path(folder.path() / "LIB.TXT");
  host_handle handle = 0;
  ASSERT_EQ(files.open(path, host_access::append, handle), host_failure::none);
  EXPECT_EQ(write_all(files, handle, "two\r\n"), "");
  EXPECT_EQ(files.close(handle), host_failure::none);
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(files.open(path, host_access::append, handle), host_failure::none);
    EXPECT_TRUE(files.as_last_appended(handle)) << again;
    EXPECT_EQ(files.close(handle), host_failure::none);
  }

  folder.write("OTHER.TXT", "one\r\ntwo\r\n");
  const std::wstring other = (folder.path() / "OTHER.TXT").wstring();
  HANDLE touched = CreateFileW(other.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(touched, INVALID_HANDLE_VALUE);
  const FILETIME long_ago{0x10000000, 0x01000000};
  EXPECT_TRUE(SetFileTime(touched, nullptr, nullptr, &long_ago));
  CloseHandle(touched);
  ASSERT_TRUE(MoveFileExW(other.c_str(), (folder.path() / "LIB.TXT").wstring().c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  ASSERT_EQ(files.open(path, host_access::append, handle), host_failure::none);
  EXPECT_FALSE(files.as_last_appended(handle));
  EXPECT_EQ(files.close(handle), host_failure::none);
}

// A waiter that tells when the files ask it to wait before another try at
// a lock, then lets the time asked for pass.
class retry_watching_waiter final : public console_waiter {
 public:
  std::atomic<bool> asked_to_wait{false};

 private:
  blocked block(const block_plan& plan) override {
    asked_to_wait = true;
    if (plan.deadline) std::this_thread::sleep_until(*plan.deadline);
    return blocked::timed_out;
  }
};

// The lock keeps a second writer waiting until the first closes, and leaves
// the file's bytes free to read meanwhile (Windows locks would refuse them).
TEST(windows_files, the_lock_waits_for_the_holder_and_leaves_reads_alone) {
  temp_folder folder;
  folder.write("LIB.TXT", "one\r\n");
  windows_files holder_files;
  retry_watching_waiter watcher;
  windows_files waiter_files(&watcher);
  const std::string path = drive_path(folder.path() / "LIB.TXT");
  host_handle held = 0;
  ASSERT_EQ(holder_files.open(path, host_access::append, held), host_failure::none);
  EXPECT_EQ(write_all(holder_files, held, "two\r\n"), "");  // the first write takes the lock
  host_handle reader = 0;
  ASSERT_EQ(waiter_files.open(path, host_access::read, reader), host_failure::none);
  std::string back(64, '-');
  std::size_t done = 0;
  EXPECT_EQ(waiter_files.read(reader, back.data(), back.size(), done), host_failure::none);
  EXPECT_EQ(back.substr(0, done), "one\r\ntwo\r\n");
  EXPECT_EQ(waiter_files.close(reader), host_failure::none);

  host_handle waiting = 0;
  ASSERT_EQ(waiter_files.open(path, host_access::append, waiting), host_failure::none);
  std::atomic<bool> written{false};
  std::thread second([&] {
    EXPECT_EQ(write_all(waiter_files, waiting, "three\r\n"), "");
    written = true;
  });
  // The second writer finds the lock held and waits to try again.
  for (int i = 0; i < 1000 && !watcher.asked_to_wait; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(watcher.asked_to_wait) << "the second writer never waited for the lock";
  EXPECT_FALSE(written) << "the second writer did not wait for the lock";
  EXPECT_EQ(write_all(holder_files, held, "still two\r\n"), "");
  EXPECT_EQ(holder_files.close(held), host_failure::none);
  second.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(waiter_files.close(waiting), host_failure::none);
  EXPECT_EQ(folder.read("LIB.TXT"), "one\r\ntwo\r\nstill two\r\nthree\r\n");
}

std::set<std::string> names_in(const temp_folder& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(windows_files, keep_copy_replaces_the_target_whole_or_leaves_it) {
  temp_folder folder;
  windows_files files;
  const std::string from = drive_path(folder.path() / "OUT.BAS");
  const std::string to = drive_path(folder.path() / "OUT.BAK");
  const std::string work(200000, 'w');
  folder.write("OUT.BAS", work);
  folder.write("OUT.BAK", "older\r\n");
  EXPECT_EQ(files.keep_copy(from, to), host_failure::none);
  EXPECT_TRUE(folder.read("OUT.BAK") == work) << folder.read("OUT.BAK").size() << " bytes";
  EXPECT_TRUE(folder.read("OUT.BAS") == work);
  EXPECT_EQ(
      GetFileAttributesW((folder.path() / "OUT.BAK").wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN,
      0u);
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"OUT.BAS", "OUT.BAK"}));

  // Nothing to keep: an empty or missing file, a folder.
  folder.write("EMPTY.BAS", "");
  std::filesystem::create_directory(folder.path() / "DIR.BAS");
  for (const char* name : {"EMPTY.BAS", "NONE.BAS", "DIR.BAS", "NONE\\X.BAS"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files.keep_copy(drive_path(folder.path()) + "\\" + name, to), host_failure::none);
    EXPECT_TRUE(folder.read("OUT.BAK") == work);
  }

  // A target that cannot be replaced (a folder of that name) stays as it
  // was, and no copy is left beside it.
  std::filesystem::create_directory(folder.path() / "DIR.BAK");
  folder.write("DIR.BAK/INSIDE", "kept");
  EXPECT_EQ(files.keep_copy(from, drive_path(folder.path() / "DIR.BAK")),
            host_failure::access_denied);
  EXPECT_EQ(folder.read("DIR.BAK/INSIDE"), "kept");
  EXPECT_EQ(names_in(folder),
            (std::set<std::string>{"OUT.BAS", "OUT.BAK", "EMPTY.BAS", "DIR.BAS", "DIR.BAK"}));
}

}  // namespace
}  // namespace tarvik
