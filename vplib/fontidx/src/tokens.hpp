// The tokens of a line of the FONTINDEX and code-set files: words separated
// by blanks or tabs; a word in single or double quotes runs to the matching
// quote (or the end of the line) and may hold blanks; a word that begins
// with "/*" ends the line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vp::fontidx_detail {

struct Token {
  std::string text;
  bool quoted = false;
};

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::vector<Token> tokens(std::string_view line) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i >= line.size()) break;
    if (line.compare(i, 2, "/*") == 0) break;
    Token t;
    if (line[i] == '"' || line[i] == '\'') {
      const char q = line[i++];
      const std::size_t end = line.find(q, i);
      std::size_t stop = end == std::string_view::npos ? line.size() : end;
      std::string_view body = line.substr(i, stop - i);
      // An unclosed quote runs to the end of the line, newline excluded.
      if (end == std::string_view::npos)
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
      t.text = std::string(body);
      t.quoted = true;
      i = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      const std::size_t b = i;
      while (i < line.size() && !is_space(line[i])) ++i;
      t.text = std::string(line.substr(b, i - b));
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Reads a text file line by line, at most 255 characters a line; a longer
// line is read as several lines. Each line keeps its newline.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f) {}
  bool next(std::string& line) {
    char buf[256];
    if (!std::fgets(buf, sizeof buf, f_)) return false;
    line.assign(buf);
    return true;
  }

 private:
  std::FILE* f_;
};

}  // namespace vp::fontidx_detail
