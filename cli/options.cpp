#include "cli/options.h"

#include <limits>
#include <string_view>

#include "engine/splitter.h"

namespace vevidav::cli {
namespace {

// Option names are ASCII, so they compare unit by unit with a narrow or a wide argument.
bool StartsWith(const Argument& arg, std::string_view ascii) {
  if (arg.size() < ascii.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (arg[i] != static_cast<Argument::value_type>(ascii[i])) return false;
  }
  return true;
}

bool Is(const Argument& arg, std::string_view ascii) {
  return arg.size() == ascii.size() && StartsWith(arg, ascii);
}

// The same, ignoring the case of ASCII letters: encoding names are written either way.
bool IsAnyCase(const Argument& arg, std::string_view ascii) {
  if (arg.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    auto c = arg[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<Argument::value_type>(c - 'A' + 'a');
    if (c != static_cast<Argument::value_type>(ascii[i])) return false;
  }
  return true;
}

// Digits only, no more than `max`; false for anything else, an empty text included.
bool ParseDigits(const Argument& text, std::int64_t max, std::int64_t* value) {
  if (text.empty()) return false;
  std::int64_t result = 0;
  for (auto c : text) {
    if (c < '0' || c > '9') return false;
    int digit = static_cast<int>(c - '0');
    if (result > (max - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

enum class Id {
  kLines,
  kOutputDir,
  kHeader,
  kEncoding,
  kMaxBytes,
  kStem,
  kVerbose,
  kSuffixLength,
  kStart,
  kExtension,
  kQuiet,
  kFilter,
  kEol,
  kKeepLineEnds,
  kChunks,
  kStrict,
  kHelp,
  kVersion
};

// Whether an option takes a value: never, always (glued on or as the next argument), or only glued
// on with "=" (so "--header FILE" is the header of one line and a file).
enum class Takes { kNothing, kValue, kGluedValue };

struct Option {
  char short_name;  // 0: none
  std::string_view long_name;
  Takes takes;
  Id id;
};

constexpr Option kOptions[] = {
    {'n', "lines", Takes::kValue, Id::kLines},
    {'d', "output-dir", Takes::kValue, Id::kOutputDir},
    {0, "header", Takes::kGluedValue, Id::kHeader},
    {0, "encoding", Takes::kValue, Id::kEncoding},
    {'C', "max-bytes", Takes::kValue, Id::kMaxBytes},
    {0, "stem", Takes::kValue, Id::kStem},
    {0, "verbose", Takes::kNothing, Id::kVerbose},
    {'a', "suffix-length", Takes::kValue, Id::kSuffixLength},
    {0, "start", Takes::kValue, Id::kStart},
    {0, "extension", Takes::kValue, Id::kExtension},
    {'q', "quiet", Takes::kNothing, Id::kQuiet},
    {0, "filter", Takes::kValue, Id::kFilter},
    {0, "eol", Takes::kValue, Id::kEol},
    {0, "keep-line-ends", Takes::kNothing, Id::kKeepLineEnds},
    {0, "chunks", Takes::kValue, Id::kChunks},
    {0, "strict", Takes::kNothing, Id::kStrict},
    {'h', "help", Takes::kNothing, Id::kHelp},
    {0, "version", Takes::kNothing, Id::kVersion},
};

CommandLine Only(CommandLine::Action action) {
  CommandLine result;
  result.action = action;
  return result;
}

CommandLine Refused(UsageError::Kind kind, std::string first = {}, std::string second = {}) {
  CommandLine result;
  result.action = CommandLine::Action::kUsageError;
  result.error = {kind, std::move(first), std::move(second)};
  return result;
}

bool IsSeparator(Argument::value_type c) {
  if (c == '/' || c == NativePath::preferred_separator) return true;
#ifdef _WIN32
  // "C:" makes a name relative to a drive's current folder, elsewhere than the output folder.
  if (c == ':') return true;
#endif
  return false;
}

// Applies one option's value; false with the usage error when it is not good.
bool TakeValue(Id id, const Argument& value, CommandLine* result, UsageError* error) {
  auto refuse = [&](UsageError::Kind kind, std::string second = {}) {
    *error = {kind, Quoted(value), std::move(second)};
    return false;
  };
  switch (id) {
    case Id::kLines:
      if (!ParseLineCount(value, &result->lines)) return refuse(UsageError::Kind::kInvalidLines);
      result->lines_given = true;
      return true;
    case Id::kOutputDir:
      if (value.empty()) return refuse(UsageError::Kind::kEmptyOutputDir);
      result->output_dir = NativePath(value);
      return true;
    case Id::kHeader:
      if (!ParseLineCount(value, &result->header_lines))
        return refuse(UsageError::Kind::kInvalidHeader);
      return true;
    case Id::kEncoding:
      // GB 2312 and GB 18030 share code page 936's rule: a CR or an LF is never a double-byte
      // character's second byte, and GB 18030's four-byte characters are two such pairs.
      for (std::string_view name : {"cp936", "gbk", "ansi", "gb18030", "gb2312"}) {
        if (IsAnyCase(value, name)) {
          result->encoding = Encoding::kCp936;
          return true;
        }
      }
      for (std::string_view name : {"utf-8", "utf8", "bytes"}) {
        if (IsAnyCase(value, name)) {
          result->encoding = Encoding::kUtf8;
          return true;
        }
      }
      return refuse(UsageError::Kind::kUnknownEncoding);
    case Id::kMaxBytes:
      if (!ParseByteCount(value, &result->max_bytes)) return refuse(UsageError::Kind::kInvalidSize);
      return true;
    case Id::kStem:
      if (value.empty()) return refuse(UsageError::Kind::kEmptyStem);
      for (auto c : value) {
        if (IsSeparator(c)) return refuse(UsageError::Kind::kStemSeparator);
      }
      result->naming.stem = value;
      return true;
    case Id::kSuffixLength: {
      std::int64_t digits = 0;
      if (!ParseDigits(value, kMostDigits, &digits) || digits < 1)
        return refuse(UsageError::Kind::kInvalidSuffixLength);
      result->naming.digits = static_cast<int>(digits);
      return true;
    }
    case Id::kStart:
      if (!ParseDigits(value, kHighestNumber, &result->naming.start))
        return refuse(UsageError::Kind::kInvalidStart);
      return true;
    case Id::kExtension:
      switch (CheckExtension(value)) {
        case ExtensionFault::kNone:
          break;
        case ExtensionFault::kNoDot:
          return refuse(UsageError::Kind::kExtensionNoDot);
        case ExtensionFault::kBadCharacter:
        case ExtensionFault::kEndsBadly:
          return refuse(UsageError::Kind::kExtensionInvalid);
      }
      result->naming.extension = value;
      return true;
    case Id::kFilter:
      if (value.empty()) return refuse(UsageError::Kind::kEmptyFilter);
      result->filter = value;
      return true;
    case Id::kEol:
      if (IsAnyCase(value, "crlf") || IsAnyCase(value, "lf")) {
        result->lf_line_ends = IsAnyCase(value, "lf");
        return true;
      }
      return refuse(UsageError::Kind::kUnknownEol);
    case Id::kChunks:
      if (!ParseLineCount(value, &result->chunks)) return refuse(UsageError::Kind::kInvalidChunks);
      return true;
    case Id::kVerbose:
    case Id::kQuiet:
    case Id::kKeepLineEnds:
    case Id::kStrict:
    case Id::kHelp:
    case Id::kVersion:
      break;
  }
  return true;
}

}  // namespace

std::string ConsoleText(const NativePath& path) { return std::string(TextFromPath(path).view()); }

std::string Quoted(const NativePath& path) {
  // Appended rather than "'" + text + "'", which trips a false -Wrestrict in GCC 12 at -O3.
  std::string quoted(1, '\'');
  quoted += ConsoleText(path);
  quoted += '\'';
  return quoted;
}

bool ParseLineCount(const Argument& text, std::int64_t* lines) {
  // Strict on purpose: "+7", " 7" or "7 " are most likely a slip in a script, not a count.
  std::int64_t value = 0;
  if (!ParseDigits(text, kMaxLines, &value) || value < 1) return false;
  *lines = value;
  return true;
}

bool ParseByteCount(const Argument& text, std::int64_t* bytes) {
  Argument digits = text;
  // The unit's tail first: "B" makes it a power of 1000, "iB" (or nothing) of 1024.
  std::int64_t base = 1024;
  if (digits.size() >= 3 && StartsWith(digits.substr(digits.size() - 2), "iB")) {
    digits.resize(digits.size() - 2);
  } else if (digits.size() >= 2 && digits.back() == 'B') {
    digits.pop_back();
    base = 1000;
  }
  int power = 0;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 'K':
      case 'k':
        power = 1;
        break;
      case 'M':
      case 'm':
        power = 2;
        break;
      case 'G':
      case 'g':
        power = 3;
        break;
      default:
        break;
    }
  }
  // "B" or "iB" without a unit letter before it ("12B", "1iB") is no size.
  if (power == 0 && digits.size() != text.size()) return false;
  if (power > 0) digits.pop_back();
  std::int64_t unit = 1;
  for (int p = 0; p < power; ++p) unit *= base;
  std::int64_t value = 0;
  if (!ParseDigits(digits, std::numeric_limits<std::int64_t>::max() / unit, &value) || value < 1)
    return false;
  *bytes = value * unit;
  return true;
}

CommandLine ParseCommandLine(const std::vector<Argument>& args) {
  CommandLine result;
  std::vector<const Argument*> operands;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Argument& arg = args[i];
#ifdef _WIN32
    // The way Windows programs are asked for help; "?" is no character of a file name there.
    if (!options_ended && Is(arg, "/?")) return Only(CommandLine::Action::kHelp);
#endif
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(&arg);
      continue;
    }
    if (Is(arg, "--")) {
      options_ended = true;
      continue;
    }

    // Find the option, and its value when it is glued on: "-n500", "--lines=500".
    const Option* option = nullptr;
    std::string shown;  // the option as the user wrote it, for messages
    Argument glued;
    bool has_glued = false;
    if (StartsWith(arg, "--")) {
      for (const Option& o : kOptions) {
        std::string name = "--" + std::string(o.long_name);
        if (Is(arg, name)) {
          option = &o;
        } else if (StartsWith(arg, name + "=")) {
          option = &o;
          glued = arg.substr(name.size() + 1);
          has_glued = true;
        }
        if (option != nullptr) {
          shown = name;
          break;
        }
      }
    } else {
      for (const Option& o : kOptions) {
        if (o.short_name == 0 || arg[1] != static_cast<Argument::value_type>(o.short_name))
          continue;
        if (arg.size() > 2 && o.takes == Takes::kNothing) break;
        option = &o;
        shown = std::string("-") + o.short_name;
        glued = arg.substr(2);
        has_glued = arg.size() > 2;
        break;
      }
    }
    if (option == nullptr) {
      std::string name = ConsoleText(NativePath(arg));
      auto equals = name.find('=');
      if (StartsWith(arg, "--") && equals != std::string::npos) name.resize(equals);
      return Refused(UsageError::Kind::kUnknownOption, name);
    }

    switch (option->takes) {
      case Takes::kNothing:
        if (has_glued) return Refused(UsageError::Kind::kTakesNoValue, shown);
        if (option->id == Id::kHelp) return Only(CommandLine::Action::kHelp);
        if (option->id == Id::kVersion) return Only(CommandLine::Action::kVersion);
        if (option->id == Id::kKeepLineEnds) {
          result.keep_line_ends = true;
        } else if (option->id == Id::kStrict) {
          result.strict = true;
        } else {
          (option->id == Id::kQuiet ? result.quiet : result.verbose) = true;
        }
        continue;
      case Takes::kGluedValue:
        if (!has_glued) glued = Argument(1, static_cast<Argument::value_type>('1'));  // the default
        break;
      case Takes::kValue:
        if (!has_glued) {
          if (i + 1 == args.size()) return Refused(UsageError::Kind::kNeedsValue, shown);
          glued = args[++i];
        }
        break;
    }
    if (UsageError error; !TakeValue(option->id, glued, &result, &error)) {
      CommandLine refused;
      refused.action = CommandLine::Action::kUsageError;
      refused.error = std::move(error);
      return refused;
    }
  }

  // The names are known only once every option is read: -a and --start change them.
  if (MostPieces(result.naming) == 0) {
    return Refused(UsageError::Kind::kStartBeyondDigits, std::to_string(result.naming.start),
                   std::to_string(result.naming.digits));
  }
  if (NativeString device = FirstDeviceName(result.naming); !device.empty()) {
    return Refused(UsageError::Kind::kStemDevice, Quoted(result.naming.stem),
                   ConsoleText(NativePath(device)));
  }
  // Under a byte limit a piece's last line may move on after it was written: a command cannot
  // give it back.
  if (!result.filter.empty() && result.max_bytes > 0)
    return Refused(UsageError::Kind::kFilterWithMaxBytes);
  // Equal shares leave no room for another limit.
  if (result.chunks > 0 && result.lines_given) return Refused(UsageError::Kind::kChunksWithLines);
  if (result.chunks > 0 && result.max_bytes > 0) return Refused(UsageError::Kind::kChunksWithBytes);
  if (operands.empty()) return Refused(UsageError::Kind::kNoFile);
  if (operands.size() > 1) return Refused(UsageError::Kind::kExtraOperand, Quoted(*operands[1]));
  if (operands[0]->empty()) return Refused(UsageError::Kind::kEmptyFileName);
  result.input = NativePath(*operands[0]);
  // "-" is standard input, after "--" too, as for other tools; "./-" names a file called "-".
  result.from_stdin = Is(*operands[0], "-");
  return result;
}

}  // namespace vevidav::cli
