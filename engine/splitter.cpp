#include "engine/splitter.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/line_end.h"
#include "engine/memory.h"

namespace vevidav {
namespace {

#ifdef _WIN32
constexpr wchar_t kStem[] = L"\u5B9E\u65F6\u5E93\u5B58";  // 实时库存
#else
constexpr char kStem[] = "\xE5\xAE\x9E\xE6\x97\xB6\xE5\xBA\x93\xE5\xAD\x98";  // 实时库存, UTF-8
#endif

// Writes the pieces one after another. A piece's file is created when its first byte is known,
// so a text that ends right after a piece's last line end leaves no empty extra piece. A piece
// that cannot be created or written is recorded and its remaining bytes are dropped.
class PieceWriter {
 public:
  PieceWriter(const NativePath& dir, const NativePath::string_type& stem, const InputFile& input,
              const std::function<void(const PieceInfo&)>& on_piece, SplitResult* result)
      : dir_(dir), stem_(stem), input_(input), on_piece_(on_piece), result_(result) {}

  void Write(const char* data, std::size_t size) {
    if (state_ == State::kNotStarted) Start();
    if (state_ != State::kOpen) return;
    std::string reason;
    if (file_.Write(data, size, &reason)) {
      bytes_ += size;
    } else {
      Fail(std::move(reason));
    }
  }

  // The current piece, of `lines` lines, is complete; the next bytes belong to the next number.
  void Finish(std::int64_t lines) {
    if (state_ == State::kNotStarted) Start();
    if (state_ == State::kOpen) {
      std::string reason;
      if (file_.Close(&reason)) {
        ++result_->pieces_written;
        if (on_piece_) on_piece_({PiecePath(dir_, stem_, number_), lines, bytes_});
      } else {
        Fail(std::move(reason));
      }
    }
    ++number_;
    state_ = State::kNotStarted;
  }

  // The input failed: the piece being written stays as it is, counted neither way.
  void Abandon() {
    std::string ignored;
    file_.Close(&ignored);
    state_ = State::kNotStarted;
  }

  // The old contents of pieces that were the input itself. Removed once the input is closed and
  // everything was written; after any failure they stay, so no line of the input is lost.
  const std::vector<KeptOriginal>& asides() const { return asides_; }

 private:
  enum class State { kNotStarted, kOpen, kFailed };

  void Start() {
    result_->last_number = number_;
    NativePath path = PiecePath(dir_, stem_, number_);
    std::string reason;
    // Creating the piece would truncate the very file being read (by its name or a hard link):
    // rename it aside first, the open input goes on reading the old data. A file the piece may
    // not replace (read-only, a link) is not moved at all.
    NativePath aside;
    if (input_.IsSameFileAs(path)) {
      if (!IsReplaceable(path, &reason) || !MoveAside(path, &aside, &reason)) {
        Fail(std::move(reason));
        return;
      }
    }
    if (!file_.Create(path, &reason)) {
      if (!aside.empty()) {
        std::error_code ignored;
        std::filesystem::rename(aside, path, ignored);
      }
      Fail(std::move(reason));
      return;
    }
    if (!aside.empty()) asides_.push_back({std::move(path), std::move(aside)});
    state_ = State::kOpen;
    bytes_ = 0;
  }

  void Fail(std::string reason) {
    std::string ignored;
    file_.Close(&ignored);  // a piece cut short keeps what was written
    state_ = State::kFailed;
    ++result_->pieces_failed;
    if (result_->first_failures.size() < kMaxListedFailures)
      result_->first_failures.push_back({PiecePath(dir_, stem_, number_), std::move(reason)});
  }

  const NativePath& dir_;
  const NativePath::string_type& stem_;
  const InputFile& input_;
  const std::function<void(const PieceInfo&)>& on_piece_;
  SplitResult* result_;
  std::int64_t number_ = 1;
  State state_ = State::kNotStarted;
  OutputFile file_;
  std::uint64_t bytes_ = 0;  // written into file_
  std::vector<KeptOriginal> asides_;
};

struct FreeBlock {
  void operator()(void* block) const noexcept { FreeResult(block); }
};

// Runs the piece writes on a second thread, so that reading and scanning the next block goes on
// while the last one is written: the two halves take about the same time, and each has a core.
// The writes are queued as jobs of a few operations that point into the read blocks; a block is
// read into again only once every job that points into it is done. An exception in the writes
// (no memory, a throwing callback) skips the jobs after it and is raised again by Close.
class WriterThread {
 public:
  explicit WriterThread(PieceWriter* piece_files)
      : piece_files_(piece_files),
        ops_(static_cast<Op*>(AllocateResult(sizeof(Op) * kSlots * kOpsPerJob))),
        thread_([this] { Run(); }) {}
  WriterThread(const WriterThread&) = delete;
  WriterThread& operator=(const WriterThread&) = delete;
  // Leaving early (an exception on the reading side): the jobs handed over are still done, so
  // that no write outlives the blocks it points into.
  ~WriterThread() { Stop(); }

  void Write(const char* data, std::size_t size) {
    if (size > 0) Add({data, static_cast<std::int64_t>(size)});
  }
  void Finish(std::int64_t lines) { Add({nullptr, lines}); }

  // Hands the operations added so far over; gives the number of the last job they are in.
  std::uint64_t Flush() {
    if (filled_ > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      sizes_[handed_ % kSlots] = filled_;
      ++handed_;
      filled_ = 0;
      work_.notify_one();
    }
    return handed_;
  }

  // Waits until jobs up to number `job` are done. False once the writes have failed for good:
  // nothing more need be read.
  bool WaitFor(std::uint64_t job) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return done_ >= job; });
    return !error_;
  }

  // Every job done and the thread ended; an exception the writes raised is raised here.
  void Close() {
    Flush();
    Stop();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

 private:
  // A write of `count` bytes at `data`, or with `data` null the end of a piece of `count` lines.
  struct Op {
    const char* data;
    std::int64_t count;
  };
  static constexpr std::size_t kSlots = 8;
  static constexpr std::size_t kOpsPerJob = 256;

  void Add(const Op& op) {
    if (filled_ == 0) WaitFor(handed_ + 1 - std::min<std::uint64_t>(handed_ + 1, kSlots));
    ops_.get()[(handed_ % kSlots) * kOpsPerJob + filled_++] = op;
    if (filled_ == kOpsPerJob) Flush();
  }

  void Stop() noexcept {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    work_.notify_one();
    thread_.join();
  }

  void RunJob(std::size_t slot) {
    const Op* op = ops_.get() + slot * kOpsPerJob;
    for (const Op* end = op + sizes_[slot]; op != end; ++op) {
      if (op->data != nullptr) {
        piece_files_->Write(op->data, static_cast<std::size_t>(op->count));
      } else {
        piece_files_->Finish(op->count);
      }
    }
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return done_ < handed_ || closing_; });
      if (done_ == handed_) return;
      const bool failed = error_ != nullptr;
      lock.unlock();
      std::exception_ptr error;
      try {
        if (!failed) RunJob(done_ % kSlots);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error) error_ = error;
      ++done_;
      finished_.notify_all();
    }
  }

  PieceWriter* piece_files_;
  std::unique_ptr<Op, FreeBlock> ops_;
  std::size_t sizes_[kSlots] = {};
  std::size_t filled_ = 0;    // operations in the job being filled (slot handed_ % kSlots)
  std::uint64_t handed_ = 0;  // jobs handed over
  std::uint64_t done_ = 0;    // jobs done, always in order
  bool closing_ = false;
  std::exception_ptr error_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::thread thread_;  // last: it starts once everything it uses is there
};

// Cuts the text, block by block, into the slices of the pieces and hands them to its writer
// thread. Under a byte limit a piece's first line goes in whatever its length, and each next one
// only once it is known to fit: when its line end is found before the piece's bound, or the text
// has passed the bound. Until then the line end before it is not written, and its bytes, when a
// block ends, are held here.
class PieceCutter {
 public:
  static constexpr std::size_t kSlots = 3;  // blocks whose writes may be under way at once

  PieceCutter(const SplitOptions& options, PieceWriter* piece_files)
      : lines_per_piece_(options.lines_per_piece > 0   ? options.lines_per_piece
                         : options.max_piece_bytes > 0 ? kNoLimit
                                                       : 1),
        max_bytes_(options.max_piece_bytes),
        header_lines_(std::max<std::int64_t>(options.header_lines, 0)),
        header_left_(header_lines_),
        scanner_(options.pair_rule),
        writes_(piece_files) {}

  WriterThread& writes() { return writes_; }

  // Takes the text data[0, size), which continues the stream; `text_ends` when nothing follows it.
  // Gives how many bytes at its end were not taken: the caller puts them in front of the next
  // block. That is a last CR, which begins a line end if the next block starts with LF. Held
  // bytes are handed to the writes from a buffer of `slot`, the block's place in the pipeline.
  std::size_t TakeBlock(const char* data, std::size_t size, bool text_ends, std::size_t slot) {
    if (!any_cr_or_lf_) {
      any_cr_or_lf_ = std::memchr(data, '\r', size) != nullptr || std::memchr(data, '\n', size);
    }
    const std::size_t carried = !text_ends && size > 0 && data[size - 1] == '\r' ? 1 : 0;
    size -= carried;
    slot_ = slot;
    std::size_t at = 0;
    if (header_left_ > 0) {
      std::size_t end = 0;
      const std::int64_t found = scanner_.Skip(data, size, 0, header_left_, &end);
      any_line_end_ = any_line_end_ || found > 0;
      header_left_ -= found;
      at = header_left_ == 0 ? end : size;
      header_.append(data, at);
      body_start_ = last_end_ = offset_ + at;
    }
    if (max_bytes_ > 0) {
      TakeUnderByteLimit(data, size, at);
    } else {
      TakeCounted(data, size, at);
    }
    offset_ += size;
    return carried;
  }

  // After the text's last block. A last line without line end still counts. When it completes
  // its piece, that piece is a full one (no line end after its last line); else the final partial
  // piece gets CR LF after its last line too.
  void EndText() {
    if (header_left_ > 0) return;  // the text was all header: no piece
    text_ended_ = true;
    if (open_line_ && max_bytes_ > 0) {
      // The last line counts with the CR LF that it gets or would get.
      if (lines_ > 0 && offset_ + 2 > Bound()) EndPiece();
      if (lines_ > 0) {
        Put("\r\n", 2);
        PutHeld();
      } else if (offset_ + 2 > Bound()) {
        NoteOversized();
      }
    } else if (lines_ > 0 && max_bytes_ > 0) {
      Put("\r\n", 2);  // the line end not written while the piece might go on
    }
    if (open_line_) ++lines_;
    if (lines_ == 0) return;
    if (open_line_ && lines_ < lines_per_piece_) Put("\r\n", 2);
    Finish();
  }

  // The text held a CR or an LF but not one CR LF pair: it was all one line.
  bool NoCrLf() const { return any_cr_or_lf_ && !any_line_end_ && scanner_.RejectedPairs() == 0; }
  std::int64_t RejectedPairs() const { return scanner_.RejectedPairs(); }
  std::int64_t oversized_lines() const { return oversized_lines_; }
  std::int64_t first_oversized_piece() const { return first_oversized_piece_; }

 private:
  static constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

  // Only the line end that completes the piece needs its place; those before it are counted.
  void TakeCounted(const char* data, std::size_t size, std::size_t at) {
    std::size_t written = at;  // the bytes before this are dealt with
    for (;;) {
      const std::int64_t wanted = lines_per_piece_ - lines_;
      std::size_t end = 0;
      const std::int64_t found = scanner_.Skip(data, size, at, wanted, &end);
      if (found > 0) {
        any_line_end_ = true;
        open_line_ = false;
        lines_ += found;
        at = end;
      }
      if (found < wanted) break;
      // The piece's last line end is not part of it.
      Put(data + written, end - 2 - written);
      EndPiece();
      written = end;
    }
    Put(data + written, size - written);
    if (size > at) open_line_ = true;
  }

  void TakeUnderByteLimit(const char* data, std::size_t size, std::size_t at) {
    std::size_t written = at;
    for (;;) {
      std::size_t end = 0;
      if (lines_ == 0) {
        // The piece's first line.
        if (scanner_.Skip(data, size, at, 1, &end) == 0) {
          Put(data + written, size - written);
          open_line_ = open_line_ || size > written;
          return;
        }
        Put(data + written, end - 2 - written);
        TakeLineEnd(end, &at, &written);
        // One that does not fit alone ends its piece when the next line comes.
        if (last_end_ > Bound()) NoteOversized();
        if (lines_ == lines_per_piece_) EndPiece();
        continue;
      }
      // Only line ends up to the bound are looked for; a CR LF across it cannot fit.
      const std::uint64_t bound = Bound();
      std::size_t stop = size;
      if (bound < offset_ + at + 2) {
        stop = at;
      } else if (bound - offset_ < size) {
        stop = static_cast<std::size_t>(bound - offset_);
        if (data[stop - 1] == '\r') --stop;
      }
      const std::int64_t wanted = lines_per_piece_ - lines_;
      const std::int64_t found = scanner_.Skip(data, stop, at, wanted, &end);
      if (found > 0) {
        Put("\r\n", 2);
        PutHeld();
        Put(data + written, end - 2 - written);
        lines_ += found - 1;
        TakeLineEnd(end, &at, &written);
        if (lines_ == lines_per_piece_) EndPiece();
      }
      if (found == wanted) continue;
      at = stop;  // the scan has taken in everything before it
      // The next line may still fit, or may not be there at all (then this is the last piece):
      // its bytes so far wait.
      const bool next_line = written < size || !held_.empty();
      if (stop == size && (!next_line || offset_ + size + 2 <= bound)) {
        held_.append(data + written, size - written);
        open_line_ = open_line_ || size > written;
        return;
      }
      EndPiece();  // the next line is there, and its line end, wherever it is, ends past the bound
    }
  }

  void TakeLineEnd(std::size_t end, std::size_t* at, std::size_t* written) {
    any_line_end_ = true;
    open_line_ = false;
    ++lines_;
    last_end_ = offset_ + end;
    *at = *written = end;
  }

  // The last line end a piece may end with, in the stream: the piece's bytes, its header and
  // each line's CR LF counted, stay within the limit.
  std::uint64_t Bound() const {
    return max_bytes_ > header_.size() ? body_start_ + (max_bytes_ - header_.size()) : body_start_;
  }

  void NoteOversized() {
    ++oversized_lines_;
    if (first_oversized_piece_ == 0) first_oversized_piece_ = pieces_ + 1;
  }

  // Ends the piece at its last line end; held bytes begin the next piece.
  void EndPiece() {
    Finish();
    body_start_ = last_end_;
    PutHeld();
  }

  void PutHeld() {
    if (held_.empty()) return;
    // Handed over from a buffer that stays as it is until this block's writes are done, or
    // once the text has ended, until the end.
    std::string& sent = text_ended_ ? last_sent_ : sent_[slot_];
    std::swap(held_, sent);
    held_.clear();
    Put(sent.data(), sent.size());
  }

  void Finish() {
    if (!piece_started_) writes_.Write(header_.data(), header_.size());
    writes_.Finish(lines_ + header_lines_);
    ++pieces_;
    lines_ = 0;
    piece_started_ = false;
  }

  // Every piece begins with the header.
  void Put(const char* data, std::size_t size) {
    if (size == 0) return;
    if (!piece_started_) writes_.Write(header_.data(), header_.size());
    piece_started_ = true;
    writes_.Write(data, size);
  }

  const std::int64_t lines_per_piece_;
  const std::uint64_t max_bytes_;
  const std::int64_t header_lines_;
  std::int64_t header_left_;  // header lines still to come
  std::string header_;        // the header lines, each with its CR LF
  LineEndScanner scanner_;
  std::uint64_t offset_ = 0;    // where the block being taken begins in the stream
  std::int64_t lines_ = 0;      // line ends in the current piece
  bool open_line_ = false;      // text after the last line end (or the piece's start)
  bool piece_started_ = false;  // the current piece has its header
  bool text_ended_ = false;
  std::int64_t pieces_ = 0;       // pieces ended
  std::uint64_t body_start_ = 0;  // where the current piece's lines begin in the stream
  std::uint64_t last_end_ = 0;    // just past the last line end taken, in the stream
  std::string held_;              // the bytes of a line not yet known to fit
  std::string sent_[kSlots];
  std::string last_sent_;
  std::size_t slot_ = 0;
  std::int64_t oversized_lines_ = 0;
  std::int64_t first_oversized_piece_ = 0;
  // Looked for only until found.
  bool any_cr_or_lf_ = false;
  bool any_line_end_ = false;
  WriterThread writes_;  // last: it ends before anything its writes point into goes
};

// Reads an InputFile as it is.
class FileBlocks : public BlockSource {
 public:
  explicit FileBlocks(InputFile& input) : input_(input) {}
  std::int64_t Read(char* buffer, std::size_t size, std::string* reason) override {
    return input_.Read(buffer, size, reason);
  }

 private:
  InputFile& input_;
};

constexpr char kInputChanged[] = "the file changed while it was being read";

// The bytes from the zero byte at `zero_at` (counted from 1) to the end of the file. The size at
// opening tells when it covers what was read; else (a pipe, a file that grew) the rest is read
// and counted. `buffer` must be free: every write from it done.
std::uint64_t BytesFromZero(std::uint64_t zero_at, std::uint64_t read_so_far,
                            const InputFile& input, BlockSource& source, char* buffer,
                            std::size_t size) {
  std::uint64_t total = input.Size();
  if (total < read_so_far) {
    total = read_so_far;
    std::string ignored;
    for (;;) {
      std::int64_t got = source.Read(buffer, size, &ignored);
      if (got <= 0) break;
      total += static_cast<std::uint64_t>(got);
    }
  }
  return total - zero_at + 1;
}

// Pieces of an earlier run that this one did not reach: the unbroken run of piece names after
// `last` that exist in `dir`.
void FindStalePieces(const NativePath& dir, const NativePath::string_type& stem, std::int64_t last,
                     SplitNotes* notes) {
  std::int64_t number = last;
  for (;;) {
    std::error_code error;
    if (!std::filesystem::exists(
            std::filesystem::symlink_status(PiecePath(dir, stem, number + 1), error)))
      break;
    ++number;
  }
  if (number > last) {
    notes->stale_first = last + 1;
    notes->stale_last = number;
  }
}

// Room in front of each block for the bytes carried from the block before.
constexpr std::size_t kFront = 64;

// Two splits into one folder would write bytes of both inputs into the same pieces.
bool LockFolder(const NativePath& dir, FolderLock* lock, SplitResult* result) {
  result->folder_busy = lock->Lock(dir) == FolderLock::Outcome::kBusy;
  return !result->folder_busy;
}

// The split proper, with the folder locked.
void Split(InputFile& input, BlockSource& source, const NativePath& out_dir,
           const SplitOptions& options, SplitResult* result) {
  const std::size_t block_size = std::max<std::size_t>(options.block_size, 1);
  // One block being read, one being written, one in between: neither side waits for the other
  // as long as both keep pace.
  constexpr std::size_t kBlocks = PieceCutter::kSlots;
  const std::size_t stride = kFront + block_size;
  std::unique_ptr<char, FreeBlock> blocks(static_cast<char*>(AllocateResult(kBlocks * stride)));
  std::uint64_t last_job[kBlocks] = {};  // the last write job pointing into each block

  PieceWriter piece_files(out_dir, options.stem, input, options.on_piece, result);
  PieceCutter cutter(options, &piece_files);
  WriterThread& writes = cutter.writes();
  std::uint64_t done = 0;
  std::uint64_t zero_at = 0;    // for the notes
  const char* carry = nullptr;  // the bytes the last block left for this one
  std::size_t carried = 0;
  for (std::uint64_t block_number = 0;; ++block_number) {
    const std::size_t slot = block_number % kBlocks;
    char* const block = blocks.get() + slot * stride + kFront;
    if (!writes.WaitFor(last_job[slot])) break;
    if (carried > 0) std::memcpy(block - carried, carry, carried);
    std::string reason;
    const std::int64_t got = source.Read(block, block_size, &reason);
    if (got < 0) {
      result->input_read = false;
      result->input_error = std::move(reason);
      break;
    }
    // A regular file that ends before its size at opening was cut short by another program:
    // its last line would be split as if it were whole.
    if (got == 0 && done < input.Size()) {
      result->input_read = false;
      result->input_changed = true;
      result->input_error = kInputChanged;
      break;
    }
    const std::uint64_t block_start = done;
    done += static_cast<std::uint64_t>(got);
    std::size_t size = static_cast<std::size_t>(got);
    bool text_ends = got == 0;
    // The text ends at the first zero byte.
    if (const void* zero = std::memchr(block, 0, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(zero) - block);
      text_ends = true;
      zero_at = block_start + size + 1;
    }
    const char* data = block - carried;
    size += carried;
    carried = cutter.TakeBlock(data, size, text_ends, slot);
    carry = data + size - carried;
    last_job[slot] = writes.Flush();
    if (got == 0) break;
    if (options.progress) options.progress(done, input.Size());
    if (text_ends) break;
  }
  if (result->input_read) cutter.EndText();
  writes.Close();
  if (!result->input_read) piece_files.Abandon();  // the piece being written stays as it is

  if (result->input_read) {
    SplitNotes& notes = result->notes;
    if (zero_at > 0) {
      notes.zero_byte_at = zero_at;
      notes.unsplit_bytes =
          BytesFromZero(zero_at, done, input, source, blocks.get(), kBlocks * stride);
    }
    notes.rejected_crlf = cutter.RejectedPairs();
    notes.no_crlf = cutter.NoCrLf();
    FindStalePieces(out_dir, options.stem, result->last_number, &notes);
    result->oversized_lines = cutter.oversized_lines();
    result->first_oversized_piece = cutter.first_oversized_piece();
  }
  input.Close();
  if (result->Succeeded()) {
    for (const KeptOriginal& aside : piece_files.asides()) RemoveFile(aside.kept);
  } else {
    result->kept_originals = piece_files.asides();
  }
}

}  // namespace

NativePath PiecePath(const NativePath& dir, std::int64_t number) {
  return PiecePath(dir, NativePath::string_type(), number);
}

NativePath PiecePath(const NativePath& dir, const NativePath::string_type& stem,
                     std::int64_t number) {
  NativePath::string_type name = stem.empty() ? NativePath::string_type(kStem) : stem;
#ifdef _WIN32
  name += std::to_wstring(number) + L".txt";
#else
  name += std::to_string(number) + ".txt";
#endif
  return dir / name;
}

SplitResult SplitStream(InputFile& input, BlockSource& source, const NativePath& out_dir,
                        const SplitOptions& options) {
  SplitResult result;
  FolderLock lock;
  if (LockFolder(out_dir, &lock, &result)) Split(input, source, out_dir, options, &result);
  return result;
}

SplitResult SplitStream(InputFile& input, const NativePath& out_dir, const SplitOptions& options) {
  FileBlocks source(input);
  return SplitStream(input, source, out_dir, options);
}

SplitResult SplitFile(const NativePath& input_path, const NativePath& out_dir,
                      const SplitOptions& options) {
  SplitResult result;
  FolderLock lock;
  if (!LockFolder(out_dir, &lock, &result)) return result;
  InputFile input;
  if (!input.Open(input_path, &result.input_error)) {
    result.input_read = false;
    return result;
  }
  FileBlocks source(input);
  Split(input, source, out_dir, options, &result);
  return result;
}

}  // namespace vevidav
