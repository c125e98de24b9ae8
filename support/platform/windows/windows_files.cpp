#include "support/platform/windows/windows_files.h"

#include <windows.h>

#include <algorithm>

#include "support/platform/name_pattern.h"
#include "support/platform/windows/reserved_names.h"
#include "support/platform/windows/wide_names.h"
#include "support/platform/windows/windows_errors.h"
#include "support/platform/windows/windows_handles.h"

namespace tarvik {
namespace {

// Handles are small numbers of our own, not Win32 handles cut to an int.
constexpr host_handle first_handle = 3;

char upper_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

host_failure last_failure(win32_call call) { return failure_of_win32(GetLastError(), call); }

DWORD access_of(host_access access) {
  switch (access) {
    case host_access::read:
      return GENERIC_READ;
    case host_access::write:
      return GENERIC_WRITE;
    case host_access::append:
      // Without FILE_WRITE_DATA the system puts every write at the end
      // of the file, in one piece beside other writers.
      return GENERIC_READ | FILE_APPEND_DATA;
    case host_access::read_write:
      break;
  }
  return GENERIC_READ | GENERIC_WRITE;
}


bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

windows_files::windows_files(console_waiter* waits)
    : own_waiter_(waits == nullptr ? std::make_unique<console_waiter>() : nullptr),
      waits_(waits == nullptr ? *own_waiter_ : *waits) {}

windows_files::~windows_files() {
  for (open_file& file : files_) {
    if (file.handle) CloseHandle(file.handle);
    if (file.lock_holder) CloseHandle(file.lock_holder);
  }
}

char windows_files::current_drive() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, folder);
  if (length >= 2 && length <= MAX_PATH && folder[1] == L':' && folder[0] < 0x80) {
    return upper_case(static_cast<char>(folder[0]));
  }
  // A network folder (\\server\share) is no drive: take the first drive there is.
  const DWORD drives = GetLogicalDrives();
  for (int i = 2; i < 26; ++i) {
    if (drives & (1u << i)) return static_cast<char>('A' + i);
  }
  return 'C';
}

bool windows_files::drive_exists(char drive) {
  drive = upper_case(drive);
  if (drive < 'A' || drive > 'Z') return false;
  return (GetLogicalDrives() >> (drive - 'A')) & 1u;
}

// Windows keeps each drive's current directory for the process; "X:" alone
// names it. A folder whose names have characters without a CP437 code (a
// user folder named Łukasz or 中文) is used as it is: it is told with "?"
// for them, and host_path gives the real names back.
std::string windows_files::current_directory(char drive) {
  drive = upper_case(drive);
  if (drive < 'A' || drive > 'Z') return {};
  const wchar_t name[3] = {static_cast<wchar_t>(drive), L':', 0};
  std::wstring full(MAX_PATH + 1, L'\0');
  DWORD length = GetFullPathNameW(name, static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameW(name, static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  current_folder& here = folders_[static_cast<std::size_t>(drive - 'A')];
  if (length < 3 || length >= full.size()) {
    here = {};
    return {};
  }
  std::wstring_view folder(full.data() + 3, length - 3);
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
    folder.remove_suffix(1);
  if (here.real != folder) here = {wide_to_cp437_shown(folder), std::wstring(folder)};
  return here.shown;
}

std::wstring windows_files::host_path(std::string_view path) const {
  std::wstring wide;
  if (path.size() >= 3 && path[1] == ':' && is_separator(path[2])) {
    const char drive = upper_case(path[0]);
    if (drive >= 'A' && drive <= 'Z') {
      const current_folder& here = folders_[static_cast<std::size_t>(drive - 'A')];
      std::string_view shown = here.shown;
      std::wstring_view real = here.real;
      std::size_t at = 3;
      wide = cp437_to_wide(path.substr(0, 3));
      // Component by component, while the path goes the current directory's way.
      while (!shown.empty() && at < path.size()) {
        const std::size_t shown_end = std::min(shown.find('\\'), shown.size());
        const std::size_t real_end = std::min(real.find(L'\\'), real.size());
        std::size_t end = at;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (path.substr(at, end - at) != shown.substr(0, shown_end)) break;
        wide += real.substr(0, real_end);
        if (end < path.size()) wide += static_cast<wchar_t>(path[end]);
        at = std::min(end + 1, path.size());
        shown.remove_prefix(std::min(shown_end + 1, shown.size()));
        real.remove_prefix(std::min(real_end + 1, real.size()));
      }
      return wide + cp437_to_wide(path.substr(at));
    }
  }
  return cp437_to_wide(path);
}

bool windows_files::reserves_name(std::string_view component) {
  return is_reserved_name(component);
}

windows_files::open_file* windows_files::find(host_handle handle) {
  const auto index = static_cast<std::size_t>(handle - first_handle);
  if (handle < first_handle || index >= files_.size() || !files_[index].handle) return nullptr;
  return &files_[index];
}

host_failure windows_files::open(std::string_view path, host_access access, host_handle& handle) {
  if (ends_in_reserved_name(path)) return host_failure::no_such_unit;
  const std::wstring wide = host_path(path);
  // A folder named as a file is refused, as on Linux (CreateFileW would
  // need a flag to open it at all).
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return host_failure::access_denied;
  }
  if (!path.empty() && is_separator(path.back())) return host_failure::access_denied;
  HANDLE opened = CreateFileW(wide.c_str(), access_of(access), share_all, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_failure(win32_call::open);
  const DWORD type = GetFileType(opened);
  open_file file;
  file.handle = opened;
  file.device = type != FILE_TYPE_DISK;
  file.pipe = type == FILE_TYPE_PIPE;
  // Every opening that writes a disk file writes under its lock, an
  // output's cut included: no append is cut in two by another run's start.
  file.locks_to_write = access != host_access::read && type == FILE_TYPE_DISK;
  if (access == host_access::append && type == FILE_TYPE_DISK) {
    const char drive = path.size() >= 2 && path[1] == ':' ? upper_case(path[0]) : '\0';
    if (!state_of(opened, drive, file.state)) {
      const host_failure failure = last_failure(win32_call::open);
      CloseHandle(opened);
      return failure;
    }
    file.at_end = true;
  }
  std::size_t slot = 0;
  while (slot < files_.size() && files_[slot].handle) ++slot;
  if (slot == files_.size()) files_.emplace_back();
  files_[slot] = file;
  handle = first_handle + static_cast<host_handle>(slot);
  return host_failure::none;
}

host_failure windows_files::create(std::string_view path) {
  if (ends_in_reserved_name(path)) return host_failure::no_such_unit;
  const std::wstring wide = host_path(path);
  HANDLE created = CreateFileW(wide.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) {
    // Another program made it between our look and our create: the open
    // that follows takes that file.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return failure_of_win32(error, win32_call::create);
    // A link whose target does not exist: the target is made, as a shell's
    // redirection makes it (an existing file is only opened, and any
    // failure is the following open's to tell).
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES || GetLastError() != ERROR_FILE_NOT_FOUND)
      return host_failure::none;
    created = CreateFileW(wide.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return last_failure(win32_call::create);
  }
  if (!CloseHandle(created)) return last_failure(win32_call::create);
  return host_failure::none;
}

// Looked for without waiting; an ordinary file never keeps a transfer waiting.
host_failure windows_files::cut_short(const open_file& file) {
  if (!file.device) return host_failure::none;
  return transfer_failure(waits_.wait_reacting(wait_request::look_for_break()));
}

// A read of an empty pipe would block where no key can end it: the waiter
// looks at it, and wakes for the keyboard or an end in between.
host_failure windows_files::wait_for_pipe(const open_file& file) {
  for (;;) {
    const wait_outcome outcome =
        waits_.wait_reacting(wait_request::for_transfer(file.handle, file_direction::read));
    if (outcome.event == wait_event::file_ready) return host_failure::none;
    if (host_failure failure = transfer_failure(outcome); failure != host_failure::none)
      return failure;
  }
}

host_failure windows_files::read(host_handle handle, char* bytes, std::size_t count,
                                 std::size_t& done) {
  done = 0;
  open_file* file = find(handle);
  if (!file) return host_failure::other;
  if (host_failure failure = cut_short(*file); failure != host_failure::none) return failure;
  if (file->pipe) {
    if (host_failure failure = wait_for_pipe(*file); failure != host_failure::none) return failure;
  }
  DWORD got = 0;
  const DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  if (!ReadFile(file->handle, bytes, wanted, &got, nullptr)) {
    const DWORD error = GetLastError();
    // The writer closed its end: that is the end of the data.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return host_failure::none;
    // An end cut the read short: the file layer tells the break from a signal.
    if (error == ERROR_OPERATION_ABORTED && waits_.ending_signal() != 0)
      return host_failure::interrupted;
    return failure_of_win32(error, win32_call::transfer);
  }
  done = got;
  return host_failure::none;
}

host_failure windows_files::write(host_handle handle, const char* bytes, std::size_t count,
                                  std::size_t& done) {
  done = 0;
  open_file* file = find(handle);
  if (!file) return host_failure::other;
  if (file->locks_to_write && !file->locked) {
    if (host_failure failure = take_lock(*file); failure != host_failure::none) return failure;
  }
  while (done < count) {
    if (host_failure failure = cut_short(*file); failure != host_failure::none) return failure;
    const std::size_t left = count - done;
    const DWORD offered = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!WriteFile(file->handle, bytes + done, offered, &put, nullptr)) {
      return last_failure(win32_call::transfer);
    }
    if (put == 0) return host_failure::disk_full;
    done += put;
    file->bytes_written += put;
  }
  return host_failure::none;
}

host_failure windows_files::seek(host_handle handle, std::uint64_t position) {
  open_file* file = find(handle);
  if (!file) return host_failure::other;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  if (!SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN))
    return last_failure(win32_call::transfer);
  return host_failure::none;
}

host_failure windows_files::size(host_handle handle, std::uint64_t& bytes) {
  open_file* file = find(handle);
  if (!file) return host_failure::other;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file->handle, &length)) return last_failure(win32_call::transfer);
  bytes = static_cast<std::uint64_t>(length.QuadPart);
  return host_failure::none;
}

host_failure windows_files::truncate_here(host_handle handle) {
  open_file* file = find(handle);
  if (!file) return host_failure::other;
  if (file->locks_to_write && !file->locked) {
    if (host_failure failure = take_lock(*file); failure != host_failure::none) return failure;
  }
  // An append handle may not cut: a second handle cuts where it stands.
  if (file->at_end) {
    LARGE_INTEGER here{}, none{};
    if (!SetFilePointerEx(file->handle, none, &here, FILE_CURRENT))
      return last_failure(win32_call::transfer);
    HANDLE cutter = ReOpenFile(file->handle, GENERIC_WRITE, share_all, 0);
    if (cutter == INVALID_HANDLE_VALUE) return last_failure(win32_call::open);
    const bool cut = SetFilePointerEx(cutter, here, nullptr, FILE_BEGIN) && SetEndOfFile(cutter);
    const host_failure failure = cut ? host_failure::none : last_failure(win32_call::transfer);
    CloseHandle(cutter);
    return failure;
  }
  if (!SetEndOfFile(file->handle)) return last_failure(win32_call::transfer);
  return host_failure::none;
}

host_failure windows_files::close(host_handle handle) {
  open_file* file = find(handle);
  if (!file) return host_failure::other;
  if (file->at_end && file->bytes_written > 0) {
    last_append_ = file->state;
    last_append_.size += file->bytes_written;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    last_append_closed_ =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    last_append_known_ = true;
  }
  HANDLE closing = file->handle;
  HANDLE holder = file->lock_holder;
  *file = open_file{};
  const bool closed = CloseHandle(closing);
  const DWORD error = closed ? ERROR_SUCCESS : GetLastError();
  // The lock goes with the append handle, after the last write is done.
  if (holder) CloseHandle(holder);
  if (!closed) return failure_of_win32(error, win32_call::transfer);
  return host_failure::none;
}

bool windows_files::is_character_device(host_handle handle) {
  const open_file* file = find(handle);
  return file && file->device;
}

std::string windows_files::first_match(std::string_view pattern) {
  const std::size_t last_separator = pattern.find_last_of("\\/");
  if (last_separator == std::string_view::npos) return {};
  const std::string_view wanted = pattern.substr(last_separator + 1);
  const std::wstring folder = host_path(pattern.substr(0, last_separator + 1)) + L"*";
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileExW(folder.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::string found;
  do {
    constexpr DWORD not_ordinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                   FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    if (entry.dwFileAttributes & not_ordinary) continue;
    std::optional<std::string> name = wide_to_cp437(entry.cFileName);
    if (name && matches_pattern(wanted, *name)) {
      found = std::move(*name);
      break;
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

}  // namespace tarvik
