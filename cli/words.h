#pragma once
// vevidav-split's words, in English and in Simplified Chinese: one table from each kind of the
// engine's outcome (engine/outcome.h) and of the command line's own messages to the words in
// either language. The texts live in the program itself (no message catalogs to install): the
// Windows program stays one file, and the two languages are checked against every kind by the
// compiler.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/names.h"
#include "engine/outcome.h"

namespace vevidav::cli {

enum class Language { kEnglish, kChinese };

// The language of the user's messages. On Linux gettext's choice: the messages locale (LC_ALL,
// LC_MESSAGES, LANG, as setlocale(LC_ALL, "") took them; English in the C locale), where
// LANGUAGE, when set, comes first; on Windows the user's UI language. Call setlocale first.
Language UserLanguage();
// The same from the values given (the tests' way to the Linux rule without changing the
// process's environment): `language` is LANGUAGE, `messages` the messages locale's name.
Language LanguageOf(const char* language, const char* messages);

// What is wrong with a command line, with the words it names.
struct UsageError {
  enum class Kind : std::uint8_t {
    kUnknownOption,  // first: the option as given
    kTakesNoValue,   // first: the option
    kNeedsValue,     // first: the option
    kInvalidLines,   // first: the value, quoted
    kInvalidHeader,  // first: the value, quoted
    kEmptyOutputDir,
    kUnknownEncoding,  // first: the value, quoted
    kInvalidSize,      // first: the value, quoted
    kEmptyStem,
    kStemSeparator,  // first: the stem, quoted
    kStemDevice,     // first: the stem, quoted; second: its first piece name
    kNoFile,
    kExtraOperand,  // first: the operand, quoted
    kEmptyFileName,
    kInvalidSuffixLength,  // first: the value, quoted
    kInvalidStart,         // first: the value, quoted
    kStartBeyondDigits,    // first: the start number; second: the digits
    kExtensionNoDot,       // first: the extension, quoted
    kExtensionInvalid,     // first: the extension, quoted
    kEmptyFilter,
    kFilterWithMaxBytes,
    kUnknownEol,     // first: the value, quoted
    kInvalidChunks,  // first: the value, quoted
    kChunksWithLines,
    kChunksWithBytes,
  };
  Kind kind = Kind::kNoFile;
  std::string first;
  std::string second;
};

// The command line's own messages besides the outcome of a split.
enum class Said : std::uint8_t {
  kTryHelp,           // the hint after a usage error
  kNotAFolder,        // {0}: the output folder, quoted
  kInputIsAFolder,    // {0}: FILE, quoted
  kStandardInput,     // how messages name standard input
  kStdoutFailed,      // {0}: the reason
  kNotePrefix,        // before each note
  kCannotMakeFolder,  // {0}: the output folder, quoted; {1}: the reason
};

// Everything the words of a split need besides the result: how the command named things.
struct SplitContext {
  std::string input;   // 'FILE' or standard input, as Words(Said::kStandardInput) gives it
  std::string folder;  // the output folder, absolute
  std::string quoted_folder;
  PieceNaming naming;                // how the pieces are named
  std::int64_t lines_per_piece = 0;  // 0: no line limit
  std::int64_t max_bytes = 0;        // 0: no byte limit
  std::int64_t header_lines = 0;
  bool quiet = false;   // only the errors, and where an original was kept
  bool filter = false;  // the pieces went to a command each, not into files
  bool lf_line_ends = false;
  std::int64_t chunks = 0;  // 0: none
};

std::string Words(Language language, Said said, const std::string& first = {},
                  const std::string& second = {});
std::string UsageWords(Language language, const UsageError& error);
std::string ReasonWords(Language language, const Reason& reason);

// The lines a split ends with, all for stderr, without the "vevidav-split: " before each: the
// summary (only when it succeeded), then what happened, the kept originals and the notes.
// Standard output is --verbose's alone, so that a script can read it.
struct SplitLines {
  std::vector<std::string> summary;
  std::vector<std::string> err;
};
// `stdout_reason`: set when standard output went away under --verbose (which cancelled the
// split): said instead of "interrupted".
SplitLines DescribeSplit(Language language, const SplitResult& result, const SplitContext& context,
                         const Reason* stdout_reason = nullptr);

std::string HelpText(Language language);
// The name and version, then the copyright, the licence and the warranty, as GNU tools print them
// (help2man, run in the C locale, takes the English).
std::string VersionText(Language language);

}  // namespace vevidav::cli
