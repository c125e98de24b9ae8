#pragma once
// Sequential text files: the open file table, its 512-byte buffers, and the
// write and read statements. Every failure is raised as a run-time error.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarvik {

class host_files;

enum class file_mode { input, output, append };

inline constexpr int file_buffer_size = 512;
inline constexpr int longest_text = 32767;
// The one file number the programs open their files on.
inline constexpr int program_channel = 1;

// The host file system of the installed run; std::logic_error when it has none.
host_files& the_host_files();

void open_file(std::string_view name, int file_number, file_mode mode);
// open_file for output that first keeps the file's old contents, when it
// exists and is not empty, as the same name with the extension BAK,
// replacing an older one (a name whose own extension is BAK gets none). The
// file's lock is taken before the copy and held until the file is closed,
// so the caller closes it without waiting for a person. A backup that cannot
// be made raises its error; the file stays untouched.
void open_output_keeping_backup(std::string_view name, int file_number);

void select_file_output(int file_number);
void write_file_text(std::string_view text);
void write_file_number(float value);
void end_file_line();

void select_file_input(int file_number);
std::string read_file_item();
void end_file_input();
std::string read_file_line();

// The empty list closes every open file.
void close_files(std::initializer_list<int> file_numbers = {});

// A run-time error abandons the statement in progress: screen and keyboard
// are selected again.
void abandon_file_statement();

}  // namespace tarvik
