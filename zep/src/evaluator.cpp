// The function evaluator: bracket marking, the table-driven tokenizer, the
// expansion of a line with its nesting levels, and the tokenizer of the
// directive handlers.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "zep/iaclink.hpp"
#include "line_text.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/msg.hpp"
#include "functions.hpp"
#include "zep/iaclink.hpp"
#include "zep/services.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

// ---- tokenizer --------------------------------------------------------------

enum Cls { kClsOpen, kClsClose, kClsOrdinary, kClsBlank, kClsApostrophe, kClsComma, kClsEnd };

// Next state by state (0-8) and character class; 9 ends the token, 10 is the
// end of text where the token cannot end.
constexpr int kNext[9][7] = {
    {3, 4, 2, 1, 5, 8, 9},   // 0 start
    {9, 9, 9, 1, 9, 9, 9},   // 1 blank run
    {9, 9, 2, 9, 9, 9, 9},   // 2 word
    {9, 9, 9, 9, 9, 9, 10},  // 3 after open
    {9, 9, 9, 9, 9, 9, 9},   // 4 after close
    {7, 7, 7, 7, 6, 7, 10},  // 5 after opening apostrophe
    {9, 9, 9, 9, 7, 9, 9},   // 6 after an inner apostrophe
    {7, 7, 7, 7, 6, 7, 10},  // 7 inside quotes
    {9, 9, 9, 9, 9, 8, 9},   // 8 comma run
};

int classify(char c, int quote_mode) {
  switch (c) {
    case '\0': return kClsEnd;
    case kOpenMarker: return kClsOpen;
    case kCloseMarker: return kClsClose;
    case ' ':
    case '\t': return kClsBlank;
    case '\'': return quote_mode == 1 ? kClsApostrophe : kClsOrdinary;
    case ',': return kClsComma;
    default: return kClsOrdinary;
  }
}

// ---- levels -----------------------------------------------------------------

// The store of levels grows as expansions nest; each level keeps its own
// current token and line, so an outer expansion goes on where it was when a
// nested one returns.
struct Levels {
  std::vector<std::unique_ptr<ZepLevel>> store;
  int depth = 0;
};

Levels& levels() {
  static Levels l;
  return l;
}

ScratchList& outside_blocks() {
  static ScratchList s;
  return s;
}

}  // namespace

void zep_level_jump(int error) { throw ZepUnwind{error}; }

ZepLevel* zep_push_level() {
  Levels& l = levels();
  if (l.depth >= kMaxLevels) return nullptr;
  if (static_cast<int>(l.store.size()) <= l.depth) l.store.push_back(std::make_unique<ZepLevel>());
  ZepLevel* level = l.store[static_cast<std::size_t>(l.depth)].get();
  scratch_free(level->blocks);
  level->token = ZepToken{};
  level->line.clear();
  ++l.depth;
  return level;
}

void zep_pop_level() {
  Levels& l = levels();
  if (l.depth <= 0) return;
  ZepLevel& level = *l.store[static_cast<std::size_t>(l.depth - 1)];
  scratch_free(level.blocks);
  level.line.clear();
  level.line.shrink_to_fit();
  --l.depth;
}

// ---- parsing ----------------------------------------------------------------

// A copy of TEXT in a scratch block of the level; a block that cannot be had
// ends the expansion with EVAL_NO_MEMORY.
const char* zep_eval_check(ZepLevel& level, std::string_view text) {
  const char* p = scratch_strdup(level.blocks, text);
  if (!p) zep_level_jump(EVAL_NO_MEMORY);
  return p;
}

namespace {

void read_token(ZepLevel& level) {
  if (!zep_scan_token(level.line, level.token, Quotes::keep, Extent::single)) zep_level_jump(EVAL_BAD_TOKEN);
}

}  // namespace

void zep_accept(ZepLevel& level, int mask) {
  if ((level.token.kind & mask) == 0) zep_level_jump(EVAL_UNEXPECTED);
  read_token(level);
}

void zep_parse_call(ZepLevel& level, std::vector<ZepNode>& out) {
  zep_accept(level, TK_OPEN);
  if (level.token.kind == TK_BLANK) zep_accept(level, TK_BLANK);
  const std::string name = level.token.text;
  zep_accept(level, TK_BLANK | TK_WORD | TK_COMMA);
  std::vector<ZepNode> args;
  zep_parse_sequence(level, TK_CLOSE, args);
  zep_accept(level, TK_CLOSE);
  std::string value;
  if (!zep_call_function(name, args, value)) zep_level_jump(EVAL_FUNCTION_FAILED);
  const char* result = zep_eval_check(level, value);
  // The result is spliced in token by token; brackets it holds stay literal.
  ZepToken t;
  const std::string_view r(result);
  const std::size_t first = out.size();
  for (;;) {
    if (!zep_scan_token(r, t, Quotes::keep, Extent::single)) zep_level_jump(EVAL_BAD_TOKEN);
    if (t.kind == TK_END) break;
    out.push_back({zep_eval_check(level, t.text), t.kind});
  }
  if (out.size() == first) {
    out.push_back({zep_eval_check(level, ""), TK_WORD});
  } else if (out.size() == first + 1 && zep_blank(out.back().text)) {
    out.back().kind = TK_WORD;
  }
}

void zep_parse_sequence(ZepLevel& level, int terminator, std::vector<ZepNode>& out) {
  for (;;) {
    const int k = level.token.kind;
    if (k == TK_BLANK || k == TK_WORD || k == TK_COMMA) {
      out.push_back({zep_eval_check(level, level.token.text), k});
      zep_accept(level, TK_BLANK | TK_WORD | TK_COMMA);
    } else if (k == TK_OPEN) {
      zep_parse_call(level, out);
    } else if (k == terminator) {
      return;
    } else {
      zep_level_jump(EVAL_UNEXPECTED);
    }
  }
}

namespace {

void report(int error, const ZepToken& token) {
  const Brackets& b = zep_brackets();
  const std::string_view open(b.open, static_cast<std::size_t>(std::clamp(b.open_length, 0, 15)));
  const std::string_view close(b.close, static_cast<std::size_t>(std::clamp(b.close_length, 0, 15)));
  switch (error) {
    case EVAL_TRUNCATED: ZEPMSG(kWarning, "Evaluated line has been truncated."); return;
    case EVAL_NO_MEMORY:
      vm::MESCHR(token.text);
      ZEPMSG(kError, "Out of memory at token %1%");
      return;
    case EVAL_UNEXPECTED:
      if (token.kind == TK_OPEN) vm::MESCHR(open);
      else if (token.kind == TK_CLOSE) vm::MESCHR(close);
      else if (token.kind == TK_END) vm::MESCHR("<end-of-line>");
      else vm::MESCHR(token.text);
      vm::MESINT(token.position);
      ZEPMSG(kError, "Unexpected token  >> %1% << at or after position %2%");
      return;
    case EVAL_BAD_TOKEN:
      vm::MESCHR(open);
      ZEPMSG(kError, "Unrecognized token -- %1%");
      return;
    default: return;  // a failing function has reported already
  }
}

// Replaces every occurrence of BRACKET in LINE by MARKER; the count found.
int mark_one(std::string& line, std::string_view bracket, char marker, bool lead_bytes) {
  if (bracket.empty()) return 0;
  std::string out;
  out.reserve(line.size());
  int found = 0;
  std::size_t matched = 0, start = 0;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (lead_bytes && c >= 128) {
      out.append(line, start, matched);
      matched = 0;
      out += line[i];
      if (i + 1 < line.size()) out += line[i + 1];
      i += 2;
      continue;
    }
    if (line[i] == bracket[matched]) {
      if (matched == 0) start = i;
      ++matched;
      ++i;
      if (matched == bracket.size()) {
        out += marker;
        matched = 0;
        ++found;
      }
      continue;
    }
    if (matched > 0) {
      // The match broke here: its bytes are text, and this byte is compared
      // again with the bracket's first character.
      out.append(line, start, matched);
      matched = 0;
      continue;
    }
    out += line[i];
    ++i;
  }
  out.append(line, start, matched);
  line.swap(out);
  return found;
}

}  // namespace

bool zep_scan_token(std::string_view text, ZepToken& t, Quotes quotes, Extent extent) {
  t.kind = TK_END;
  t.text.clear();
  t.error = 0;
  const bool keep = quotes == Quotes::keep;
  std::size_t pos = static_cast<std::size_t>(std::clamp<int>(t.position, 0, static_cast<int>(text.size())));
  std::size_t saved_pos = 0, saved_len = 0;
  int state = 0;
  for (;;) {
    const char c = pos < text.size() ? text[pos] : '\0';
    const int cls = classify(c, t.quote_mode);
    const int next = kNext[state][cls];
    if (next == 9) {
      if (extent == Extent::whole && cls != kClsEnd) {
        state = 0;
        continue;
      }
      break;
    }
    if (next == 10) {
      if (state == 3) {
        t.error = EVAL_BAD_TOKEN;
        t.position = static_cast<int>(pos);
        return false;
      }
      // A quote that is never closed: from its apostrophe on, apostrophes
      // are ordinary characters and it begins a word.
      t.quote_mode = 2;
      t.text.resize(saved_len);
      pos = saved_pos;
      state = 2;
      continue;
    }
    switch (next) {
      case 1:
        t.text += c;
        t.kind = TK_BLANK;
        break;
      case 2:
        t.text += c;
        t.kind = TK_WORD;
        break;
      case 3:
        t.text += c;
        t.kind = TK_OPEN;
        break;
      case 4:
        t.text += c;
        t.kind = TK_CLOSE;
        break;
      case 5:
        saved_pos = pos;
        saved_len = t.text.size();
        t.kind = TK_WORD;
        if (keep) t.text += c;
        break;
      case 6:
        if (keep) t.text += c;
        break;
      case 7: t.text += c; break;
      case 8:
        t.text += ',';
        t.kind = TK_COMMA;
        break;
      default: break;
    }
    state = next;
    ++pos;
  }
  t.position = static_cast<int>(pos);
  return true;
}

std::string zep_unquote(std::string_view text) {
  ZepToken t;
  zep_scan_token(text, t, Quotes::strip, Extent::whole);
  return t.text;
}

bool zep_has_blank(std::string_view text) { return text.find_first_of("\t\r\n\b ") != std::string_view::npos; }
bool zep_blank(std::string_view text) { return text.find_first_not_of("\t\r\n\b ") == std::string_view::npos; }

int zep_mark_brackets(std::string& line) {
  const Brackets& b = zep_brackets();
  const int cp = vm::base::code_page();
  const bool lead_bytes = cp == 12 || cp == 13 || cp == 22;
  const std::string_view open(b.open, static_cast<std::size_t>(std::clamp(b.open_length, 0, 15)));
  const std::string_view close(b.close, static_cast<std::size_t>(std::clamp(b.close_length, 0, 15)));
  int opens = 0, closes = 0;
  if (open.size() == 1 && close.size() == 1) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (lead_bytes && static_cast<unsigned char>(line[i]) >= 128) {
        ++i;
        continue;
      }
      if (line[i] == open[0]) {
        line[i] = kOpenMarker;
        ++opens;
      } else if (line[i] == close[0]) {
        line[i] = kCloseMarker;
        ++closes;
      }
    }
  } else {
    opens = mark_one(line, open, kOpenMarker, lead_bytes);
    closes = mark_one(line, close, kCloseMarker, lead_bytes);
  }
  if (opens == 0 && closes == 0) return 0;
  return opens != closes ? -1 : 1;
}

int zep_level_depth() { return levels().depth; }

ScratchList& zep_level_blocks() {
  Levels& l = levels();
  if (l.depth == 0) return outside_blocks();
  return l.store[static_cast<std::size_t>(l.depth - 1)]->blocks;
}

void zep_expand_line(int& status, vm::FStr line, int& length, const int& maximum) {
  status = 0;
  const int capacity = std::clamp(maximum, 0, line.n);
  Levels& l = levels();
  ZepLevel* level = zep_push_level();
  if (!level) {
    // Nesting deeper than the level store allows: refused like a block that
    // cannot be had, with the enclosing level's current token.
    const ZepLevel& outer = *l.store[static_cast<std::size_t>(l.depth - 1)];
    report(EVAL_NO_MEMORY, outer.token);
    vm::FStr(line.p, capacity).blank();
    length = 0;
    status = 2;
    return;
  }
  // The level closes on every way out, a program end that unwinds included.
  struct Close {
    ~Close() { zep_pop_level(); }
  } close_level;
  // Polling of the link rests while the line expands.
  struct Polling {
    bool paused = false;
    ~Polling() { iac_poll_resume(paused); }
  } polling;
  int error = 0;
  std::string joined;
  try {
    level->line.assign(line.p, static_cast<std::size_t>(std::clamp(length, 0, capacity)));
    if (zep_mark_brackets(level->line) == 0) return;
    // Quoted strings come back only now, so that brackets inside them stay
    // literal.
    status = text::restore(level->line, 1, static_cast<std::size_t>(std::max(capacity, 0)));
    polling.paused = iac_poll_pause();
    level->token = ZepToken{};
    read_token(*level);
    std::vector<ZepNode> nodes;
    zep_parse_sequence(*level, TK_END, nodes);
    for (const ZepNode& n : nodes) joined += n.text;
  } catch (const ZepUnwind& u) {
    error = u.error;
  } catch (const std::bad_alloc&) {
    error = EVAL_NO_MEMORY;
  }
  if (error == 0) {
    vm::FStr out(line.p, capacity);
    out.blank();
    const std::size_t n = std::min(joined.size(), static_cast<std::size_t>(capacity));
    if (n) std::memcpy(line.p, joined.data(), n);
    length = static_cast<int>(n);
    if (joined.size() > static_cast<std::size_t>(capacity)) report(EVAL_TRUNCATED, level->token);
  } else {
    report(error, level->token);
    vm::FStr(line.p, capacity).blank();
    length = 0;
    status = 2;
  }
}

void zep_next_token(vm::CFStr line, const int& length, int& position, vm::FStr token, int& token_length, int& kind) {
  const int len = std::clamp(length, 0, line.n);
  const std::string_view text(line.p, static_cast<std::size_t>(len));
  ZepToken t;
  t.position = std::clamp(position, 1, len + 1) - 1;
  for (;;) {
    if (!zep_scan_token(text, t, Quotes::keep, Extent::single)) {
      // An opening marker at the very end of the line is handed out as it is.
      t.kind = TK_OPEN;
      t.text.assign(1, kOpenMarker);
      t.position = len;
    }
    if (t.kind != TK_BLANK && t.kind != TK_COMMA) break;
  }
  position = t.position + 1;
  token.blank();
  if (t.kind == TK_END) {
    token_length = 0;
    kind = 1;
    return;
  }
  const int n = static_cast<int>(t.text.size());
  token.assign(t.text);
  token_length = std::min(n, token.n);
  kind = n > token.n ? 5 : 2;
}

}  // namespace zep
