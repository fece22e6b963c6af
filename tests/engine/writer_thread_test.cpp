#include "engine/writer_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace vevidav {
namespace {

// Writes down every call as a word, and throws at the call numbered `throw_at` (1-based).
class LoggingSink final : public PieceSink {
 public:
  explicit LoggingSink(int throw_at = 0) : throw_at_(throw_at) {}
  void Write(const char* data, std::size_t size) override { Log("W" + std::string(data, size)); }
  void Finish(std::int64_t lines) override { Log("F" + std::to_string(lines)); }
  void MoveTail(std::uint64_t moved, std::uint64_t dropped) override {
    Log("M" + std::to_string(moved) + "+" + std::to_string(dropped));
  }
  void WriteMoved() override { Log("R"); }
  const std::string& log() const { return log_; }
  std::thread::id thread() const { return thread_; }

 private:
  void Log(const std::string& word) {
    thread_ = std::this_thread::get_id();
    if (++calls_ == throw_at_) throw std::runtime_error("disk gone");
    log_ += word + " ";
  }
  int throw_at_;
  int calls_ = 0;
  std::string log_;
  std::thread::id thread_;
};

// The split hands over its writes the same way whether a second thread does them or its own.
class WriterThreadTest : public ::testing::TestWithParam<bool> {};

TEST_P(WriterThreadTest, ForwardsEveryCallInOrderOnTheThreadAsked) {
  LoggingSink sink;
  std::string expected;
  {
    WriterThread writes(&sink, GetParam());
    // More calls than one job holds, and a flush between them.
    for (int piece = 1; piece <= 300; ++piece) {
      writes.Write("ab", 2);
      writes.Write("", 0);  // nothing to write: not forwarded
      writes.Finish(piece);
      expected += "Wab F" + std::to_string(piece) + " ";
      if (piece == 100) {
        EXPECT_TRUE(writes.WaitFor(writes.Flush()));
      }
    }
    writes.MoveTail(3, 2);
    writes.WriteMoved();
    expected += "M3+2 R ";
    std::string failure;
    EXPECT_TRUE(writes.Close(&failure));
    EXPECT_EQ(failure, "");
  }
  EXPECT_EQ(sink.log(), expected);
  EXPECT_EQ(sink.thread() == std::this_thread::get_id(), !GetParam());
}

TEST_P(WriterThreadTest, AFailureSkipsTheCallsAfterItAndIsGivenByClose) {
  LoggingSink sink(/*throw_at=*/2);
  WriterThread writes(&sink, GetParam());
  writes.Write("a", 1);
  writes.Finish(1);  // throws
  writes.Write("b", 1);
  EXPECT_FALSE(writes.WaitFor(writes.Flush()));
  writes.Finish(2);
  std::string failure;
  EXPECT_FALSE(writes.Close(&failure));
  EXPECT_EQ(failure, "disk gone");
  EXPECT_EQ(sink.log(), "Wa ");
}

INSTANTIATE_TEST_SUITE_P(Threads, WriterThreadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("OwnThread") : std::string("CallersThread");
                         });

}  // namespace
}  // namespace vevidav
