#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "engine/file.h"
#include "engine/memory.h"

namespace vevidav {
namespace {

// One read or write never asks for more than this (the kernel moves at most about 2 GiB at once).
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

std::string Reason(int error) { return std::strerror(error); }

// Why a piece cannot take a name, where the system's reason would not say it plainly.
constexpr char kNotRegular[] = "Not a regular file";
constexpr char kSymbolicLink[] = "Is a symbolic link, not written through";
constexpr char kReadOnly[] = "Read-only file";

// Why an open for writing failed: a FIFO without reader and a socket give ENXIO, a link ELOOP.
std::string CreateFailure(const NativePath& path, int error) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return kSymbolicLink;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return kNotRegular;
  }
  return Reason(error);
}

// Whether an open piece file may be written: a regular file with a write permission bit (root
// could write a read-only one all the same). Empty when it may, else why not.
std::string RefusalOf(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return Reason(errno);
  if (!S_ISREG(info.st_mode)) return kNotRegular;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kReadOnly;
  return {};
}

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

bool WriteFully(int fd, const char* data, std::size_t size, int* error) {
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

bool CloseFd(int fd, int* error) {
  // After an interrupted close the descriptor is gone on Linux: do not retry.
  if (::close(fd) == 0 || errno == EINTR) return true;
  *error = errno;
  return false;
}

}  // namespace

void FileHandleTraits::Close(int fd) { ::close(fd); }

NativePath PathFromText(const Text& path) { return NativePath(std::string(path.view())); }

Text TextFromPath(const NativePath& path) { return Text(std::string_view(path.native())); }

ByteBuffer ReadWholeFile(const Text& path) {
  if (path.empty()) return {};
  UniqueFile file(OpenRetrying(path.c_str(), O_RDONLY));
  if (!file) return {};
  ByteBuffer buffer;
  struct stat info;
  if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::uint64_t>(info.st_size) <= buffer.max_size()) {
    auto size = static_cast<std::size_t>(info.st_size);
    // This read does without the buffer rather than end the program: see that the memory can be
    // had before the buffer takes it.
    if (void* probe = TryAllocateResult(size)) {
      FreeResult(probe);
      buffer.resize(size);
      int error = 0;
      std::int64_t got = ReadFully(file.get(), buffer.data(), size, &error);
      if (got < 0) {
        buffer = ByteBuffer();
      } else {
        buffer.resize(static_cast<std::size_t>(got));
      }
    }
  }
  return buffer;
}

bool WriteWholeFile(const Text& path, std::initializer_list<std::span<const char>> buffers) {
  if (path.empty()) return false;
  UniqueFile file(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  if (!file) return false;
  int error = 0;
  for (std::span<const char> buffer : buffers) {
    if (buffer.empty()) continue;
    if (!WriteFully(file.get(), buffer.data(), buffer.size(), &error)) return false;
  }
  return CloseFd(file.release(), &error);
}

Text DirectoryOfModule(const Text& module_path) {
  // UTF-8 never has '/' inside a character, so the last one is the separator.
  std::size_t slash = module_path.view().rfind('/');
  if (slash == std::string_view::npos) return Text();
  return Text(module_path.view().substr(0, slash));
}

namespace {

std::string ExecutablePath() {
  std::string name(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", name.data(), name.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < name.size()) {
      name.resize(static_cast<std::size_t>(n));
      return name;
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace

Text RunDirectory() {
  static const std::string directory(DirectoryOfModule(Text(ExecutablePath())).view());
  return Text(directory);
}

NativePath RunDirectoryPath() {
  static const NativePath directory = NativePath(ExecutablePath()).parent_path();
  return directory;
}

bool InputFile::Open(const NativePath& path, std::string* reason) {
  Close();
  UniqueFile file(OpenRetrying(path.c_str(), O_RDONLY));
  if (!file) {
    *reason = Reason(errno);
    return false;
  }
  return Take(std::move(file), reason);
}

bool InputFile::OpenStandardInput(std::string* reason) {
  Close();
  UniqueFile file(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
  if (!file) {
    *reason = Reason(errno);
    return false;
  }
  if (!Take(std::move(file), reason)) return false;
  // A file given with < may have been read in part already; the copy reads on from there.
  off_t at = ::lseek(file_.get(), 0, SEEK_CUR);
  if (at > 0) size_ -= std::min(size_, static_cast<std::uint64_t>(at));
  return true;
}

bool InputFile::Take(UniqueFile file, std::string* reason) {
  struct stat info;
  if (::fstat(file.get(), &info) != 0) {
    *reason = Reason(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    *reason = Reason(EISDIR);
    return false;
  }
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  file_ = std::move(file);
  size_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  device_ = static_cast<std::uint64_t>(info.st_dev);
  index_ = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

std::int64_t InputFile::Read(char* buffer, std::size_t size, std::string* reason) {
  for (;;) {
    ssize_t got = ::read(file_.get(), buffer, std::min(size, kMaxTransfer));
    if (got >= 0) return got;
    if (errno != EINTR) {
      *reason = Reason(errno);
      return -1;
    }
  }
}

bool InputFile::IsSameFileAs(const NativePath& path) const {
  struct stat info;
  if (!file_ || ::stat(path.c_str(), &info) != 0) return false;
  return static_cast<std::uint64_t>(info.st_dev) == device_ &&
         static_cast<std::uint64_t>(info.st_ino) == index_;
}

void InputFile::Close() {
  file_.reset();
  size_ = 0;
}

bool OutputFile::Create(const NativePath& path, std::string* reason) {
  Close(reason);
  // Not truncated on opening: what is there is looked at first. O_NONBLOCK keeps a FIFO without
  // reader from holding the open forever; O_NOFOLLOW refuses a symbolic link.
  UniqueFile file(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666));
  if (!file) {
    *reason = CreateFailure(path, errno);
    return false;
  }
  const int fd = file.get();
  std::string refusal = RefusalOf(fd);
  if (refusal.empty()) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0)
      refusal = Reason(errno);
  }
  if (!refusal.empty()) {
    *reason = std::move(refusal);
    return false;
  }
  file_ = std::move(file);
  return true;
}

bool OutputFile::Write(const char* data, std::size_t size, std::string* reason) {
  int error = 0;
  if (WriteFully(file_.get(), data, size, &error)) return true;
  *reason = Reason(error);
  return false;
}

bool OutputFile::Close(std::string* reason) {
  if (!file_) return true;
  int error = 0;
  bool closed = CloseFd(file_.release(), &error);
  if (!closed) *reason = Reason(error);
  return closed;
}

bool IsReplaceable(const NativePath& path, std::string* reason) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return true;  // nothing there: the create will say
  if (S_ISLNK(info.st_mode)) {
    *reason = kSymbolicLink;
  } else if (S_ISDIR(info.st_mode)) {
    *reason = Reason(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    *reason = kNotRegular;
  } else if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    *reason = kReadOnly;
  } else if (::access(path.c_str(), W_OK) != 0) {
    *reason = Reason(errno);
  } else {
    return true;
  }
  return false;
}

FolderLock::Outcome FolderLock::Lock(const NativePath& dir) {
  Unlock();
  UniqueFile folder(OpenRetrying(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY));
  if (!folder) return Outcome::kUnavailable;
  int locked;
  do {
    locked = ::flock(folder.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return errno == EWOULDBLOCK ? Outcome::kBusy : Outcome::kUnavailable;
  file_ = std::move(folder);
  return Outcome::kHeld;
}

bool MoveAside(const NativePath& path, NativePath* aside, std::string* reason) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    NativePath candidate = path;
    // Appended piece by piece: "." + std::to_string(n) trips a false -Wrestrict in GCC 12 at -O3.
    if (attempt != 0) {
      candidate += ".";
      candidate += std::to_string(attempt);
    }
    candidate += ".bak";
    struct stat info;
    if (::lstat(candidate.c_str(), &info) == 0 || errno != ENOENT) continue;
    if (::rename(path.c_str(), candidate.c_str()) != 0) {
      *reason = Reason(errno);
      return false;
    }
    *aside = std::move(candidate);
    return true;
  }
  *reason = Reason(EEXIST);
  return false;
}

bool RemoveFile(const NativePath& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace vevidav
