#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/file.h"
#include "engine/file_platform.h"
#include "engine/names.h"

namespace vevidav {
namespace {

// ReadFile and WriteFile count in DWORDs; larger transfers go in pieces of this size.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

}  // namespace

bool WriteAll(HANDLE file, const char* data, std::size_t size, int* error) {
  while (size > 0) {
    DWORD ask = static_cast<DWORD>(std::min(size, kMaxTransfer));
    DWORD put = 0;
    if (!WriteFile(file, data, ask, &put, nullptr)) {
      *error = static_cast<int>(GetLastError());
      return false;
    }
    if (put < ask) {
      *error = ERROR_HANDLE_DISK_FULL;
      return false;
    }
    data += put;
    size -= put;
  }
  return true;
}

namespace {

std::wstring ModuleFileNameW() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace

void FileHandleTraits::Close(HANDLE handle) { CloseHandle(handle); }

NativePath PathFromText(const Text& path) {
  if (path.empty()) return {};
  int size = static_cast<int>(path.size());
  int n = MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), n);
  return NativePath(std::move(wide));
}

Text TextFromPath(const NativePath& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return Text();
  int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, bytes.data(), n, nullptr, nullptr);
  return Text(bytes);
}

namespace platform {

UniqueFile OpenForReading(const Text& path) {
  return UniqueFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

UniqueFile CreateOrTruncate(const Text& path) {
  return UniqueFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool RegularFileSize(HANDLE file, std::uint64_t* size) {
  LARGE_INTEGER got{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &got) || got.QuadPart < 0)
    return false;
  *size = static_cast<std::uint64_t>(got.QuadPart);
  return true;
}

std::int64_t ReadAll(HANDLE file, char* buffer, std::size_t size, int* error) {
  std::size_t done = 0;
  // A read takes at most kMaxTransfer bytes: a file above 1 GiB takes more than one.
  while (done < size) {
    DWORD ask = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
    DWORD got = 0;
    if (!ReadFile(file, buffer + done, ask, &got, nullptr)) {
      *error = static_cast<int>(GetLastError());
      return -1;
    }
    done += got;
    if (got < ask) break;
  }
  return static_cast<std::int64_t>(done);
}

bool CloseReporting(HANDLE file, int* error) {
  if (CloseHandle(file)) return true;
  *error = static_cast<int>(GetLastError());
  return false;
}

NativePath ExecutablePath() { return NativePath(ModuleFileNameW()); }

Text ExecutableText() {
  char name[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
  return Text(std::string_view(name, n));
}

}  // namespace platform

Text DirectoryOfModule(const Text& module_path) {
  std::string_view name = module_path.view();
  std::size_t last = std::string_view::npos;
  for (std::size_t p = 0; p < name.size();) {
    if (name[p] == '\\') {
      last = p++;
    } else if (IsDBCSLeadByte(static_cast<BYTE>(name[p])) && p + 1 < name.size()) {
      p += 2;  // the second byte may be 0x5C and is still not a separator
    } else {
      ++p;
    }
  }
  if (last == std::string_view::npos) return Text();
  return Text(name.substr(0, last));
}

bool InputFile::Open(const NativePath& path, Reason* reason) {
  Close();
  // Others may read meanwhile, not write: a file still being written is refused. Sharing delete
  // lets a piece that is this very file be put in its place at the end.
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    *reason = SystemReason(static_cast<int>(GetLastError()));
    return false;
  }
  return Take(std::move(file), reason);
}

bool InputFile::OpenStandardInput(Reason* reason) {
  Close();
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE copy = nullptr;
  if (input == nullptr || input == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    *reason =
        SystemReason(static_cast<int>(input == nullptr ? ERROR_INVALID_HANDLE : GetLastError()));
    return false;
  }
  UniqueFile file(copy);
  if (GetFileType(copy) != FILE_TYPE_DISK) {
    // A pipe or a console: no size, no identity.
    file_ = std::move(file);
    has_identity_ = false;
    return true;
  }
  if (!Take(std::move(file), reason)) return false;
  // A file given with < may have been read in part already; the copy reads on from there.
  LARGE_INTEGER at{};
  if (SetFilePointerEx(file_.get(), LARGE_INTEGER{}, &at, FILE_CURRENT) && at.QuadPart > 0)
    ReadingStartsAt(static_cast<std::uint64_t>(at.QuadPart));
  return true;
}

namespace {

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

bool InputFile::Take(UniqueFile file, Reason* reason) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) {
    *reason = SystemReason(static_cast<int>(GetLastError()));
    return false;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    *reason = SystemReason(static_cast<int>(ERROR_ACCESS_DENIED));
    return false;
  }
  file_ = std::move(file);
  size_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  identity_ = IdentityOf(info);
  has_identity_ = true;
  opened_size_ = size_;
  opened_time_ =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  return true;
}

bool InputFile::Unchanged() const {
  BY_HANDLE_FILE_INFORMATION info;
  if (!file_ || !has_identity_ || !GetFileInformationByHandle(file_.get(), &info)) return true;
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  const auto time =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  return size == opened_size_ && time == opened_time_;
}

std::int64_t InputFile::Read(char* buffer, std::size_t size, Reason* reason) {
  DWORD got = 0;
  if (!ReadFile(file_.get(), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                nullptr)) {
    DWORD error = GetLastError();
    // A pipe whose writer has closed its end says so with ERROR_BROKEN_PIPE: that is its end.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    *reason = SystemReason(static_cast<int>(error));
    return -1;
  }
  return got;
}

ExistingFile InspectExisting(const NativePath& path, const FileIdentity* input) {
  ExistingFile existing;
  // No access asked and everything shared: this open disturbs nobody, the input included. A link
  // or junction is opened itself, not what it points to.
  UniqueFile file(CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      existing.kind = ExistingFile::Kind::kRefused;
      existing.refusal = SystemReason(static_cast<int>(error));
    }
    return existing;
  }
  existing.kind = ExistingFile::Kind::kRefused;
  FILE_BASIC_INFO basic;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    existing.refusal = SystemReason(static_cast<int>(ERROR_ACCESS_DENIED));  // a device
    return existing;
  }
  if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) {
    existing.refusal = SystemReason(static_cast<int>(GetLastError()));
    return existing;
  }
  if (basic.FileAttributes &
      (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    existing.refusal = SystemReason(static_cast<int>(ERROR_ACCESS_DENIED));
    return existing;
  }
  existing.kind = ExistingFile::Kind::kReplaceable;
  // The volume's serial costs a round trip to the system's mount manager (under Wine, to another
  // process): the file index alone, which the file system gives at once, rules out almost every
  // piece, and only a match is confirmed with the serial.
  const FileIdentity* input_identity = input;
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION internal{};
  if (input_identity == nullptr ||
      (NtQueryInformationFile(file.get(), &status, &internal, sizeof internal,
                              FileInternalInformation) == 0 &&
       static_cast<std::uint64_t>(internal.IndexNumber.QuadPart) != input_identity->index))
    return existing;
  BY_HANDLE_FILE_INFORMATION info;
  existing.is_input =
      GetFileInformationByHandle(file.get(), &info) && IdentityOf(info) == *input_identity;
  return existing;
}

OutputFile::Created OutputFile::CreateNew(const NativePath& path, bool shared, Reason* reason) {
  Close(reason);
  // CREATE_NEW: an existing name of any kind is left alone. Read access for a line that moves to
  // the next piece.
  file_.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, shared ? FILE_SHARE_READ : 0,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file_) return Created::kCreated;
  DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Created::kExists;
  // A folder of that name refuses with access denied: it is there all the same.
  if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
    return Created::kExists;
  *reason = SystemReason(static_cast<int>(error));
  return Created::kFailed;
}

bool OutputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size, Reason* reason) {
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD ask = static_cast<DWORD>(std::min(size, kMaxTransfer));
    DWORD got = 0;
    if (!ReadFile(file_.get(), buffer, ask, &got, &at) || got == 0) {
      *reason = SystemReason(static_cast<int>(got == 0 ? ERROR_HANDLE_EOF : GetLastError()));
      return false;
    }
    buffer += got;
    size -= got;
    offset += got;
  }
  return true;
}

bool OutputFile::Truncate(std::uint64_t size, Reason* reason) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.get())) {
    *reason = SystemReason(static_cast<int>(GetLastError()));
    return false;
  }
  return true;
}

bool OutputFile::Sync(Reason* reason) {
  if (FlushFileBuffers(file_.get())) return true;
  *reason = SystemReason(static_cast<int>(GetLastError()));
  return false;
}

bool OutputFile::Close(Reason* reason) {
  if (!file_) return true;
  if (CloseHandle(file_.release())) return true;
  *reason = SystemReason(static_cast<int>(GetLastError()));
  return false;
}

bool ReplaceWhole(const NativePath& from, const NativePath& to, Reason* reason) {
  const DWORD old_attributes = GetFileAttributesW(to.c_str());
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DWORD error = GetLastError();
    // A file that another program holds open cannot be replaced, but it can be renamed when the
    // holder lets it be deleted: the holder reads on from the old file, moved into our own
    // folder, which the system deletes when the holder closes it.
    static std::uint64_t count = GetTickCount64();
    NativePath aside = from.parent_path() / AsideName(count++);
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        !MoveFileExW(to.c_str(), aside.c_str(), 0)) {
      *reason = SystemReason(static_cast<int>(error));
      return false;
    }
    if (!MoveFileExW(from.c_str(), to.c_str(), 0)) {
      *reason = SystemReason(static_cast<int>(GetLastError()));
      MoveFileExW(aside.c_str(), to.c_str(), 0);
      return false;
    }
    DeleteFileW(aside.c_str());
  }
  // The replaced file's attributes stay with its name.
  DWORD attributes = old_attributes == INVALID_FILE_ATTRIBUTES ? 0 : old_attributes;
  attributes &= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (attributes != 0) SetFileAttributesW(to.c_str(), attributes);
  return true;
}

bool CanReplace(const NativePath& to, Reason* reason) {
  // Asking for delete access fails exactly when a holder does not share it.
  UniqueFile file(CreateFileW(
      to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file) return true;
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return true;
  *reason = SystemReason(static_cast<int>(error));
  return false;
}

bool LinkFile(const NativePath& existing, const NativePath& link, bool* exists, Reason* reason) {
  *exists = false;
  if (CreateHardLinkW(link.c_str(), existing.c_str(), nullptr)) return true;
  DWORD error = GetLastError();
  *exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  *reason = SystemReason(static_cast<int>(error));
  return false;
}

bool RenameFile(const NativePath& from, const NativePath& to, Reason* reason) {
  // Without MOVEFILE_REPLACE_EXISTING an existing file of that name is never replaced.
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
  *reason = SystemReason(static_cast<int>(GetLastError()));
  return false;
}

bool RemoveFile(const NativePath& path) { return DeleteFileW(path.c_str()) != FALSE; }

bool NameTooLong(const NativePath& path) {
  // Without a long-path manifest the system takes names up to 255 characters and whole paths
  // below MAX_PATH.
  std::error_code error;
  NativePath full = std::filesystem::absolute(path, error);
  if (error) full = path;
  return path.filename().native().size() > 255 || full.native().size() >= MAX_PATH;
}

bool MakeHiddenFolder(const NativePath& path, Reason* reason) {
  if (CreateDirectoryW(path.c_str(), nullptr)) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return true;
  }
  DWORD error = GetLastError();
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
          FILE_ATTRIBUTE_DIRECTORY)
    return true;
  *reason = SystemReason(static_cast<int>(error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error));
  return false;
}

bool SyncFolder(const NativePath& /*path*/, Reason* /*reason*/) { return true; }

bool SyncFileSystem(const NativePath& /*path*/, Reason* /*reason*/) { return true; }

// Windows has no boot id to hand: a record is then trusted only for what it flushed.
std::string SystemRunId() { return {}; }

namespace platform {

UniqueFile OpenLockFile(const NativePath& path, int* error) {
  // Shared with everyone: a second split opens it too, and finds the byte locked.
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) *error = static_cast<int>(GetLastError());
  return file;
}

LockTaken LockFirstByte(FileHandleTraits::Handle file, int* error) {
  OVERLAPPED at{};
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return LockTaken::kTaken;
  const DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_SHARING_VIOLATION) return LockTaken::kBusy;
  *error = static_cast<int>(code);
  return LockTaken::kFailed;
}

bool StillNamed(FileHandleTraits::Handle file, const NativePath& path) {
  // Both in one folder, so one volume: the file index tells them apart.
  UniqueFile named(CreateFileW(path.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION held{}, now{};
  return named &&
         NtQueryInformationFile(file, &status, &held, sizeof held, FileInternalInformation) == 0 &&
         NtQueryInformationFile(named.get(), &status, &now, sizeof now, FileInternalInformation) ==
             0 &&
         held.IndexNumber.QuadPart == now.IndexNumber.QuadPart;
}

}  // namespace platform

std::wstring SystemMessage(int code, std::uint16_t language) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n > 0 && text ? std::wstring(text, n) : std::wstring();
  if (text) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                           wide.back() == L'.' || wide.back() == L'\x3002'))
    wide.pop_back();
  return wide;
}

SystemErrorKind KindOfSystemError(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return SystemErrorKind::kDiskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return SystemErrorKind::kInUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return SystemErrorKind::kAccessDenied;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return SystemErrorKind::kNotFound;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return SystemErrorKind::kNameTooLong;
    case ERROR_DIRECTORY:
      return SystemErrorKind::kIsFolder;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_NOT_READY:
      return SystemErrorKind::kDeviceError;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return SystemErrorKind::kReaderGone;
    default:
      return SystemErrorKind::kOther;
  }
}

int LastSystemError() { return static_cast<int>(GetLastError()); }

}  // namespace vevidav
