#pragma once
// vevidav-split's command line: what it asks for, or why it cannot be run.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/words.h"
#include "engine/file.h"
#include "engine/names.h"
#include "engine/piece_cutter.h"

namespace vevidav::cli {

// One argument as the system hands it over: UTF-16 on Windows, bytes elsewhere.
using Argument = NativePath::string_type;

inline constexpr std::int64_t kDefaultLines = kDefaultLinesPerPiece;
inline constexpr std::int64_t kMaxLines = 2147483647;

// How line ends are found: the pair rule of code page 936 (a CR right after the first byte of a
// double-byte character is not a line end), or every CR LF as it stands.
enum class Encoding { kCp936, kUtf8 };

struct CommandLine {
  enum class Action { kSplit, kHelp, kVersion, kUsageError };
  Action action = Action::kSplit;
  std::int64_t lines = kDefaultLines;
  bool lines_given = false;  // -n was given: with -C, no -n means no line limit
  NativePath output_dir = NativePath(".");
  NativePath input;
  bool from_stdin = false;        // FILE was "-": read standard input
  std::int64_t header_lines = 0;  // lines of header repeated in every piece; 0: none
  Encoding encoding = Encoding::kCp936;
  std::int64_t max_bytes = 0;  // the most bytes a piece may hold; 0: no such limit
  PieceNaming naming;          // the pieces' names: stem, digits, first number, extension
  bool verbose = false;        // one line per finished piece on stdout
  bool quiet = false;          // on stderr only errors: no summary, no notes, no progress
  Argument filter;             // not empty: each piece goes to this command instead of a file
  bool lf_line_ends = false;   // --eol=lf: every LF ends a line
  bool keep_line_ends = false;
  std::int64_t chunks = 0;  // about this many pieces of equal bytes; 0: none
  bool strict = false;      // a note about the text is an error
  UsageError error;         // for kUsageError: what is wrong
};

// `args` without the program's name. Options may follow the file name; "--" ends the options.
// The first problem, --help or --version met decides.
CommandLine ParseCommandLine(const std::vector<Argument>& args);

// A line count: decimal digits only (no sign, no spaces), 1 to kMaxLines.
bool ParseLineCount(const Argument& text, std::int64_t* lines);

// A size in bytes, as GNU tools take it: digits, then optionally K, M or G (either case, alone or
// with iB after it) for 1024, 1024² or 1024³, or KB, MB or GB for 1000, 1000² or 1000³; at least
// 1 and no more than an int64_t holds.
bool ParseByteCount(const Argument& text, std::int64_t* bytes);

// For messages: a path or argument in the console's text (the ANSI code page on Windows).
std::string ConsoleText(const NativePath& path);

// The same in single quotes, as messages show names.
std::string Quoted(const NativePath& path);

}  // namespace vevidav::cli
