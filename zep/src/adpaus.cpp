// &PAUSE [text] [&SECONDS n]: waits for a reply, or shows the text for n
// seconds.

#include "handler_words.hpp"
#include "zep/smgsys.hpp"
#include "vmbase/zepaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/statusline.hpp"
#include "zep/workers.hpp"

namespace zep {
namespace {

int seconds_fail(const char* tmpl) {
  ZEPMSG(kError, std::string_view(tmpl));
  return words::usage(9);
}

}  // namespace

void ADPAUS(int& status) {
  status = 0;
  const int st = words::release_line();
  if (st != 0) {
    status = st;
    return;
  }
  words::LetMessagesThrough through;
  std::string text = words::rest();
  bool timed = false;
  int seconds = 0;
  std::size_t at = std::string::npos;
  for (std::size_t p = text.find('&'); p != std::string::npos; p = text.find('&', p + 1))
    if (p + 1 < text.size() && (text[p + 1] == 'S' || text[p + 1] == 's') && (p == 0 || text[p - 1] == ' ')) {
      at = p;
      break;
    }
  if (at != std::string::npos) {
    const std::string tail = text.substr(at);
    text = words::trimmed(text.substr(0, at));
    const std::size_t e = tail.find(' ');
    const std::string kw = tail.substr(0, e);
    const std::string after = e == std::string::npos ? std::string() : words::trimmed(tail.substr(e));
    if (words::keyword(kw, {"&SECONDS"}, 8) != 1) {
      status = seconds_fail("Expected to find keyword &seconds");
      return;
    }
    if (after.empty()) {
      status = seconds_fail("Expected an integer after &seconds");
      return;
    }
    int ist = 0;
    vm::DECINT(after, seconds, ist);
    if (ist != 0) {
      status = seconds_fail("Token after &seconds is not an integer");
      return;
    }
    if (seconds < 0) {
      status = seconds_fail("&seconds value must be non-negative");
      return;
    }
    timed = true;
  }
  int window = 0;
  vm::VALMES(3, window);
  const std::string dflt = window == 1 ? "*NOINPUT*" : " ";
  if (text.empty() && !timed) text = window == 1 ? "Press OK to continue" : "Hit <return> to continue";
  if (!text.empty()) {
    char out[1024];
    int len = 0, ust = 0;
    FUNUNQ(text, static_cast<int>(text.size()), out, len, ust);
    if (ust == 0) text.assign(out, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
  }
  if (!timed) {
    char reply[1024];
    int len = 0, rst = 0;
    FUNRSP(text, dflt, 1, reply, len, rst);
    return;
  }
  if (seconds == 0) return;
  if (text.size() > 80) text.resize(80);
  // With a terminal type set the screen menus show the timed message;
  // otherwise the wait is the base library's: the text is shown and stays
  // for the time given.
  if (zepcmn.m.w.termset) {
    SMGTIM(text, seconds, 1);
    return;
  }
  vm::CMDTIM(text, seconds);
}

}  // namespace zep
