#include "support/platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>

#include "support/platform/cp437.h"
#include "support/platform/name_pattern.h"
#include "support/platform/posix/file_clock.h"
#include "support/platform/posix/posix_errors.h"
#include "support/platform/posix/posix_waiter.h"

namespace tarvik {
namespace {

constexpr char the_drive = 'C';

bool is_separator(char c) { return c == '\\' || c == '/'; }

char upper_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The one comparison of a host name with the name looked for: the same but
// for the case of the CP437 letters that have both, as on Windows.
bool same_letters(std::string_view a, std::string_view b) { return same_utf8_name_but_case(a, b); }

// "C:\A\B.TXT" -> {"A", "B.TXT"}; the last one is empty when the path ends in
// a separator. Nothing when the path is not on the drive.
std::optional<std::vector<std::string>> components_of(std::string_view path) {
  if (path.size() < 2 || upper_case(path[0]) != the_drive || path[1] != ':') return std::nullopt;
  path.remove_prefix(2);
  std::vector<std::string> components{std::string()};
  for (char c : path) {
    if (!is_separator(c)) {
      components.back() += c;
    } else if (!components.back().empty()) {
      components.emplace_back();
    }
  }
  return components;
}

struct directory_closer {
  void operator()(DIR* directory) const { closedir(directory); }
};
using directory_stream = std::unique_ptr<DIR, directory_closer>;

// A name's part before its first point: NOTES.TEX and NOTES.BAK share NOTES.
std::string_view stem_of(std::string_view name) { return name.substr(0, name.find('.')); }

bool is_folder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_ordinary_file(DIR* directory, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  struct stat status {};
  return fstatat(dirfd(directory), entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

int flags_of(host_access access) {
  switch (access) {
    case host_access::read:
      return O_RDONLY;
    case host_access::write:
      return O_WRONLY;
    case host_access::append:
      return O_RDWR | O_APPEND;
    case host_access::read_write:
      break;
  }
  return O_RDWR;
}

// What an open learns of a file: its type and size, for an append also
// which file it is and, where asked, its change time.
struct open_status {
  mode_t type = 0;
  std::uint64_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
  std::optional<timespec> changed;
};

// statx() is asked for no more than that: a change time that is read makes
// a file system with fine-grained stamps (ext4, XFS, Btrfs, tmpfs) stamp the
// file's next write finely and write its inode out for it, which fstat()
// would cost every append. 0, or why not. Without statx() (the web
// toolchain's libc) fstat() answers everything, asked or not.
#ifdef STATX_TYPE
// timespec's fields are time_t and long, 32 bits wide on 32-bit ARM (its
// nanoseconds always): statx's own are 64 and unsigned 32 bits.
timespec as_timespec(const statx_timestamp& stamp) {
  return timespec{static_cast<time_t>(stamp.tv_sec), static_cast<long>(stamp.tv_nsec)};
}
#endif

int status_of(int fd, [[maybe_unused]] bool identity, bool change_time, open_status& status) {
#ifdef STATX_TYPE
  unsigned int wanted = STATX_TYPE | STATX_SIZE;
  if (identity) wanted |= STATX_INO;
  if (change_time) wanted |= STATX_CTIME;
  // Filled by the call where it succeeds, and read only then.
  struct statx found;
  const int answer = ::statx(fd, "", AT_EMPTY_PATH, wanted, &found);
  if (answer == 0 && (found.stx_mask & wanted) == wanted) {
    status.type = found.stx_mode & S_IFMT;
    status.size = found.stx_size;
    status.device = makedev(found.stx_dev_major, found.stx_dev_minor);
    status.inode = static_cast<ino_t>(found.stx_ino);
    if (change_time) status.changed = as_timespec(found.stx_ctime);
    return 0;
  }
  // An older kernel, or a sandbox that refuses the call: fstat() answers.
  if (answer != 0 && errno != ENOSYS && errno != EPERM) return errno;
#endif
  struct stat full {};
  if (::fstat(fd, &full) != 0) return errno;
  status.type = full.st_mode & S_IFMT;
  status.size = static_cast<std::uint64_t>(full.st_size);
  status.device = full.st_dev;
  status.inode = full.st_ino;
  if (change_time) status.changed = full.st_ctim;
  return 0;
}

bool same_stamp(const folder_stamp& a, const folder_stamp& b) {
  return a.device == b.device && a.inode == b.inode && a.changed.tv_sec == b.changed.tv_sec &&
         a.changed.tv_nsec == b.changed.tv_nsec;
}

// Which folder it is and when its entries last changed; 0, or why not.
int stamp_of(const std::string& folder, folder_stamp& stamp) {
#ifdef STATX_TYPE
  constexpr unsigned int wanted = STATX_INO | STATX_MTIME;
  struct statx found;
  const int answer = ::statx(AT_FDCWD, folder.c_str(), 0, wanted, &found);
  if (answer == 0 && (found.stx_mask & wanted) == wanted) {
    stamp = {makedev(found.stx_dev_major, found.stx_dev_minor), static_cast<ino_t>(found.stx_ino),
             as_timespec(found.stx_mtime)};
    return 0;
  }
  if (answer != 0 && errno != ENOSYS && errno != EPERM) return errno;
#endif
  struct stat full {};
  if (::stat(folder.c_str(), &full) != 0) return errno;
  stamp = {full.st_dev, full.st_ino, full.st_mtim};
  return 0;
}

}  // namespace

posix_files::posix_files(std::string root_folder, waiter* waits)
    : root_(std::move(root_folder)),
      own_waiter_(waits == nullptr ? std::make_unique<posix_waiter>() : nullptr),
      waits_(waits == nullptr ? *own_waiter_ : *waits) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  root_descriptor_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

posix_files::~posix_files() {
  if (root_descriptor_ >= 0) ::close(root_descriptor_);
}

char posix_files::current_drive() { return the_drive; }

bool posix_files::drive_exists(char drive) { return drive == the_drive; }

std::string posix_files::current_directory(char) { return {}; }

// The name of the entry of `folder` that a CP437 name means: the same bytes
// if such an entry exists, else the first entry that differs only in letter
// case. A folder is read once for a name and the names that share its stem
// (a file and its backup): what the reading found answers them while the
// folder's stamp says that no entry came or went since.
std::optional<std::string> posix_files::find_entry(const std::string& folder,
                                                   std::string_view cp437_name) {
  std::string wanted = cp437_to_utf8(cp437_name);
  struct stat status {};
  if (lstat((folder + '/' + wanted).c_str(), &status) == 0) return wanted;
  const std::string_view stem = stem_of(wanted);
  timespec tick{};
  const bool ticking = coarse_clock(tick);
  folder_stamp stamp{};
  const bool stamped = stamp_of(folder, stamp) == 0;
  if (stamped && reading_.kept && same_stamp(reading_.stamp, stamp) && reading_.folder == folder &&
      reading_.stem == stem) {
    reading_.checked = tick;
    for (const std::string& name : reading_.entries) {
      if (same_letters(name, wanted)) return name;
    }
    return std::nullopt;
  }
  reading_.kept = false;
  directory_stream directory(opendir(folder.c_str()));
  if (!directory) return std::nullopt;
  std::vector<std::string> entries;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(directory.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !same_letters(stem_of(name), stem)) continue;
    if (!found && same_letters(name, wanted)) found = std::string(name);
    entries.emplace_back(name);
  }
  // Kept only where a change from now on must bear a later stamp: one made
  // within the clock tick of the folder's last change could bear the same,
  // and so could any made within the same second or hundredth on a file
  // system that keeps coarser times (FAT, exFAT, some shares), whose stamps
  // are whole hundredths.
  const bool fine_stamp = stamp.changed.tv_nsec % 10'000'000 != 0;
  if (stamped && ticking && fine_stamp && !not_after(tick, stamp.changed)) {
    // Found unchanged once more after the reading: a create of ours that
    // follows within this tick goes into it (note_created).
    timespec read_at{};
    folder_stamp again{};
    if (coarse_clock(read_at) && stamp_of(folder, again) == 0 && same_stamp(again, stamp)) {
      reading_ = {.folder = folder,
                  .stem = std::string(stem),
                  .stamp = stamp,
                  .entries = std::move(entries),
                  .checked = read_at,
                  .kept = true};
    }
  }
  return found;
}

// Our own create is the folder's newest change, made while the reading
// held: the reading goes on with the new entry, under the stamp the create
// gave the folder, where the create came within the clock tick in which
// the reading was last found to hold. Another program's entry of the same
// stem made within that tick would go unseen, as a same-size change within
// the tick of an append does; any later one, or a create delayed past the
// tick, has the folder read again.
void posix_files::note_created(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  if (!reading_.kept || slash == std::string::npos ||
      std::string_view(host_path).substr(0, slash) != reading_.folder) {
    return;
  }
  timespec now{};
  if (!coarse_clock(now) || now.tv_sec != reading_.checked.tv_sec ||
      now.tv_nsec != reading_.checked.tv_nsec) {
    reading_.kept = false;
    return;
  }
  folder_stamp stamp{};
  if (stamp_of(reading_.folder, stamp) != 0 || stamp.device != reading_.stamp.device ||
      stamp.inode != reading_.stamp.inode) {
    reading_.kept = false;
    return;
  }
  const std::string_view name = std::string_view(host_path).substr(slash + 1);
  if (same_letters(stem_of(name), reading_.stem)) reading_.entries.emplace_back(name);
  reading_.stamp = stamp;
}

host_failure posix_files::find_folder(std::string_view path, std::string& folder,
                                      std::string& last) {
  std::optional<std::vector<std::string>> parsed = components_of(path);
  if (!parsed) return host_failure::path_not_found;
  const std::vector<std::string>& components = *parsed;
  std::vector<std::string> found;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    const std::string& component = components[i];
    if (component == ".") continue;
    // The root is as high as a path can climb.
    if (component == "..") {
      if (!found.empty()) found.pop_back();
      continue;
    }
    std::string parent = root_;
    for (const std::string& name : found) parent += '/' + name;
    std::optional<std::string> entry = find_entry(parent, component);
    if (!entry || !is_folder(parent + '/' + *entry)) return host_failure::path_not_found;
    found.push_back(std::move(*entry));
  }
  folder = root_;
  for (const std::string& name : found) folder += '/' + name;
  last = components.back();
  return host_failure::none;
}

// A host path below the root, relative to it ("LIBS/NOTES.TEX").
std::string posix_files::below_root(const std::string& host_path) const {
  return host_path.substr(root_.size() + 1);
}

int posix_files::open_below_root(const std::string& relative, int flags) const {
  if (root_descriptor_ >= 0) return ::openat(root_descriptor_, relative.c_str(), flags);
  return ::open((root_ + '/' + relative).c_str(), flags);
}

posix_files::spelling_map::value_type* posix_files::known_spelling(std::string_view path) {
  if (last_spelling_ != nullptr && last_spelling_->first == path) return last_spelling_;
  auto known = spellings_.find(path);
  if (known == spellings_.end()) return nullptr;
  last_spelling_ = &*known;
  return last_spelling_;
}

void posix_files::forget_spelling(spelling_map::value_type* known) {
  if (known == last_spelling_) last_spelling_ = nullptr;
  spellings_.erase(spellings_.find(known->first));
}

host_failure posix_files::find_file(std::string_view path, std::string& host_path, bool& exists) {
  if (spelling_map::value_type* known = known_spelling(path)) {
    struct stat status {};
    host_path = root_ + '/' + known->second.below_root;
    if (::lstat(host_path.c_str(), &status) == 0) {
      exists = true;
      return host_failure::none;
    }
    forget_spelling(known);
  }
  std::string folder;
  std::string last;
  if (host_failure failure = find_folder(path, folder, last); failure != host_failure::none) {
    return failure;
  }
  if (last.empty() || last == "." || last == "..") {
    host_path = folder;  // the folder itself; opening it is refused
    exists = true;
    return host_failure::none;
  }
  std::optional<std::string> entry = find_entry(folder, last);
  exists = entry.has_value();
  host_path = folder + '/' + (exists ? *entry : cp437_to_utf8(last));
  return host_failure::none;
}

// The open of the name that our last append wrote at the end of, while
// the file systems' clock still stands in the tick of that append's close.
// The file's end (one seek) shows whatever moved it since: another
// program's append, a cut, a pipe or device put in its place. Where it is
// where that append left it, the file is taken as that append left it,
// without the look at its type, identity and size, which costs more than
// the seek; anywhere else the look follows. As with the change time within
// that tick, only another file of the very same size put in its place
// within it goes unseen.
bool posix_files::opened_as_left(const spelling& known, int descriptor) {
  if (!last_append_known_ || last_append_spelling_ != known.number || !within_last_append_tick())
    return false;
  const off_t end = ::lseek(descriptor, 0, SEEK_END);
  if (end < 0 || static_cast<std::uint64_t>(end) != last_append_.size) return false;
  handle_facts& facts = facts_for(descriptor);
  facts = {.known = true,
           .type = S_IFREG,
           .size_at_open = last_append_.size,
           .locks_to_write = true,
           .at_end = true,
           .state = last_append_,
           .spelling = known.number};
  facts.state.changed.reset();
  return true;
}

posix_files::handle_facts& posix_files::facts_for(int descriptor) {
  if (facts_.size() <= static_cast<std::size_t>(descriptor))
    facts_.resize(static_cast<std::size_t>(descriptor) + 1);
  return facts_[static_cast<std::size_t>(descriptor)];
}

// Opening a pipe that has no writer would wait for one, so every open is
// made without waiting (a pipe without a reader then fails at once as an
// unknown unit). Pipes and devices stay so: their transfers wait in the waiter,
// where a signal or the break key can end the wait.
host_failure posix_files::open(std::string_view path, host_access access, host_handle& handle) {
  const int flags = flags_of(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const bool appending = access == host_access::append;
  int descriptor = -1;
  // A name found before is opened where it was found, in one call relative
  // to the root's folder.
  std::uint64_t spelling = 0;
  if (spelling_map::value_type* known = known_spelling(path)) {
    descriptor = open_below_root(known->second.below_root, flags);
    if (descriptor < 0 && errno != ENOENT && errno != ENOTDIR)
      return failure_of_errno(errno, posix_call::open);
    if (descriptor < 0) {
      forget_spelling(known);
    } else if (appending && opened_as_left(known->second, descriptor)) {
      handle = descriptor;
      return host_failure::none;
    } else {
      spelling = known->second.number;
    }
  }
  if (descriptor < 0) {
    std::string folder;
    std::string last;
    if (host_failure failure = find_folder(path, folder, last); failure != host_failure::none) {
      return failure;
    }
    const bool names_folder = last.empty() || last == "." || last == "..";
    std::string host_path = names_folder ? folder : folder + '/' + cp437_to_utf8(last);
    // The exact name first, in one call; only a miss pays for reading the folder.
    descriptor = ::open(host_path.c_str(), flags);
    if (descriptor < 0 && errno == ENOENT && !names_folder) {
      std::optional<std::string> entry = find_entry(folder, last);
      if (!entry) return host_failure::not_found;
      host_path = folder + '/' + *entry;
      descriptor = ::open(host_path.c_str(), flags);
    }
    if (descriptor < 0) return failure_of_errno(errno, posix_call::open);
    if (!names_folder) {
      spelling = ++spellings_made_;
      spellings_.insert_or_assign(std::string(path),
                                  posix_files::spelling{below_root(host_path), spelling});
    }
  }
  open_status status;
  if (int error = status_of(descriptor, appending, appending && !within_last_append_tick(), status);
      error != 0) {
    host_failure failure = failure_of_errno(error, posix_call::open);
    ::close(descriptor);
    return failure;
  }
  // A folder opens for reading here; named as a file it is refused access.
  if (S_ISDIR(status.type)) {
    ::close(descriptor);
    return host_failure::access_denied;
  }
  handle_facts& facts = facts_for(descriptor);
  facts = {.known = true, .type = status.type, .size_at_open = status.size, .spelling = spelling};
  // Every opening that writes an ordinary file writes under its lock, an
  // output's cut included: no append is cut in two by another run's start.
  facts.locks_to_write = access != host_access::read && S_ISREG(status.type);
  if (appending && S_ISREG(status.type)) {
    facts.at_end = true;
    facts.state = {status.device, status.inode, status.size, status.changed};
  }
  handle = descriptor;
  return host_failure::none;
}

host_failure posix_files::create(std::string_view path) {
  std::string host_path;
  bool exists = false;
  if (host_failure failure = find_file(path, host_path, exists); failure != host_failure::none) {
    return failure;
  }
  int descriptor =
      ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor >= 0) note_created(host_path);
  if (descriptor < 0 && errno == EEXIST) {
    // A link whose target does not exist: the target is made, as a shell's
    // redirection makes it. Anything else there was made by another program
    // between our look and our create, and the open that follows takes it.
    struct stat status {};
    if (::lstat(host_path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) ||
        ::stat(host_path.c_str(), &status) == 0 || errno != ENOENT) {
      return host_failure::none;
    }
    descriptor = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  }
  if (descriptor < 0) return failure_of_errno(errno, posix_call::create);
  if (::close(descriptor) != 0 && errno != EINTR) {
    return failure_of_errno(errno, posix_call::create);
  }
  return host_failure::none;
}

posix_files::handle_facts* posix_files::facts_of(host_handle handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= facts_.size()) return nullptr;
  handle_facts& facts = facts_[static_cast<std::size_t>(handle)];
  return facts.known ? &facts : nullptr;
}

// Whether a signal or the break key ends the transfer on `handle`, looked for
// without waiting. Asked for pipes and devices only: an ordinary file never
// keeps a transfer waiting.
host_failure posix_files::cut_short(host_handle handle) {
  const handle_facts* facts = facts_of(handle);
  if (facts == nullptr || S_ISREG(facts->type)) return host_failure::none;
  return transfer_failure(waits_.wait_reacting(wait_request::look_for_break()));
}

// A pipe or device has nothing for us yet: wait for it, a signal, or a key.
host_failure posix_files::wait_for(host_handle handle, file_direction direction) {
  return transfer_failure(waits_.wait_reacting(wait_request::for_transfer(handle, direction)));
}

host_failure posix_files::read(host_handle handle, char* bytes, std::size_t count,
                               std::size_t& done) {
  done = 0;
  for (;;) {
    if (host_failure failure = cut_short(handle); failure != host_failure::none) return failure;
    ssize_t got = ::read(handle, bytes, count);
    if (got >= 0) {
      done = static_cast<std::size_t>(got);
      return host_failure::none;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (host_failure failure = wait_for(handle, file_direction::read);
          failure != host_failure::none) {
        return failure;
      }
    } else if (errno != EINTR) {
      return failure_of_errno(errno, posix_call::transfer);
    }
  }
}

host_failure posix_files::write(host_handle handle, const char* bytes, std::size_t count,
                                std::size_t& done) {
  done = 0;
  handle_facts* facts = facts_of(handle);
  if (facts != nullptr) {
    facts->written = true;
    if (facts->locks_to_write && !facts->locked) {
      if (host_failure failure = take_lock(*facts, handle); failure != host_failure::none) {
        return failure;
      }
    }
  }
  while (done < count) {
    if (host_failure failure = cut_short(handle); failure != host_failure::none) return failure;
    ssize_t put = ::write(handle, bytes + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (host_failure failure = wait_for(handle, file_direction::write);
            failure != host_failure::none) {
          return failure;
        }
        continue;
      }
      return failure_of_errno(errno, posix_call::transfer);
    }
    if (put == 0) return host_failure::disk_full;
    done += static_cast<std::size_t>(put);
    if (facts != nullptr) facts->bytes_written += static_cast<std::uint64_t>(put);
  }
  return host_failure::none;
}

host_failure posix_files::seek(host_handle handle, std::uint64_t position) {
  if (lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) {
    return failure_of_errno(errno, posix_call::transfer);
  }
  return host_failure::none;
}

host_failure posix_files::size(host_handle handle, std::uint64_t& bytes) {
  if (const handle_facts* facts = facts_of(handle);
      facts != nullptr && !facts->written && !facts->locked) {
    bytes = facts->size_at_open;
    return host_failure::none;
  }
  struct stat status {};
  if (fstat(handle, &status) != 0) return failure_of_errno(errno, posix_call::transfer);
  bytes = static_cast<std::uint64_t>(status.st_size);
  return host_failure::none;
}

host_failure posix_files::truncate_here(host_handle handle) {
  if (handle_facts* facts = facts_of(handle);
      facts != nullptr && facts->locks_to_write && !facts->locked) {
    if (host_failure failure = take_lock(*facts, handle); failure != host_failure::none) {
      return failure;
    }
  }
  off_t position = lseek(handle, 0, SEEK_CUR);
  if (position < 0 || ftruncate(handle, position) != 0) {
    return failure_of_errno(errno, posix_call::transfer);
  }
  return host_failure::none;
}

// On Linux the descriptor is gone even when close is interrupted.
host_failure posix_files::close(host_handle handle) {
  if (handle_facts* facts = facts_of(handle)) {
    if (facts->at_end && facts->bytes_written > 0) note_last_append(*facts);
    *facts = handle_facts{};
  }
  if (::close(handle) != 0 && errno != EINTR) return failure_of_errno(errno, posix_call::transfer);
  return host_failure::none;
}

bool posix_files::is_character_device(host_handle handle) {
  mode_t type = 0;
  if (const handle_facts* facts = facts_of(handle)) {
    type = facts->type;
  } else {
    struct stat status {};
    if (fstat(handle, &status) != 0) return false;
    type = status.st_mode;
  }
  return S_ISCHR(type) || S_ISFIFO(type) || S_ISSOCK(type);
}

std::string posix_files::first_match(std::string_view pattern) {
  std::string folder;
  std::string wanted;
  if (find_folder(pattern, folder, wanted) != host_failure::none) return {};
  directory_stream directory(opendir(folder.c_str()));
  if (!directory) return {};
  while (const dirent* entry = readdir(directory.get())) {
    // Dot-files are this host's hidden files.
    if (entry->d_name[0] == '.') continue;
    std::optional<std::string> name = utf8_to_cp437(entry->d_name);
    if (!name || !matches_pattern(wanted, *name)) continue;
    if (is_ordinary_file(directory.get(), *entry)) return *name;
  }
  return {};
}

}  // namespace tarvik
