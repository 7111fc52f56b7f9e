// The function table's dispatch: argument forms, the dispatcher with the
// argument checks of the functions handed to workers, the quoting of
// results, and the report of a failing function.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "show.hpp"
#include "zep/choosers.hpp"
#include "functions.hpp"
#include "zep/iaclink.hpp"
#include "zep/nametab.hpp"
#include "zep/registration.hpp"
#include "zep/symbols.hpp"
#include "zep/workers.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

std::map<int, FunctionHandler>& handlers() {
  static std::map<int, FunctionHandler> h;
  return h;
}

std::string table_name(int code) {
  char name[kFunWidth];
  FUNNAM(code, name);
  return vm::CFStr(name).str();
}

bool set_variable(const std::string& name, int value) {
  const std::string v = std::to_string(value);
  return SYMSET(name, v, static_cast<int>(v.size())) == 0;
}

// SHOW: the macro language's own answer (ZEPSHO), status 1 for a keyword it
// leaves to the host.
void show_setting(std::string_view arg, std::string& result, int& status) {
  char answer[1024];
  int len = 0;
  ZEPSHO(arg, answer, 1024, len, status);
  if (status == 0) result.assign(answer, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
}

// The room a worker's value has: the 1,025-character result buffer holds
// 1,024 characters and the end of the text.
constexpr int kResultRoom = 1024;

// Calls a worker with the evaluator's room: the value without its trailing
// blanks on status 0.
template <class F>
std::string run_worker(F&& worker, int& status) {
  std::string buf(kResultRoom, ' ');
  int len = 0;
  worker(vm::FStr(buf.data(), kResultRoom), len, status);
  if (status != 0) return {};
  buf.resize(static_cast<std::size_t>(std::clamp(len, 0, kResultRoom)));
  while (!buf.empty() && buf.back() == ' ') buf.pop_back();
  return buf;
}

// READ: the unit's line, its code in the status variable.
void read_unit_line(const std::vector<std::string>& a, std::string& r, int& status) {
  std::string buf(kResultRoom, ' ');
  int len = 0, st = 0;
  ZEPURD(a[0], vm::FStr(buf.data(), kResultRoom), len, st);
  if (st != 0 && (st < 100 || st > 104)) {
    status = -5;
    return;
  }
  set_variable(a[1], st);
  if (st == 0 || st == 104) buf.resize(static_cast<std::size_t>(std::clamp(len, 0, kResultRoom)));
  else buf = " ";
  while (buf.size() > 1 && buf.back() == ' ') buf.pop_back();
  if (buf.empty()) buf = " ";
  status = 0;
  r = zep_has_blank(buf) ? zep_quote(buf, 1024, status) : buf;
}

// Argument K (from 1), or one blank when the caller did not give it.
std::string given(const std::vector<std::string>& a, std::size_t k) {
  return k <= a.size() ? a[k - 1] : std::string(" ");
}

// The workers of the functions handed to them, with their argument checks.
// VAR_ARG names the argument that holds a status variable.
bool worker_function(int code, std::vector<std::string>& a, std::string& r, int& status, int& var_arg) {
  const int n = static_cast<int>(a.size());
  auto count = [&](int lo, int hi) {
    if (n < lo || n > hi) status = -2;
    return status == 0;
  };
  status = 0;
  switch (code) {
    case 1:  // MOD
      if (!count(2, 2)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNMOD(a[0], a[1], res, len, st); }, status);
      return true;
    case 14:  // DIR
      if (!count(1, 1)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNDIR(a[0], res, len, st); }, status);
      return true;
    case 20:  // CALC
      if (!count(1, 1)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNCLC(a[0], res, len, st); }, status);
      return true;
    case 28:  // TRUNCATE
    case 29:  // ROUND
      if (!count(1, 1)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { (code == 29 ? FUNRND : FUNTRU)(a[0], res, len, st); },
                     status);
      if (status == 2) status = -6;
      return true;
    case 49:  // TYPE
      if (!count(1, 1)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNTYP(a[0], res, len, st); }, status);
      return true;
    case 53:  // ANGRAD
      if (!count(1, 1)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNANR(a[0], res, len, st); }, status);
      return true;
    case 68:  // LOCASE
    case 85:  // UPCASE
      if (!count(1, 1)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { (code == 68 ? FUNLOC : FUNUPC)(a[0], res, len, st); },
                     status);
      return true;
    case 12:  // QUOTE
      if (!count(1, 1)) return true;
      r = zep_quote(a[0], 1024, status);
      return true;
    case 15:  // ENTRYNAME
    case 70:  // FILELIST
    case 88:  // LISTFILE
    {
      const int lo = code == 15 ? 1 : code == 70 ? 3 : 2;
      if (!count(lo, code == 15 ? 3 : INT_MAX)) return true;
      a[0] = zep_unquote(a[0]);
      if (zep_blank(a[0])) {
        r = code == 70 ? " " : "' '";
      } else if (code == 15) {
        r = run_worker(
            [&](vm::FStr res, int& len, int& st) { FUNENT(a[0], n, given(a, 2), given(a, 3), res, len, st); }, status);
      } else {
        zep_listing_function(code, a, r, status);
      }
      return true;
    }
    case 16:  // PATHNAME
      if (!count(1, 2)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNPTH(a[0], n, given(a, 2), res, len, st); }, status);
      return true;
    case 21: {  // EXISTS
      if (!count(1, 5)) return true;
      std::string name, second;
      int kind = 0, sub = 0, exists = 0;
      FUNAEX(a, name, second, kind, sub, status);
      if (status != 0) return true;
      FUNEXI(name, second, kind, sub, exists);
      r = exists ? ".TRUE." : ".FALSE.";
      return true;
    }
    case 25:  // READ
      if (!count(2, 2)) return true;
      var_arg = 2;
      if (zep_reserved_form(a[1])) {
        status = -4;
        return true;
      }
      read_unit_line(a, r, status);
      return true;
    case 26:  // WRITE
    {
      if (!count(2, 2)) return true;
      const std::string line = FUNUQC(a[1]);
      r = run_worker([&](vm::FStr res, int& len, int& st) { ZEPUWR(a[0], line, res, len, st); }, status);
      return true;
    }
    case 27:  // CLOSE
      if (!count(1, 2)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { ZEPUCL(a[0], res, len, st); }, status);
      return true;
    case 35:  // LISTITEM
      if (count(2, INT_MAX)) zep_listing_function(code, a, r, status);
      return true;
    case 37:  // MIN
    case 38:  // MAX
    case 46:  // ATAN2
    {
      if (!count(2, 2)) return true;
      const int kind = code == 46 ? 1 : code - 35;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNMT2(kind, a[0], a[1], res, len, st); }, status);
      return true;
    }
    case 39: {  // SHOW
      if (!count(1, 1)) return true;
      show_setting(a[0], r, status);
      if (status != 1) return true;
      char answer[1025];
      std::memset(answer, ' ', sizeof answer);
      show(answer, a[0], status);
      if (status == 0) r = vm::CFStr(answer, 1024).str();
      return true;
    }
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 47:
    case 48:
    case 93:
    case 94:
    case 95: {
      if (!count(1, 1)) return true;
      static constexpr int kKinds[] = {1, 2, 3, 4, 5, 6, 0, 7, 8};
      const int kind = code <= 48 ? kKinds[code - 40] : code - 84;
      status = zep_math1(kind, a[0], r, 1024);
      return true;
    }
    case 54:  // INVDISTANCE
    case 55:  // INVANGLE
      if (!count(4, 4)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNXY2(code - 53, a, res, len, st); }, status);
      return true;
    case 63: {  // TASK
      if (!count(2, 2)) return true;
      const std::string text = FUNUQC(a[1]);
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNTSK(a[0], text, res, len, st); }, status);
      if (status == 2) status = -10;
      else if (status != 0) status = -8;
      return true;
    }
    case 65:  // ITEMINFO
      if (count(3, 4)) zep_listing_function(code, a, r, status);
      return true;
    case 76:  // COPY
    case 77:  // JOINFILE
    case 78:  // RENAME
      if (!count(2, 3)) return true;
      a[0] = zep_unquote(a[0]);
      a[1] = zep_unquote(a[1]);
      r = run_worker(
          [&](vm::FStr res, int& len, int& st) {
            if (code == 76) FUNCOP(a[0], a[1], n, given(a, 3), res, len, st);
            else if (code == 77) FUNJOIN(a[0], a[1], n, given(a, 3), res, len, st);
            else FUNREN(a[0], a[1], n, given(a, 3), res, len, st);
          },
          status);
      return true;
    case 79:  // SCRATCHNAME
      if (!count(0, 6)) return true;
      r = run_worker([&](vm::FStr res, int& len, int& st) { FUNSCR(a, res, len, st); }, status);
      return true;
    case 80:    // IACCONNECT
    case 81: {  // IACREQUEST
      if (code == 80 ? (n != 2 && n != 4) : (n != 4 && n != 5)) {
        status = -2;
        return true;
      }
      var_arg = code == 80 ? n : 4;
      const std::string& var = a[static_cast<std::size_t>(var_arg - 1)];
      if (zep_reserved_form(var)) {
        status = -4;
        return true;
      }
      if (code == 81) a[2] = zep_unquote(a[2]);
      // The client routine's code goes into the status variable; a failure
      // shows only there, the result being one blank.
      const IacHooks& h = iac_hooks();
      auto* client = code == 80 ? h.connect : h.request;
      std::string result;
      // Without the link the client cannot be made (connect) or finds no
      // connection (request).
      const int code_given = client ? client(a, result) : (code == 80 ? 109 : 100);
      set_variable(var, code_given);
      r = code_given == 0 ? result : " ";
      return true;
    }
    case 82:  // IACDISCONNECT
      if (!count(1, 1)) return true;
      r = std::to_string(iac_hooks().disconnect ? iac_hooks().disconnect(a) : 100);
      return true;
    case 83:  // IACOPEN
      r = std::to_string(iac_hooks().open ? iac_hooks().open(a) : 106);
      return true;
    case 91:  // IACCLOSE
      if (!count(0, 0)) return true;
      // The link is gone: the evaluator must not switch polling on again.
      iac_poll_forget();
      r = std::to_string(iac_hooks().close ? iac_hooks().close() : 100);
      return true;
    case 86:  // SORT
      if (!count(1, INT_MAX)) return true;
      for (std::string& s : a) s = zep_unquote(s);
      zep_listing_function(code, a, r, status);
      return true;
    case 87:  // LISTUNIQUE
      if (count(3, INT_MAX)) zep_listing_function(code, a, r, status);
      return true;
    case 89:  // TOKEN
      if (!count(1, INT_MAX)) return true;
      zep_token_list(a, r, status);
      return true;
    case 90:  // ACCESS
      if (!count(2, 2)) return true;
      zep_access(a, r, status);
      return true;
    case 96:  // RANDOM
      if (!count(0, 3)) return true;
      status = zep_random(n, n > 0 ? a[0] : "", n > 1 ? a[1] : "", n > 2 ? a[2] : "", r);
      return true;
    case 100: {  // QUOTEEXISTS
      if (!count(0, 1)) return true;
      int st = 0;
      const bool v = zep_quote_exists(n ? a[0] : std::string(), st);
      if (st != 0) status = 1;
      else r = v ? ".TRUE." : ".FALSE.";
      return true;
    }
    case 11:
    case 17:
    case 18:
    case 19:
    case 23:
    case 24:
    case 32:
    case 33:
    case 34:
    case 52:
    case 56:
    case 58:
    case 59:
    case 60:
    case 67:
    case 69:
    case 71:
    case 72:
    case 74:
    case 75:
    case 84:
    case 97:
    case 98:
    case 99: EVLHLP(code, a, r, status); return true;
    default: return false;
  }
}

std::string dispatch(int code, std::vector<std::string>& args, int& status, int& var_arg) {
  std::string r;
  status = 0;
  if (code == -1) {
    status = -11;
    return r;
  }
  if (code < 1 || code > kFunCodes || zepfun.positions[code] == 0) {
    status = -9;
    return r;
  }
  if (auto h = handlers().find(code); h != handlers().end()) {
    r = h->second(args, status);
  } else if (!zep_dispatcher_function(code, args, r, status) && !worker_function(code, args, r, status, var_arg)) {
    status = -9;
  }
  if (status == 0 && r.size() > 1024) status = -1;
  if (status != 0) r.clear();
  return r;
}

void report(int code, std::string_view written, const std::vector<std::string>& args, int status, int var_arg) {
  const std::string name = (status == -9 || status == -11) ? std::string(written) : table_name(code);
  auto arg = [&](int k) {
    return k >= 1 && k <= static_cast<int>(args.size()) ? args[static_cast<std::size_t>(k - 1)] : std::string();
  };
  bool usage = false;
  if (code == 39 && status > 0 && status != 98 && status != 99) {
    vm::MESINT(status);
    vm::MESCHR(arg(1));
    vm::MESCHR(name);
    ZEPMSG(kError, "Argument %1% >> %2% << invalid, function %3%");
    return;
  }
  switch (status) {
    case 1:
    case 2:
    case 3:
    case 4:
      vm::MESCHR(arg(status));
      vm::MESCHR(name);
      ZEPMSG(kError, "Argument  >> %1% <<  invalid, function %2%");
      usage = true;
      break;
    case 5:
    case -2:
      vm::MESCHR(name);
      ZEPMSG(kError, "Invalid number of arguments, function %1%");
      usage = true;
      break;
    case 98:
      vm::MESCHR(name);
      ZEPMSG(kError, "Error evaluating function %1%");
      usage = true;
      break;
    case 99:
    case -3: return;
    case -1:
      vm::MESCHR(name);
      ZEPMSG(kError, "Result too long, function %1%");
      return;
    case -4:
      vm::MESCHR(arg(var_arg));
      ZEPMSG(kError, "Invalid variable name: %1%");
      return;
    case -5: ZEPMSG(kError, "Unknown [READ] error"); return;
    case -6:
      vm::MESCHR(name);
      ZEPMSG(kError, "Numeric overflow occurred during evaluation of function %1%");
      return;
    case -7:
      vm::MESCHR(name);
      ZEPMSG(kError, "Invalid numeric argument, function %1%");
      usage = true;
      break;
    case -8: ZEPMSG(kError, "Problem in executing TASK function"); return;
    case -9:
      vm::MESCHR(name);
      ZEPMSG(kError, "Invalid function name -- %1% -- not found");
      return;
    case -10:
      vm::MESCHR(arg(1));
      ZEPMSG(kError, "Error finding program file %1% in function TASK");
      return;
    case -11:
      vm::MESCHR(name);
      ZEPMSG(kError, "Invalid function name -- %1% -- ambiguous");
      return;
    default:
      vm::MESCHR(name);
      ZEPMSG(kError, "Unknown error in function %1%");
      usage = true;
      break;
  }
  if (usage) ZEPUSG(code + 100);
}

}  // namespace

ArgForm zep_arg_form(int code) {
  switch (code) {
    case 9:
    case 12:
    case 13:
    case 20:
    case 39:
    case 100: return ArgForm::whole;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 16:
    case 18:
    case 19:
    case 22:
    case 23:
    case 26:
    case 49:
    case 66:
    case 68:
    case 71:
    case 81:
    case 85: return ArgForm::blanks;
    default: return ArgForm::list;
  }
}

std::vector<std::string> zep_split_args(const std::vector<ZepNode>& tokens, ArgForm form) {
  std::vector<std::string> args;
  if (form == ArgForm::whole) {
    std::string all;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (!(i == 0 && tokens[i].kind == TK_BLANK)) all += tokens[i].text;
    args.push_back(std::move(all));
    return args;
  }
  std::string current;
  bool last_text = false;
  for (const ZepNode& t : tokens) {
    const bool separator = t.kind == TK_BLANK || (t.kind == TK_COMMA && form == ArgForm::list);
    if (!separator) {
      current += t.text;
      last_text = true;
      continue;
    }
    if (last_text || !current.empty()) args.push_back(std::move(current));
    current.clear();
    last_text = false;
  }
  if (last_text || !current.empty()) args.push_back(std::move(current));
  return args;
}

std::string zep_dispatch(int code, std::vector<std::string>& args, int& status) {
  int var_arg = 0;
  return dispatch(code, args, status, var_arg);
}

bool zep_call_function(std::string_view name, const std::vector<ZepNode>& tokens, std::string& result) {
  const int code = FUNFND(name);
  std::vector<std::string> args;
  if (code >= 1) args = zep_split_args(tokens, zep_arg_form(code));
  const std::vector<std::string> written = args;
  int status = 0, var_arg = 0;
  result = dispatch(code, args, status, var_arg);
  if (status == 0) return true;
  report(code, name, written, status, var_arg);
  return false;
}

std::string zep_quote(std::string_view text, int capacity, int& status) {
  status = 0;
  if (capacity <= 2) {
    status = -2;
    return std::string();
  }
  const long long a = std::count(text.begin(), text.end(), '\'');
  std::string_view body = text;
  if (capacity < static_cast<long long>(text.size()) + a + 2) {
    status = -1;
    // As much of the text as fits with its apostrophes doubled.
    long long room = capacity - 2;
    std::size_t k = 0;
    while (k < text.size() && room >= (text[k] == '\'' ? 2 : 1)) room -= text[k++] == '\'' ? 2 : 1;
    body = text.substr(0, k);
  }
  std::string r = "'";
  for (char c : body) {
    r += c;
    if (c == '\'') r += '\'';
  }
  r += '\'';
  return r;
}

bool zep_reserved_form(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text.size() == 8 && text.substr(0, 3) == "$$$" &&
         text.substr(3).find_first_not_of("0123456789") == std::string_view::npos;
}

int zep_not_available(int code) {
  vm::MESCHR(table_name(code));
  ZEPMSG(kError, "Function %1% is not available yet");
  return 99;
}

void set_function_handler(int code, FunctionHandler handler) { handlers()[code] = handler; }
void clear_function_handlers() { handlers().clear(); }

}  // namespace zep
