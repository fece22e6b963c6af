/*
 * Carries out the engine's file work with POSIX and Linux calls: reading input, creating output
 * pieces without overwriting, replacing or renaming them, syncing to disk, and locking a lock
 * file. InputFile::Take records the input's device, inode, size and modification time. Unchanged
 * later compares against that record, and InspectExisting uses the identity to tell whether a name
 * on disk is the input itself. OutputFile keeps one descriptor, opened read-write so ReadAt can
 * read back what was written. Opens by path go through OpenRetrying, and reads and writes are
 * capped at kMaxTransfer and retried when interrupted. Failures return errno, which SystemReason
 * wraps and KindOfSystemError sorts.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "engine/file.h"
#include "engine/file_platform.h"

namespace vevidav {
namespace {

// One read or write never asks for more than this (the kernel moves at most about 2 GiB at once).
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// Adds O_CLOEXEC so no descriptor leaks into a program this process runs, and retries an open
// interrupted by a signal. `mode` matters only with O_CREAT, and the umask still applies to it.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads up to `size` bytes; a short count means the end of the file.
std::int64_t ReadFully(int fd, char* buffer, std::size_t size, int* error) {
  std::size_t done = 0;
  // Stops early only when read returns 0 (end of file). A 3 GiB request becomes three reads of at
  // most 1 GiB each.
  while (done < size) {
    ssize_t got = ::read(fd, buffer + done, std::min(size - done, kMaxTransfer));
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace

// Loops until every byte is written, so a short write is followed by another call; an empty `size`
// returns true at once. `error` is set only on failure.
bool WriteAll(int fd, const char* data, std::size_t size, int* error) {
  while (size > 0) {
    ssize_t put = ::write(fd, data, std::min(size, kMaxTransfer));
    if (put < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    // A regular file only takes less than asked when the disk is full; the next call says so.
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

namespace {

bool CloseFd(int fd, int* error) {
  // After an interrupted close the descriptor is gone on Linux: do not retry.
  if (::close(fd) == 0 || errno == EINTR) return true;
  *error = errno;
  return false;
}

}  // namespace

// Used by UniqueFile's destructor, which has no way to report an error; CloseReporting and
// OutputFile::Close are the calls that do.
void FileHandleTraits::Close(int fd) { ::close(fd); }

// On POSIX a path's bytes pass through unchanged in both directions.
NativePath PathFromText(const Text& path) { return NativePath(std::string(path.view())); }

Text TextFromPath(const NativePath& path) { return Text(std::string_view(path.native())); }

namespace platform {

UniqueFile OpenForReading(const Text& path) {
  return UniqueFile(OpenRetrying(path.c_str(), O_RDONLY));
}

UniqueFile CreateOrTruncate(const Text& path) {
  // CREATE_ALWAYS-like: an existing file is cut to zero length, and a new one gets 0666 less the
  // umask.
  return UniqueFile(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
}

bool RegularFileSize(int fd, std::uint64_t* size) {
  struct stat info;
  // Sizes come only from regular files; a pipe or device gives false, not 0.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

std::int64_t ReadAll(int fd, char* buffer, std::size_t size, int* error) {
  return ReadFully(fd, buffer, size, error);
}

bool CloseReporting(int fd, int* error) { return CloseFd(fd, error); }

}  // namespace platform

Text DirectoryOfModule(const Text& module_path) {
  // UTF-8 never has '/' inside a character, so the last one is the separator.
  std::size_t slash = module_path.view().rfind('/');
  if (slash == std::string_view::npos) return Text();
  return Text(module_path.view().substr(0, slash));
}

namespace platform {

NativePath ExecutablePath() {
  std::string name(PATH_MAX, '\0');
  for (;;) {
    // readlink writes no terminating NUL and truncates silently. A result that fills the whole
    // buffer may be cut short, so the buffer doubles (4096, 8192, …) and the call is repeated
    // until the result fits.
    ssize_t n = ::readlink("/proc/self/exe", name.data(), name.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < name.size()) {
      name.resize(static_cast<std::size_t>(n));
      return NativePath(name);
    }
    name.resize(name.size() * 2);
  }
}

Text ExecutableText() { return Text(std::string_view(ExecutablePath().native())); }

}  // namespace platform

bool InputFile::Open(const NativePath& path, Reason* reason) {
  // Closing first means a failed open leaves the object closed, not holding the previous file.
  Close();
  UniqueFile file(OpenRetrying(path.c_str(), O_RDONLY));
  if (!file) {
    *reason = SystemReason(errno);
    return false;
  }
  return Take(std::move(file), reason);
}

bool InputFile::OpenStandardInput(Reason* reason) {
  Close();
  // Duplicating keeps descriptor 0 open when file_ is closed. The copy shares the file offset with
  // standard input.
  UniqueFile file(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
  if (!file) {
    *reason = SystemReason(errno);
    return false;
  }
  if (!Take(std::move(file), reason)) return false;
  // A file given with < may have been read in part already; the copy reads on from there.
  off_t at = ::lseek(file_.get(), 0, SEEK_CUR);
  // On a pipe lseek returns -1, so only a seekable input that has already been read from gets a
  // starting offset.
  if (at > 0) ReadingStartsAt(static_cast<std::uint64_t>(at));
  return true;
}

bool InputFile::Take(UniqueFile file, Reason* reason) {
  struct stat info;
  if (::fstat(file.get(), &info) != 0) {
    *reason = SystemReason(errno);
    return false;
  }
  // Directories are rejected here with EISDIR because read on them would fail later. Pipes and
  // devices are taken, with size 0 and no identity.
  if (S_ISDIR(info.st_mode)) {
    *reason = SystemReason(EISDIR);
    return false;
  }
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  file_ = std::move(file);
  size_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  // Only a file can also be a piece's name.
  has_identity_ = S_ISREG(info.st_mode);
  identity_ = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  opened_size_ = static_cast<std::uint64_t>(info.st_size);
  // Nanoseconds since the epoch: tv_sec 2 and tv_nsec 5 give 2000000005.
  opened_time_ = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool InputFile::Unchanged() const {
  struct stat info;
  // With nothing to compare, such as a pipe, no open file or a failed fstat, the input counts as
  // unchanged.
  if (!file_ || !has_identity_ || ::fstat(file_.get(), &info) != 0) return true;
  return static_cast<std::uint64_t>(info.st_size) == opened_size_ &&
         static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec ==
             opened_time_;
}

std::int64_t InputFile::Read(char* buffer, std::size_t size, Reason* reason) {
  for (;;) {
    // A single read, so a short count is not the end; only 0 means end of file.
    ssize_t got = ::read(file_.get(), buffer, std::min(size, kMaxTransfer));
    if (got >= 0) return got;
    if (errno != EINTR) {
      *reason = SystemReason(errno);
      return -1;
    }
  }
}

namespace {

// An immutable or append-only file (chattr +i, +a): no rename replaces it, which the split must
// know before it changes anything.
bool Unreplaceable(const NativePath& path) {
  struct statx info;
  // AT_SYMLINK_NOFOLLOW inspects a link itself. A failed statx counts as replaceable, leaving the
  // later rename to report any problem.
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0)
    return false;
  const std::uint64_t flags = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  // stx_attributes_mask says which attributes this file system reports at all. A flag counts only
  // when it is both reported and set.
  return (info.stx_attributes_mask & flags & info.stx_attributes) != 0;
}

}  // namespace

ExistingFile InspectExisting(const NativePath& path, const FileIdentity* input) {
  ExistingFile existing;
  struct stat info;
  // A missing name (ENOENT) returns the ExistingFile as constructed. Any other lstat failure
  // refuses.
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      existing.kind = ExistingFile::Kind::kRefused;
      existing.refusal = SystemReason(errno);
    }
    return existing;
  }
  existing.kind = ExistingFile::Kind::kRefused;
  // Identity comes from lstat before any check, so is_input is set even when the name is refused.
  existing.is_input =
      input != nullptr && *input == FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                                 static_cast<std::uint64_t>(info.st_ino)};
  if (S_ISLNK(info.st_mode)) {
    existing.refusal = {Reason::Kind::kSymbolicLink, 0, {}};
  } else if (S_ISDIR(info.st_mode)) {
    existing.refusal = SystemReason(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    existing.refusal = {Reason::Kind::kNotRegularFile, 0, {}};
  } else if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    // Replacing needs only the folder's permission; a read-only piece is the user's "keep this".
    existing.refusal = {Reason::Kind::kReadOnly, 0, {}};
  } else if (Unreplaceable(path)) {
    existing.refusal = SystemReason(EPERM);
  } else {
    existing.kind = ExistingFile::Kind::kReplaceable;
  }
  return existing;
}

// `shared` has no effect here. O_RDWR lets ReadAt read back what was written.
OutputFile::Created OutputFile::CreateNew(const NativePath& path, bool /*shared*/, Reason* reason) {
  Close(reason);
  // O_EXCL: an existing name of any kind, a dangling link included, is left alone.
  UniqueFile file(OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
  if (!file) {
    if (errno == EEXIST) return Created::kExists;
    *reason = SystemReason(errno);
    return Created::kFailed;
  }
  file_ = std::move(file);
  return Created::kCreated;
}

bool OutputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size, Reason* reason) {
  while (size > 0) {
    // pread leaves the file offset alone, so later writes continue where they were.
    ssize_t got =
        ::pread(file_.get(), buffer, std::min(size, kMaxTransfer), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      *reason = got < 0 ? SystemReason(errno) : SystemReason(EIO);
      return false;
    }
    buffer += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool OutputFile::Truncate(std::uint64_t size, Reason* reason) {
  // The seek to the new end puts the next write right after it. Truncating to 100 bytes makes the
  // next write land at offset 100.
  if (::ftruncate(file_.get(), static_cast<off_t>(size)) != 0 ||
      ::lseek(file_.get(), static_cast<off_t>(size), SEEK_SET) < 0) {
    *reason = SystemReason(errno);
    return false;
  }
  return true;
}

bool OutputFile::Sync(Reason* reason) {
  if (::fsync(file_.get()) == 0) return true;
  *reason = SystemReason(errno);
  return false;
}

// release() empties file_ before closing, so the descriptor is never closed twice, even when
// closing fails.
bool OutputFile::Close(Reason* reason) {
  if (!file_) return true;
  int error = 0;
  bool closed = CloseFd(file_.release(), &error);
  if (!closed) *reason = SystemReason(error);
  return closed;
}

bool ReplaceWhole(const NativePath& from, const NativePath& to, Reason* reason) {
  // rename replaces `to` in one step when it exists.
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  *reason = SystemReason(errno);
  return false;
}

// POSIX has no open-file sharing rule that blocks a rename, so nothing is checked here.
bool CanReplace(const NativePath& /*to*/, Reason* /*reason*/) { return true; }

bool LinkFile(const NativePath& existing, const NativePath& link, bool* exists, Reason* reason) {
  *exists = false;
  if (::link(existing.c_str(), link.c_str()) == 0) return true;
  *exists = errno == EEXIST;
  *reason = SystemReason(errno);
  return false;
}

bool RenameFile(const NativePath& from, const NativePath& to, Reason* reason) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    *reason = SystemReason(errno);
    return false;
  }
  // Not every file system takes RENAME_NOREPLACE: a link then an unlink never replaces either.
  bool exists = false;
  if (!LinkFile(from, to, &exists, reason)) return false;
  // If the old name cannot be removed, the new link is removed too, so the file keeps only its
  // original name.
  if (::unlink(from.c_str()) != 0) {
    *reason = SystemReason(errno);
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

bool RemoveFile(const NativePath& path) { return ::unlink(path.c_str()) == 0; }

bool NameTooLong(const NativePath& path) {
  NativePath dir = path.has_parent_path() ? path.parent_path() : NativePath(".");
  // pathconf gives the limit of the folder's file system; -1 or 0 falls back to NAME_MAX. A
  // 256-byte name where the limit is 255 is too long. PATH_MAX counts the terminating NUL, hence
  // >=.
  long max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  if (max <= 0) max = NAME_MAX;
  return path.filename().native().size() > static_cast<std::size_t>(max) ||
         path.native().size() >= PATH_MAX;
}

bool MakeHiddenFolder(const NativePath& path, Reason* reason) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  const int error = errno;
  struct stat info;
  // An existing folder is accepted. lstat makes a link to a folder, or a file, fail with ENOTDIR.
  // No attribute marks the folder hidden here.
  if (error == EEXIST && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  *reason = SystemReason(error == EEXIST ? ENOTDIR : error);
  return false;
}

bool SyncFolder(const NativePath& path, Reason* reason) {
  UniqueFile folder(OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY));
  // fsync on a folder makes its entries durable: names created, renamed or removed in it.
  if (folder && ::fsync(folder.get()) == 0) return true;
  *reason = SystemReason(errno);
  return false;
}

bool SyncFileSystem(const NativePath& path, Reason* reason) {
  UniqueFile folder(OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY));
  // syncfs flushes the whole file system holding `path`, not just one file.
  if (folder && ::syncfs(folder.get()) == 0) return true;
  *reason = SystemReason(errno);
  return false;
}

std::string SystemRunId() {
  // The kernel's boot id changes with every boot. An empty string comes back when it cannot be
  // read.
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  if (!std::getline(in, id)) return {};
  return id;
}

namespace platform {

UniqueFile OpenLockFile(const NativePath& path, int* error) {
  // No O_TRUNC, so the lock file's contents survive, and O_NOFOLLOW refuses a link in its place.
  UniqueFile file(OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0666));
  if (!file) *error = errno;
  return file;
}

LockTaken LockFirstByte(FileHandleTraits::Handle file, int* error) {
  // An open file description lock: held by this open, not the process, and it conflicts with
  // the classic record locks that Wine's server and Samba take for Windows programs.
  struct flock range {};
  // A write lock on byte 0 only. F_OFD_SETLK does not wait, and the lock ends when this open is
  // closed.
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  int locked;
  do {
    locked = ::fcntl(file, F_OFD_SETLK, &range);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return LockTaken::kTaken;
  if (errno == EAGAIN || errno == EACCES) return LockTaken::kBusy;
  *error = errno;
  return LockTaken::kFailed;
}

bool StillNamed(FileHandleTraits::Handle file, const NativePath& path) {
  struct stat held {};
  struct stat named {};
  // lstat, so a link at `path` never matches. Device and inode both have to be equal; if either
  // call fails, the answer is false.
  return ::fstat(file, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace platform

SystemErrorKind KindOfSystemError(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
    // A file grown beyond its size limit is counted with a full disk.
    case EFBIG:
      return SystemErrorKind::kDiskFull;
    case EBUSY:
    case ETXTBSY:
      return SystemErrorKind::kInUse;
    case EACCES:
    case EPERM:
    case EROFS:
      return SystemErrorKind::kAccessDenied;
    case ENOENT:
    case ENOTDIR:
      return SystemErrorKind::kNotFound;
    case ENAMETOOLONG:
      return SystemErrorKind::kNameTooLong;
    case EISDIR:
      return SystemErrorKind::kIsFolder;
    case EIO:
      return SystemErrorKind::kDeviceError;
    case EPIPE:
      return SystemErrorKind::kReaderGone;
    default:
      return SystemErrorKind::kOther;
  }
}

// Read this right after the failing call, before any other call can change errno.
int LastSystemError() { return errno; }

}  // namespace vevidav
