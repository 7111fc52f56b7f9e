// Reading line-symbol files.
#include "vplib/symbols/symbol_file.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>

namespace vp {

namespace {

constexpr std::size_t kWords = 22;  // symbol number and the 21 words of a layer
constexpr std::size_t kMostLayers = kLineSymbols;
constexpr double kLargest = 1.0e6;  // inches; any length beyond is a mistake

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into words; a quoted word runs to its closing quote.
bool split(std::string_view line, std::vector<Token>& out, std::string& why) {
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    Token t;
    if (c == '\'' || c == '"') {
      const std::size_t end = line.find(c, i + 1);
      if (end == std::string_view::npos) {
        why = "a quoted pattern word has no closing quote";
        return false;
      }
      t.text = std::string(line.substr(i + 1, end - i - 1));
      t.quoted = true;
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      t.text = std::string(line.substr(i, end - i));
      i = end;
    }
    if (out.size() == kWords) {
      why = "more than 22 words";
      return false;
    }
    out.push_back(std::move(t));
  }
  return true;
}

bool integer_of(const Token& t, int& v) {
  if (t.quoted || t.text.empty()) return false;
  const char* b = t.text.data();
  const char* e = b + t.text.size();
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}

bool real_of(const Token& t, float& v) {
  if (t.quoted || t.text.empty()) return false;
  const char* b = t.text.data();
  const char* e = b + t.text.size();
  if (*b == '+') ++b;
  double d = 0.0;
  const auto r = std::from_chars(b, e, d);
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(d) || std::fabs(d) > kLargest) return false;
  v = static_cast<float>(d);
  return true;
}

bool pattern_word(const Token& t, char* four) {
  if (t.quoted) {
    if (t.text.size() > 4) return false;
    for (std::size_t k = 0; k < 4; ++k) four[k] = k < t.text.size() ? t.text[k] : ' ';
    return true;
  }
  int v = 0;
  if (!integer_of(t, v)) return false;
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) four[k] = static_cast<char>((u >> (8 * k)) & 0xFFu);
  return true;
}

// Digits, then blanks only.
bool pattern_ok(const std::array<char, 16>& p) {
  bool blanks = false;
  for (const char c : p) {
    if (c == ' ') blanks = true;
    else if (c < '0' || c > '9' || blanks) return false;
  }
  return true;
}

bool layer_of(const std::vector<Token>& w, SymbolFileLayer& layer, std::string& why) {
  if (w.size() != kWords) {
    why = "a layer has 22 words (symbol number and the 21 words of its record), this line " + std::to_string(w.size());
    return false;
  }
  LayerRecord& r = layer.record;
  const auto need_int = [&](std::size_t i, int& v, const char* what) {
    if (integer_of(w[i], v)) return true;
    why = std::string("the ") + what + " is not an integer: " + w[i].text;
    return false;
  };
  const auto need_real = [&](std::size_t i, float& v, const char* what) {
    if (real_of(w[i], v)) return true;
    why = std::string("the ") + what + " is not a number of at most 1e6: " + w[i].text;
    return false;
  };
  if (!need_int(0, layer.symbol, "symbol number")) return false;
  if (layer.symbol < 1 || layer.symbol > kLineSymbols) {
    why = "the symbol number is outside 1..1060: " + w[0].text;
    return false;
  }
  if (!need_int(1, r.type, "layer type")) return false;
  if (r.type < 1) {
    why = "the layer type must be above 0: " + w[1].text;
    return false;
  }
  for (std::size_t k = 0; k < 3; ++k)
    if (!need_int(2 + k, r.colour[k], "colour word")) return false;
  if (!need_real(5, r.offset, "offset") || !need_real(6, r.width, "width") || !need_real(7, r.inner, "inner width") ||
      !need_real(8, r.interval, "interval"))
    return false;
  for (std::size_t k = 0; k < 4; ++k) {
    if (!pattern_word(w[9 + k], r.pattern.data() + 4 * k)) {
      why = "a pattern word is neither a quoted text of up to 4 characters nor an integer: " + w[9 + k].text;
      return false;
    }
  }
  if (!pattern_ok(r.pattern)) {
    why = "the pattern holds characters other than digits followed by blanks";
    return false;
  }
  if (!need_int(13, r.parameter, "integer parameter")) return false;
  if (!need_real(14, r.marker_offset[0], "marker offset along") ||
      !need_real(15, r.marker_offset[1], "marker offset across") || !need_real(16, r.pen, "pen"))
    return false;
  if (!need_int(17, r.cap, "line cap") || !need_int(18, r.join, "line join")) return false;
  if (r.cap < 0 || r.cap > 2 || r.join < 0 || r.join > 2) {
    why = "the line cap and join are 0, 1 or 2";
    return false;
  }
  return need_real(19, r.corner_angle, "corner angle") && need_real(20, r.offset_style, "offset style") &&
         need_real(21, r.tolerance, "tolerance");
}

}  // namespace

bool read_line_symbol_file(std::string_view text, std::vector<SymbolFileLayer>& layers, std::string& error) {
  layers.clear();
  std::vector<Token> words;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    const std::size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string_view::npos || line[b] == '#') continue;
    std::string why;
    SymbolFileLayer layer;
    if (!split(line, words, why) || !layer_of(words, layer, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    if (layers.size() == kMostLayers) {
      error = "line " + std::to_string(number) + ": more than 1060 layers";
      return false;
    }
    layer.line = number;
    layers.push_back(layer);
  }
  return true;
}

bool define_line_symbols(std::span<const SymbolFileLayer> layers, std::string& error) {
  std::map<int, std::vector<LayerRecord>> by_symbol;
  std::vector<int> order;
  for (const SymbolFileLayer& l : layers) {
    auto [it, added] = by_symbol.try_emplace(l.symbol);
    if (added) order.push_back(l.symbol);
    it->second.push_back(l.record);
  }
  for (const int sym : order) {
    if (define_line_symbol(sym, by_symbol[sym]) != 0) {
      error = "no room in the line-symbol table for symbol " + std::to_string(sym);
      return false;
    }
  }
  return true;
}

}  // namespace vp
