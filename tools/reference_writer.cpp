// reference-writer: the least a Windows program can do to write the pieces vevidav-split writes,
// for the benchmark to compare against under Wine. It reads the input in blocks and writes each
// piece with one CreateFileA, its WriteFile calls and one CloseHandle; nothing else per piece.
// With --replace, each piece is written under a temporary name in DIR instead and then put in the
// place of the file of its name with one MoveFileExW (MOVEFILE_REPLACE_EXISTING): the least a
// program does that never leaves a piece half old, half new.
//
//   reference-writer [--replace] LINES INPUT DIR
//
// The pieces are DIR\实时库存1.txt, DIR\实时库存2.txt, ... with vevidav-split's bytes: a full piece
// is LINES lines joined by CR LF, a shorter last piece has CR LF after every line. Every CR LF is
// taken as a line end and a zero byte is an ordinary byte, which is right for the generated stock
// list the benchmark splits, not for every text.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kBlockSize = DWORD{1} << 20;  // as vevidav-split reads

// DIR as the wide-character calls take it.
std::wstring Wide(const std::string& ansi) {
  int size = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
  if (size > 1) MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), size);
  return wide;
}

// The open piece; its file is created with its first byte, so no empty piece is left at the end.
class Pieces {
 public:
  Pieces(std::string dir, bool replace)
      : dir_(std::move(dir)), wide_dir_(Wide(dir_)), replace_(replace) {}

  bool Write(const char* data, std::size_t size) {
    if (size == 0) return true;
    if (file_ == INVALID_HANDLE_VALUE && replace_) {
      file_ = CreateFileW(TemporaryName().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ == INVALID_HANDLE_VALUE) return Failed("create", "a temporary file");
    } else if (file_ == INVALID_HANDLE_VALUE) {
      // 实时库存<k>.txt in code page 936
      std::string name =
          dir_ + "\\\xCA\xB5\xCA\xB1\xBF\xE2\xB4\xE6" + std::to_string(number_) + ".txt";
      file_ = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ == INVALID_HANDLE_VALUE) return Failed("create", name);
    }
    DWORD put = 0;
    if (!WriteFile(file_, data, static_cast<DWORD>(size), &put, nullptr) || put != size)
      return Failed("write", std::to_string(number_));
    return true;
  }

  bool Finish() {
    if (file_ == INVALID_HANDLE_VALUE) return true;
    bool closed = CloseHandle(file_) != FALSE;
    file_ = INVALID_HANDLE_VALUE;
    ++number_;
    if (!closed) return Failed("close", std::to_string(number_ - 1));
    if (!replace_) return true;
    // 实时库存<k>.txt
    std::wstring piece =
        wide_dir_ + L"\\\u5B9E\u65F6\u5E93\u5B58" + std::to_wstring(number_ - 1) + L".txt";
    return MoveFileExW(TemporaryName().c_str(), piece.c_str(), MOVEFILE_REPLACE_EXISTING) !=
               FALSE ||
           Failed("replace", std::to_string(number_ - 1));
  }

 private:
  std::wstring TemporaryName() const { return wide_dir_ + L"\\reference-writer.tmp"; }

  static bool Failed(const char* what, const std::string& name) {
    std::fprintf(stderr, "reference-writer: cannot %s %s (error %lu)\n", what, name.c_str(),
                 GetLastError());
    return false;
  }

  std::string dir_;
  std::wstring wide_dir_;
  bool replace_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  long long number_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  const bool replace = argc > 1 && std::strcmp(argv[1], "--replace") == 0;
  if (replace) {
    --argc;
    ++argv;
  }
  long long lines = argc == 4 ? std::atoll(argv[1]) : 0;
  if (lines < 1) {
    std::fprintf(stderr, "usage: reference-writer [--replace] LINES INPUT DIR\n");
    return 2;
  }
  HANDLE input = CreateFileA(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (input == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "reference-writer: cannot open %s (error %lu)\n", argv[2], GetLastError());
    return 1;
  }
  Pieces pieces(argv[3], replace);
  // One byte in front for a CR that ended the block before: a CR LF is then always in one block.
  std::vector<char> buffer(1 + kBlockSize);
  std::size_t carried = 0;
  long long in_piece = 0;  // line ends of the open piece seen so far
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(input, buffer.data() + carried, kBlockSize, &got, nullptr)) {
      std::fprintf(stderr, "reference-writer: cannot read %s (error %lu)\n", argv[2],
                   GetLastError());
      return 1;
    }
    const char* data = buffer.data();
    const char* end = data + carried + got;
    bool last = got == 0;
    // The block's last CR waits for the next block, which tells whether an LF follows.
    const char* scan_end = !last && end > data && end[-1] == '\r' ? end - 1 : end;
    const char* piece = data;
    for (const char* p = data; p < scan_end;) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', scan_end - p));
      if (cr == nullptr) break;
      p = cr + 1;
      if (p == end || *p != '\n' || ++in_piece < lines) continue;
      // The piece's last line: its CR LF is left out.
      if (!pieces.Write(piece, cr - piece) || !pieces.Finish()) return 1;
      in_piece = 0;
      piece = ++p;
    }
    if (!pieces.Write(piece, scan_end - piece)) return 1;
    if (last) break;
    carried = static_cast<std::size_t>(end - scan_end);
    if (carried > 0) buffer[0] = '\r';
  }
  CloseHandle(input);
  return pieces.Finish() ? 0 : 1;
}
