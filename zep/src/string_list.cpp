// The string-list store in which the choosers collect names, and the
// entries the base library reaches through its call table: the QUERY
// question, the timed pause and the store's reader and release.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "vmbase/zepaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/text.hpp"
#include "functions.hpp"
#include "zep/screenforms.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/services.hpp"

namespace zep {
namespace {

constexpr std::size_t kEntry = 256;

struct StringList {
  std::string storage;  // count entries of 256 characters
  int count = 0;
};

StringList& store() {
  static StringList s;
  return s;
}

using vm::base::upper;

bool prefix_of(std::string_view reply, std::string_view word) {
  return !reply.empty() && reply.size() <= word.size() && word.compare(0, reply.size(), reply) == 0;
}

}  // namespace

void zep_strlist_get(vm::FStr buffer, int entry) {
  buffer.blank();
  const StringList& s = store();
  if (entry < 1 || entry > s.count) return;
  buffer.assign(std::string_view(s.storage).substr(static_cast<std::size_t>(entry - 1) * kEntry, kEntry));
}

void zep_strlist_put(vm::CFStr text, int entry) {
  if (entry < 1) return;
  StringList& s = store();
  if (entry > s.count) {
    // Entries that a larger number skips are blank.
    s.storage.resize(static_cast<std::size_t>(entry) * kEntry, ' ');
    s.count = entry;
  }
  char* e = s.storage.data() + static_cast<std::size_t>(entry - 1) * kEntry;
  vm::FStr(e, static_cast<int>(kEntry))
      .assign(text.view().substr(0, std::min<std::size_t>(kEntry, text.view().size())));
}

void zep_strlist_putC(const char* text, int entry, int length) {
  const std::string_view t = text ? std::string_view(text) : std::string_view();
  zep_strlist_put(t.substr(0, std::min<std::size_t>(t.size(), static_cast<std::size_t>(std::max(length, 0)))), entry);
}

void zep_strlist_getC(char* buffer, const int& entry, int& length) {
  const int capacity = length;
  length = 0;
  if (!buffer || capacity <= 0) return;
  char e[kEntry];
  zep_strlist_get(e, entry);
  const std::string_view t = vm::CFStr(e, static_cast<int>(kEntry)).trimmed();
  const std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = '\0';
  length = static_cast<int>(n);
}

void zep_strlist_clear() {
  StringList& s = store();
  s.storage.clear();
  s.storage.shrink_to_fit();
  s.count = 0;
}

int zep_strlist_count() { return store().count; }

void zep_strlist_drives(int& count) {
  // One file-system root on this system.
  count += 1;
  zep_strlist_put("/", count);
}

void zep_timed_pause(vm::CFStr message, const int& seconds) {
  const std::string_view m = message.trimmed();
  // The message is held in an 84-character field: its first 83 characters.
  vm::CMDTIM(m.substr(0, std::min<std::size_t>(m.size(), 83)), seconds);
}

void FUNQRY(vm::CFStr prompt, vm::CFStr dflt, vm::FStr result, int& length, int& status) {
  length = 0;
  char work[1024];
  int n = 0;
  FUNUNQ(prompt.trimmed(), static_cast<int>(prompt.trimmed().size()), work, n, status);
  if (status != 0) return;
  std::string ask = std::string(work, static_cast<std::size_t>(std::clamp(n, 0, 1024))) + "? ";
  std::fflush(stdout);
  for (;;) {
    int popup = 0;
    vm::VALMES(3, popup);
    if (popup != 0) {
      // Messages show in a popup: the question is asked through a form.
      char d[1024];
      int dn = 0, dst = 0;
      FUNUNQ(dflt.trimmed(), static_cast<int>(dflt.trimmed().size()), d, dn, dst);
      const std::string_view given = dst == 0 ? vm::CFStr(d, std::clamp(dn, 0, 1024)).trimmed() : std::string_view();
      char answer[1024];
      int an = 0;
      QRYFRM(std::string_view(work, static_cast<std::size_t>(std::clamp(n, 0, 1024))), given, answer, an, status);
      result.assign(std::string_view(answer, static_cast<std::size_t>(std::clamp(an, 0, std::min(1024, result.n)))));
      length = std::clamp(an, 0, std::min(1024, result.n));
      status = 0;
      return;
    }
    ZEPSPR(ask);
    ZEPDPR();
    std::string reply;
    if (!terminal_read(reply)) {
      reply = "QUIT";
      vm::INFORM(reply);
    }
    if (reply.size() > 128) reply.resize(128);
    ZEPRPR();
    watch_record("|>> ", " <<|", "|>><<|", reply);
    // The reply as typed, without its trailing blanks: one that begins with
    // a blank is no prefix of the answers.
    std::string key = upper(reply);
    const std::size_t last = key.find_last_not_of(" \t");
    key = last == std::string::npos ? std::string() : key.substr(0, last + 1);
    if (key.size() > 20) key.resize(20);
    if (key.empty()) {
      const std::string_view d = dflt.trimmed();
      if (d.empty()) {
        result.assign(".FALSE.");
        length = 7;
      } else if (static_cast<int>(d.size()) > result.n) {
        status = -1;
      } else {
        result.assign(d);
        length = static_cast<int>(d.size());
      }
      return;
    }
    if (prefix_of(key, "YES") || prefix_of(key, "OKAY")) {
      result.assign(".TRUE.");
      length = 6;
      return;
    }
    if (prefix_of(key, "NO") || prefix_of(key, "QUIT")) {
      result.assign(".FALSE.");
      length = 7;
      return;
    }
    ask = "Enter YES, OKAY, NO, or QUIT: ";
  }
}

}  // namespace zep
