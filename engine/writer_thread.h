#pragma once
// Runs a sink's work on a second thread, so that reading and scanning the next block goes on
// while the last one is written: the two halves take about the same time, and each has a core.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/outcome.h"
#include "engine/piece_cutter.h"

namespace vevidav {

// The operations are queued as jobs of a few hundred that point into the caller's bytes; the
// caller reuses bytes only once every job that points into them is done (Flush gives the job's
// number, WaitFor waits for it). A failure in the sink (an exception: no memory, a throwing
// callback) skips the jobs after it and is given by Close.
class WriterThread final : public PieceSink {
 public:
  explicit WriterThread(PieceSink* target);
  WriterThread(const WriterThread&) = delete;
  WriterThread& operator=(const WriterThread&) = delete;
  // Leaving early: the jobs handed over are still done, so that no write outlives its bytes.
  ~WriterThread();

  void Write(const char* data, std::size_t size) override;
  void Finish(std::int64_t lines) override;
  void MoveTail(std::uint64_t moved, std::uint64_t dropped) override;
  void WriteMoved() override;

  // Hands the operations added so far over; gives the number of the last job they are in.
  std::uint64_t Flush();
  // Waits until jobs up to number `job` are done. False once the sink has failed: nothing more
  // need be read.
  bool WaitFor(std::uint64_t job);
  // Every job done and the thread ended. False when the sink failed, with what failed.
  bool Close(Reason* failure);

 private:
  enum class Kind : std::uint8_t { kWrite, kFinish, kMoveTail, kWriteMoved };
  struct Op {
    Kind kind;
    const char* data;
    std::uint64_t a;
    std::uint64_t b;
  };
  static constexpr std::size_t kSlots = 8;
  static constexpr std::size_t kOpsPerJob = 256;

  void Add(const Op& op);
  void Stop() noexcept;
  void RunJob(std::size_t slot);
  void Run();

  PieceSink* target_;
  std::unique_ptr<Op[]> ops_;
  std::size_t sizes_[kSlots] = {};
  std::size_t filled_ = 0;    // operations in the job being filled (slot handed_ % kSlots)
  std::uint64_t handed_ = 0;  // jobs handed over
  std::uint64_t done_ = 0;    // jobs done, always in order
  bool closing_ = false;
  bool failed_ = false;
  Reason failure_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::thread thread_;  // last: it starts once everything it uses is there
};

}  // namespace vevidav
