#include "voklib/vocab.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"

namespace vok {
namespace {

// Character i of a keyword blank-padded to any width.
unsigned char padded_at(std::string_view w, std::size_t i) {
  return i < w.size() ? static_cast<unsigned char>(w[i]) : static_cast<unsigned char>(' ');
}

// Compares the first `len` characters of `word` with those of the keyword.
int compare_prefix(std::string_view word, std::string_view key) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(word[i]);
    const unsigned char b = padded_at(key, i);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// First word of the list whose first len(word) characters are not less than
// the word.
std::size_t lower_bound(std::span<const VocWord> list, std::string_view word) {
  std::size_t low = 0, high = list.size() - 1;
  while (low != high) {
    const std::size_t mid = low + (high - low) / 2;
    if (compare_prefix(word, list[mid].word) <= 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

enum class Found { None, Exact, Abbreviation, Ambiguous };

struct Match {
  Found found = Found::None;
  int code = 0;
};

bool usable(const VocWord& w, bool any_word) { return any_word || is_command_code(w.code); }

Match search(std::span<const VocWord> list, std::string_view word, bool any_word) {
  Match m;
  if (list.empty()) return m;
  bool kept = false;
  for (std::size_t i = lower_bound(list, word); i < list.size(); ++i) {
    const VocWord& w = list[i];
    if (compare_prefix(word, w.word) != 0) break;
    if (!usable(w, any_word)) continue;
    if (!kept) {
      if (w.word.size() == word.size()) return {Found::Exact, w.code};
      kept = true;
      m = {Found::Abbreviation, w.code};
    } else {
      return {Found::Ambiguous, 0};
    }
  }
  return m;
}

const Vocabulary& current() { return vocabulary(vocmn1.current); }

}  // namespace

constinit Vocmn1 vocmn1;

void LNTVOC(const int& number) {
  Vocmn1& v = vocmn1;
  if (number >= 0) {
    v.current = number;
  } else if (number == -1) {
    v.current = v.saved > 0 ? v.saved : 1;
    v.saved = 0;
  } else {
    v.saved = v.current;
    v.current = -number;
  }
}

int CURVOC() { return vocmn1.current; }

int NVW() { return static_cast<int>(current().main.size()); }

int VNUM(const int& n) {
  const auto& list = current().main;
  if (n < 1 || n > static_cast<int>(list.size())) return 0;
  return list[static_cast<std::size_t>(n - 1)].code;
}

void VOCAB(vm::FStr text, const int& n) {
  const auto& list = current().main;
  if (n < 1 || n > static_cast<int>(list.size())) {
    text.blank();
    return;
  }
  text.assign(list[static_cast<std::size_t>(n - 1)].word);
}

void FNDVOC(vm::CFStr word, const int& any_word, int& code, int& status) {
  const std::string_view w = word.trimmed();
  const Vocabulary& voc = current();
  const bool any = any_word != 0;
  code = 0;
  status = -1;
  if (w.empty() || voc.main.empty()) return;
  const Match main = search(voc.main, w, any);
  if (main.found == Found::Exact) {
    code = main.code;
    status = 0;
    return;
  }
  const Match exact = search(voc.exact, w, any);
  if (exact.found == Found::Exact) {
    code = exact.code;
    status = 0;
    return;
  }
  switch (main.found) {
    case Found::Ambiguous: status = -2; break;
    case Found::Abbreviation:
      code = main.code;
      status = 0;
      break;
    default: break;
  }
}

void LSTVOC(vm::FStr pattern, const int& count) {
  static constexpr char kTemplate[] = "%1,19% %2,19% %3,19% %4,19%";
  static constexpr char kBlank[kVocWordLen + 1] = "                ";
  vm::P23INI();
  const int n = std::min(count, pattern.n);
  if (n > 0) vm::CHRFCS(vm::FStr(pattern.p, n));
  const std::string_view pat(pattern.p, static_cast<std::size_t>(std::max(n, 0)));

  int in_line = 0;
  auto flush = [&]() -> bool {
    char line[80];
    vm::MESSUB(kTemplate, line);
    int stop = 0;
    vm::P23WRT(line, 80, stop);
    in_line = 0;
    if (stop != 0) {
      vm::P23END();
      return false;
    }
    return true;
  };
  for (const VocWord& w : current().main) {
    if (w.code >= 1000) continue;
    if (count > 0 && compare_prefix(pat, w.word) != 0 && vm::CHRMWD(w.word, pattern) != 0) continue;
    const std::string word = vm::padded(w.word, kVocWordLen);
    vm::MESCHR(word, kVocWordLen);
    if (++in_line == 4 && !flush()) return;
  }
  if (in_line > 0) {
    while (in_line < 4) {
      vm::MESCHR(kBlank, kVocWordLen);
      ++in_line;
    }
    if (!flush()) return;
  }
  vm::ZEPLAT(pattern, count);
  vm::P23END();
}

int fndvocC(const char* word, int any_word, int* code) {
  int status = -1;
  int c = 0;
  FNDVOC(vm::CFStr(word ? std::string_view(word) : std::string_view()), any_word, c, status);
  if (code) *code = c;
  return status;
}

int lntvocC(int number) {
  LNTVOC(number);
  return 0;
}

void lstvocC(const char* pattern, int count) {
  std::string p(pattern && *pattern ? std::string_view(pattern) : std::string_view(" "));
  LSTVOC(vm::FStr(p.data(), static_cast<int>(p.size())), count);
}

}  // namespace vok
