// "vokdev zep run --routines SCRIPT": the directives' report blocks and
// handlers and the function library's routines by their names
// (zep_run.hpp). An option parser keeps what it parsed for the dialogue
// routine of its chooser on a later line (FUNASY, then FUNSYM).
#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "zep/choosers.hpp"
#include "zep/functions.hpp"
#include "zep/menus.hpp"
#include "zep/reports.hpp"
#include "zep/scratch.hpp"
#include "zep/services.hpp"
#include "zep/show.hpp"
#include "zep/smgsys.hpp"
#include "zep/state_transfer.hpp"
#include "zep/workers.hpp"
#include "zep_run.hpp"

namespace vokdev::zep_script {
namespace {

using Status = void (*)(int&);

// PopupPosition is copied through its iterators into a plain vector of ints, the form out_array
// takes, so a position prints as one bracketed group and not as separate numbers.
void out_position(Call& c, const zep::PopupPosition& p) { c.out_array(std::vector<int>(p.begin(), p.end())); }

// NAME "ARG"...: STATUS and the parsed options (kept for the dialogue).
template <class O, class Show>
Routine parser(void (*f)(std::span<const std::string>, O&, int&), Show show) {
  // The routine pointer and the printer are captured by value because the returned Routine sits in
  // the table long after parser has returned.
  return [f, show](Call& c) {
    const std::vector<std::string> args = rest_texts(c);
    // A fresh O for each run: options of an earlier line cannot leak into this parse, since the
    // kept copy is written afterwards and is not read here.
    O o;
    int st = 0;
    f(args, o, st);
    // There is one slot per option type, and it is overwritten whatever the status. After a parse
    // that fails, the dialogue on a later line sees that parse's options, not those of the last
    // good one.
    kept_options<O>() = o;
    // The status goes out first and the options follow even when it reports an error, so the shape
    // of the output does not depend on success.
    c.out(st);
    show(c, o);
  };
}
// NAME: RESULT STATUS, the dialogue over the options parsed last.
template <class O>
Routine dialogue(void (*f)(const O&, std::string&, int&)) {
  // The options come from the slot of type O, so the line has no arguments of its own. A parser of
  // the same O must have run earlier in the script; options parsed for another chooser type do not
  // count.
  return [f](Call& c) {
    std::string r;
    int st = 0;
    f(kept_options<O>(), r, st);
    c.out_text(r);
    c.out(st);
  };
}
// NAME: COUNT WIDTH STATUS of a lister.
template <class F>
Routine lister(F f) {
  // F receives the Call itself and reads its own arguments, which lets listers with quite
  // different parameters share this wrapper. Count, width and status start at 0 and print as 0 if
  // F leaves them alone.
  return [f](Call& c) {
    int count = 0, width = 0, st = 0;
    f(c, count, width, st);
    c.out(count);
    c.out(width);
    c.out(st);
  };
}

// The scratch list of the scratch_ lines.
zep::ScratchList& scratch() {
  // A function-local static, built at the first call and alive until the program ends. That is
  // what lets scratch_alloc, scratch_strdup and scratch_free on separate script lines work on the
  // same list.
  static zep::ScratchList l;
  return l;
}

// The report blocks of &DESCRIBE and the menu key.
void add_reports(Table& t) {
  t["ZEPGCM"] = [](Call& c) {
    const std::string name = c.text();
    // The buffer's size, the FStr length and the length argument must all stay 1024: the routine
    // writes through the FStr straight into v.
    std::string v = field(1024);
    int len = 0, found = 0;
    zep::ZEPGCM(name, vm::FStr(v, 1024), 1024, len, found);
    // The text is taken from the buffer without using len, and len is printed as the routine
    // reported it, so the script sees both independently. zep_next_token differs: it cuts its text
    // by the returned length.
    c.out_text(trimmed(v));
    c.out(len);
    c.out(found);
  };
  // SMGMKY CODE "KEY": KEY
  t["SMGMKY"] = [](Call& c) {
    const int code = c.integer();
    // KEY may be left out. A missing key and an empty one both become a single blank, so the
    // routine gets at least one character to read or replace and never a zero-length FStr.
    std::string key = c.next_is_text() ? c.text() : std::string(" ");
    if (key.empty()) key = " ";
    zep::SMGMKY(code, vm::FStr(key.data(), static_cast<int>(key.size())));
    // A longer key is handed over whole, but just its first character is printed: "AB" goes in as
    // two characters and one comes out.
    c.out_text(key.substr(0, 1));
  };
  // Differs from SMGMKY in passing one char instead of a text: "AB" is cut to 'A' before the call,
  // and a missing or empty key becomes a blank. The variable is printed after the call, so a
  // replaced key shows.
  t["SM2MKY"] = [](Call& c) {
    const int code = c.integer();
    const std::string key = c.next_is_text() ? c.text() : std::string(" ");
    char k = key.empty() ? ' ' : key[0];
    zep::SM2MKY(code, k);
    c.out_text(std::string(1, k));
  };
  // The pair type is spelled out so that every function name converts to the same pointer type.
  // The loop variable n, f is a copy, and each lambda captures its own f, so nothing refers to the
  // list once the loop is over. Capturing a structured binding this way needs C++20.
  for (auto [n, f] :
       std::initializer_list<std::pair<const char*, void (*)(vm::CFStr, const int&, int&)>>{{"RPTCOV", zep::RPTCOV},
                                                                                            {"RPTGRD", zep::RPTGRD},
                                                                                            {"RPTSTK", zep::RPTSTK},
                                                                                            {"RPTTIN", zep::RPTTIN},
                                                                                            {"RPTIMG", zep::RPTIMG}})
    t[n] = [f](Call& c) {
      // Name and flag are read in statements of their own. C++ leaves the evaluation order of
      // function arguments open, so two reads inside one call could take the script's words in the
      // wrong order. The same pattern recurs throughout these tables.
      const std::string name = c.text();
      const int flag = c.integer();
      int st = 0;
      f(name, flag, st);
      c.out(st);
    };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, int (*)(const int&)>>{{"RPTINT", zep::RPTINT},
                                                                                        {"RPGINT", zep::RPGINT},
                                                                                        {"RPKINT", zep::RPKINT},
                                                                                        {"RTIINT", zep::RTIINT},
                                                                                        {"RPIINT", zep::RPIINT}})
    t[n] = int_result(f);
  // The double-valued routines need a second list because an initializer_list holds one function
  // pointer type; int_result accepts either return type.
  for (auto [n, f] : std::initializer_list<std::pair<const char*, double (*)(const int&)>>{{"RPTDBL", zep::RPTDBL},
                                                                                           {"RPGDBL", zep::RPGDBL},
                                                                                           {"RPKDBL", zep::RPKDBL},
                                                                                           {"RTIDBL", zep::RTIDBL},
                                                                                           {"RPIDBL", zep::RPIDBL}})
    t[n] = int_result(f);
  t["RTIRL"] = int_result(zep::RTIRL);
  // RPTCHR CODE: TEXT (the routine takes TEXT, CODE; the text is the output)
  for (auto [n, f, w] : std::initializer_list<std::tuple<const char*, void (*)(vm::FStr, const int&), int>>{
           {"RPTCHR", zep::RPTCHR, 128},
           {"RPTCH2", zep::RPTCH2, 1024},
           {"RPGCHR", zep::RPGCHR, 128},
           {"RPKCHR", zep::RPKCHR, 128},
           {"RTICHR", zep::RTICHR, 128},
           {"RPICHR", zep::RPICHR, 128},
           {"RPPCHR", zep::RPPCHR, 1024}})
    t[n] = [f, w](Call& c) {
      const int code = c.integer();
      // w sizes both the buffer and the FStr over it, so the two cannot drift apart. A routine
      // that produces longer text needs its own width in the list, as RPTCH2 has with 1024 where
      // RPTCHR has 128.
      std::string b = field(w);
      f(vm::FStr(b, w), code);
      c.out_text(trimmed(b));
    };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, int (*)()>>{{"RPTDSC", zep::RPTDSC},
                                                                              {"RPGDSC", zep::RPGDSC},
                                                                              {"RPKDSC", zep::RPKDSC},
                                                                              {"RTIDSC", zep::RTIDSC},
                                                                              {"RPIDSC", zep::RPIDSC},
                                                                              {"RPPDSC", zep::RPPDSC}})
    t[n] = [f](Call& c) { c.out(f()); };
  // RPPGET "NAME" KIND: STATUS
  t["RPPGET"] = [](Call& c) {
    const std::string name = c.text();
    const int kind = c.integer();
    int st = 0;
    zep::RPPGET(name, kind, st);
    c.out(st);
  };
  // STKDSD "NAME": TYPE [CELL] [ROWS COLUMNS] [BOX] LAYERS BYTES STATUS;
  // stack_describe the same with its result in place of the status.
  auto stack_values = [](Call& c, bool fixed) {
    // Both names run through this one body, so their output has the same seven items in the same
    // order and a script can compare them directly. All locals start at zero, which is what prints
    // for values a failing call does not set.
    const std::string name = c.text();
    int type = 0, rc[2] = {0, 0}, layers = 0, bytes = 0, st = 0;
    double cell[2] = {0, 0}, box[4] = {0, 0, 0, 0};
    // The two differ in how the status arrives: STKDSD fills st as its last argument,
    // stack_describe returns it. The other arguments are the same variables in the same order.
    if (fixed) zep::STKDSD(name, type, cell, rc, box, layers, bytes, st);
    else st = zep::stack_describe(name, type, cell, rc, box, layers, bytes);
    c.out(type);
    c.out_array(std::vector<double>(cell, cell + 2));
    c.out_array(std::vector<int>(rc, rc + 2));
    c.out_array(std::vector<double>(box, box + 4));
    c.out(layers);
    c.out(bytes);
    c.out(st);
  };
  // stack_values is a local of add_reports, so it is captured by value; a reference would dangle
  // as soon as the table is built.
  t["STKDSD"] = [stack_values](Call& c) { stack_values(c, true); };
  t["stack_describe"] = [stack_values](Call& c) { stack_values(c, false); };
  // PRTSTK "NAME" TYPE [CELL] [ROWS COLUMNS] [BOX] LAYERS BYTES: STATUS
  t["PRTSTK"] = [](Call& c) {
    const std::string name = c.text();
    const int type = c.integer();
    // Each group is read as doubles, the row and column counts included. The indexing below relies
    // on numbers(k) giving at least k values.
    const std::vector<double> cell = c.numbers(2), rc = c.numbers(2), box = c.numbers(4);
    const int layers = c.integer(), bytes = c.integer();
    const double cl[2] = {cell[0], cell[1]}, bx[4] = {box[0], box[1], box[2], box[3]};
    // The casts cut toward zero, so a row count written as 10.7 reaches the routine as 10.
    const int r[2] = {static_cast<int>(rc[0]), static_cast<int>(rc[1])};
    int st = 0;
    zep::PRTSTK(name, type, cl, r, bx, layers, bytes, st);
    c.out(st);
  };
  t["PRJBSN"] = plain(zep::PRJBSN);
  t["PRJBRC"] = plain(zep::PRJBRC);
  // RPPDBL VALUE: TEXT (RPPDMS, RPPRAD the same)
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(vm::FStr, const double&)>>{
           {"RPPDBL", zep::RPPDBL}, {"RPPDMS", zep::RPPDMS}, {"RPPRAD", zep::RPPRAD}})
    t[n] = [f](Call& c) {
      const double v = c.num();
      // These three write into 15 characters, and both uses of 15 must change together. The value
      // is read as a double, so fractions pass through.
      std::string b = field(15);
      f(vm::FStr(b, 15), v);
      c.out_text(trimmed(b));
    };
}

// The directive handlers: each reads its directive from the current line.
void add_handlers(Table& t) {
  // This list holds handlers whose one parameter is the status. Nothing else is passed, so a
  // script has to set up the current line before it names one of them. A handler that needs a
  // further argument cannot go here, which is why ADLSTV and ADPATH have a list of their own
  // below.
  for (auto [n, f] : std::initializer_list<std::pair<const char*, Status>>{
           {"ADABBR", zep::ADABBR},    {"ADARGS", zep::ADARGS},     {"ADCALL", zep::ADCALL},
           {"ADTEST", zep::ADTEST},    {"ADDO", zep::ADDO},         {"ADECHO", zep::ADECHO},
           {"ADELSE", zep::ADELSE},    {"ADEND", zep::ADEND},       {"ADPAUS", zep::ADPAUS},
           {"ADGOTO", zep::ADGOTO},    {"ADIF", zep::ADIF},         {"ADLABE", zep::ADLABE},
           {"ADMESS", zep::ADMESS},    {"ADRETU", zep::ADRETU},     {"ADPT", zep::ADPT},
           {"ADROUT", zep::ADROUT},    {"ADRUN", zep::ADRUN},       {"ADRUNW", zep::ADRUNW},
           {"ADSELE", zep::ADSELE},    {"ADGETL", zep::ADGETL},     {"ADSET", zep::ADSET},
           {"ADWORK", zep::ADWORK},    {"ADSTOP", zep::ADSTOP},     {"ADSYST", zep::ADSYST},
           {"ADTB", zep::ADTB},        {"ADTTY", zep::ADTTY},       {"ADWATC", zep::ADWATC},
           {"ADCWTZ", zep::ADCWTZ},    {"ADTYPE", zep::ADTYPE},     {"ADWHEN", zep::ADWHEN},
           {"ADOTHE", zep::ADOTHE},    {"ADDATA", zep::ADDATA},     {"ADMENU", zep::ADMENU},
           {"ADTERM", zep::ADTERM},    {"ADDESC", zep::ADDESC},     {"ADGETP", zep::ADGETP},
           {"ADPUSH", zep::ADPUSH},    {"ADSEVE", zep::ADSEVE},     {"ADLSTF", zep::ADLSTF},
           {"ADSETC", zep::ADSETC},    {"ADDALI", zep::ADDALI},     {"ADFULL", zep::ADFULL},
           {"ADLSTC", zep::ADLSTC},    {"ADSHOW", zep::ADSHOW},     {"ADFMT", zep::ADFMT},
           {"ADSTAT", zep::ADSTAT},    {"ADFLUS", zep::ADFLUS},     {"ADUSAG", zep::ADUSAG},
           {"ADCOMM", zep::ADCOMM},    {"ADDFMT", zep::ADDFMT},     {"ADDELV", zep::ADDELV},
           {"ADPOPU", zep::ADPOPU},    {"ADTHRD", zep::ADTHRD},     {"ADENCO", zep::ADENCO},
           {"ADTRAN", zep::ADTRAN},    {"ADIACRET", zep::ADIACRET}, {"ADSETCPG", zep::ADSETCPG},
           {"ADENABLE", zep::ADENABLE}})
    t[n] = status_only(f);
  // ADLSTV MODE: STATUS (ADPATH the same)
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(const int&, int&)>>{{"ADLSTV", zep::ADLSTV},
                                                                                               {"ADPATH", zep::ADPATH}})
    t[n] = [f](Call& c) {
      // MODE is handed on unchecked, so its range is whatever the handler accepts.
      const int mode = c.integer();
      int st = 0;
      f(mode, st);
      c.out(st);
    };
  t["KSET"] = one_int(zep::KSET);
}

// A marked line as a script shows it: the opening and closing markers as
// "\\1" and "\\2".
std::string shown_marked(std::string_view line) {
  // Each marker is one character in the line but prints as two, a backslash and a digit. A line of
  // three characters, opening marker, x, closing marker, is shown as five. The marked line itself
  // is left untouched.
  std::string s;
  for (char ch : line) {
    if (ch == zep::kOpenMarker) s += "\\1";
    else if (ch == zep::kCloseMarker) s += "\\2";
    else s += ch;
  }
  return s;
}

// Runs STEP on a level opened for LINE, its brackets marked and its first
// token read, as an expansion starts; prints the error STEP unwound with (0
// for none), then the level's current token (kind, position, text) and the
// tokens STEP gave (their count, then kind and text of each).
template <class Step>
void at_level(Call& c, const std::string& line, Step step) {
  // The level is pushed after the callers have read their arguments, so a script line with a
  // missing word fails before any level is opened. A null result means there is nothing to close,
  // and the throw comes before the closing guard exists.
  zep::ZepLevel* level = zep::zep_push_level();
  if (!level) throw std::runtime_error("every level of expansion is open");
  // The guard pops the level on every way out, also when an exception other than ZepUnwind passes
  // through. Without it a failing line would leave its level open for the rest of the script.
  struct Close {
    ~Close() { zep::zep_pop_level(); }
  } close;
  // Declared outside the try block, so tokens collected before an unwind are still printed. Being
  // declared after the guard, the vector is also destroyed before the level is popped.
  std::vector<zep::ZepNode> nodes;
  int error = 0;
  try {
    // The order matters: the line is stored in the level, its brackets are marked in place, and
    // only then is the first token scanned, because the scan has to meet markers and not raw
    // brackets.
    level->line = line;
    zep::zep_mark_brackets(level->line);
    // A first token that cannot be read takes the same route as an error raised by the step: the
    // jump unwinds to the catch below, the step does not run, and the code of EVAL_BAD_TOKEN is
    // printed as the error.
    if (!zep::zep_scan_token(level->line, level->token, zep::Quotes::keep, zep::Extent::single))
      zep::zep_level_jump(zep::EVAL_BAD_TOKEN);
    step(*level, nodes);
  } catch (const zep::ZepUnwind& u) {
    // Just the evaluator's own unwinding becomes a printed error. Anything else, such as a
    // runtime_error, goes on to the caller and no output is written here.
    error = u.error;
  }
  c.out(error);
  // The token is read from the level itself, so these lines must stay inside the lifetime of the
  // guard, which pops the level at the end of the function.
  c.out(level->token.kind);
  c.out(level->token.position);
  c.out_text(shown_marked(level->token.text));
  // Sizes go out as doubles, which hold any count met here exactly. Two items follow per token, so
  // three tokens add six items after the count.
  c.out(static_cast<double>(nodes.size()));
  for (const zep::ZepNode& n : nodes) {
    c.out(n.kind);
    c.out_text(shown_marked(n.text));
  }
}

// The evaluator's steps and its levels of expansion.
void add_evaluator_steps(Table& t) {
  // zep_mark_brackets "LINE": RESULT "MARKED" LENGTH
  t["zep_mark_brackets"] = [](Call& c) {
    // The line is rewritten in place, so it must be printed after the call. LENGTH counts a marker
    // as one character and can therefore be smaller than the number of characters shown in MARKED.
    std::string line = c.text();
    c.out(zep::zep_mark_brackets(line));
    c.out_text(shown_marked(line));
    c.out(static_cast<double>(line.size()));
  };
  // zep_push_level: @LEVEL DEPTH (0 0 when every level is open);
  // zep_pop_level: DEPTH
  t["zep_push_level"] = [](Call& c) {
    // Unlike at_level, this leaves the level open when the line ends, so later lines can use its
    // handle. The script must balance it with zep_pop_level.
    zep::ZepLevel* level = zep::zep_push_level();
    c.out_handle(level);
    // On a null level a 0 is printed in place of the real depth, which would be the full one, so
    // the pair 0 0 marks the failure clearly.
    c.out(level ? zep::zep_level_depth() : 0);
  };
  t["zep_pop_level"] = [](Call& c) {
    // The depth is read after the pop, so it tells how many levels remain open.
    zep::zep_pop_level();
    c.out(zep::zep_level_depth());
  };
  // zep_level_blocks: BLOCKS (of the innermost level, or outside any level)
  t["zep_level_blocks"] = [](Call& c) { c.out(static_cast<double>(zep::scratch_count(zep::zep_level_blocks()))); };
  // zep_eval_check @LEVEL "TEXT": ERROR "COPY" BLOCKS (the copy in a block of
  // the level; the level's store outlives its closing)
  t["zep_eval_check"] = [](Call& c) {
    zep::ZepLevel* level = c.handle<zep::ZepLevel>();
    // The handle is tested before it is dereferenced for the check, and the text is read only once
    // the level is known to be there.
    if (!level) throw std::runtime_error("a level (@N of zep_push_level) was expected");
    const std::string text = c.text();
    std::string copy;
    int error = 0;
    try {
      // If the check unwinds, the assignment does not happen and COPY prints as an empty text next
      // to the error.
      copy = zep::zep_eval_check(*level, text);
    } catch (const zep::ZepUnwind& u) {
      error = u.error;
    }
    c.out(error);
    c.out_text(copy);
    // The count is taken after the check, error or not, so it includes blocks the level already
    // held from earlier lines as well as any this call added.
    c.out(static_cast<double>(zep::scratch_count(level->blocks)));
  };
  // zep_level_jump ERROR "LINE": the error caught at the level's return point,
  // then the level as at_level prints it
  t["zep_level_jump"] = [](Call& c) {
    // ERROR is read first; LINE is then read while the arguments of at_level are evaluated, still
    // ahead of the push. The step does nothing but jump, which shows that the level survives the
    // unwinding with its token intact.
    const int e = c.integer();
    at_level(c, c.text(), [e](zep::ZepLevel&, std::vector<zep::ZepNode>&) { zep::zep_level_jump(e); });
  };
  // zep_accept "LINE" MASK: the first token accepted by MASK, then the level
  // (at_level)
  t["zep_accept"] = [](Call& c) {
    const std::string line = c.text();
    const int mask = c.integer();
    // The step adds no tokens, so the count at_level prints last is 0. The effect of accepting
    // shows in the current token instead.
    at_level(c, line, [mask](zep::ZepLevel& l, std::vector<zep::ZepNode>&) { zep::zep_accept(l, mask); });
  };
  // zep_parse_sequence "LINE" TERMINATOR: the sequence up to a token of kind
  // TERMINATOR (TK_END 32 for a whole line), then the level (at_level)
  t["zep_parse_sequence"] = [](Call& c) {
    const std::string line = c.text();
    const int term = c.integer();
    // The sequence is appended to the vector at_level owns, so if parsing unwinds halfway the
    // tokens gathered so far still appear, together with the token at which it stopped.
    at_level(c, line,
             [term](zep::ZepLevel& l, std::vector<zep::ZepNode>& out) { zep::zep_parse_sequence(l, term, out); });
  };
  // zep_parse_call "LINE": the call the line opens with, then the level
  // (at_level)
  t["zep_parse_call"] = [](Call& c) {
    at_level(c, c.text(), [](zep::ZepLevel& l, std::vector<zep::ZepNode>& out) { zep::zep_parse_call(l, out); });
  };
  // zep_split_args FORM ("TEXT" KIND)...: COUNT "ARGUMENT"... (FORM 0 whole,
  // 1 blanks, 2 list)
  t["zep_split_args"] = [](Call& c) {
    const int form = c.integer();
    // The range is checked because the number is cast to ArgForm further down, and the cast itself
    // would accept any integer.
    if (form < 0 || form > 2) throw std::runtime_error("a form of 0 to 2 was expected");
    std::vector<std::string> texts;
    std::vector<int> kinds;
    // Texts and kinds come in pairs, and the loop ends at the first word that is not a text. A
    // text without a kind after it fails in the integer read.
    while (c.next_is_text()) {
      texts.push_back(c.text());
      kinds.push_back(c.integer());
    }
    std::vector<zep::ZepNode> tokens;
    // Nodes are built in a second pass, once texts has stopped growing. A short string keeps its
    // characters inside the object, so a pointer from c_str() taken during the first loop could be
    // invalidated when the vector moves its strings.
    for (std::size_t k = 0; k < texts.size(); ++k) tokens.push_back({texts[k].c_str(), kinds[k]});
    const auto args = zep::zep_split_args(tokens, static_cast<zep::ArgForm>(form));
    c.out(static_cast<double>(args.size()));
    for (const std::string& a : args) c.out_text(a);
  };
}

// The function evaluator, the dispatcher and the string-list store.
void add_evaluator(Table& t) {
  // zep_set_brackets "OPEN" "CLOSE" OPEN-LENGTH CLOSE-LENGTH
  t["zep_set_brackets"] = [](Call& c) {
    const std::string o = c.text(), cl = c.text();
    const int on = c.integer(), cn = c.integer();
    // A length may be shorter than its text but not longer: for a two-character OPEN, 0 to 2 are
    // accepted and 3 is refused. The sizes are cast to int so that the comparison is between
    // signed values.
    if (on < 0 || cn < 0 || on > static_cast<int>(o.size()) || cn > static_cast<int>(cl.size()))
      throw std::runtime_error("a length is beyond its text");
    zep::zep_set_brackets(o, on, cl, cn);
  };
  // zep_expand_line "LINE": STATUS LINE LENGTH
  t["zep_expand_line"] = [](Call& c) {
    std::string l = c.text();
    // Checked before the resize below, which would otherwise cut a longer line silently.
    if (l.size() > 1024) throw std::runtime_error("a line of at most 1024 characters was expected");
    // The length is taken before padding. For "abc" len is 3 while the buffer then grows to 1024
    // characters, 1021 of them blanks, which gives the expansion room to lengthen the line in
    // place.
    int len = static_cast<int>(l.size()), st = 0;
    l.resize(1024, ' ');
    zep::zep_expand_line(st, vm::FStr(l.data(), 1024), len, 1024);
    c.out(st);
    // The text is cut by the length the routine returned, so blanks that belong to the expanded
    // line are told apart from the padding.
    c.out_text(head(l, len));
    c.out(len);
  };
  // zep_next_token "LINE" POSITION: POSITION TOKEN LENGTH RESULT
  t["zep_next_token"] = [](Call& c) {
    const std::string line = c.text();
    int pos = c.integer();
    // Positions count from 1, and one past the end is allowed: a line of five characters takes 1
    // to 6, an empty line just 1. The upper bound lets a script ask again after the last token.
    if (pos < 1 || pos > static_cast<int>(line.size()) + 1)
      throw std::runtime_error("a position in the line was expected");
    std::string tok = field(1024);
    int len = 0, kind = 0;
    // pos is both input and output. The printed value is the one the routine leaves, so a script
    // can feed it to the next call and walk along the line.
    zep::zep_next_token(line, static_cast<int>(line.size()), pos, vm::FStr(tok, 1024), len, kind);
    c.out(pos);
    c.out_text(head(tok, len));
    c.out(len);
    c.out(kind);
  };
  // zep_scan_token "TEXT" POSITION QUOTES EXTENT (0 keep/single, 1 strip/whole):
  // FLAG KIND TEXT POSITION
  t["zep_scan_token"] = [](Call& c) {
    const std::string text = c.text();
    zep::ZepToken tok;
    tok.position = c.integer();
    // Here positions count from 0, unlike zep_next_token: a text of five characters takes 0 to 5,
    // where 5 is the end of the text.
    if (tok.position < 0 || tok.position > static_cast<int>(text.size()))
      throw std::runtime_error("a position in the text was expected");
    // Any nonzero integer chooses strip, and likewise whole on the next line. QUOTES has to be
    // read before EXTENT, as the script writes them.
    const auto q = c.integer() ? zep::Quotes::strip : zep::Quotes::keep;
    const auto e = c.integer() ? zep::Extent::whole : zep::Extent::single;
    // The scan updates tok, so its fields are printed in later statements. They go out even when
    // the flag is 0.
    c.out(zep::zep_scan_token(text, tok, q, e) ? 1 : 0);
    c.out(tok.kind);
    c.out_text(tok.text);
    c.out(tok.position);
  };
  // zep_call_function "NAME" "ARG"...: FLAG RESULT
  t["zep_call_function"] = [](Call& c) {
    const std::string name = c.text();
    const std::vector<std::string> args = rest_texts(c);
    std::vector<zep::ZepNode> tokens;
    for (std::size_t k = 0; k < args.size(); ++k) {
      // A blank token is put between arguments but not before the first, imitating a call typed
      // with spaces. Three arguments give five tokens, word, blank, word, blank, word; none gives
      // an empty list.
      if (k) tokens.push_back({" ", zep::TK_BLANK});
      tokens.push_back({args[k].c_str(), zep::TK_WORD});
    }
    std::string r;
    c.out(zep::zep_call_function(name, tokens, r) ? 1 : 0);
    c.out_text(r);
  };
  // zep_dispatch CODE "ARG"...: STATUS RESULT
  t["zep_dispatch"] = [](Call& c) {
    const int code = c.integer();
    std::vector<std::string> args = rest_texts(c);
    int st = 0;
    // The result is returned and the status comes through the last argument, hence the separate
    // variable. Status is printed ahead of the text here, while EVLHLP below prints the text
    // first.
    const std::string r = zep::zep_dispatch(code, args, st);
    c.out(st);
    c.out_text(r);
  };
  t["EVLHLP"] = [](Call& c) {
    const int code = c.integer();
    std::vector<std::string> args = rest_texts(c);
    std::string r;
    int st = 0;
    zep::EVLHLP(code, args, r, st);
    c.out_text(r);
    c.out(st);
  };
  // The string-list store.
  // zep_strlist_get LENGTH ENTRY: TEXT
  t["zep_strlist_get"] = [](Call& c) {
    const int w = c.integer(), n = c.integer();
    // The length sizes a buffer, so it is bounded before the allocation. ENTRY is passed on as it
    // is. Note the order of the words: LENGTH then ENTRY here, ENTRY then LENGTH in
    // zep_strlist_getC.
    if (w < 1 || w > 4096) throw std::runtime_error("a buffer length of 1 to 4096 was expected");
    std::string b = field(w);
    zep::zep_strlist_get(vm::FStr(b, w), n);
    c.out_text(trimmed(b));
  };
  t["zep_strlist_put"] = [](Call& c) {
    const std::string text = c.text();
    zep::zep_strlist_put(text, c.integer());
  };
  // zep_strlist_putC "TEXT" ENTRY LENGTH
  t["zep_strlist_putC"] = [](Call& c) {
    const std::string text = c.text();
    const int n = c.integer(), len = c.integer();
    // The routine gets a bare pointer and a length, so the length must not reach past the
    // characters of text. A shorter one is allowed and stores a part: "abcd" with 2 offers two
    // characters.
    if (len < 0 || len > static_cast<int>(text.size()))
      throw std::runtime_error("a length within the text was expected");
    zep::zep_strlist_putC(text.c_str(), n, len);
  };
  // zep_strlist_getC ENTRY LENGTH: TEXT
  t["zep_strlist_getC"] = [](Call& c) {
    const int n = c.integer();
    int len = c.integer();
    if (len < 1 || len > 4096) throw std::runtime_error("a buffer length of 1 to 4096 was expected");
    // One byte more than the stated length, all zero at the start. Even if the routine fills all
    // len characters, a NUL still follows and out_text stops there.
    std::vector<char> b(static_cast<std::size_t>(len) + 1, '\0');
    zep::zep_strlist_getC(b.data(), n, len);
    c.out_text(b.data());
  };
  t["zep_strlist_clear"] = plain(zep::zep_strlist_clear);
  t["zep_strlist_drives"] = [](Call& c) {
    // The count is passed as a variable and printed after the call, so the script sees the value
    // the routine leaves in it.
    int count = c.integer();
    zep::zep_strlist_drives(count);
    c.out(count);
  };
  t["zep_timed_pause"] = [](Call& c) {
    const std::string m = c.text();
    zep::zep_timed_pause(m, c.integer());
  };
  t["FUNQRY"] = [](Call& c) {
    const std::string p = c.text(), d = c.text();
    std::string r = field(1024);
    int len = 0, st = 0;
    zep::FUNQRY(p, d, vm::FStr(r, 1024), len, st);
    out_text_length_status(c, trimmed(r), len, st);
  };
}

// GETCHOICE, the list, string and math functions.
void add_lists(Table& t) {
  t["getchoice_scratch"] = [](Call& c) { c.out(static_cast<double>(zep::scratch_count(zep::getchoice_scratch()))); };
  // getchoice_prepare "ARG"... OWNER KEY: STATUS COUNT LONGEST [POSITION] FLAGS PROMPT
  t["getchoice_prepare"] = [](Call& c) {
    // The leading texts are taken as arguments and the two integers after them as owner and key,
    // so numeric arguments for the list have to be quoted in the script.
    const std::vector<std::string> args = rest_texts(c);
    const int owner = c.integer(), key = c.integer();
    // The count starts as the number of arguments and is printed after the call, when it may have
    // become the number of entries. The other results start at zero.
    int count = static_cast<int>(args.size()), longest = 0, flags = 0, st = 0;
    zep::PopupPosition pos{};
    std::string prompt;
    zep::getchoice_prepare(args, count, longest, pos, flags, prompt, owner, key, st);
    c.out(st);
    // From here on the items are printed in the order FUNCHC reads them, count, longest, position,
    // flags, prompt, so a script can copy them into that line.
    c.out(count);
    c.out(longest);
    out_position(c, pos);
    c.out(flags);
    c.out_text(prompt);
  };
  // FUNCHC COUNT LONGEST [POSITION] FLAGS "PROMPT": RESULT STATUS (the
  // entries of the last preparation)
  t["FUNCHC"] = [](Call& c) {
    const int count = c.integer(), longest = c.integer();
    const std::vector<double> p = c.numbers(4);
    // The four numbers arrive as doubles. The explicit casts are required, because braces do not
    // allow a narrowing conversion from double to int.
    const zep::PopupPosition pos{static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
                                 static_cast<int>(p[3])};
    const int flags = c.integer();
    const std::string prompt = c.text();
    std::string r;
    int st = 0;
    zep::FUNCHC(count, longest, pos, flags, prompt, r, st);
    c.out_text(r);
    c.out(st);
  };
  t["zep_getchoice_messages"] = [](Call& c) { zep::zep_getchoice_messages(c.integer() != 0); };
  // Wraps a function that works on one owner and key pair: it reads the two integers in that order
  // and leaves all output to f. Both closures hold f by value, so the result can outlive this
  // function.
  auto owner_key = [](auto f) {
    return [f](Call& c) {
      const int owner = c.integer(), key = c.integer();
      f(c, owner, key);
    };
  };
  t["zep_choicelist_current"] = owner_key([](Call& c, int o, int k) { c.out(zep::zep_choicelist_current(o, k)); });
  // The value comes before the owner and key, so owner_key does not fit and the three words are
  // read here. The line prints nothing; zep_choicelist_current shows the effect.
  t["zep_choicelist_set_current"] = [](Call& c) {
    const int v = c.integer(), o = c.integer(), k = c.integer();
    zep::zep_choicelist_set_current(v, o, k);
  };
  t["zep_choicelist_has_entries"] =
      owner_key([](Call& c, int o, int k) { c.out(zep::zep_choicelist_has_entries(o, k) ? 1 : 0); });
  t["zep_choicelist_current_text"] =
      owner_key([](Call& c, int o, int k) { c.out_text(zep::zep_choicelist_current_text(o, k)); });
  t["GETVALVAR"] = owner_key([](Call& c, int o, int k) { c.out_text(zep::GETVALVAR(o, k)); });
  // getvalvarC OWNER KEY CAPACITY: TEXT (choicelist_textC the same)
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(int, int, char*, int)>>{
           {"getvalvarC", zep::getvalvarC}, {"choicelist_textC", zep::choicelist_textC}})
    t[n] = [f](Call& c) {
      const int o = c.integer(), k = c.integer(), cap = c.integer();
      if (cap < 1 || cap > 4096) throw std::runtime_error("a capacity of 1 to 4096 was expected");
      // The buffer has exactly cap bytes and no spare one, unlike zep_strlist_getC: the capacity
      // includes the terminating NUL, which is why at least 1 is demanded. Zero filling makes an
      // untouched buffer print as an empty text.
      std::vector<char> b(static_cast<std::size_t>(cap), '\0');
      f(o, k, b.data(), cap);
      c.out_text(b.data());
    };
  t["zep_choicelist_clear"] = owner_key([](Call&, int o, int k) { zep::zep_choicelist_clear(o, k); });
  // TOKEN: zep_token_list "ARG"...: RESULT STATUS (ACCESS the same)
  for (auto [n, f] :
       std::initializer_list<std::pair<const char*, void (*)(const std::vector<std::string>&, std::string&, int&)>>{
           {"zep_token_list", zep::zep_token_list}, {"zep_access", zep::zep_access}})
    t[n] = [f](Call& c) {
      const std::vector<std::string> args = rest_texts(c);
      std::string r;
      int st = 0;
      f(args, r, st);
      c.out_text(r);
      c.out(st);
    };
  // zep_random COUNT "FIRST" "SECOND" "THIRD": STATUS RESULT
  t["zep_random"] = [](Call& c) {
    const int count = c.integer();
    std::vector<std::string> a = rest_texts(c);
    // Exactly three texts are passed whatever the script gave: missing ones become empty and extra
    // ones are dropped. COUNT is not derived from them, so with COUNT 1 and "10" the routine
    // receives 1, "10", "" and "".
    a.resize(3);
    std::string r;
    // The call is made while its status is being printed, and r is filled by then, so the text
    // must follow in a statement of its own.
    c.out(zep::zep_random(count, a[0], a[1], a[2], r));
    c.out_text(r);
  };
  t["zep_quote_exists"] = [](Call& c) {
    int st = 0;
    // st is set inside this call and may be printed only in the next statement. The temporary text
    // lives until the end of the full expression, long enough for the call.
    c.out(zep::zep_quote_exists(c.text(), st) ? 1 : 0);
    c.out(st);
  };
  // zep_math1 KIND "NUMBER": STATUS RESULT
  t["zep_math1"] = [](Call& c) {
    const int kind = c.integer();
    const std::string a = c.text();
    std::string r;
    // The last argument is the limit for the result's length; r is a growing string, so no buffer
    // has to match it.
    c.out(zep::zep_math1(kind, a, r, 1024));
    c.out_text(r);
  };
  t["zep_mb_length"] = [](Call& c) {
    const std::string s = c.text();
    c.out(zep::zep_mb_length(s, c.integer()));
  };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, int (*)(std::string_view, std::string_view, int)>>{
           {"zep_mb_index", zep::zep_mb_index}, {"zep_mb_search", zep::zep_mb_search}})
    t[n] = [f](Call& c) {
      const std::string s = c.text(), p = c.text();
      c.out(f(s, p, c.integer()));
    };
  // zep_mb_substr "TEXT" START COUNT T: SUBSTRING
  t["zep_mb_substr"] = [](Call& c) {
    const std::string s = c.text();
    const int start = c.integer(), count = c.integer(), tt = c.integer();
    c.out_text(zep::zep_mb_substr(s, start, count, tt));
  };
  t["zep_mb_charcount"] = [](Call& c) {
    const std::string s = c.text();
    int n = 0;
    // The length is given in bytes, as size() counts, while n receives the routine's result. The
    // script's integer is read after the text.
    zep::zep_mb_charcount(s, static_cast<int>(s.size()), c.integer(), n);
    c.out(n);
  };
  t["zep_mb_bytecount"] = [](Call& c) {
    const std::string s = c.text();
    int n = 0;
    zep::zep_mb_bytecount(s, static_cast<int>(s.size()), n);
    c.out(n);
  };
  t["zep_mb_indexF"] = [](Call& c) {
    const std::string s = c.text(), p = c.text();
    int pos = 0;
    zep::zep_mb_indexF(s, static_cast<int>(s.size()), p, static_cast<int>(p.size()), c.integer(), pos);
    c.out(pos);
  };
  t["zep_show_os"] = [](Call& c) {
    std::string b = field(1024);
    zep::zep_show_os(vm::FStr(b, 1024));
    c.out_text(trimmed(b));
  };
  t["zep_menu_extremes"] = [](Call& c) {
    // Four separate outputs filled by reference and printed in argument order.
    float a = 0, b = 0, d = 0, e = 0;
    zep::zep_menu_extremes(a, b, d, e);
    for (float v : {a, b, d, e}) c.out(v);
  };
}

// The choosers: option parsers, listers, validators and dialogues.
void add_choosers(Table& t) {
  // FUNPOS "ARG"... FLAGS: STATUS [POSITIONALS] FLAGS
  t["FUNPOS"] = [](Call& c) {
    const std::vector<std::string> args = rest_texts(c);
    // The flags go in with the value from the script and are printed after the call, so the script
    // can see what the options changed. The popup position is filled too but is not part of the
    // printed line.
    int flags = c.integer();
    std::vector<int> positions;
    zep::PopupPosition pos{};
    int st = 0;
    zep::FUNPOS(args, positions, pos, flags, st);
    c.out(st);
    c.out_array(positions);
    c.out(flags);
  };
  // A generic lambda, because the option structures are separate types that merely share the
  // members flags and prompt. The printers below capture it by value, as they outlive
  // add_choosers.
  auto show_flags = [](Call& c, const auto& o) {
    c.out(o.flags);
    c.out_text(o.prompt);
  };
  t["FUNASY"] = parser<zep::SymbolOptions>(zep::FUNASY, [](Call& c, const zep::SymbolOptions& o) {
    c.out(o.kind);
    c.out_text(o.range);
    c.out(o.number_mode);
    c.out(o.flags);
    c.out_text(o.prompt);
  });
  // What this line parses is kept under UniqueOptions, the slot that FUNUNI and FUNVUN are
  // registered for below. The file, library and database parsers are tied to their dialogues in
  // the same way, by type alone.
  t["FUNAUN"] = parser<zep::UniqueOptions>(zep::FUNAUN, [show_flags](Call& c, const zep::UniqueOptions& o) {
    c.out_text(o.name);
    c.out_text(o.subclass);
    c.out_text(o.item);
    c.out(o.kind);
    c.out(o.sub);
    show_flags(c, o);
  });
  t["FUNAFL"] = parser<zep::FileOptions>(zep::FUNAFL, [show_flags](Call& c, const zep::FileOptions& o) {
    c.out_text(o.place);
    c.out(o.kind);
    c.out(o.sub);
    c.out(o.noext);
    show_flags(c, o);
  });
  t["FUNALB"] = parser<zep::LibraryOptions>(zep::FUNALB, [show_flags](Call& c, const zep::LibraryOptions& o) {
    c.out_text(o.name);
    c.out_text(o.subclass);
    c.out(o.kind);
    c.out(o.sub);
    show_flags(c, o);
  });
  t["FUNADB"] = parser<zep::DatabaseOptions>(zep::FUNADB, [show_flags](Call& c, const zep::DatabaseOptions& o) {
    c.out_text(o.name);
    c.out_text(o.second);
    c.out(o.kind);
    c.out(o.sub);
    show_flags(c, o);
  });
  t["FUNALAYERS"] = parser<zep::LayerOptions>(zep::FUNALAYERS, [](Call& c, const zep::LayerOptions& o) {
    c.out_text(o.class_text);
    c.out_text(o.source_text);
    c.out(o.flags);
  });
  // The explicit option type selects the kept slot. Changing it here without changing the parser's
  // would make the dialogue read options that the parser never wrote.
  t["FUNSYM"] = dialogue<zep::SymbolOptions>(zep::FUNSYM);
  t["FUNUNI"] = dialogue<zep::UniqueOptions>(zep::FUNUNI);
  t["FUNFIL"] = dialogue<zep::FileOptions>(zep::FUNFIL);
  t["FUNLIB"] = dialogue<zep::LibraryOptions>(zep::FUNLIB);
  t["FUNDBE"] = dialogue<zep::DatabaseOptions>(zep::FUNDBE);
  t["FUNLAYERS"] = dialogue<zep::LayerOptions>(zep::FUNLAYERS);
  t["FUNVUN"] = validator<zep::UniqueOptions>(zep::FUNVUN);
  t["FUNVFL"] = validator<zep::FileOptions>(zep::FUNVFL);
  t["FUNVLB"] = validator<zep::LibraryOptions>(zep::FUNVLB);
  // FUNVSY "TYPED" KIND "RANGE": TEXT STATUS
  t["FUNVSY"] = [](Call& c) {
    // Not const, since the validator may rewrite what was typed. The text is printed after the
    // call, so the script sees the form that was accepted.
    std::string typed = c.text();
    const int kind = c.integer();
    const std::string range = c.text();
    int st = 0;
    zep::FUNVSY(typed, kind, range, st);
    c.out_text(typed);
    c.out(st);
  };
  // Listers: the list goes into the chooser's store.
  t["FUNLSY"] = lister([](Call& c, int& n, int& w, int& st) {
    const int kind = c.integer();
    // One read may stay inside the call because the kind was read before it. A second read among
    // the arguments would leave their order to the compiler.
    zep::FUNLSY(kind, c.text(), n, w, st);
  });
  t["FUNLUI"] = lister([](Call& c, int& n, int& w, int& st) {
    const std::string name = c.text(), sub = c.text();
    const int kind = c.integer(), code = c.integer();
    zep::FUNLUI(name, sub, kind, code, c.text(), n, w, st);
  });
  t["FUNLFL"] = lister([](Call& c, int& n, int& w, int& st) {
    const std::string place = c.text();
    // Three integers in one declaration are still read from left to right: each declarator is
    // complete before the next begins.
    const int kind = c.integer(), sub = c.integer(), noext = c.integer();
    zep::FUNLFL(place, kind, sub, noext, n, w, st);
  });
  t["FUNLLB"] = lister([](Call& c, int& n, int& w, int& st) {
    const std::string name = c.text();
    zep::FUNLLB(name, c.integer(), n, w, st);
  });
  t["FUNLLY"] = lister([](Call& c, int& n, int& w, int& st) {
    const std::string lib = c.text(), sub = c.text();
    const int kind = c.integer(), code = c.integer();
    zep::FUNLLY(lib, sub, kind, code, n, w, st);
  });
  // The layer and database choosers.
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(std::string_view, std::string&, int&)>>{
           {"FUNLAYERCOLS", zep::FUNLAYERCOLS}, {"FUNDATALAYERS", zep::FUNDATALAYERS}})
    t[n] = [f](Call& c) {
      const std::string name = c.text();
      std::string r;
      int st = 0;
      f(name, r, st);
      c.out_text(r);
      c.out(st);
    };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(std::string_view, int&)>>{
           {"FUNVLC", zep::FUNVLC}, {"FUNVDL", zep::FUNVDL}})
    t[n] = [f](Call& c) {
      int st = 0;
      // The routine takes a string_view of a temporary string, which is valid until the call
      // returns.
      f(c.text(), st);
      c.out(st);
    };
  t["FUNVLS"] = [](Call& c) {
    const std::string a = c.text(), b = c.text();
    int st = 0;
    zep::FUNVLS(a, b, st);
    c.out(st);
  };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(std::string&, zep::PopupPosition&, int&)>>{
           {"FUNLLC", zep::FUNLLC}, {"FUNLDL", zep::FUNLDL}})
    t[n] = [f](Call& c) {
      std::string typed = c.text();
      // The position starts at ones instead of zeros, so a routine that does not move it prints 1
      // 1 1 1.
      zep::PopupPosition p{1, 1, 1, 1};
      int st = 0;
      f(typed, p, st);
      c.out_text(typed);
      out_position(c, p);
      c.out(st);
    };
  t["FUNTOK"] = [](Call& c) { c.out(zep::FUNTOK(c.text())); };
  t["FUNLLS"] = [](Call& c) {
    const std::string n = c.text(), a = c.text(), b = c.text();
    int st = 0;
    zep::FUNLLS(n, a, b, st);
    c.out(st);
  };
  t["FUNALY"] = int_out(zep::FUNALY);
  t["FUNDEL"] = [](Call& c) {
    const std::string name = c.text();
    const int kind = c.integer();
    int st = 0;
    zep::FUNDEL(name, kind, st);
    c.out(st);
  };
  // FUNRAN "ANGLE" UNIT FORM: RESULT STATUS
  t["FUNRAN"] = [](Call& c) {
    const std::string a = c.text();
    const int unit = c.integer(), form = c.integer();
    std::string r;
    int st = 0;
    zep::FUNRAN(a, unit, form, r, 1024, st);
    c.out_text(r);
    c.out(st);
  };
  // Scratch lists.
  t["scratch_alloc"] = [](Call& c) {
    const int n = c.integer();
    // The shift binds tighter than the comparison, so the limit is 1048576. Negative sizes are
    // refused first, because the cast to size_t would turn -1 into an enormous request.
    if (n < 0 || n > 1 << 20) throw std::runtime_error("a size of 0 to 1048576 was expected");
    // A null result prints 0 instead of ending the script. The count on the next line covers every
    // block on the shared list, not just this one.
    c.out(zep::scratch_alloc(scratch(), static_cast<std::size_t>(n)) != nullptr ? 1 : 0);
    c.out(static_cast<double>(zep::scratch_count(scratch())));
  };
  t["scratch_strdup"] = [](Call& c) {
    const char* p = zep::scratch_strdup(scratch(), c.text());
    // The text is printed from the copy in the list, not from the argument, so the output proves
    // the copy itself. A null copy prints as an empty text.
    c.out_text(p ? p : "");
    c.out(static_cast<double>(zep::scratch_count(scratch())));
  };
  t["scratch_free"] = [](Call& c) {
    zep::scratch_free(scratch());
    // Counted after the release, so the script can confirm that the list was emptied and go on
    // using it.
    c.out(static_cast<double>(zep::scratch_count(scratch())));
  };
}

// The user file units, the file channels and SHOW.
void add_units(Table& t) {
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(vm::CFStr, vm::FStr, int&, int&)>>{
           {"ZEPUCL", zep::ZEPUCL}, {"ZEPURD", zep::ZEPURD}})
    t[n] = [f](Call& c) {
      const std::string unit = c.text();
      // One character more than the 1024 used for other lines. The buffer and the FStr built over
      // it must keep the same size.
      std::string r = field(1025);
      int len = 0, st = 0;
      f(unit, vm::FStr(r, 1025), len, st);
      // What was read is cut by the returned length, which preserves trailing blanks in the data.
      // ZEPUWR below uses trimmed instead.
      out_text_length_status(c, head(r, len), len, st);
    };
  t["ZEPUWR"] = [](Call& c) {
    const std::string unit = c.text(), line = c.text();
    std::string r = field(1025);
    int len = 0, st = 0;
    zep::ZEPUWR(unit, line, vm::FStr(r, 1025), len, st);
    out_text_length_status(c, trimmed(r), len, st);
  };
  t["zepcex"] = [](Call& c) { c.out(zep::zepcex(c.text())); };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(int&, vm::CFStr, int&)>>{
           {"zepcop", zep::zepcop}, {"zepccr", zep::zepccr}, {"zepcap", zep::zepcap}})
    t[n] = [f](Call& c) {
      const std::string path = c.text();
      // The channel is an output although it is the routine's first parameter. The script has to
      // take the printed number and give it to zepcrd, zepcwr and zepccl on later lines.
      int ch = 0, st = 0;
      f(ch, path, st);
      c.out(ch);
      c.out(st);
    };
  t["zepccl"] = one_int(zep::zepccl);
  t["zepcrd"] = [](Call& c) {
    const int ch = c.integer();
    std::string l = field(1024);
    int len = 0, st = 0;
    zep::zepcrd(ch, vm::FStr(l, 1024), len, st);
    // The length decides where the line ends, so blanks at the end of a record are kept apart from
    // the buffer's padding.
    out_text_length_status(c, head(l, len), len, st);
  };
  t["zepcwr"] = [](Call& c) {
    const int ch = c.integer();
    const std::string text = c.text();
    int st = 0;
    // The length is passed explicitly in bytes, so an empty text is a valid call with length 0.
    zep::zepcwr(ch, text, static_cast<int>(text.size()), st);
    c.out(st);
  };
  t["ClearNoTty"] = plain(zep::ClearNoTty);
  t["ZEPSHO"] = [](Call& c) {
    const std::string a = c.text();
    std::string r = field(1024);
    int len = 0, st = 0;
    zep::ZEPSHO(a, vm::FStr(r, 1024), 1024, len, st);
    out_text_length_status(c, trimmed(r), len, st);
  };
}

}  // namespace

// Gathers the routines of all groups into one table from name to Routine. The table is built at
// the first call, and the returned reference stays valid until the program ends.
const Table& library_routines() {
  // Filling the table in a lambda that is called at once allows the static to be const. C++ runs
  // this initializer once, even when several threads arrive together.
  static const Table table = [] {
    Table t;
    add_reports(t);
    add_handlers(t);
    add_evaluator(t);
    add_evaluator_steps(t);
    add_lists(t);
    add_choosers(t);
    add_units(t);
    add_worker_routines(t);
    add_parser_routines(t);
    // The order can matter for a name registered twice. The assignments in this file replace an
    // earlier entry, while add_bound_routines uses insert, which in a standard map keeps the entry
    // already there; coming last, it cannot override the groups before it.
    add_bound_routines(t);
    return t;
  }();
  return table;
}

}  // namespace vokdev::zep_script
