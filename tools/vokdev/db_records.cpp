#include "db_records.hpp"

#include <algorithm>

#include "process/argument_file.hpp"
#include "process/subprogram.hpp"

namespace vokdev::db {
namespace {

constexpr std::size_t kPiece = 128;
constexpr int kMaxLines = 100000;
constexpr int kMaxPieces = 1024;

}  // namespace

void send_lines(const std::vector<std::string>& lines) {
  vok::ARGSIN(static_cast<int>(lines.size()));
  for (const auto& l : lines) {
    const int pieces = static_cast<int>((l.size() + kPiece - 1) / kPiece);
    vok::ARGSIN(pieces);
    for (int p = 0; p < pieces; ++p) {
      const std::string piece = l.substr(static_cast<std::size_t>(p) * kPiece, kPiece);
      vok::ARGSIN(static_cast<int>(piece.size()));
      vok::ARGSCH(vm::CFStr(piece));
    }
  }
}

std::vector<std::string> receive_lines() {
  std::vector<std::string> lines;
  int count = 0;
  vok::ARGRIN(count);
  count = std::clamp(count, 0, kMaxLines);
  for (int i = 0; i < count; ++i) {
    int pieces = 0;
    vok::ARGRIN(pieces);
    pieces = std::clamp(pieces, 0, kMaxPieces);
    std::string line;
    for (int p = 0; p < pieces; ++p) {
      int len = 0;
      vok::ARGRIN(len);
      len = std::clamp(len, 0, static_cast<int>(kPiece));
      std::string field;
      vok::ARGRCH(vm::FStr(field, static_cast<int>(kPiece)));
      line += field.substr(0, static_cast<std::size_t>(len));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vokdev::db
