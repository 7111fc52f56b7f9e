// The editor of debug assignments.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "process/subprogram.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepentry.hpp"

namespace vok {
namespace {

constexpr const char* kCommands[] = {"QUIT", "SET",  "LIST", "LISTALL", "CLEAR",   "CLEARALL",
                                     "LST",  "LSTA", "CLR",  "CLRA",    "COMMANDS"};
constexpr int kCommandCount = 11;

// The access word from its setting; empty while none is set. A word longer
// than seven characters, or with blanks in it, counts as none.
std::string access_word() {
  const char* w = std::getenv(kDebugWordSetting);
  if (!w) return {};
  std::string s(w);
  if (s.empty() || s.size() > 7 || s.find_first_of(" \t") != std::string::npos) return {};
  return s;
}

// Asks for the access word without echo and compares it in constant time.
// Neither word is ever shown or logged.
bool access_granted() {
  std::string word = access_word();
  if (word.empty()) return false;
  std::string typed;
  const bool got = vm::base::read_secret("Password: ", typed);
  const bool ok = got && vm::base::equal_constant_time(typed, word);
  std::fill(typed.begin(), typed.end(), '\0');
  std::fill(word.begin(), word.end(), '\0');
  return ok;
}

// Reads the next line; false at the end of the input.
bool read_line(std::string& line) {
  std::string buf;
  int status = 0;
  vm::RDLINE(vm::FStr(buf, 256), status);
  if (status != 0) return false;
  line = std::string(vm::CFStr(buf).trimmed());
  return true;
}

// The command number for a word, or 0 after a report.
int command_number(const std::string& word) {
  const std::string w = vm::padded(vm::base::upper(word), 16);
  const std::string t(vm::CFStr(w).trimmed());
  for (int i = 0; i < kCommandCount; ++i)
    if (t == kCommands[i]) return i + 1;
  std::vector<int> hits;
  for (int i = 0; i < kCommandCount; ++i)
    if (std::string_view(kCommands[i]).substr(0, t.size()) == t) hits.push_back(i + 1);
  if (hits.size() == 1) return hits[0];
  if (hits.size() > 1) {
    vm::NONFTL("Command not unique.  Possible matches are:");
    std::string list;
    for (int h : hits) list += (list.empty() ? "" : " ") + std::string(kCommands[h - 1]);
    vm::INFORM(list);
    return 0;
  }
  vm::NONFTL("Unknown command.");
  vm::MESBEL();
  return 0;
}

void show(const DebugAssignment& a, const char* verb) {
  vm::INFORM("Program " + a.program + verb);
  vm::INFORM("  >" + a.line + "<");
}

// Whether a stored name matches the name given, over as many characters as
// were typed.
bool name_matches(const DebugAssignment& a, const std::string& given) {
  const std::string g = vm::base::upper(given);
  return a.program.compare(0, g.size(), g) == 0;
}

void remove_at(int i) {
  for (int k = i; k + 1 < adebug.count; ++k)
    adebug.entries[static_cast<std::size_t>(k)] = adebug.entries[static_cast<std::size_t>(k + 1)];
  --adebug.count;
  adebug.entries[static_cast<std::size_t>(adebug.count)] = DebugAssignment{};
}

void cmd_set(const std::string& line, const std::vector<std::string>& w, const std::vector<int>& starts) {
  if (w.size() < 3) {
    vm::NONFTL("Usage: SET <program> <activation line>");
    return;
  }
  std::string name = vm::base::upper(w[1]).substr(0, 32);
  std::string act = line.substr(static_cast<std::size_t>(starts[2] - 1));
  act = std::string(vm::CFStr(act).trimmed()).substr(0, 256);
  int slot = -1;
  for (int i = 0; i < adebug.count; ++i)
    if (adebug.entries[static_cast<std::size_t>(i)].program == name) slot = i;
  if (slot < 0) {
    if (adebug.count >= DebugAssignments::kMax) {
      vm::MESINT(DebugAssignments::kMax);
      vm::NONFTL("Sorry, but limit of %1,3% has be reached");
      return;
    }
    slot = adebug.count++;
  }
  adebug.entries[static_cast<std::size_t>(slot)] = {name, act};
  show(adebug.entries[static_cast<std::size_t>(slot)], " will now be activated by");
}

void cmd_list(const std::vector<std::string>& w) {
  if (w.size() != 2) {
    vm::NONFTL("Usage: LiST <program>");
    return;
  }
  if (adebug.count == 0) {
    vm::INFORM("Sorry, but no current debug assignments");
    return;
  }
  for (int i = 0; i < adebug.count; ++i)
    if (name_matches(adebug.entries[static_cast<std::size_t>(i)], w[1]))
      show(adebug.entries[static_cast<std::size_t>(i)], " is activiated by");
}

void cmd_listall(const std::vector<std::string>& w) {
  if (w.size() != 1) {
    vm::NONFTL("Usage: LiSTAll");
    return;
  }
  if (adebug.count == 0) {
    vm::INFORM("No debug assignments currently active");
    return;
  }
  for (int i = 0; i < adebug.count; ++i) show(adebug.entries[static_cast<std::size_t>(i)], " is activiated by");
}

void cmd_clear(const std::vector<std::string>& w) {
  if (w.size() != 2) {
    vm::NONFTL("Usage: CLeaR <program>");
    return;
  }
  if (adebug.count == 0) {
    vm::INFORM("No debug assignments currently active");
    return;
  }
  vm::ZEPPRM("Delete <Y/N>");
  for (int i = 0; i < adebug.count;) {
    if (!name_matches(adebug.entries[static_cast<std::size_t>(i)], w[1])) {
      ++i;
      continue;
    }
    show(adebug.entries[static_cast<std::size_t>(i)], " is activiated by");
    char answer = 0;
    std::string a;
    while (answer != 'Y' && answer != 'N') {
      if (!read_line(a)) {
        answer = 'N';
        break;
      }
      const std::string u = vm::base::upper(a);
      const auto first = u.find_first_not_of(' ');
      if (first != std::string::npos) answer = u[first];
    }
    if (answer == 'Y') {
      remove_at(i);
      vm::INFORM("     ***** DELETED *****");
    } else {
      ++i;
    }
  }
  vm::ZEPPRM("Debug");
}

void cmd_clearall(const std::vector<std::string>& w) {
  if (w.size() != 1) {
    vm::NONFTL("Usage: CLeaRAll");
    return;
  }
  adebug = DebugAssignments{};
  vm::INFORM("No debug assignments currently active");
}

void cmd_commands() {
  vm::INFORM("Current debug commands:");
  std::string line;
  for (const char* c : kCommands) {
    if (!line.empty() && line.size() + 1 + std::strlen(c) > 79) {
      vm::INFORM(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(c);
  }
  if (!line.empty()) vm::INFORM(line);
}

}  // namespace

void ADEBUG(vm::CFStr argument) {
  // The access word is asked for, never taken from the argument, so it is
  // neither echoed nor kept in a command line or log.
  const auto words = vm::base::words(argument.trimmed());
  if (words.size() > 1 || !access_granted()) {
    vm::NONFTL("********** PASSWORD NOT ACCEPTED **********");
    vm::MESBEL();
    return;
  }
  vm::ZEPPRM("Debug");
  std::string line;
  while (read_line(line)) {
    int starts[10], ends[10], n = 0, st = 0;
    vm::CHRTKN(line, 10, starts, ends, n, st);
    if (st != 0 || n == 0) continue;  // a line that does not split into ten words
    std::vector<std::string> w;
    std::vector<int> s;
    for (int i = 0; i < n; ++i) {
      w.push_back(
          line.substr(static_cast<std::size_t>(starts[i] - 1), static_cast<std::size_t>(ends[i] - starts[i] + 1)));
      s.push_back(starts[i]);
    }
    switch (command_number(w[0])) {
      case 1:
        vm::MESINT(adebug.count);
        vm::INFORM("%1,3% assignment(s) currently set");
        return;
      case 2: cmd_set(line, w, s); break;
      case 3:
      case 7: cmd_list(w); break;
      case 4:
      case 8: cmd_listall(w); break;
      case 5:
      case 9: cmd_clear(w); break;
      case 6:
      case 10: cmd_clearall(w); break;
      case 11: cmd_commands(); break;
      default: break;
    }
  }
}

}  // namespace vok
