#include "tests/support/split_model.h"

namespace vevidav::testing {

std::vector<std::string> ModelSplit::Bytes() const {
  std::vector<std::string> bytes;
  for (const ModelPiece& piece : pieces) bytes.push_back(piece.bytes);
  return bytes;
}

std::vector<std::string> ModelLines(const std::string& content, bool pair_rule, bool lf) {
  std::string text = content.substr(0, content.find('\0'));
  std::vector<std::string> lines;
  std::size_t start = 0, p = 0;
  if (lf) {
    for (; p < text.size(); ++p) {
      if (text[p] != '\n') continue;
      lines.push_back(text.substr(start, p - start));
      start = p + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
  }
  while (p + 2 <= text.size()) {
    if (text[p] == '\r' && text[p + 1] == '\n') {
      lines.push_back(text.substr(start, p - start));
      p += 2;
      start = p;
    } else {
      p += pair_rule && static_cast<unsigned char>(text[p]) >= 0x80 ? 2 : 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The header begins every piece; then the lines of the rest, taken in order while the piece has
// fewer than `lines_per_piece` of them and the next one, counted with its CR LF, still fits. A
// line that cannot fit even alone makes a piece of its own. Pieces are joined lines; the last one
// ends every line with CR LF unless it holds exactly `lines_per_piece` lines. Chunks: the text
// after the header is cut into `chunks` equal shares of the text's size, and a piece ends with
// the first line that ends at or past the end of a share; the last piece is never full. Kept line
// ends: every line has its own, and nothing is added.
ModelSplit SplitModel(const std::string& content, const CutRules& options) {
  const bool lf = options.lf_line_ends;
  const std::string eol = lf ? "\n" : "\r\n";
  const std::vector<std::string> lines = ModelLines(content, options.pair_rule, lf);
  const std::string text = content.substr(0, content.find('\0'));
  std::size_t joined = 0;
  for (const std::string& line : lines) joined += line.size() + eol.size();
  const bool last_has_eol = joined == text.size();
  const auto header_count = static_cast<std::size_t>(options.header_lines);
  const std::uint64_t chunks = options.chunks > 0 ? static_cast<std::uint64_t>(options.chunks) : 0;
  // 0: no line limit
  const auto n = chunks > 0 ? 0 : static_cast<std::size_t>(options.lines_per_piece);
  const std::uint64_t max = chunks > 0 ? 0 : options.max_piece_bytes;  // 0: no byte limit
  ModelSplit split;
  if (lines.size() <= header_count) return split;
  std::string header;
  for (std::size_t i = 0; i < header_count; ++i) header += lines[i] + eol;

  std::vector<std::vector<std::string>> groups;
  if (chunks > 0) {
    const std::uint64_t size = options.text_size > 0 ? options.text_size : content.size();
    const std::uint64_t body = size > header.size() ? size - header.size() : 0;
    auto share_end = [&](std::uint64_t k) { return header.size() + body * k / chunks; };
    std::uint64_t share = 1;            // the share whose end is looked for
    std::uint64_t end = header.size();  // just past the lines taken
    std::vector<std::string> group;
    for (std::size_t i = header_count; i < lines.size(); ++i) {
      group.push_back(lines[i]);
      end += lines[i].size() + eol.size();
      // The text's last line is in the last piece, whatever share it crosses.
      if (i + 1 == lines.size() || share >= chunks || share_end(share) > end) continue;
      while (share < chunks && share_end(share) <= end) ++share;
      groups.push_back(std::move(group));
      group.clear();
    }
    groups.push_back(std::move(group));
  }
  for (std::size_t i = header_count; chunks == 0 && i < lines.size();) {
    std::vector<std::string> group{lines[i]};
    std::uint64_t size = header.size() + lines[i].size() + eol.size();
    ++i;
    if (max > 0 && size > max) {
      ++split.oversized_lines;
      if (split.first_oversized_piece == 0)
        split.first_oversized_piece = static_cast<std::int64_t>(groups.size()) + 1;
    } else {
      while (i < lines.size() && (n == 0 || group.size() < n) &&
             (max == 0 || size + lines[i].size() + eol.size() <= max)) {
        size += lines[i].size() + eol.size();
        group.push_back(lines[i]);
        ++i;
      }
    }
    groups.push_back(std::move(group));
  }

  for (std::size_t k = 0; k < groups.size(); ++k) {
    ModelPiece piece;
    piece.bytes = header;
    for (std::size_t j = 0; j < groups[k].size(); ++j) {
      if (j > 0) piece.bytes += eol;
      piece.bytes += groups[k][j];
    }
    const bool last = k + 1 == groups.size();
    if (options.keep_line_ends ? !last || last_has_eol : last && groups[k].size() != n)
      piece.bytes += eol;
    piece.lines = static_cast<std::int64_t>(header_count + groups[k].size());
    split.pieces.push_back(std::move(piece));
  }
  return split;
}

std::string RandomText(std::mt19937& random, std::size_t length, bool zero_bytes) {
  auto pick = [&](unsigned below) { return static_cast<int>(random() % below); };
  std::string text;
  while (text.size() < length) {
    switch (pick(9)) {
      case 0:
        text += "\r\n";
        break;
      case 1:
        text += '\r';
        break;
      case 2:
        text += '\n';
        break;
      case 3:
      case 4:
        text += static_cast<char>(0x80 + pick(0x80));
        break;
      case 5:
        if (zero_bytes && pick(4) == 0) text += '\0';
        break;
      default:
        text += static_cast<char>('a' + pick(3));
        break;
    }
  }
  return text;
}

}  // namespace vevidav::testing
