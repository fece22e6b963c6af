#include <windows.h>

#include <string>

#include "engine/command.h"

namespace vevidav {
namespace {

// Fewer trips between us and the command: a piece goes over in large writes.
constexpr DWORD kPipeSize = 1 << 20;

bool StartsWithFileVariable(const wchar_t* entry) {
  return CompareStringOrdinal(entry, 5, L"FILE=", 5, TRUE) == CSTR_EQUAL;
}

// Our environment with FILE replaced (names are compared without case, as Windows does).
std::wstring EnvironmentWith(const std::wstring& file) {
  std::wstring block;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* at = strings; *at != L'\0';) {
      const std::wstring entry(at);
      if (entry.size() < 5 || !StartsWithFileVariable(at)) {
        block += entry;
        block += L'\0';
      }
      at += entry.size() + 1;
    }
    FreeEnvironmentStringsW(strings);
  }
  block += L"FILE=" + file;
  block += L'\0';
  block += L'\0';
  return block;
}

// A copy of one of our standard handles that the command inherits; empty when we have none.
HANDLE InheritableCopy(DWORD which) {
  HANDLE ours = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (ours == nullptr || ours == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), ours, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

}  // namespace

bool PieceCommand::Start(const NativePath::string_type& command, const NativePath& file,
                         Reason* reason) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_handle = nullptr;
  HANDLE write_handle = nullptr;
  if (!CreatePipe(&read_handle, &write_handle, &inherit, kPipeSize)) {
    *reason = SystemReason(static_cast<int>(GetLastError()));
    return false;
  }
  UniqueFile read_end(read_handle);
  input_.reset(write_handle);
  // Our end stays ours: a command that inherited it would keep its own input open.
  SetHandleInformation(write_handle, HANDLE_FLAG_INHERIT, 0);

  std::wstring shell(MAX_PATH, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"ComSpec", shell.data(), MAX_PATH);
  shell.resize(length > 0 && length < MAX_PATH ? length : 0);
  if (shell.empty()) shell = L"cmd.exe";
  // /s /c "…": cmd takes off the outer quotes and runs the rest as it stands; /d: no AutoRun.
  std::wstring line = L"\"" + shell + L"\" /d /s /c \"" + command + L"\"";
  std::wstring environment = EnvironmentWith(file.native());

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read_end.get();
  UniqueFile out(InheritableCopy(STD_OUTPUT_HANDLE));
  UniqueFile err(InheritableCopy(STD_ERROR_HANDLE));
  startup.hStdOutput = out ? out.get() : nullptr;
  startup.hStdError = err ? err.get() : nullptr;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                      environment.data(), nullptr, &startup, &process)) {
    *reason = SystemReason(static_cast<int>(GetLastError()));
    input_.reset();
    return false;
  }
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  running_ = true;
  stopped_reading_ = false;
  return true;
}

bool PieceCommand::Write(const char* data, std::size_t size, Reason* reason) {
  if (stopped_reading_ || size == 0) return true;
  int error = 0;
  if (WriteAll(input_.get(), data, size, &error)) return true;
  if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) {
    stopped_reading_ = true;
    return true;
  }
  *reason = SystemReason(error);
  return false;
}

void PieceCommand::Stop() {
  if (!running_) return;
  TerminateProcess(static_cast<HANDLE>(process_), 1);
  Reap();
}

bool PieceCommand::Wait(CommandStatus* status, Reason* reason) {
  input_.reset();
  if (!running_) return false;
  running_ = false;
  HANDLE process = process_;
  process_ = nullptr;
  DWORD code = 0;
  const bool ended =
      WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
  if (!ended) *reason = SystemReason(static_cast<int>(GetLastError()));
  CloseHandle(process);
  if (!ended) return false;
  *status = {false, static_cast<std::int64_t>(code)};
  return true;
}

}  // namespace vevidav
