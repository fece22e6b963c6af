/*
 * Turns a split's byte counts into one status line and redraws it in place on a stream.
 * ProgressLine stays silent until kDelay has passed since it was built, then redraws at most once
 * per kInterval, each time starting with a carriage return. shown_ holds the width drawn, and
 * Clear blanks it so other messages start on a clean line.
 */
#include "cli/progress.h"

#include "cli/console.h"

namespace vevidav::cli {
namespace {

constexpr double kKiB = 1024.0;
constexpr double kMiB = kKiB * 1024;
constexpr double kGiB = kMiB * 1024;

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

std::string FormatSize(std::uint64_t bytes) {
  double b = static_cast<double>(bytes);
  // Below 1024 the exact count shows, e.g. 500 as "500 B"; 1536 shows as "1.5 KiB".
  if (b < kKiB) return std::to_string(bytes) + " B";
  if (b < kMiB) return Format("%.1f KiB", b / kKiB);
  if (b < kGiB) return Format("%.1f MiB", b / kMiB);
  return Format("%.2f GiB", b / kGiB);
}

std::string FormatProgress(std::uint64_t done, std::uint64_t total, double seconds) {
  std::string line;
  // With no total (0), or done past it, only the done size shows; the six leading spaces match the
  // "%3u%%  " prefix.
  if (total != 0 && done <= total) {
    // Whole percent, rounded down: 100% only at the very end.
    auto percent = static_cast<unsigned>(static_cast<long double>(done) * 100 / total);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%3u%%  ", percent);
    line = buffer + FormatSize(done) + " / " + FormatSize(total);
  } else {
    line = "      " + FormatSize(done);
  }
  if (seconds > 0) {
    // An average over the whole run since construction, not over the last interval.
    double rate = static_cast<double>(done) / seconds;
    line += rate < kKiB   ? Format("  %.0f B/s", rate)
            : rate < kMiB ? Format("  %.0f KiB/s", rate / kKiB)
                          : Format("  %.0f MiB/s", rate / kMiB);
  }
  return line;
}

ProgressLine::ProgressLine(bool enabled, std::FILE* out)
    : enabled_(enabled), out_(out), start_(Clock::now()) {}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total, Clock::time_point now) {
  if (!enabled_ || now - start_ < kDelay) return;
  // While nothing is drawn, the first draw after kDelay is not held back by kInterval.
  if (shown_ != 0 && now - last_ < kInterval) return;
  last_ = now;
  std::string line =
      FormatProgress(done, total, std::chrono::duration<double>(now - start_).count());
  std::size_t width = line.size();
  // Blank out what is left of a longer line before.
  if (width < shown_) line.append(shown_ - width, ' ');
  line.insert(line.begin(), '\r');
  WriteText(out_, line);
  std::fflush(out_);
  shown_ = width;
}

void ProgressLine::Clear() {
  if (shown_ == 0) return;
  // Appended rather than "\r" + blanks, which trips a false -Wrestrict in GCC 12 at -O3.
  std::string blanks(1, '\r');
  blanks.append(shown_, ' ');
  blanks += '\r';
  WriteText(out_, blanks);
  std::fflush(out_);
  shown_ = 0;
}

}  // namespace vevidav::cli
