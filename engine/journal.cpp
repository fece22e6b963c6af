#include "engine/journal.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace vevidav {

void (*g_journal_step)() = nullptr;

void JournalStep() {
  if (g_journal_step) g_journal_step();
}

namespace {

constexpr char kHeader[] = "vevidav-journal 1";

std::string Hex(const NativeString& name) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::u8string utf8 = NativePath(name).u8string();
  std::string hex;
  hex.reserve(utf8.size() * 2);
  for (char8_t c : utf8) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool FromHex(std::string_view hex, NativeString* name) {
  if (hex.empty() || hex.size() % 2 != 0) return false;
  std::u8string utf8;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    utf8 += static_cast<char8_t>(high * 16 + low);
  }
  *name = NativePath(utf8).native();
  // A name with a separator or a parent step would reach outside the folder.
  return name->find_first_of(NativePath::preferred_separator) == NativeString::npos &&
         name->find('/') == NativeString::npos &&
         NativePath(*name).filename() == NativePath(*name) && *name != NativePath("..").native() &&
         *name != NativePath(".").native();
}

struct Entry {
  char tag = 0;
  NativeString first;
  NativeString second;
};

// Reads the record line by line; a line cut short by a stop (no line end yet) is not an entry.
class Reader {
 public:
  explicit Reader(const NativePath& path) : in_(path, std::ios::binary) {
    std::string line;
    valid_ = std::getline(in_, line) && Trim(line) == kHeader && !in_.eof();
  }
  bool valid() const { return valid_; }
  bool Next(Entry* entry) {
    std::string line;
    while (valid_ && std::getline(in_, line)) {
      if (in_.eof()) return false;  // no line end: torn
      std::string_view text = Trim(line);
      if (text.empty()) continue;
      entry->tag = text[0];
      entry->first.clear();
      entry->second.clear();
      std::string_view rest = text.substr(1);
      bool good = true;
      if (!rest.empty() && rest[0] == ' ') {
        rest.remove_prefix(1);
        std::size_t space = rest.find(' ');
        good = FromHex(rest.substr(0, space), &entry->first) &&
               (space == std::string_view::npos || FromHex(rest.substr(space + 1), &entry->second));
      }
      if (good) return true;
    }
    return false;
  }

 private:
  static std::string_view Trim(const std::string& line) {
    std::string_view text(line);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
  }
  std::ifstream in_;
  bool valid_ = false;
};

bool Exists(const NativePath& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool IsRegularFile(const NativePath& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

// Keeps the original under its second name: a second link where the file system has them, so
// that the name holds the original until the piece replaces it; else a rename.
bool Keep(const NativePath& piece, const NativePath& kept, Reason* reason) {
  if (Exists(kept) || !Exists(piece)) return true;  // done before this stop, or nothing to keep
  bool exists = false;
  if (LinkFile(piece, kept, &exists, reason)) return true;
  return !exists && RenameFile(piece, kept, reason);
}

// Carries a committed record out: K entries, then S and I. Each step is skipped when done.
bool Redo(const NativePath& dir, std::vector<KeptOriginal>* kept, Reason* reason) {
  const NativePath staging = StagingFolder(dir);
  {
    Reader reader(JournalPath(dir));
    Entry entry;
    while (reader.Next(&entry)) {
      if (entry.tag != 'K') continue;
      JournalStep();
      if (!Keep(dir / entry.first, dir / entry.second, reason)) {
        *reason = {Reason::Kind::kCannotReplace, reason->code, dir / entry.first};
        return false;
      }
      if (kept) kept->push_back({dir / entry.first, dir / entry.second});
    }
  }
  Reader reader(JournalPath(dir));
  Entry entry;
  while (reader.Next(&entry)) {
    if (entry.tag != 'S' && entry.tag != 'I') continue;
    const NativePath staged = staging / entry.first;
    if (!Exists(staged)) continue;
    JournalStep();
    if (!ReplaceWhole(staged, dir / entry.second, reason)) {
      *reason = {Reason::Kind::kCannotReplace, reason->code, dir / entry.second};
      return false;
    }
  }
  Reason ignored;
  SyncFolder(dir, &ignored);
  return true;
}

// Takes an uncommitted record back: the staged pieces and the files made under free names.
// `same_run`: the record was written in this run of the system, so its unflushed M entries are
// all there.
void TakeBack(const NativePath& dir, bool same_run) {
  const NativePath staging = StagingFolder(dir);
  std::set<NativeString> taken, made;
  {
    Reader reader(JournalPath(dir));
    Entry entry;
    while (reader.Next(&entry)) {
      if (entry.tag == 'O') taken.insert(entry.first);
      if (entry.tag == 'M') made.insert(entry.first);
    }
  }
  Reader reader(JournalPath(dir));
  Entry entry;
  while (reader.Next(&entry)) {
    if (entry.tag == 'S' || entry.tag == 'I') {
      if (Exists(staging / entry.first)) {
        JournalStep();
        RemoveFile(staging / entry.first);
      }
    } else if (entry.tag == 'N' && !taken.contains(entry.first) &&
               (made.contains(entry.first) || !same_run) && IsRegularFile(dir / entry.first)) {
      JournalStep();
      RemoveFile(dir / entry.first);
    }
  }
  Reason ignored;
  SyncFolder(dir, &ignored);
}

// Whether the record was made in this run of the system, as far as the system tells.
bool MadeInThisRun(const NativePath& dir) {
  const std::string run = SystemRunId();
  if (run.empty()) return false;
  Reader reader(JournalPath(dir));
  Entry entry;
  while (reader.Next(&entry)) {
    if (entry.tag == 'R') return entry.first == NativePath(run).native();
  }
  return false;
}

bool IsCommitted(const NativePath& dir) {
  Reader reader(JournalPath(dir));
  Entry entry;
  while (reader.Next(&entry)) {
    if (entry.tag == 'C') return true;
  }
  return false;
}

}  // namespace

Journal::Journal(const NativePath& dir) : dir_(dir) {}

Journal::~Journal() {
  if (open_) Undo();
}

bool Journal::Begin(Reason* reason) {
  switch (file_.CreateNew(JournalPath(dir_), true, reason)) {
    case OutputFile::Created::kCreated:
      break;
    case OutputFile::Created::kExists:
      *reason = {Reason::Kind::kEarlierRecord, 0, {}};
      return false;
    case OutputFile::Created::kFailed:
      return false;
  }
  open_ = true;
  std::error_code error;
  for (std::filesystem::directory_iterator it(StagingFolder(dir_), error), end; !error && it != end;
       it.increment(error))
    present_.insert(it->path().filename().native());
  // The record is there, and known to be there, before the split makes any file.
  std::string head = std::string(kHeader) + '\n';
  if (const std::string run = SystemRunId(); !run.empty())
    head += "R " + Hex(NativePath(run).native()) + '\n';
  if (!Append(head, reason) || !Sync(reason) || !SyncFolder(StagingFolder(dir_), reason)) {
    Undo();
    return false;
  }
  return true;
}

// A record that cannot be written or flushed is told as the record's failure, naming it, not as
// a bare system error against whatever piece was being started.
bool Journal::Recorded(bool written, Reason* reason) const {
  if (!written && reason->kind == Reason::Kind::kSystem)
    *reason = {Reason::Kind::kCannotRecord, reason->code, JournalPath(dir_)};
  return written;
}

bool Journal::Append(const std::string& line, Reason* reason) {
  JournalStep();
  return Recorded(file_.Write(line.data(), line.size(), reason), reason);
}

bool Journal::WillCreate(const NativeString& name, Reason* reason) {
  return Append("N " + Hex(name) + '\n', reason);
}

bool Journal::Making(const NativeString& name, Reason* reason) {
  return Append("M " + Hex(name) + '\n', reason);
}

bool Journal::Taken(const NativeString& name, Reason* reason) {
  return Append("O " + Hex(name) + '\n', reason);
}

bool Journal::WillStage(const NativeString& name, bool is_input, NativePath* staged,
                        Reason* reason) {
  // A name in our folder that the record does not name (a power cut's leftover, or a file put
  // there) is passed over before anything is recorded: only what the record names is ours.
  NativeString staged_name;
  do staged_name = StagedName(++staged_count_);
  while (present_.contains(staged_name));
  if (!Append(std::string(is_input ? "I " : "S ") + Hex(staged_name) + ' ' + Hex(name) + '\n',
              reason))
    return false;
  *staged = StagingFolder(dir_) / staged_name;
  return true;
}

bool Journal::Sync(Reason* reason) { return Recorded(file_.Sync(reason), reason); }

Journal::Committed Journal::Commit(KeepOriginals keep, std::vector<KeptOriginal>* kept,
                                   Reason* reason) {
  // Whatever cannot be replaced is found before the first old file is touched. Each original
  // kept gets a free second name, recorded before the commit.
  std::vector<NativePath> chosen;
  std::string lines;
  {
    Reader reader(JournalPath(dir_));
    Entry entry;
    while (reader.Next(&entry)) {
      if (entry.tag != 'S' && entry.tag != 'I') continue;
      const NativePath piece = dir_ / entry.second;
      if (!CanReplace(piece, reason)) {
        *reason = {Reason::Kind::kCannotReplace, reason->code, piece};
        return Committed::kRefused;
      }
      if (keep == KeepOriginals::kAll || (keep == KeepOriginals::kInput && entry.tag == 'I')) {
        NativePath second;
        for (int attempt = 0; attempt < 1000 && second.empty(); ++attempt) {
          NativePath candidate = KeptPath(piece, attempt);
          if (!Exists(candidate) &&
              std::find(chosen.begin(), chosen.end(), candidate) == chosen.end())
            second = std::move(candidate);
        }
        if (second.empty()) {
          *reason = {Reason::Kind::kNoNameToKeep, 0, piece};
          return Committed::kRefused;
        }
        lines += "K " + Hex(entry.second) + ' ' + Hex(second.filename().native()) + '\n';
        chosen.push_back(std::move(second));
      }
    }
  }
  if (!Append(lines + "C\n", reason) || !Sync(reason)) return Committed::kRefused;
  if (!Redo(dir_, kept, reason)) {
    // Recorded: the next split into the folder carries the rest out.
    file_.Close(reason);
    open_ = false;
    return Committed::kStopped;
  }
  Remove();
  return Committed::kDone;
}

void Journal::Undo() {
  Reason ignored;
  file_.Close(&ignored);
  // This process wrote every M it will ever write.
  TakeBack(dir_, true);
  Remove();
}

void Journal::Remove() {
  Reason ignored;
  file_.Close(&ignored);
  open_ = false;
  JournalStep();
  RemoveFile(JournalPath(dir_));
  SyncFolder(StagingFolder(dir_), &ignored);
}

bool RecoverFolder(const NativePath& dir, Recovered* what, std::vector<KeptOriginal>* kept,
                   Reason* reason) {
  *what = Recovered::kNothing;
  const NativePath journal = JournalPath(dir);
  if (!Exists(journal)) return true;
  if (IsCommitted(dir)) {
    if (!Redo(dir, kept, reason)) return false;
    *what = Recovered::kFinished;
  } else {
    TakeBack(dir, MadeInThisRun(dir));
    *what = Recovered::kUndone;
  }
  JournalStep();
  if (!RemoveFile(journal)) {
    *reason = {Reason::Kind::kCannotRemoveRecord, LastSystemError(), journal};
    return false;
  }
  Reason ignored;
  SyncFolder(StagingFolder(dir), &ignored);
  return true;
}

}  // namespace vevidav
