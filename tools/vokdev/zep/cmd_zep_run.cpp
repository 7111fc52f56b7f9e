// "vokdev zep run --routines SCRIPT": the macro-language kernel's routines
// by their names (zep_run.hpp). A routine that takes a caller's array
// checks its size first: a short array is an argument error.
#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "zep/bindings.hpp"
#include "zep/encoded.hpp"
#include "zep/kunits.hpp"
#include "zep/choosers.hpp"
#include "zep/lifecycle.hpp"
#include "zep/menusy.hpp"
#include "zep/nametab.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/screen.hpp"
#include "zep/screenforms.hpp"
#include "zep/services.hpp"
#include "zep/smgsys.hpp"
#include "zep/sources.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "zep/threads.hpp"
#include "zep/zepmsg.hpp"
#include "screenmenus.hpp"
#include "zep_run.hpp"

namespace vokdev::zep_script {
namespace {

// A NUL-terminated buffer's text.
std::string c_text(const std::vector<char>& b) { return std::string(b.data()); }

// The loader file the kfopen, kfgets and kfclose lines share.
zep::KHandle& loader_file() {
  // The handle is built at the first call and lives until the program ends, so a file opened by
  // one script line is still open for the lines after it. As there is one handle for the whole
  // run, a script reads one loader file at a time.
  static zep::KHandle h;
  return h;
}

// Takes the next array argument and turns it into integers, dropping fractions: 2.9 becomes 2 and
// -2.9 becomes -2. The result holds all the numbers given, so it can be longer than n; a caller
// that needs an exact count has to cut it.
std::vector<int> ints_of(Call& c, std::size_t n, const char* what) {
  std::vector<double> v = c.array();
  // The routines behind this take a bare pointer without a size, so this check is what keeps them
  // from reading past a short array. With n = 7 and six numbers given, the line fails with an
  // error that starts with the text of what. An n of 0 accepts an empty array.
  if (v.size() < n)
    throw std::runtime_error(std::string(what) + ": an array of " + std::to_string(n) + " numbers was expected");
  std::vector<int> out;
  for (double d : v) out.push_back(static_cast<int>(d));
  return out;
}

// Life cycle (record initialisers, start, end and reset).
void add_life_cycle(Table& t) {
  // The element type is spelled out because a braced list of pairs has no type of its own to
  // deduce; it also makes the compiler refuse a routine that takes arguments. A new routine
  // without arguments or results needs one more pair here and no lambda.
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)()>>{
           {"SMGBD", zep::SMGBD},   {"SM2BD", zep::SM2BD},   {"FMBD", zep::FMBD},     {"ZEPBD", zep::ZEPBD},
           {"KYBD", zep::KYBD},     {"DIRBD", zep::DIRBD},   {"FUNBD", zep::FUNBD},   {"KFILBD", zep::KFILBD},
           {"PGTBD", zep::PGTBD},   {"SRCBD", zep::SRCBD},   {"UFLBD", zep::UFLBD},   {"ZEPINI", zep::ZEPINI},
           {"ZEPQIT", zep::ZEPQIT}, {"ZEPRST", zep::ZEPRST}, {"ZEPCLR", zep::ZEPCLR}, {"ZEPSDR", zep::ZEPSDR},
           {"SRCCLR", zep::SRCCLR}, {"SRCINI", zep::SRCINI}, {"SRCQIT", zep::SRCQIT}, {"STKINI", zep::STKINI},
           {"STKIN2", zep::STKIN2}, {"STKQIT", zep::STKQIT}, {"SMGINI", zep::SMGINI}, {"SMGEND", zep::SMGEND},
           {"SCNINI", zep::SCNINI}})
    t[n] = plain(f);
  // The script has no truth values, so a number stands in: 0 is false, and everything else, -1
  // included, is true.
  t["ZEPRLS"] = [](Call& c) { zep::ZEPRLS(c.integer() != 0); };
  t["ZEPDBG"] = one_int(zep::ZEPDBG);
}

// Entries of the base library's call table, prompts and values by number.
void add_entries(Table& t) {
  // Adapters such as status_only, one_text and text_status cover the argument shapes that recur; a
  // routine gets a lambda of its own where its arguments or results follow another pattern. The
  // adapter must match the routine's signature.
  t["ZEPREG"] = status_only(zep::ZEPREG);
  t["ZEPPRM"] = one_text(zep::ZEPPRM);
  t["ZEPSPR"] = one_text(zep::ZEPSPR);
  t["ZEPPRG"] = one_text(zep::ZEPPRG);
  t["ZEPEOF"] = one_text(zep::ZEPEOF);
  t["ZEPLIN"] = one_text(zep::ZEPLIN);
  t["ZEPSTU"] = one_text(zep::ZEPSTU);
  t["ZEPATL"] = text_status(zep::ZEPATL);
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)()>>{{"ZEPRPR", zep::ZEPRPR},
                                                                               {"ZEPDPR", zep::ZEPDPR},
                                                                               {"ZEPTTD", zep::ZEPTTD},
                                                                               {"ZEPTTX", zep::ZEPTTX},
                                                                               {"ZEPNTT", zep::ZEPNTT},
                                                                               {"ZEPTTY", zep::ZEPTTY},
                                                                               {"ZEPEND", zep::ZEPEND},
                                                                               {"ZEPCHK", zep::ZEPCHK},
                                                                               {"ZEPMOO", zep::ZEPMOO},
                                                                               {"ZEPMON", zep::ZEPMON},
                                                                               {"ZEPGRA", zep::ZEPGRA},
                                                                               {"ZEPOFF", zep::ZEPOFF},
                                                                               {"ZEPSFD", zep::ZEPSFD}})
    t[n] = plain(f);
  // The kernel writes into fixed-width character fields, so the wrapper owns a string of that
  // width and passes a view of it. The width in the view must not exceed the size of the string,
  // as the routine may write up to the end of the view.
  t["ZEPGPR"] = [](Call& c) {
    std::string f = field(32);
    zep::ZEPGPR(vm::FStr(f, 32));
    c.out_text(trimmed(f));
  };
  // ZEPFIL "FILE" "ARGS": STATUS
  t["ZEPFIL"] = [](Call& c) {
    // Both texts are read in one declaration, whose parts are evaluated from left to right, so the
    // file comes first. Written as two c.text() calls inside the ZEPFIL call, the order would be
    // up to the compiler and the two could be swapped.
    const std::string file = c.text(), args = c.text();
    int st = 0;
    zep::ZEPFIL(file, args, st);
    c.out(st);
  };
  // The prefix is read into a variable first, which leaves a single read inside the call. That
  // fixes the order of the script's arguments; the same pattern recurs wherever a wrapper ends
  // with c.integer() in the argument list.
  t["ZEPLAT"] = [](Call& c) {
    const std::string prefix = c.text();
    zep::ZEPLAT(prefix, c.integer());
  };
  // SRCFNS "NAME" KIND: RESULT
  t["SRCFNS"] = [](Call& c) {
    const std::string name = c.text();
    const int kind = c.integer();
    std::string f = field(128);
    zep::SRCFNS(name, kind, vm::FStr(f, 128));
    c.out_text(trimmed(f));
  };
  t["SMGRST"] = [](Call& c) { c.out(zep::SMGRST()); };
  t["ZEPMOF"] = one_int(zep::ZEPMOF);
  t["ZEPINT"] = int_result(zep::ZEPINT);
  t["ZEPLOG"] = int_result(zep::ZEPLOG);
  // The lambda copies f, because the loop variable is gone by the time a script calls the routine.
  // A capture by reference would leave the table with dangling entries.
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(const int&, vm::FStr)>>{
           {"ZEPCHR", zep::ZEPCHR}, {"ZEPCHS", zep::ZEPCHS}})
    t[n] = [f](Call& c) {
      const int number = c.integer();
      std::string b = field(1024);
      f(number, vm::FStr(b, 128));
      c.out_text(trimmed(b));
    };
  // These take a number and a variable for the answer that also carries a value in, so the script
  // gives both and gets the second back.
  t["ZEPIN2"] = int_in_out(zep::ZEPIN2);
  t["ZEPLO2"] = int_in_out(zep::ZEPLO2);
  t["ZEPINF"] = int_in_out(zep::ZEPINF);
  // ZEPENV CODE "TEXT1" N1 "TEXT2" N2
  t["ZEPENV"] = [](Call& c) {
    // The five arguments are read one statement at a time, since each length belongs to the text
    // just before it and the script line must be consumed in exactly that order.
    const int code = c.integer();
    const std::string t1 = c.text();
    const int n1 = c.integer();
    const std::string t2 = c.text();
    const int n2 = c.integer();
    // The lengths come from the script and not from the texts, so they are checked before the
    // kernel sees them. For "ABC" a length of 0 to 3 passes, while 4 or -1 stops the line with an
    // error; an empty text allows only 0.
    if (n1 > static_cast<int>(t1.size()) || n2 > static_cast<int>(t2.size()) || n1 < 0 || n2 < 0)
      throw std::runtime_error("a length is beyond its text");
    zep::ZEPENV(code, t1, n1, t2, n2);
  };
  t["ZEPSVR"] = [](Call& c) {
    const std::string name = c.text(), value = c.text();
    zep::ZEPSVR(name, value);
  };
  // show "KEYWORD": ANSWER STATUS (and SHOWS the same)
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(vm::CFStr, vm::FStr, int&)>>{
           {"show", [](vm::CFStr kw, vm::FStr a, int&st) { zep::show(a, kw, st); }}, {"SHOWS", zep::SHOWS}})
    t[n] = [f](Call& c) {
      // The two routines take their arguments in different orders: show wants the answer field
      // first, SHOWS the keyword. The small lambda in the list swaps them, and as it captures
      // nothing it converts to the same function pointer type, so one wrapper serves both.
      const std::string kw = c.text();
      std::string a = field(1024);
      int st = 0;
      f(kw, vm::FStr(a, 1024), st);
      c.out_text(trimmed(a));
      c.out(st);
    };
  // QRYFRM "PROMPT" "DEFAULT": ANSWER LENGTH STATUS
  t["QRYFRM"] = [](Call& c) {
    const std::string p = c.text(), d = c.text();
    std::string a = field(1024);
    int len = 0, st = 0;
    // The length and the status start at 0 and are handed to the routine to fill. The helper then
    // puts out text, length and status, in the order that the line above the entry gives.
    zep::QRYFRM(p, d, vm::FStr(a, 1024), len, st);
    out_text_length_status(c, trimmed(a), len, st);
  };
  // Messages, usage texts and timing.
  t["ZEPMSG"] = [](Call& c) {
    const int kind = c.integer();
    const std::string text = c.text();
    zep::ZEPMSG(kind, text);
  };
  t["ZEPUSG"] = one_int(zep::ZEPUSG);
  // Five results from one call: the clock text of up to 9 characters, then three real numbers and
  // an integer. The script sees them in the order of the routine's parameters, so a change of
  // order here changes what existing scripts print.
  t["ZEPPTV"] = [](Call& c) {
    std::string clock = field(9);
    double e = 0, cpu = 0, io = 0;
    int dec = 0;
    zep::ZEPPTV(vm::FStr(clock, 9), e, cpu, io, dec);
    c.out_text(trimmed(clock));
    c.out(e);
    c.out(cpu);
    c.out(io);
    c.out(dec);
  };
  t["ZEPPTS"] = [](Call& c) {
    std::string text = field(1024);
    int len = 0;
    zep::ZEPPTS(vm::FStr(text, 1024), len);
    c.out_text(trimmed(text));
    c.out(len);
  };
  // Name tables.
  t["FUNFND"] = [](Call& c) { c.out(zep::FUNFND(c.text())); };
  // The name field has the width the name table itself uses, and the view takes its length from
  // the array type. Passing a pointer instead of the array would lose that length.
  t["FUNNAM"] = [](Call& c) {
    char name[zep::kFunWidth];
    zep::FUNNAM(c.integer(), name);
    c.out_text(vm::CFStr(name).str());
  };
}

// The bindings for NUL-terminated texts.
void add_bindings(Table& t) {
  // The C bindings take plain pointers, so the strings are kept in variables that outlive the
  // call. Their text ends at the first NUL: what follows a NUL in a script text does not reach the
  // binding as text.
  t["zepfilC"] = [](Call& c) {
    const std::string f = c.text(), a = c.text();
    c.out(zep::zepfilC(f.c_str(), a.c_str()));
  };
  // The temporary string from c.text() lives until the end of the whole statement, so the pointer
  // stays valid during the call. Storing c_str() in a variable first and calling f in the next
  // statement would leave it dangling.
  for (auto [n, f] : std::initializer_list<std::pair<const char*, int (*)(const char*)>>{{"zeplinC", zep::zeplinC},
                                                                                         {"zepatlC", zep::zepatlC},
                                                                                         {"zepprgC", zep::zepprgC},
                                                                                         {"zepprmC", zep::zepprmC},
                                                                                         {"zepsprC", zep::zepsprC},
                                                                                         {"funndxC", zep::funndxC}})
    t[n] = [f](Call& c) { c.out(f(c.text().c_str())); };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, int (*)()>>{{"zependC", zep::zependC},
                                                                              {"zepnttC", zep::zepnttC},
                                                                              {"zepoffC", zep::zepoffC},
                                                                              {"zepqitC", zep::zepqitC},
                                                                              {"zeprprC", zep::zeprprC},
                                                                              {"zepttdC", zep::zepttdC},
                                                                              {"zepttxC", zep::zepttxC},
                                                                              {"zepttyC", zep::zepttyC},
                                                                              {"zepuflC", zep::zepuflC}})
    t[n] = [f](Call& c) { c.out(f()); };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, int (*)(int)>>{
           {"zepinfC", zep::zepinfC}, {"zepintC", zep::zepintC}, {"zeplogC", zep::zeplogC}})
    t[n] = [f](Call& c) { c.out(f(c.integer())); };
  t["zepgraC"] = plain(zep::zepgraC);
  t["zepiniC"] = plain(zep::zepiniC);
  t["zepstuC"] = [](Call& c) { zep::zepstuC(c.text().c_str()); };
  // The buffer is 128 characters plus one for the closing NUL. It is declared before the call
  // because the text put out is read through the pointer the binding returns.
  t["zepchsC"] = [](Call& c) {
    std::vector<char> b(129, '\0');
    c.out_text(zep::zepchsC(c.integer(), b.data()));
  };
  t["zepenvC"] = [](Call& c) {
    const int code = c.integer();
    const std::string t1 = c.text();
    const int n1 = c.integer();
    const std::string t2 = c.text();
    const int n2 = c.integer();
    // The same check as for ZEPENV, and here it matters as much: the binding receives bare
    // pointers, so a length beyond the text would have it read past the end of the string.
    if (n1 > static_cast<int>(t1.size()) || n2 > static_cast<int>(t2.size()) || n1 < 0 || n2 < 0)
      throw std::runtime_error("a length is beyond its text");
    c.out(zep::zepenvC(code, t1.c_str(), n1, t2.c_str(), n2));
  };
  t["zeplatC"] = [](Call& c) {
    const std::string p = c.text();
    c.out(zep::zeplatC(p.c_str(), c.integer()));
  };
  // rdlineC LENGTH: FLAG LINE
  t["rdlineC"] = [](Call& c) {
    const int n = c.integer();
    // The number becomes the size of a buffer, so it is bounded before anything is allocated.
    // Without the lower bound a negative number would turn into a huge size in the conversion to
    // size_t.
    if (n < 1 || n > 4096) throw std::runtime_error("a buffer length of 1 to 4096 was expected");
    // The buffer has exactly the n characters the script asked for, with the closing NUL counted
    // among them. A small n therefore lets a script watch how the binding deals with a line that
    // does not fit.
    std::vector<char> b(static_cast<std::size_t>(n), '\0');
    // The call is made and its flag put out in one statement, and the buffer is read in the next.
    // The two must stay in this order, since the text exists only after the call.
    c.out(zep::rdlineC(b.data(), n));
    c.out_text(c_text(b));
  };
  t["srcfnsC"] = [](Call& c) {
    const std::string name = c.text();
    const int kind = c.integer();
    // 129 is the 128 characters that the field of SRCFNS has, plus the closing NUL, and the same
    // 129 is passed as the size. Change both together.
    std::vector<char> b(129, '\0');
    c.out(zep::srcfnsC(name.c_str(), kind, b.data(), 129));
    c.out_text(c_text(b));
  };
  t["rdfileC"] = [](Call& c) {
    const std::string f = c.text();
    int st = 0;
    c.out(zep::rdfileC(f.c_str(), &st));
    c.out(st);
  };
  t["zepmsgC"] = [](Call& c) {
    const int kind = c.integer();
    zep::zepmsgC(kind, c.text().c_str());
  };
  t["zepusgC"] = [](Call& c) { zep::zepusgC(c.integer()); };
  t["showC"] = [](Call& c) {
    const std::string kw = c.text();
    std::vector<char> b(1025, '\0');
    c.out(zep::showC(kw.c_str(), b.data(), 1025));
    c.out_text(c_text(b));
  };
  // The unit bindings: "UNIT" [RECORD]: STATUS TEXT LENGTH
  auto unit_binding = [](int (*f)(const char*, char*, int*)) {
    // The inner lambda copies f because unit_binding has returned long before a script runs the
    // entry. The result is one closure per routine, each with its own function pointer.
    return [f](Call& c) {
      const std::string unit = c.text();
      std::vector<char> b(1025, '\0');
      // The length goes in as the size of the buffer, 1025, and is put out as the binding leaves
      // it. Starting it at 0 would tell the binding that there is no room.
      int len = 1025;
      c.out(f(unit.c_str(), b.data(), &len));
      c.out_text(c_text(b));
      c.out(len);
    };
  };
  t["zepuclC"] = unit_binding(zep::zepuclC);
  t["zepredC"] = unit_binding(zep::zepredC);
  t["zepshoC"] = unit_binding(zep::zepshoC);
  // This one writes a record, so it takes a second text and cannot use unit_binding; the buffer,
  // the length that goes in as 1025 and the order of the results are kept the same.
  t["zepuwrC"] = [](Call& c) {
    const std::string unit = c.text(), rec = c.text();
    std::vector<char> b(1025, '\0');
    int len = 1025;
    c.out(zep::zepuwrC(unit.c_str(), rec.c_str(), b.data(), &len));
    c.out_text(c_text(b));
    c.out(len);
  };
  t["funnamC"] = [](Call& c) {
    std::vector<char> b(33, '\0');
    c.out_text(zep::funnamC(c.integer(), b.data(), 33));
  };
  // zepgcmC "NAME": FLAG VALUE LENGTH
  t["zepgcmC"] = [](Call& c) {
    const std::string name = c.text();
    std::vector<char> b(1025, '\0');
    // Unlike the unit bindings, the size of the buffer is an argument of its own here, so len
    // starts at 0 and carries only the result.
    int len = 0;
    c.out(zep::zepgcmC(name.c_str(), b.data(), 1025, len));
    c.out_text(c_text(b));
    c.out(len);
  };
  t["zepsvrC"] = [](Call& c) {
    const std::string n = c.text(), v = c.text();
    zep::zepsvrC(n.c_str(), v.c_str());
  };
  // zeptokC "LINE" POSITION: RESULT POSITION TOKEN LENGTH KIND
  t["zeptokC"] = [](Call& c) {
    const std::string line = c.text();
    int pos = c.integer();
    // Positions count from 1, and one past the last character is allowed so that a script can ask
    // for a token at the end of the line. A line of 5 characters takes 1 to 6; an empty line takes
    // only 1.
    if (pos < 1 || pos > static_cast<int>(line.size()) + 1)
      throw std::runtime_error("a position in the line was expected");
    // The width passed below is 1024 while the buffer has 1025 characters, all NUL at first. A
    // token that fills the whole width therefore still ends in a NUL when c_text reads it.
    std::vector<char> tok(1025, '\0');
    int len = 0, kind = 0;
    const int w = static_cast<int>(line.size());
    // The position is passed by address because the scan moves it. It is put out after the call,
    // so a script can feed it into the next call to walk along the line.
    c.out(zep::zeptokC(line.c_str(), w, &pos, tok.data(), &len, &kind, w, 1024));
    c.out(pos);
    c.out_text(c_text(tok));
    c.out(len);
    c.out(kind);
  };
  // zeprrvC "LINE" MODE: STATUS LINE
  t["zeprrvC"] = [](Call& c) {
    const std::string line = c.text();
    const int mode = c.integer();
    // The line is edited in place, so it is copied into a buffer of the full width first. A text
    // of 2000 characters is cut to 1024; a shorter one is followed by NULs.
    std::vector<char> b(1025, '\0');
    std::copy(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(line.size(), 1024)),
              b.begin());
    // The length is taken from the text and not from the buffer, and it is cut at the same 1024 as
    // the copy above, so the two agree. The binding gets it by address and may change it.
    int len = static_cast<int>(std::min<std::size_t>(line.size(), 1024)), width = 1024;
    c.out(zep::zeprrvC(b.data(), &len, &width, mode));
    // The string is built with an explicit count, which keeps a NUL inside the line from ending it
    // early; the length after the call then decides how much is put out.
    c.out_text(head(std::string(b.data(), 1024), len));
  };
  // evlhlpC CODE "ARG"...: STATUS RESULT
  t["evlhlpC"] = [](Call& c) {
    const int code = c.integer();
    const std::vector<std::string> args = rest_texts(c);
    // The pointers refer to the strings in args, which is constant and stays in scope until after
    // the call. With no arguments the count is 0 and argv.data() may be null, so the count is what
    // tells the binding that there is nothing to read.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::vector<char> b(1025, '\0');
    int len = 1025;
    c.out(zep::evlhlpC(code, argv.data(), static_cast<int>(argv.size()), b.data(), &len));
    c.out_text(c_text(b));
  };
  t["iaclinC"] = [](Call& c) { zep::iaclinC(c.text().c_str()); };
}

// The line reader, dispatch and substitution.
void add_reader(Table& t) {
  // Both routines share one signature and so one wrapper. The status is put out after the line
  // even when the line is blank, so the script can tell an empty line from a call that reported
  // something.
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(vm::FStr, int&)>>{{"RDLINE", zep::RDLINE},
                                                                                             {"RDLINE2", zep::RDLINE2}})
    t[n] = [f](Call& c) {
      std::string l = field(1024);
      int st = 0;
      f(vm::FStr(l, 1024), st);
      c.out_text(trimmed(l));
      c.out(st);
    };
  // ZEPRDX CODE: LINE CODE
  t["ZEPRDX"] = [](Call& c) {
    int code = c.integer();
    std::string l = field(1024);
    zep::ZEPRDX(vm::FStr(l, 1024), code);
    c.out_text(trimmed(l));
    c.out(code);
  };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)()>>{{"ZEPRDL", zep::ZEPRDL},
                                                                               {"ZEPSEV", zep::ZEPSEV},
                                                                               {"ZEPECX", zep::ZEPECX},
                                                                               {"DIRTRC", zep::DIRTRC},
                                                                               {"ZEPIFU", zep::ZEPIFU},
                                                                               {"ZEPSLU", zep::ZEPSLU},
                                                                               {"ZEPSKP", zep::ZEPSKP},
                                                                               {"ZEPDPS", zep::ZEPDPS},
                                                                               {"ZEPDPP", zep::ZEPDPP}})
    t[n] = plain(f);
  t["ZEPECO"] = one_text(zep::ZEPECO);
  t["ZEPTST"] = one_text(zep::ZEPTST);
  t["ZEPWTX"] = one_text(zep::ZEPWTX);
  t["IACLIN"] = [](Call& c) {
    const std::string l = c.text();
    // The length is passed as the full size of the text, so trailing blanks the script wrote are
    // counted as part of the line.
    zep::IACLIN(l, static_cast<int>(l.size()));
  };
  t["ZEPWXY"] = [](Call& c) {
    const double x = c.num(), y = c.num();
    const int key = c.integer(), with = c.integer();
    zep::ZEPWXY(x, y, key, with);
  };
  // FLTTXT MODE "TEXT": TEXT STATUS
  t["FLTTXT"] = [](Call& c) {
    const int mode = c.integer();
    // The text may be left out, and the field is then blank. Reading it without the test would
    // take an argument that is not there, or one of another kind.
    std::string text = c.next_is_text() ? c.text() : std::string();
    // The resize does two jobs: it pads a short text with blanks to the full field, and it cuts a
    // longer one to 1024 characters. The view below relies on the string having exactly that size.
    text.resize(1024, ' ');
    int st = 0;
    zep::FLTTXT(mode, vm::FStr(text.data(), 1024), st);
    c.out_text(trimmed(text));
    c.out(st);
  };
  // FLTPNT MODE SPACE DEVICE X Y KEY STATUS: the fields and the status
  t["FLTPNT"] = [](Call& c) {
    const int mode = c.integer();
    // The values go in from variables rather than straight from the script line, so that they can
    // be put out again afterwards with whatever the call has changed in them.
    int space = c.integer(), device = c.integer();
    double x = c.num(), y = c.num();
    int key = c.integer(), st = c.integer();
    zep::FLTPNT(mode, space, device, x, y, key, st);
    // The integers are turned into doubles because the list needs one element type. The order is
    // that of the arguments without the mode, so the output of one call can be compared field by
    // field with its input.
    for (double v : {double(space), double(device), x, y, double(key), double(st)}) c.out(v);
  };
  t["FLTKEY"] = [](Call& c) {
    const int mode = c.integer();
    int keypad = c.integer(), st = 0;
    zep::FLTKEY(mode, keypad, st);
    c.out(keypad);
    c.out(st);
  };
  t["ZEPDIR"] = status_only(zep::ZEPDIR);
  t["ZEPTCN"] = status_only(zep::ZEPTCN);
  t["ZEPOKD"] = [](Call& c) {
    int st = 0;
    // The routine gives its result and its status at once. The call finishes with this statement,
    // so the status put out in the next one is the value the routine set and not the 0 from above.
    c.out(zep::ZEPOKD(c.integer(), st));
    c.out(st);
  };
  t["ADDOEX"] = [](Call& c) {
    const std::string e = c.text();
    int r = 0, st = 0;
    zep::ADDOEX(e, static_cast<int>(e.size()), r, st);
    c.out(r);
    c.out(st);
  };
  t["ZEPDTX"] = one_int(zep::ZEPDTX);
  t["ZEPVAR"] = status_only(zep::ZEPVAR);
  // ZEPRRV "LINE" MODE: LINE LENGTH STATUS
  t["ZEPRRV"] = [](Call& c) {
    std::string line = c.text();
    const int mode = c.integer();
    // The length must be taken before the resize below, because afterwards size() is 1024 for
    // every line. For "ABC" it is 3, and the field then holds those 3 characters and 1021 blanks.
    int len = static_cast<int>(std::min<std::size_t>(line.size(), 1024)), st = 0;
    line.resize(1024, ' ');
    zep::ZEPRRV(vm::FStr(line.data(), 1024), 1024, len, 1024, mode, st);
    out_text_length_status(c, head(line, len), len, st);
  };
  t["ZEPABB"] = [](Call& c) {
    std::string line = c.text();
    // As for ZEPRRV, the length is fixed before the field is padded. After the call the text is
    // cut by the length the routine left, so a line that has grown or shrunk comes out at its new
    // length.
    int len = static_cast<int>(std::min<std::size_t>(line.size(), 1024)), st = 0;
    line.resize(1024, ' ');
    zep::ZEPABB(vm::FStr(line.data(), 1024), len, st);
    out_text_length_status(c, head(line, len), len, st);
  };
  t["ZEPGVR"] = [](Call& c) {
    const std::string name = c.text();
    std::string v = field(1024);
    int len = 0;
    zep::ZEPGVR(name, vm::FStr(v, 1024), len);
    c.out_text(trimmed(v));
    c.out(len);
  };
  t["ZEPGT1"] = [](Call& c) {
    std::string tok = field(128);
    int len = 0, st = 0;
    zep::ZEPGT1(vm::FStr(tok, 128), len, st);
    out_text_length_status(c, trimmed(tok), len, st);
  };
  // The first token and its length are put out by hand, and the helper adds the second token, its
  // length and the status, which makes five results: token, length, token, length, status.
  t["ZEPGT2"] = [](Call& c) {
    std::string t1 = field(128), t2 = field(128);
    int l1 = 0, l2 = 0, st = 0;
    zep::ZEPGT2(vm::FStr(t1, 128), l1, vm::FStr(t2, 128), l2, st);
    c.out_text(trimmed(t1));
    c.out(l1);
    out_text_length_status(c, trimmed(t2), l2, st);
  };
  // SCNCHR "DELIMITER" "LINE" POSITION: POSITION TOKEN LENGTH KIND
  t["SCNCHR"] = [](Call& c) {
    const std::string d = c.text(), line = c.text();
    // The routine takes the delimiter as a single character, so an empty text has nothing to pass,
    // and a longer one would silently lose all but its first character. Both are refused instead.
    if (d.size() != 1) throw std::runtime_error("a delimiter of one character was expected");
    int pos = c.integer();
    if (pos < 1 || pos > static_cast<int>(line.size()) + 1)
      throw std::runtime_error("a position in the line was expected");
    std::string tok = field(1024);
    int len = 0, kind = 0;
    zep::SCNCHR(d[0], line, static_cast<int>(line.size()), pos, vm::FStr(tok, 1024), 1024, len, kind);
    c.out(pos);
    c.out_text(trimmed(tok));
    c.out(len);
    c.out(kind);
  };
}

// Input sources, search paths and raw lines.
void add_sources(Table& t) {
  // All of these work on the kernel's own source state and return nothing to the script. To see
  // their effect a script follows them with a routine that does give results, such as SRCRDL.
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)()>>{
           {"SRCPSH", zep::SRCPSH},
           {"SRCSPS", zep::SRCSPS},
           {"SRCSPP", zep::SRCSPP},
           {"SRCDFT", zep::SRCDFT},
           {"SRCTTY", zep::SRCTTY},
           {"SRCCSH", zep::SRCCSH},
           {"src_flush_cache_if_empty", zep::src_flush_cache_if_empty},
           {"SRCCLC", zep::SRCCLC},
           {"SRCRTN", zep::SRCRTN},
           {"SRCSTP", zep::SRCSTP},
           {"SRCTRC", zep::SRCTRC},
           {"ZEPULS", zep::ZEPULS}})
    t[n] = plain(f);
  t["SRCPOP"] = one_int(zep::SRCPOP);
  t["SRCRLS"] = one_int(zep::SRCRLS);
  t["SRCRST"] = one_int(zep::SRCRST);
  // The status goes out as a result and is not turned into an error here, so a script can try a
  // file that does not exist and look at the number. In the find, cat and run actions a non-zero
  // status ends in a message.
  t["SRCFIL"] = [](Call& c) {
    const std::string n = c.text(), a = c.text();
    int st = 0;
    zep::SRCFIL(n, a, st);
    c.out(st);
  };
  t["SRCWRC"] = [](Call& c) {
    const std::string l = c.text();
    int st = 0;
    zep::SRCWRC(l, static_cast<int>(l.size()), st);
    c.out(st);
  };
  t["SRCRDC"] = [](Call& c) {
    std::string l = field(1024);
    int len = 0, st = 0;
    zep::SRCRDC(vm::FStr(l, 1024), len, st);
    out_text_length_status(c, trimmed(l), len, st);
  };
  t["SRCMOV"] = [](Call& c) {
    int st = 0;
    zep::SRCMOV(c.integer(), st);
    c.out(st);
  };
  t["SRCDMP"] = one_text(zep::SRCDMP);
  t["SRCPTH"] = [](Call& c) {
    // The run and cat actions use kind 1 for macro files, with the directories in one text
    // separated by blanks; a script passes the same form of text here.
    const int kind = c.integer();
    const std::string text = c.text();
    int st = 0;
    zep::SRCPTH(kind, text, st);
    c.out(st);
  };
  t["SRCFND"] = [](Call& c) {
    const std::string name = c.text();
    const int kind = c.integer();
    std::string r = field(128);
    zep::SRCFND(vm::FStr(r, 128), name, kind);
    c.out_text(trimmed(r));
  };
  t["SRCWAT"] = text_status(zep::SRCWAT);
  t["SRCSTA"] = [](Call& c) {
    const std::string n = c.text(), a = c.text();
    int st = 0;
    zep::SRCSTA(n, a, st);
    c.out(st);
  };
  t["SRCGET"] = status_only(zep::SRCGET);
  t["SRCRDL"] = [](Call& c) {
    std::string l = field(1024);
    int len = 0, st = 0;
    zep::SRCRDL(vm::FStr(l, 1024), len, st);
    out_text_length_status(c, trimmed(l), len, st);
  };
  // SRCHIS "LINE": RESULT LINE LENGTH
  t["SRCHIS"] = [](Call& c) {
    std::string l = c.text();
    // The line goes in and comes back in the same field, so its length is taken, cut to 1024,
    // before the text is padded with blanks.
    int len = static_cast<int>(std::min<std::size_t>(l.size(), 1024));
    l.resize(1024, ' ');
    // The call changes the line and the length, and only its result is put out by this statement.
    // The two statements after it depend on having the call behind them.
    c.out(zep::SRCHIS(vm::FStr(l.data(), 1024), len));
    c.out_text(trimmed(l));
    c.out(len);
  };
  t["MENUGT"] = [](Call& c) {
    std::string l = field(1024);
    zep::MENUGT(vm::FStr(l, 1024));
    c.out_text(trimmed(l));
  };
  t["SRCRDW"] = [](Call& c) {
    const int unit = c.integer(), coords = c.integer();
    std::string l = field(1024);
    int len = 0, st = 0;
    zep::SRCRDW(unit, coords, vm::FStr(l, 1024), len, st);
    out_text_length_status(c, trimmed(l), len, st);
  };
  t["SRCUNC"] = [](Call& c) {
    const std::string l = c.text();
    // The length is a variable because it is the result: the text itself is constant here, and the
    // script sees how much of it the routine counts.
    int len = static_cast<int>(l.size());
    zep::SRCUNC(l, len);
    c.out(len);
  };
  // Block structure.
  t["STKPSD"] = [](Call& c) {
    // The stack word stands for the stack and may change with each push or pop, so it is put out
    // again. The script has to use the word it got back in its next call, not the one it gave.
    int s = c.integer();
    zep::STKPSD(s, c.num());
    c.out(s);
  };
  t["STKPPD"] = [](Call& c) {
    int s = c.integer();
    double v = 0;
    zep::STKPPD(s, v);
    c.out(s);
    c.out(v);
  };
  t["ZEPLOC"] = int_text_out(zep::ZEPLOC);
  t["ZEPLNX"] = status_only(zep::ZEPLNX);
}

// Macro file units and encoded files.
void add_units(Table& t) {
  // KOPEN PARENT "FILE": UNIT KIND STATUS
  t["KOPEN"] = [](Call& c) {
    const int parent = c.integer();
    const std::string name = c.text();
    // The unit, the kind and the status are all results; the script keeps the unit and passes it
    // to KREAD, KSKIP and KCLOSE. The parent comes from the script as a plain number.
    int unit = 0, kind = 0, st = 0;
    zep::KOPEN(unit, parent, name, kind, st);
    c.out(unit);
    c.out(kind);
    c.out(st);
  };
  t["KREAD"] = [](Call& c) {
    const int unit = c.integer();
    std::string l = field(1024);
    int len = 0, st = 0;
    zep::KREAD(unit, vm::FStr(l, 1024), len, st);
    out_text_length_status(c, trimmed(l), len, st);
  };
  t["KSKIP"] = [](Call& c) {
    const int unit = c.integer(), count = c.integer();
    // A skip goes forward only, so a negative count is refused before it reaches the kernel. A
    // count of 0 is allowed and passed on.
    if (count < 0) throw std::runtime_error("a count of 0 or more was expected");
    int st = 0;
    zep::KSKIP(unit, count, st);
    c.out(st);
  };
  t["KLOC"] = int_text_out(zep::KLOC);
  t["KREWND"] = one_int(zep::KREWND);
  t["KCLOSE"] = one_int(zep::KCLOSE);
  t["KREMOV"] = one_int(zep::KREMOV);
  t["KFLSDR"] = [](Call& c) {
    const std::string name = c.text();
    int stamp = 0, st = 0;
    zep::KFLSDR(name, stamp, st);
    c.out(stamp);
    c.out(st);
  };
  t["kfopen"] = [](Call& c) {
    const std::string name = c.text();
    int st = 0;
    zep::kfopen(loader_file(), name, st);
    c.out(st);
  };
  t["kfclose"] = [](Call&) { zep::kfclose(loader_file()); };
  t["kfgets"] = [](Call& c) {
    const int size = c.integer();
    // The size is both the width of the field and the limit given to the reader, so it is bounded
    // before the field is made. The least value, 2, leaves room for one character and an end mark.
    if (size < 2 || size > 4096) throw std::runtime_error("a size of 2 to 4096 was expected");
    std::string b = field(size);
    int st = -1;
    // The handle is empty until a kfopen has succeeded, so it is tested first. A script that reads
    // too early gets an error with a hint instead of a read through an empty handle.
    if (loader_file()) zep::kfgets(loader_file(), vm::FStr(b, size), size, st);
    else throw std::runtime_error("no file is open (kfopen)");
    c.out_text(trimmed(b));
    c.out(st);
  };
  // ENCENC KIND "LINE": LINE LENGTH (ENCDEC the same)
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(const int&, vm::FStr, int&)>>{
           {"ENCENC", zep::ENCENC}, {"ENCDEC", zep::ENCDEC}})
    t[n] = [f](Call& c) {
      const int kind = c.integer();
      std::string l = c.text();
      // At most 1024 characters of the line are used, but the field is 1031 wide, as it is in the
      // decode action. The routine changes the text in place and may change the length, so the
      // length is put out as well and decides how much of the field is shown.
      int len = static_cast<int>(std::min<std::size_t>(l.size(), 1024));
      l.resize(1031, ' ');
      f(kind, vm::FStr(l.data(), 1031), len);
      c.out_text(head(l, len));
      c.out(len);
    };
  t["ENCFIL"] = [](Call& c) {
    const std::string in = c.text(), out = c.text(), header = c.text();
    int st = 0;
    // The encode action reads the status as follows: 0 is success, -1 an input that cannot be
    // opened, -2 an output that cannot be created, and other values an error while reading.
    zep::ENCFIL(in, out, header, st);
    c.out(st);
  };
  t["ENCCHK"] = [](Call& c) {
    const std::string name = c.text();
    std::string comment = field(zep::kEncodedHeader);
    int st = 0;
    zep::ENCCHK(name, vm::FStr(comment, zep::kEncodedHeader), st);
    c.out_text(trimmed(comment));
    c.out(st);
  };
  t["ENCOPN"] = [](Call& c) {
    const std::string name = c.text();
    const int mode = c.integer(), unit = c.integer();
    int kind = 0, st = 0;
    // A kind of 0 with status 0 means a plain file: the find action prints it as such, and decode
    // refuses it. The two numbers are therefore only meaningful together, and both are put out.
    zep::ENCOPN(name, mode, unit, kind, st);
    c.out(kind);
    c.out(st);
  };
  t["ENCRWD"] = one_int(zep::ENCRWD);
  t["ZEPOKT"] = [](Call& c) {
    int st = 0;
    c.out(zep::ZEPOKT(st) ? 1 : 0);
    c.out(st);
  };
}

// Threads.
void add_threads(Table& t) {
  t["THRNAM"] = [](Call& c) {
    const std::string name = c.text();
    std::string fin = field(32);
    int slot = 0, st = 0;
    zep::THRNAM(name, vm::FStr(fin, 32), slot, st);
    // The helper is used here for its order of output, not for a length: the results are the name,
    // the slot and the status.
    out_text_length_status(c, trimmed(fin), slot, st);
  };
  t["THRNEW"] = [](Call& c) {
    std::string name = c.text();
    // The name is read and written in the same field of 32 characters. A shorter name is padded
    // with blanks and a longer one cut, so of 40 characters the last 8 are dropped; the name put
    // out is the one the routine settled on.
    name.resize(32, ' ');
    int st = 0;
    zep::THRNEW(vm::FStr(name.data(), 32), st);
    c.out_text(trimmed(name));
    c.out(st);
  };
  t["THRCRE"] = text_status(zep::THRCRE);
  t["THRCSH"] = one_text(zep::THRCSH);
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)()>>{{"THRINI", zep::THRINI},
                                                                               {"THRTTY", zep::THRTTY},
                                                                               {"THRIAC", zep::THRIAC},
                                                                               {"THRSAV", zep::THRSAV},
                                                                               {"THRPSH", zep::THRPSH},
                                                                               {"THRPOP", zep::THRPOP},
                                                                               {"THRFND", zep::THRFND},
                                                                               {"THRABO", zep::THRABO},
                                                                               {"THRFCA", zep::THRFCA},
                                                                               {"THRRMN", zep::THRRMN},
                                                                               {"THRDMP", zep::THRDMP}})
    t[n] = plain(f);
  t["THRCTX"] = one_int(zep::THRCTX);
  t["THRTYP"] = [](Call& c) {
    const int type = c.integer(), id = c.integer();
    zep::THRTYP(type, id);
  };
  t["THRMEN"] = one_int(zep::THRMEN);
  t["THRCUR"] = [](Call& c) { c.out(zep::THRCUR()); };
  t["THRMAX"] = [](Call& c) { c.out(zep::THRMAX()); };
  t["THRLOK"] = [](Call& c) {
    // The name is a temporary, which lives until the call has returned; the slot outlives it
    // because it is declared outside. It starts at 0, so that is what the script sees if the
    // routine leaves it alone.
    int slot = 0;
    zep::THRLOK(c.text(), slot);
    c.out(slot);
  };
  t["THRSMG"] = [](Call& c) {
    int id = 0;
    zep::THRSMG(c.text(), id);
    c.out(id);
  };
  t["THRUID"] = int_in_out(zep::THRUID);
  t["THRKIL"] = one_int(zep::THRKIL);
  t["THRDEL"] = text_status(zep::THRDEL);
  t["THRREM"] = one_int(zep::THRREM);
  t["THRFOK"] = [](Call& c) {
    const int code = c.integer();
    const std::string name = c.text();
    zep::THRFOK(code, name, c.integer());
  };
  t["THRMDL"] = [](Call& c) {
    const int code = c.integer(), slot = c.integer();
    zep::THRMDL(code, slot);
  };
  t["THRSYN"] = [](Call& c) {
    const std::string name = c.text();
    zep::THRSYN(name, c.integer());
  };
  // THRORD ID COUNT [IDS]: [IDS] [UIDS] then the names
  t["THRORD"] = [](Call& c) {
    const int id = c.integer(), count = c.integer();
    // The check has to come before the casts to size_t below, where a negative count would turn
    // into a huge one. The upper limit also keeps the product 32 * (count + 1) small, at most
    // 32032.
    if (count < 0 || count > 1000) throw std::runtime_error("a count of 0 to 1000 was expected");
    std::vector<int> ids = ints_of(c, static_cast<std::size_t>(count), "THRORD");
    // One element more than needed, so that a count of 0 still gives the routine a pointer to real
    // storage. The names field below has a spare place for the same effect.
    std::vector<int> uids(static_cast<std::size_t>(count) + 1, 0);
    std::string names = field(32 * (count + 1));
    zep::THRORD(id, count, ids.data(), names.data(), uids.data());
    // The script may have given more ids than the count, and ints_of returns them all. Cutting
    // both arrays to the count keeps the surplus and the spare element out of the results.
    ids.resize(static_cast<std::size_t>(count));
    uids.resize(static_cast<std::size_t>(count));
    c.out_array(ids);
    c.out_array(uids);
    // The names lie one after another without separators, 32 characters each: name 0 is at 0 to
    // 31, name 2 at 64 to 95. The width here must equal the one used for the size of the field.
    for (int k = 0; k < count; ++k) c.out_text(trimmed(names.substr(static_cast<std::size_t>(k) * 32, 32)));
  };
}

// Variables, the string pool and the internal stacks.
void add_variables(Table& t) {
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)()>>{{"SYMINI", zep::SYMINI},
                                                                               {"SYMDMP", zep::SYMDMP},
                                                                               {"SYMFRE", zep::SYMFRE},
                                                                               {"strini", zep::strini},
                                                                               {"strfre", zep::strfre},
                                                                               {"strdmp", zep::strdmp},
                                                                               {"strlod", zep::strlod},
                                                                               {"strlst", zep::strlst},
                                                                               {"strsnd", zep::strsnd},
                                                                               {"strrcv", zep::strrcv}})
    t[n] = plain(f);
  t["SYMSET"] = [](Call& c) {
    const std::string n = c.text(), v = c.text();
    // The length is passed apart from the value, so an empty value is set with length 0, and
    // trailing blanks count as part of it.
    c.out(zep::SYMSET(n, v, static_cast<int>(v.size())));
  };
  t["SYMGET"] = [](Call& c) {
    int h = 0;
    zep::SYMGET(c.text(), h);
    c.out(h);
  };
  t["SYMVAL"] = [](Call& c) {
    const std::string n = c.text();
    std::string v = field(zep::kValueMax);
    int len = 0, found = 0;
    zep::SYMVAL(n, vm::FStr(v, zep::kValueMax), len, found);
    // The text is cut by the reported length rather than trimmed, so blanks at the end of a value
    // are kept. The found flag is needed beside it, because an empty value and an undefined
    // variable both give a text without characters.
    c.out_text(head(v, len));
    c.out(len);
    c.out(found);
  };
  t["SYMDEL"] = text_status(zep::SYMDEL);
  t["SYMLST"] = one_int(zep::SYMLST);
  t["SYMSHW"] = one_text(zep::SYMSHW);
  t["SYMSAV"] = [](Call& c) {
    const int scope = c.integer();
    const std::string p = c.text(), tm = c.text(), f = c.text();
    // The save action turns "-" into a blank pattern or file; here the script writes "" itself,
    // and a "-" is passed on as it stands.
    zep::SYMSAV(scope, p, tm, f);
  };
  t["SYMLOC"] = one_int(zep::SYMLOC);
  t["SYMCTX"] = int_out(zep::SYMCTX);
  t["SYMNLC"] = int_out(zep::SYMNLC);
  t["SYMNGL"] = int_out(zep::SYMNGL);
  t["RSVTOK"] = [](Call& c) {
    std::string tok = field(8);
    int len = 0, h = 0;
    zep::RSVTOK(vm::FStr(tok, 8), len, h);
    c.out_text(trimmed(tok));
    c.out(len);
    c.out(h);
  };
  t["RSVHDL"] = [](Call& c) {
    const std::string tok = c.text();
    int h = 0;
    zep::RSVHDL(tok, static_cast<int>(tok.size()), h);
    c.out(h);
  };
  t["symsetC"] = [](Call& c) {
    const std::string n = c.text(), v = c.text();
    c.out(zep::symsetC(n.c_str(), v.c_str(), static_cast<int>(v.size())));
  };
  t["symdelC"] = [](Call& c) {
    int st = 0;
    zep::symdelC(c.text().c_str(), st);
    c.out(st);
  };
  t["symgetC"] = [](Call& c) {
    int h = 0;
    zep::symgetC(c.text().c_str(), h);
    c.out(h);
  };
  t["symvalC"] = [](Call& c) {
    const std::string n = c.text();
    // One character more than the longest value, so that a value of full length still has its
    // closing NUL. The text is read up to the first NUL, while SYMVAL goes by the length.
    std::vector<char> v(zep::kValueMax + 1, '\0');
    int len = 0, found = 0;
    zep::symvalC(n.c_str(), v.data(), len, found);
    c.out_text(c_text(v));
    c.out(len);
    c.out(found);
  };
  t["symsavC"] = [](Call& c) {
    const int scope = c.integer();
    const std::string p = c.text(), tm = c.text(), f = c.text();
    zep::symsavC(scope, p.c_str(), tm.c_str(), f.c_str());
  };
  t["symshwC"] = [](Call& c) { zep::symshwC(c.text().c_str()); };
  t["rsvtokC"] = [](Call& c) {
    char tok[16] = {};
    int len = 0, h = 0;
    zep::rsvtokC(tok, len, h);
    c.out_text(tok);
    c.out(len);
    c.out(h);
  };
  t["rsvhdlC"] = [](Call& c) {
    const std::string tok = c.text();
    int h = 0;
    zep::rsvhdlC(tok.c_str(), static_cast<int>(tok.size()), h);
    c.out(h);
  };
  // The string pool.
  t["strnew"] = int_out(zep::strnew);
  // The handle comes from an earlier strnew or strmak line. The length is that of the whole text,
  // so an empty text stores a string of length 0.
  t["strput"] = [](Call& c) {
    const int h = c.integer();
    const std::string text = c.text();
    zep::strput(h, text, static_cast<int>(text.size()));
  };
  t["strmak"] = [](Call& c) {
    const std::string text = c.text();
    c.out(zep::strmak(text, static_cast<int>(text.size())));
  };
  // strget HANDLE WIDTH: TEXT LENGTH
  t["strget"] = [](Call& c) {
    const int h = c.integer(), w = c.integer();
    // The width is the script's choice, to see how a string comes out of a narrow field, and it is
    // bounded because it becomes an allocation.
    if (w < 1 || w > 65536) throw std::runtime_error("a buffer width of 1 to 65536 was expected");
    std::string b = field(w);
    int len = 0;
    zep::strget(h, vm::FStr(b, w), len);
    c.out_text(head(b, len));
    c.out(len);
  };
  t["strqln"] = int_result(zep::strqln);
  t["strcph"] = [](Call& c) {
    const int a = c.integer(), b = c.integer();
    zep::strcph(a, b);
  };
  t["strapp"] = [](Call& c) {
    const int a = c.integer(), b = c.integer();
    zep::strapp(a, b);
  };
  t["strblk"] = one_int(zep::strblk);
  t["strqbl"] = [](Call& c) { c.out(zep::strqbl(c.integer()) ? 1 : 0); };
  t["strrel"] = one_int(zep::strrel);
  t["strputC"] = [](Call& c) {
    const int h = c.integer();
    const std::string text = c.text();
    zep::strputC(h, text.c_str(), static_cast<int>(text.size()));
  };
  t["strgetC"] = [](Call& c) {
    const int h = c.integer(), w = c.integer();
    if (w < 1 || w > 65536) throw std::runtime_error("a buffer length of 1 to 65536 was expected");
    // The extra character stays NUL when the string fills all w places, which c_text needs to find
    // the end. A string with a NUL inside shows up as a text shorter than the length put out after
    // it; strget, which cuts by length, does not stop there.
    std::vector<char> b(static_cast<std::size_t>(w) + 1, '\0');
    int len = 0;
    zep::strgetC(h, b.data(), len, w);
    c.out_text(c_text(b));
    c.out(len);
  };
  t["strmakC"] = [](Call& c) {
    const std::string text = c.text();
    c.out(zep::strmakC(text.c_str(), static_cast<int>(text.size())));
  };
  // ZEPCRV "LINE" TOLERATE: LINE LENGTH STATUS
  t["ZEPCRV"] = [](Call& c) {
    std::string l = c.text();
    const int tolerate = c.integer();
    // The length is cut to the width of the field before the padding, so a line of 1500 characters
    // goes in as 1024, and a short one keeps its own length.
    int len = static_cast<int>(std::min<std::size_t>(l.size(), 1024)), st = 0;
    l.resize(1024, ' ');
    zep::ZEPCRV(vm::FStr(l.data(), 1024), len, tolerate, st);
    out_text_length_status(c, head(l, len), len, st);
  };
  // Internal stacks: the stack word goes in and comes back.
  t["STKPSH"] = [](Call& c) {
    // A word of 0 starts a new stack, as the spill action shows: it pushes 1, 2, 3 from a word of
    // 0 and expects 3, 2, 1 back. The word is read before the value because it comes first on the
    // script line.
    int s = c.integer();
    zep::STKPSH(s, c.integer());
    c.out(s);
  };
  t["STKPOP"] = [](Call& c) {
    int s = c.integer(), v = 0;
    zep::STKPOP(s, v);
    c.out(s);
    c.out(v);
  };
  t["STKTOP"] = int_in_out(zep::STKTOP);
  t["STKSIZ"] = int_result(zep::STKSIZ);
  t["STKSCN"] = [](Call& c) {
    const int s = c.integer(), d = c.integer();
    int p = 0;
    zep::STKSCN(s, d, p);
    c.out(p);
  };
  t["STKNXT"] = [](Call& c) {
    // The position goes in and comes back, so a script can walk a stack by giving each call the
    // position from the one before. The stack word itself is constant, and the walk leaves it as
    // it is.
    const int s = c.integer();
    int p = c.integer(), v = 0;
    zep::STKNXT(s, p, v);
    c.out(p);
    c.out(v);
  };
  t["STKFRE"] = [](Call& c) {
    int s = c.integer();
    zep::STKFRE(s);
    c.out(s);
  };
  t["STKEMP"] = [](Call& c) {
    int flag = 0;
    // The routine reports in two ways, by its return value and by the flag, and both are put out,
    // so a script can check that they agree.
    c.out(zep::STKEMP(c.integer(), flag) ? 1 : 0);
    c.out(flag);
  };
  t["STKDMP"] = [](Call& c) {
    const std::string n = c.text();
    zep::STKDMP(n, c.integer());
  };
  t["CLRWRD"] = [](Call& c) {
    int w = c.integer();
    zep::CLRWRD(w);
    c.out(w);
  };
}

// Screen menus and the message window.
void add_screen(Table& t) {
  // SMGMNI "FILE" "OWNER" KIND UNIT: ID STATUS
  t["SMGMNI"] = [](Call& c) {
    const std::string file = c.text(), owner = c.text();
    const int kind = c.integer();
    int id = 0, st = 0;
    zep::SMGMNI(id, file, owner, kind, st);
    c.out(id);
    c.out(st);
  };
  t["SMGMNE"] = [](Call& c) {
    const int id = c.integer(), flag = c.integer();
    zep::SMGMNE(id, flag);
  };
  // SMGMNA [7 positions] [3 sizes] "STRIPE": STATUS
  t["SMGMNA"] = [](Call& c) {
    // The two arrays are kept in variables because only their addresses are passed. The routine
    // cannot see how long they are; the counts 7 and 3 checked by ints_of are the sizes it relies
    // on.
    const std::vector<int> pos = ints_of(c, 7, "SMGMNA positions");
    const std::vector<int> size = ints_of(c, 3, "SMGMNA sizes");
    const std::string stripe = c.text();
    int st = 0;
    zep::SMGMNA(pos.data(), size.data(), stripe, st);
    c.out(st);
  };
  // SMGMNG COUNT [IDS]: PICKED ACTION LENGTH STATUS
  t["SMGMNG"] = [](Call& c) {
    const int count = c.integer();
    if (count < 0 || count > 1000) throw std::runtime_error("a count of 0 to 1000 was expected");
    // The array may be longer than the count but not shorter. The routine goes by the count, so
    // the surplus has no effect.
    const std::vector<int> ids = ints_of(c, static_cast<std::size_t>(count), "SMGMNG");
    std::string a = field(1024);
    int picked = 0, len = 0, st = 0;
    zep::SMGMNG(count, ids.data(), picked, vm::FStr(a, 1024), len, st);
    c.out(picked);
    out_text_length_status(c, trimmed(a), len, st);
  };
  // SM2MNG COUNT [IDS]: PICKED ACTION LENGTH STATUS (the screen-menu
  // manager's own wait)
  t["SM2MNG"] = [](Call& c) {
    const int count = c.integer();
    if (count < 0 || count > 1000) throw std::runtime_error("a count of 0 to 1000 was expected");
    const std::vector<int> ids = ints_of(c, static_cast<std::size_t>(count), "SM2MNG");
    // The action field is 256 characters here and 1024 in SMGMNG, so the same menu entry can come
    // out at a different length from the two waits.
    std::string a = field(256);
    int picked = 0, len = 0, st = 0;
    zep::SM2MNG(count, ids.data(), picked, vm::FStr(a, 256), len, st);
    c.out(picked);
    out_text_length_status(c, trimmed(a), len, st);
  };
  // SRCMEN "FILE" TYPE [3 sizes] [7 positions] "NAME" "STRIPE" "PIN": TYPE
  // STATUS (the menu made the current input source)
  t["SRCMEN"] = [](Call& c) {
    const std::string file = c.text();
    int type = c.integer();
    const std::vector<int> size = ints_of(c, 3, "SRCMEN sizes");
    const std::vector<int> place = ints_of(c, 7, "SRCMEN positions");
    const std::string name = c.text(), stripe = c.text(), pin = c.text();
    // The request holds bare pointers into size and place, so these vectors and the texts above
    // must stay unchanged and in scope until SRCMEN returns. That is why they are variables and
    // not read while the request is filled.
    zep::MenuSourceRequest r;
    r.file = file;
    r.size = size.data();
    r.placement = place.data();
    r.name = name;
    r.stripe = stripe;
    r.pin = pin;
    int st = 0;
    // The type is passed as a variable and put out afterwards, so the script sees whether the
    // routine replaced the type it asked for.
    zep::SRCMEN(r, type, st);
    c.out(type);
    c.out(st);
  };
  // SMGPOP COUNT WIDTH FLAGS [4 positions] "PROMPT": PICK, over the
  // chooser's list; SMGPOA "TEXT"... FLAGS [4 positions] "TITLE": PICK, the
  // texts put in the list first
  t["SMGPOP"] = [](Call& c) {
    const int count = c.integer(), width = c.integer(), flags = c.integer();
    // Four numbers are needed; further ones are ignored, as just the first four are put into the
    // position.
    const std::vector<int> p = ints_of(c, 4, "SMGPOP position");
    const std::string prompt = c.text();
    int pick = 0;
    zep::SMGPOP(count, width, flags, {p[0], p[1], p[2], p[3]}, prompt, pick);
    c.out(pick);
  };
  // SM2POP COUNT FLAGS [4 positions] "TITLE": PICK, the screen's own list
  t["SM2POP"] = [](Call& c) {
    const int count = c.integer(), flags = c.integer();
    const std::vector<int> p = ints_of(c, 4, "SM2POP position");
    const std::string title = c.text();
    int pick = 0;
    zep::SM2POP(count, flags, {p[0], p[1], p[2], p[3]}, title, pick);
    c.out(pick);
  };
  t["SMGPOA"] = [](Call& c) {
    // The texts have no count on the script line: reading goes on until the next argument is not a
    // text. That works because the flags, a number, stand between the entries and the title.
    std::vector<std::string> texts;
    while (c.next_is_text()) texts.push_back(c.text());
    const int flags = c.integer();
    const std::vector<int> p = ints_of(c, 4, "SMGPOA position");
    const std::string title = c.text();
    // element k of the list at index k
    std::vector<const char*> at(texts.size() + 1, nullptr);
    // The pointers are taken after the last text has been read, since a growing vector moves its
    // strings. Entries count from 1: three texts fill at[1] to at[3] of four elements, at[0] stays
    // null, and the count passed is 3.
    for (std::size_t k = 0; k < texts.size(); ++k) at[k + 1] = texts[k].c_str();
    int pick = 0;
    zep::SMGPOA(at.data(), static_cast<int>(texts.size()), flags, {p[0], p[1], p[2], p[3]}, title, pick);
    c.out(pick);
  };
  t["SMGQON"] = [](Call& c) { c.out(zep::SMGQON(c.integer()) ? 1 : 0); };
  t["SMGSYN"] = one_int(zep::SMGSYN);
  t["VALSMG"] = int_result(zep::VALSMG);
  t["VALSM2"] = int_result(zep::VALSM2);
  t["VALSMC"] = [](Call& c) {
    std::string f = field(128);
    zep::VALSMC(vm::FStr(f, 128), c.integer());
    c.out_text(trimmed(f));
  };
  // Each routine of the screen's class and its step for class 2 (SM2...),
  // the same arguments.
  using Check = void (*)(const int&, const int&, const int&, const int&, int&);
  for (auto [n, f] :
       std::initializer_list<std::pair<const char*, Check>>{{"SMGCHK", zep::SMGCHK}, {"SM2CHK", zep::SM2CHK}})
    t[n] = [f](Call& c) {
      // The four numbers are read as one group and truncated to integers one by one, because the
      // routine takes integers.
      const std::vector<double> v = c.numbers(4);
      int st = 0;
      f(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]), st);
      c.out(st);
    };
  t["SMGBIG"] = int_out(zep::SMGBIG);
  t["SM2BIG"] = int_out(zep::SM2BIG);
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(const int&, int&)>>{{"SMGWEE", zep::SMGWEE},
                                                                                               {"SM2WEE", zep::SM2WEE}})
    t[n] = [f](Call& c) {
      // The first number is passed on to the routine but not reported, and the script has to give
      // it all the same; without it the number of lines would be read from the wrong place.
      const int ignored = c.integer();
      int lines = c.integer();
      f(ignored, lines);
      c.out(lines);
    };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)()>>{{"SMGHIH", zep::SMGHIH},
                                                                               {"SM2HIH", zep::SM2HIH},
                                                                               {"SMGLOW", zep::SMGLOW},
                                                                               {"SM2LOW", zep::SM2LOW},
                                                                               {"SMGTXE", zep::SMGTXE},
                                                                               {"SM2TXE", zep::SM2TXE}})
    t[n] = plain(f);
  using Open = void (*)(const int(&)[5], int&);
  for (auto [n, f] :
       std::initializer_list<std::pair<const char*, Open>>{{"SMGTXI", zep::SMGTXI}, {"SM2TXI", zep::SM2TXI}})
    t[n] = [f, n](Call& c) {
      // Here the name n is captured too, so the error for a short array names the routine the
      // script called, SMGTXI or SM2TXI.
      const std::vector<int> v = ints_of(c, 5, n);
      // The routine asks for a reference to an array of exactly five integers, which a vector
      // cannot provide, so the values are copied. Numbers after the fifth are dropped.
      const int values[5] = {v[0], v[1], v[2], v[3], v[4]};
      int st = 0;
      f(values, st);
      c.out(st);
    };
  t["SMGTXT"] = text_status(zep::SMGTXT);
  t["SM2TXT"] = text_status(zep::SM2TXT);
  // SMGFIL and SM2FIL "FILE" UNIT WINDOW: STATUS
  using Show = void (*)(vm::CFStr, const int&, const int&, int&);
  for (auto [n, f] :
       std::initializer_list<std::pair<const char*, Show>>{{"SMGFIL", zep::SMGFIL}, {"SM2FIL", zep::SM2FIL}})
    t[n] = [f](Call& c) {
      const std::string file = c.text();
      const int unit = c.integer(), window = c.integer();
      int st = 0;
      f(file, unit, window, st);
      c.out(st);
    };
}

}  // namespace

// The table is built once, at the first call, and lives until the program ends, so the address
// taken in run stays valid. The groups fill one map by name: a name entered twice would keep the
// later entry without any warning.
const Table& kernel_routines() {
  static const Table table = [] {
    Table t;
    add_life_cycle(t);
    add_entries(t);
    add_bindings(t);
    add_reader(t);
    add_sources(t);
    add_units(t);
    add_threads(t);
    add_variables(t);
    add_screen(t);
    return t;
  }();
  // This returns a reference and not a copy; the caller takes its address, which would be
  // impossible with a temporary.
  return table;
}

// Called by the run action after ZEPINI has started the kernel, so the script begins on a running
// kernel. The value returned becomes the exit code of the command, and ZEPQIT follows in the
// caller.
int run(const std::string& path) {
  // As a program's start-up does: the kernel's entries are registered with
  // the base library, so the bindings that reach them through it work.
  int st = 0;
  zep::ZEPREG(st);
  // The script can name routines from two tables, the kernel's and the library's, which are passed
  // by address and not copied.
  return gkscript::run_file(path, "zep run", {&kernel_routines(), &library_routines()});
}

}  // namespace vokdev::zep_script
