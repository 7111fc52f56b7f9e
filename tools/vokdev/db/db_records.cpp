/*
 * Passes the script lines to a sub-program through the argument file. receive_lines must read the
 * records in exactly the order in which send_lines writes them, since the counts and lengths tell
 * it what comes next.
 */
#include "db_records.hpp"

#include <algorithm>

#include "process/argument_file.hpp"
#include "process/subprogram.hpp"

namespace vokdev::db {
namespace {

constexpr std::size_t kChunk = 128;
constexpr int kMaxLines = 100000;
constexpr int kMaxChunks = 1024;

}  // namespace

void send_lines(const std::vector<std::string>& lines) {
  vok::ARGSIN(static_cast<int>(lines.size()));
  for (const auto& l : lines) {
    // Rounds up: 300 characters make 3 chunks of 128, 128 and 44, and an empty line makes none.
    const int chunks = static_cast<int>((l.size() + kChunk - 1) / kChunk);
    vok::ARGSIN(chunks);
    for (int p = 0; p < chunks; ++p) {
      const std::string chunk = l.substr(static_cast<std::size_t>(p) * kChunk, kChunk);
      vok::ARGSIN(static_cast<int>(chunk.size()));
      vok::ARGSCH(vm::CFStr(chunk));
    }
  }
}

std::vector<std::string> receive_lines() {
  std::vector<std::string> lines;
  int count = 0;
  vok::ARGRIN(count);
  count = std::clamp(count, 0, kMaxLines);
  for (int i = 0; i < count; ++i) {
    int chunks = 0;
    vok::ARGRIN(chunks);
    chunks = std::clamp(chunks, 0, kMaxChunks);
    std::string line;
    for (int p = 0; p < chunks; ++p) {
      int len = 0;
      vok::ARGRIN(len);
      len = std::clamp(len, 0, static_cast<int>(kChunk));
      std::string field;
      vok::ARGRCH(vm::FStr(field, static_cast<int>(kChunk)));
      // The sent length cuts off the field's padding but keeps blanks that belong to the line.
      line += field.substr(0, static_cast<std::size_t>(len));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vokdev::db
