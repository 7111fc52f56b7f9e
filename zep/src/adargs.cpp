// &ARGS name ... [name:REST]: binds the arguments the file was run with to
// variables, the first directive of a file.
#include "handler_words.hpp"
#include "functions.hpp"
#include "zep/symbols.hpp"

namespace zep {

void ADARGS(int& status) {
  status = 0;
  if (!words::context_ok(0, words::directive_word())) {
    status = -1;
    return;
  }
  if (!zepcmn.m.w.argpnd) {
    words::release_line();
    status = words::fail("&ARGS must be the first directive in an ZEP file");
    return;
  }
  std::string args(zepcmn.m.c.args, static_cast<std::size_t>(std::clamp<int>(zepcmn.m.w.arglen, 0, 1024)));
  if (text::reserve(args) != 0) ZEPMSG(kFatal, "Cannot trim quoted strings (ADARGS)");
  std::size_t apos = 0;
  // Whatever of the argument text is left gives its reserved strings back.
  auto done = [&](int st) {
    std::string left = apos < args.size() ? args.substr(apos) : std::string();
    text::restore(left, 1);
    words::release_line();
    return st;
  };
  bool rest_taken = false;
  for (;;) {
    const words::Word w = words::next();
    if (w.none()) break;
    if (rest_taken) {
      ZEPMSG(kError, ":REST must be the last token");
      status = done(words::usage(2));
      return;
    }
    if (w.kind != 2) {
      status = done(words::usage(2));
      return;
    }
    std::string name = text::upper(w.text);
    if (name.size() > 32) name.resize(32);
    const std::size_t rest_at = name.find(":REST");
    const bool rest = rest_at != std::string::npos;
    if (rest) name.resize(rest_at);
    if (name.empty() || name.find(' ') != std::string::npos || words::is_quoted(name)) {
      status = done(words::fail("Invalid argument name:  %1%", words::shown(w.text)));
      return;
    }
    std::string value;
    bool used_up = false;
    if (rest) {
      rest_taken = true;
      std::size_t p = apos;
      while (p < args.size() && args[p] == ' ') ++p;
      if (p >= args.size()) {
        used_up = true;
      } else {
        value = args.substr(p);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        apos = args.size();
        if (value.size() > 1024) {
          text::restore(value, 1);
          status = done(words::fail("Argument value too long"));
          return;
        }
        if (value.find(' ') != std::string::npos) {
          if (text::restore(value, 1) != 0) {
            status = done(words::fail("Argument value too long"));
            return;
          }
          int qst = 0;
          value = zep_quote(value, 1024, qst);
          if (qst != 0) {
            status = done(words::fail("Argument value too long"));
            return;
          }
        }
      }
    } else {
      const std::string_view v = text::next_word(args, apos);
      if (v.empty()) used_up = true;
      else value.assign(v);
    }
    if (used_up) {
      value = "' '";
    } else if (text::restore(value, 1) != 0) {
      status = done(words::fail("Argument value too long"));
      return;
    }
    SYMSET(name, value, static_cast<int>(value.size()));
  }
  status = done(0);
}

}  // namespace zep
