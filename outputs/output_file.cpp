#include "outputs/output_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "frame/stop_signals.h"
#include "outputs/quoted_name.h"

namespace mg {

namespace {

namespace fs = std::filesystem;

// The random part of a temporary name, which mkostemps() fills in, and the end
// that marks the file as unfinished.
constexpr std::string_view kTemporaryEnd = ".XXXXXX.part";
constexpr int kSuffixLength = 5;  // ".part"
constexpr long kUsualNameMax = 255;
// More names than anyone saves by hand in one folder.
constexpr int kMostNewNames = 99999;

std::string reasonOf(int error) { return std::strerror(error); }

// The permissions a new file gets: everything the umask allows but execution.
mode_t newFileMode() {
  static const mode_t umaskBits = [] {
    const mode_t bits = ::umask(0);
    ::umask(bits);
    return bits;
  }();
  return 0666 & ~umaskBits;
}

std::string folderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// The first `length` bytes of `name`, not cutting a UTF-8 character in two.
std::string leadingPart(const std::string& name, std::size_t length) {
  if (name.size() <= length) return name;
  while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  return name.substr(0, length);
}

// A temporary name beside `target` that fits the folder's longest name.
std::string temporaryTemplate(const std::string& target) {
  const std::string folder = folderOf(target);
  long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = kUsualNameMax;
  const std::size_t room = static_cast<std::size_t>(nameMax) - kTemporaryEnd.size();
  const std::string base = leadingPart(fs::path(target).filename().string(), room);
  return (fs::path(folder) / (base + std::string(kTemporaryEnd))).string();
}

// Flags of the file system that forbid replacing a file, or 0 where it has none.
int protectionFlags(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
  ::close(fd);
  return flags;
}

// Why the existing entry `path` (described by `entry`, not followed when a link)
// cannot be replaced by a new file, or empty when it can.
std::string replaceProblem(const std::string& path, const struct stat& entry) {
  if (S_ISREG(entry.st_mode)) {
    const int flags = protectionFlags(path);
    if ((flags & FS_IMMUTABLE_FL) != 0) return "it is immutable";
    if ((flags & FS_APPEND_FL) != 0) return "it is append-only";
    // Root may write anything; a file nobody may write is still read-only for it.
    if ((entry.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
      return "it is read-only";
  }
  struct stat folder {};
  const uid_t me = ::geteuid();
  if (::stat(folderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && me != 0 &&
      entry.st_uid != me && folder.st_uid != me) {
    return "it belongs to another user, in a folder where only the owner may replace it";
  }
  return {};
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::open(const std::string& path, TargetName name,
                                             std::string& error, WriteCall write) {
  const bool standardOutput = name == TargetName::Given && path == "-";
  std::unique_ptr<OutputFile> out(
      new OutputFile(standardOutput ? "standard output" : quotedName(path), write));
  auto refuse = [&](const std::string& reason) {
    error = "cannot write " + out->name_ + ": " + reason;
    return nullptr;
  };
  if (standardOutput) {
    out->fd_ = STDOUT_FILENO;
    return out;
  }

  struct stat entry {};
  const bool follow = name == TargetName::Given;
  const int found = follow ? ::stat(path.c_str(), &entry) : ::lstat(path.c_str(), &entry);
  out->target_ = path;
  out->finalMode_ = newFileMode();
  if (found != 0 && errno != ENOENT) return refuse(reasonOf(errno));
  if (found == 0) {
    if (S_ISDIR(entry.st_mode)) return refuse("it is a folder");
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
      if (!follow) return refuse("it is not a regular file");
      // A device, a FIFO: written as it is, never replaced.
      int fd;
      do {
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR && pendingStopSignal() == 0);
      if (fd < 0) return refuse(reasonOf(errno));
      out->fd_ = fd;
      out->ownsFd_ = true;
      return out;
    }
    struct stat link {};
    if (follow && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // The file the link leads to is replaced, and the link kept.
      std::error_code ec;
      out->target_ = fs::canonical(path, ec).string();
      if (ec) return refuse(ec.message());
    }
    if (const std::string problem = replaceProblem(out->target_, entry); !problem.empty())
      return refuse(problem);
    if (S_ISREG(entry.st_mode)) out->finalMode_ = entry.st_mode & 07777;
  }

  std::string temporary = temporaryTemplate(out->target_);
  const int fd = ::mkostemps(temporary.data(), kSuffixLength, O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return refuse(reasonOf(errno));
  out->fd_ = fd;
  out->ownsFd_ = true;
  out->temporary_ = std::move(temporary);
  out->folder_ = folderOf(out->target_);
  return out;
}

std::unique_ptr<OutputFile> OutputFile::openNew(const std::string& folder, std::string& error,
                                                WriteCall write) {
  std::unique_ptr<OutputFile> out(new OutputFile(quotedName(folder), write));
  std::string temporary =
      (fs::path(folder) / ("mathgallery" + std::string(kTemporaryEnd))).string();
  const int fd = ::mkostemps(temporary.data(), kSuffixLength, O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot write into " + out->name_ + ": " + reasonOf(errno);
    return nullptr;
  }
  out->fd_ = fd;
  out->ownsFd_ = true;
  out->temporary_ = std::move(temporary);
  out->folder_ = folder;
  out->finalMode_ = newFileMode();
  return out;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(const std::string& reason) {
  if (error_.empty()) error_ = "cannot write " + name_ + ": " + reason;
  discard();
  return false;
}

bool OutputFile::write(std::string_view bytes) {
  if (failed() || done_) return false;
  while (!bytes.empty()) {
    const ssize_t n = writeCall_(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return fail(n == 0 ? "it takes no more bytes" : reasonOf(errno));
    }
  }
  return true;
}

bool OutputFile::closeFile() {
  if (!ownsFd_ || fd_ < 0) return true;
  // Files on network and quota-limited file systems may report a failed write
  // only here.
  if (!writesThrough() && ::fchmod(fd_, finalMode_) != 0) return fail(reasonOf(errno));
  const int closed = ::close(fd_);
  const int reason = errno;
  fd_ = -1;
  return closed == 0 || fail(reasonOf(reason));
}

bool OutputFile::commit() {
  if (done_ || !closeFile()) return committed_;
  done_ = true;
  if (!writesThrough()) {
    // Something other than a file put there meanwhile is not replaced.
    struct stat now {};
    if (::lstat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode) && !S_ISLNK(now.st_mode))
      return fail("it is no longer a regular file");
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(reasonOf(errno));
    temporary_.clear();
  }
  committed_ = true;
  return true;
}

std::string OutputFile::commitAsNew(const std::function<std::string(int)>& nameFor) {
  if (done_ || failed() || !closeFile()) return {};
  done_ = true;
  for (int number = 1; number <= kMostNewNames; ++number) {
    const std::string candidate = (fs::path(folder_) / nameFor(number)).string();
    // Either way the name is taken only if nothing has it, not even a link.
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) ==
        0) {
      temporary_.clear();
      committed_ = true;
      return candidate;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) break;
    // A file system without the exclusive rename: a new hard link is exclusive too.
    if (::link(temporary_.c_str(), candidate.c_str()) == 0) {
      ::unlink(temporary_.c_str());
      temporary_.clear();
      committed_ = true;
      return candidate;
    }
    if (errno != EEXIST) break;
  }
  fail(errno == EEXIST ? "every name is taken" : reasonOf(errno));
  return {};
}

void OutputFile::discard() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  done_ = true;
}

namespace {

enum class Lookup { Found, Missing, Unknown };

// What the system says of `path`: there, not there, or it cannot say (a folder on
// the way that cannot be searched, a name too long).
Lookup lookUp(const std::string& path, struct stat& status) {
  if (::stat(path.c_str(), &status) == 0) return Lookup::Found;
  return errno == ENOENT ? Lookup::Missing : Lookup::Unknown;
}

}  // namespace

bool sameOutputFile(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return a == b;
  struct stat first {
  }, second{};
  const Lookup firstLookup = lookUp(a, first);
  const Lookup secondLookup = lookUp(b, second);
  // A name that cannot be looked up is no known file: opening it gives the reason.
  if (firstLookup == Lookup::Unknown || secondLookup == Lookup::Unknown) return false;
  if (firstLookup == Lookup::Found && secondLookup == Lookup::Found) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino &&
           !S_ISCHR(first.st_mode);
  }
  if (firstLookup != secondLookup) return false;
  // Neither exists yet: the same place once created.
  const auto place = [](const std::string& path) -> std::optional<fs::path> {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return std::nullopt;
    fs::path where = fs::weakly_canonical(absolute, ec);
    if (ec) return std::nullopt;
    return where.has_filename() ? where : where.parent_path();  // "shots/" is "shots"
  };
  const std::optional<fs::path> firstPlace = place(a), secondPlace = place(b);
  return firstPlace && secondPlace && *firstPlace == *secondPlace;
}

}  // namespace mg
