// The function table's dispatch: argument forms, the dispatcher with the
// argument checks of the functions handed to workers, the quoting of
// results, and the report of a failing function.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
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

// One call of a worker: the function's code, its arguments and their count,
// the result, the status, and the argument that names a status variable.
struct WorkerCall {
  int code;
  std::vector<std::string>& a;
  int n;
  std::string& r;
  int& status;
  int& var_arg;
};

// The worker's value through the evaluator's result room.
template <class F>
void value(WorkerCall& c, F&& worker) {
  c.r = run_worker(std::forward<F>(worker), c.status);
}

void mod(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { FUNMOD(c.a[0], c.a[1], res, len, st); });
}
void dir_name(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { FUNDIR(c.a[0], res, len, st); });
}
void calc(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { FUNCLC(c.a[0], res, len, st); });
}
void truncate_round(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { (c.code == 29 ? FUNRND : FUNTRU)(c.a[0], res, len, st); });
  if (c.status == 2) c.status = -6;
}
void type_of(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { FUNTYP(c.a[0], res, len, st); });
}
void angrad(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { FUNANR(c.a[0], res, len, st); });
}
void letter_case(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { (c.code == 68 ? FUNLOC : FUNUPC)(c.a[0], res, len, st); });
}
void quote_text(WorkerCall& c) { c.r = zep_quote(c.a[0], 1024, c.status); }
// ENTRYNAME, FILELIST, LISTFILE: a blank first argument gives a blank.
void file_names(WorkerCall& c) {
  c.a[0] = zep_unquote(c.a[0]);
  if (zep_blank(c.a[0])) {
    c.r = c.code == 70 ? " " : "' '";
  } else if (c.code == 15) {
    value(c, [&](vm::FStr res, int& len, int& st) { FUNENT(c.a[0], c.n, given(c.a, 2), given(c.a, 3), res, len, st); });
  } else {
    zep_listing_function(c.code, c.a, c.r, c.status);
  }
}
void pathname(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { FUNPTH(c.a[0], c.n, given(c.a, 2), res, len, st); });
}
void exists_test(WorkerCall& c) {
  std::string name, second;
  int kind = 0, sub = 0, found = 0;
  FUNAEX(c.a, name, second, kind, sub, c.status);
  if (c.status != 0) return;
  FUNEXI(name, second, kind, sub, found);
  c.r = found ? ".TRUE." : ".FALSE.";
}
void read_unit(WorkerCall& c) {
  c.var_arg = 2;
  if (zep_reserved_form(c.a[1])) {
    c.status = -4;
    return;
  }
  read_unit_line(c.a, c.r, c.status);
}
void write_unit(WorkerCall& c) {
  const std::string line = FUNUQC(c.a[1]);
  value(c, [&](vm::FStr res, int& len, int& st) { ZEPUWR(c.a[0], line, res, len, st); });
}
void close_unit(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { ZEPUCL(c.a[0], res, len, st); });
}
void listing(WorkerCall& c) { zep_listing_function(c.code, c.a, c.r, c.status); }
void math2(WorkerCall& c) {
  const int kind = c.code == 46 ? 1 : c.code - 35;
  value(c, [&](vm::FStr res, int& len, int& st) { FUNMT2(kind, c.a[0], c.a[1], res, len, st); });
}
void show_function(WorkerCall& c) {
  show_setting(c.a[0], c.r, c.status);
  if (c.status != 1) return;
  char answer[1025];
  std::memset(answer, ' ', sizeof answer);
  show(answer, c.a[0], c.status);
  if (c.status == 0) c.r = vm::CFStr(answer, 1024).str();
}
// SIN .. ABS (codes 40 to 48 but ATAN2) and EXP, LOG, LOG10 (93 to 95).
void math1(WorkerCall& c) {
  static constexpr int kKinds[] = {1, 2, 3, 4, 5, 6, 0, 7, 8};
  const int kind = c.code <= 48 ? kKinds[c.code - 40] : c.code - 84;
  c.status = zep_math1(kind, c.a[0], c.r, 1024);
}
void inverse(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { FUNXY2(c.code - 53, c.a, res, len, st); });
}
void task(WorkerCall& c) {
  const std::string text = FUNUQC(c.a[1]);
  value(c, [&](vm::FStr res, int& len, int& st) { FUNTSK(c.a[0], text, res, len, st); });
  if (c.status == 2) c.status = -10;
  else if (c.status != 0) c.status = -8;
}
// COPY, JOINFILE, RENAME.
void file_pair(WorkerCall& c) {
  c.a[0] = zep_unquote(c.a[0]);
  c.a[1] = zep_unquote(c.a[1]);
  value(c, [&](vm::FStr res, int& len, int& st) {
    if (c.code == 76) FUNCOP(c.a[0], c.a[1], c.n, given(c.a, 3), res, len, st);
    else if (c.code == 77) FUNJOIN(c.a[0], c.a[1], c.n, given(c.a, 3), res, len, st);
    else FUNREN(c.a[0], c.a[1], c.n, given(c.a, 3), res, len, st);
  });
}
void scratchname(WorkerCall& c) {
  value(c, [&](vm::FStr res, int& len, int& st) { FUNSCR(c.a, res, len, st); });
}
// IACCONNECT (2 or 4 arguments) and IACREQUEST (4 or 5): the client
// routine's code goes into the status variable; a failure shows only there,
// the result being one blank.
void iac_client(WorkerCall& c) {
  const bool connect = c.code == 80;
  if (connect ? (c.n != 2 && c.n != 4) : (c.n != 4 && c.n != 5)) {
    c.status = -2;
    return;
  }
  c.var_arg = connect ? c.n : 4;
  const std::string& var = c.a[static_cast<std::size_t>(c.var_arg - 1)];
  if (zep_reserved_form(var)) {
    c.status = -4;
    return;
  }
  if (!connect) c.a[2] = zep_unquote(c.a[2]);
  const IacHooks& h = iac_hooks();
  auto* client = connect ? h.connect : h.request;
  std::string result;
  // Without the link the client cannot be made (connect) or finds no
  // connection (request).
  const int code_given = client ? client(c.a, result) : (connect ? 109 : 100);
  set_variable(var, code_given);
  c.r = code_given == 0 ? result : " ";
}
void iac_disconnect(WorkerCall& c) { c.r = std::to_string(iac_hooks().disconnect ? iac_hooks().disconnect(c.a) : 100); }
void iac_open(WorkerCall& c) { c.r = std::to_string(iac_hooks().open ? iac_hooks().open(c.a) : 106); }
void iac_close(WorkerCall& c) {
  // The link is gone: the evaluator must not switch polling on again.
  iac_poll_forget();
  c.r = std::to_string(iac_hooks().close ? iac_hooks().close() : 100);
}
void sort_list(WorkerCall& c) {
  for (std::string& s : c.a) s = zep_unquote(s);
  zep_listing_function(c.code, c.a, c.r, c.status);
}
void token_list(WorkerCall& c) { zep_token_list(c.a, c.r, c.status); }
void access_test(WorkerCall& c) { zep_access(c.a, c.r, c.status); }
void random_number(WorkerCall& c) {
  c.status = zep_random(c.n, c.n > 0 ? c.a[0] : "", c.n > 1 ? c.a[1] : "", c.n > 2 ? c.a[2] : "", c.r);
}
void quote_exists(WorkerCall& c) {
  int st = 0;
  const bool v = zep_quote_exists(c.n ? c.a[0] : std::string(), st);
  if (st != 0) c.status = 1;
  else c.r = v ? ".TRUE." : ".FALSE.";
}
// The functions of the host's help routine.
void host(WorkerCall& c) { EVLHLP(c.code, c.a, c.r, c.status); }

constexpr int kMany = INT_MAX;

// The functions handed to workers: code, name (as the function table spells
// it), the fewest and most arguments (more or fewer: status -2), the worker.
struct WorkerRow {
  int code;
  const char* name;
  int min_args, max_args;
  void (*worker)(WorkerCall&);
};
constexpr WorkerRow kWorkerRows[] = {
    {1, "MOD", 2, 2, mod},
    {11, "TRIM", 0, kMany, host},
    {12, "QUOTE", 1, 1, quote_text},
    {14, "DIR", 1, 1, dir_name},
    {15, "ENTRYNAME", 1, 3, file_names},
    {16, "PATHNAME", 1, 2, pathname},
    {17, "DATE", 0, kMany, host},
    {18, "QUERY", 0, kMany, host},
    {19, "RESPONSE", 0, kMany, host},
    {20, "CALC", 1, 1, calc},
    {21, "EXISTS", 1, 5, exists_test},
    {23, "GETCHAR", 0, kMany, host},
    {24, "OPEN", 0, kMany, host},
    {25, "READ", 2, 2, read_unit},
    {26, "WRITE", 2, 2, write_unit},
    {27, "CLOSE", 1, 2, close_unit},
    {28, "TRUNCATE", 1, 1, truncate_round},
    {29, "ROUND", 1, 1, truncate_round},
    {32, "GETCOVER", 0, kMany, host},
    {33, "GETITEM", 0, kMany, host},
    {34, "MENU", 0, kMany, host},
    {35, "LISTITEM", 2, kMany, listing},
    {37, "MIN", 2, 2, math2},
    {38, "MAX", 2, 2, math2},
    {39, "SHOW", 1, 1, show_function},
    {40, "SIN", 1, 1, math1},
    {41, "COS", 1, 1, math1},
    {42, "TAN", 1, 1, math1},
    {43, "ASIN", 1, 1, math1},
    {44, "ACOS", 1, 1, math1},
    {45, "ATAN", 1, 1, math1},
    {46, "ATAN2", 2, 2, math2},
    {47, "SQRT", 1, 1, math1},
    {48, "ABS", 1, 1, math1},
    {49, "TYPE", 1, 1, type_of},
    {52, "RADANG", 0, kMany, host},
    {53, "ANGRAD", 1, 1, angrad},
    {54, "INVDISTANCE", 4, 4, inverse},
    {55, "INVANGLE", 4, 4, inverse},
    {56, "DELETE", 0, kMany, host},
    {58, "GETLIBRARY", 0, kMany, host},
    {59, "GETFILE", 0, kMany, host},
    {60, "GETCHOICE", 0, kMany, host},
    {63, "TASK", 2, 2, task},
    {65, "ITEMINFO", 3, 4, listing},
    {67, "GETTIN", 0, kMany, host},
    {68, "LOCASE", 1, 1, letter_case},
    {69, "GETUNIQUE", 0, kMany, host},
    {70, "FILELIST", 3, kMany, file_names},
    {71, "GETSYMBOL", 0, kMany, host},
    {72, "GETGRID", 0, kMany, host},
    {74, "GETSTACK", 0, kMany, host},
    {75, "GETIMAGE", 0, kMany, host},
    {76, "COPY", 2, 3, file_pair},
    {77, "JOINFILE", 2, 3, file_pair},
    {78, "RENAME", 2, 3, file_pair},
    {79, "SCRATCHNAME", 0, 6, scratchname},
    {80, "IACCONNECT", 0, kMany, iac_client},
    {81, "IACREQUEST", 0, kMany, iac_client},
    {82, "IACDISCONNEC", 1, 1, iac_disconnect},
    {83, "IACOPEN", 0, kMany, iac_open},
    {84, "GETDATABASE", 0, kMany, host},
    {85, "UPCASE", 1, 1, letter_case},
    {86, "SORT", 1, kMany, sort_list},
    {87, "LISTUNIQUE", 3, kMany, listing},
    {88, "LISTFILE", 2, kMany, file_names},
    {89, "TOKEN", 1, kMany, token_list},
    {90, "ACCESS", 2, 2, access_test},
    {91, "IACCLOSE", 0, 0, iac_close},
    {93, "EXP", 1, 1, math1},
    {94, "LOG", 1, 1, math1},
    {95, "LOG10", 1, 1, math1},
    {96, "RANDOM", 0, 3, random_number},
    {97, "GETDATALAYER", 0, kMany, host},
    {98, "GETDEFLAYERS", 0, kMany, host},
    {99, "GETLAYERCOLS", 0, kMany, host},
    {100, "QUOTEEXISTS", 0, 1, quote_exists},
};

const WorkerRow* worker_row(int code) {
  static const auto by_code = [] {
    std::array<const WorkerRow*, kFunCodes + 1> rows{};
    for (const WorkerRow& row : kWorkerRows) rows[static_cast<std::size_t>(row.code)] = &row;
    return rows;
  }();
  return code >= 0 && code <= kFunCodes ? by_code[static_cast<std::size_t>(code)] : nullptr;
}

// Runs the worker of CODE after its argument count check; false when no
// worker has the code. VAR_ARG names the argument that holds a status
// variable.
bool worker_function(int code, std::vector<std::string>& a, std::string& r, int& status, int& var_arg) {
  status = 0;
  const WorkerRow* row = worker_row(code);
  if (!row) return false;
  const int n = static_cast<int>(a.size());
  if (n < row->min_args || n > row->max_args) {
    status = -2;
    return true;
  }
  WorkerCall call{code, a, n, r, status, var_arg};
  row->worker(call);
  return true;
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

// The functions whose arguments are not split at blanks and commas: the
// code, the name as the function table spells it, and the form. `whole`
// takes everything after the name as one argument, `blanks` splits at
// blanks only (a comma is text); every other function splits at both.
struct ArgFormRow {
  int code;
  const char* name;
  ArgForm form;
};
constexpr ArgFormRow kArgForms[] = {
    {9, "NULL", ArgForm::whole},        {12, "QUOTE", ArgForm::whole},       {13, "UNQUOTE", ArgForm::whole},
    {20, "CALC", ArgForm::whole},       {39, "SHOW", ArgForm::whole},        {100, "QUOTEEXISTS", ArgForm::whole},
    {2, "LENGTH", ArgForm::blanks},     {3, "SUBSTR", ArgForm::blanks},      {4, "INDEX", ArgForm::blanks},
    {5, "SEARCH", ArgForm::blanks},     {6, "VERIFY", ArgForm::blanks},      {7, "BEFORE", ArgForm::blanks},
    {8, "AFTER", ArgForm::blanks},      {10, "TRANSLATE", ArgForm::blanks},  {11, "TRIM", ArgForm::blanks},
    {16, "PATHNAME", ArgForm::blanks},  {18, "QUERY", ArgForm::blanks},      {19, "RESPONSE", ArgForm::blanks},
    {22, "SUBST", ArgForm::blanks},     {23, "GETCHAR", ArgForm::blanks},    {26, "WRITE", ArgForm::blanks},
    {49, "TYPE", ArgForm::blanks},      {66, "FORMAT", ArgForm::blanks},     {68, "LOCASE", ArgForm::blanks},
    {71, "GETSYMBOL", ArgForm::blanks}, {81, "IACREQUEST", ArgForm::blanks}, {85, "UPCASE", ArgForm::blanks},
};

}  // namespace

ArgForm zep_arg_form(int code) {
  for (const ArgFormRow& row : kArgForms)
    if (row.code == code) return row.form;
  return ArgForm::list;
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
    // The text is cut to the capacity less two and less one for each of its
    // apostrophes, wherever they stand.
    body = text.substr(0, static_cast<std::size_t>(std::max(0LL, capacity - a - 2)));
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

std::vector<std::pair<int, std::string>> zep_worker_function_names() {
  std::vector<std::pair<int, std::string>> names;
  for (const WorkerRow& row : kWorkerRows) names.emplace_back(row.code, row.name);
  return names;
}

void set_function_handler(int code, FunctionHandler handler) { handlers()[code] = handler; }
void clear_function_handlers() { handlers().clear(); }

}  // namespace zep
