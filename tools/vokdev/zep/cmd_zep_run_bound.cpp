// "vokdev zep run --routines SCRIPT" (zep_run.hpp): the routines bound from
// their declarations, each parameter's type saying how its words are read
// (tin_script_bind.hpp): the coverage report's services, the function
// library's listing and describing routines, and the base and feature
// libraries' services that the functions call.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "choosers_internal.hpp"
#include "tin_script_bind.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/baseops.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/datenum.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/i18n.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/showbuf.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/feature_counts.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "vmgridio/grid_lists.hpp"
#include "voklib/binsys.hpp"
#include "voklib/dataset_tests.hpp"
#include "zep/choosers.hpp"
#include "zep/functions.hpp"
#include "zep/menus.hpp"
#include "zep/state_transfer.hpp"
#include "zep/services.hpp"
#include "zep/workers.hpp"
#include "zep_run.hpp"

namespace vokdev::zep_script {
namespace {

// NAME "OPTIONS": STATUS, the options parsed from one text (kept for the
// validator, describer and lister of a later line).
template <class O>
Routine parse_text(void (*f)(std::string_view, O&, int&)) {
  return [f](Call& c) {
    const std::string text = c.text();
    O o;
    int st = 0;
    f(text, o, st);
    kept_options<O>() = o;
    c.out(st);
  };
}
// NAME: DATE STATUS, the date of what the options parsed last name.
template <class O>
Routine dated(void (*f)(const O&, long long&, int&)) {
  return [f](Call& c) {
    long long date = 0;
    int st = 0;
    f(kept_options<O>(), date, st);
    c.out(static_cast<double>(date));
    c.out(st);
  };
}
// A record of N characters read by a routine into a buffer of its own
// (NAME CHANNEL INDEX: "RECORD" STATUS).
template <std::size_t N>
Routine record_text(void (*f)(const int&, const int&, char*, int&)) {
  return [f](Call& c) {
    const int ch = c.integer(), i = c.integer();
    std::vector<char> rec(N + 1, ' ');
    int st = 0;
    f(ch, i, rec.data(), st);
    c.out_text(std::string(rec.data(), N));
    c.out(st);
  };
}
std::string text_or_none(const char* p) { return p ? p : ""; }

}  // namespace

void add_bound_routines(Table& t) {
  using tinscript::bound;
  t.insert({
      // Coverage report and the DSC$ variables
      {"ANAME", bound(&vm::ANAME)},
      {"BINEXI", bound(&vok::BINEXI)},
      {"CNTARC", bound(&vm::CNTARC)},
      {"MERARC", bound(&vm::MERARC)},
      {"MEROAT", bound(&vm::MEROAT)},
      {"MSKRD", bound(&vm::MSKRD)},
      // Function routine conventions and dataset existence
      {"FUNNSP", bound(&zep::FUNNSP)},
      {"FUNSCK", bound(&zep::FUNSCK)},
      // A file kind's extension after a name
      {"ZEPEXT", bound(&zep::ZEPEXT, "b")},
      // Dataset and file listings
      {"FUNLCV", bound(&zep::FUNLCV)},
      {"FUNLFI", bound(&zep::FUNLFI)},
      {"FUNLIN", bound(&zep::FUNLIN)},
      // Item functions and attribute tables
      {"FUNLAT", bound(&zep::FUNLAT)},
      {"FUNLNM", bound(&zep::FUNLNM)},
      {"FUNOTB", bound(&zep::FUNOTB)},
      // Numeric functions
      {"zep_random_seed_get", bound(&zep::zep_random_seed_get)},
      {"zep_random_seed_set", bound(&zep::zep_random_seed_set)},
      // Item, value, choice and symbol choosers
      {"FUNMCH", bound(&zep::FUNMCH)},
      {"FUNVCH", bound(&zep::FUNVCH)},
      // File, library, layer and database listers and validators
      {"FUNLAL", bound(&zep::FUNLAL)},
      {"FUNLDB", bound(&zep::FUNLDB)},
      // List-source describers
      {"FUNDCH", bound(&zep::FUNDCH)},
      {"FUNDCI", bound(&zep::FUNDCI)},
      {"FUNDFI", bound(&zep::FUNDFI)},
      {"FUNDIN", bound(&zep::FUNDIN)},
      // Base library operations
      {"AEXIST", bound(&vm::AEXIST)},
      {"CHRCAS", bound(&vm::CHRCAS, "b")},
      {"CHRCOL", bound(&vm::CHRCOL)},
      {"CHRMWD", bound(&vm::CHRMWD)},
      {"CHRNUM", bound(&vm::CHRNUM)},
      {"DECINT", bound(&vm::DECINT)},
      {"DECSTR", bound(&vm::DECSTR)},
      {"DENTSC", bound(&vm::DENTSC)},
      {"DEXIST", bound(&vm::DEXIST)},
      {"DOPEN", bound(&vm::DOPEN)},
      {"DTECHR", bound(&vm::DTECHR)},
      {"EDIR", bound(&vm::EDIR)},
      {"EEXTSN", bound(&vm::EEXTSN)},
      {"EFILE", bound(&vm::EFILE)},
      {"EJOIN", bound(&vm::EJOIN)},
      {"ENAME", bound(&vm::ENAME)},
      {"ESUB", bound(&vm::ESUB)},
      // FATAL "TEMPLATE" COUNT: the message, and the program ends
      {"FATAL", bound(&vm::FATAL)},
      {"FNDLST", bound(&vm::FNDLST)},
      {"ICLOSE", bound(&vm::ICLOSE)},
      {"INFORM", bound(&vm::INFORM)},
      {"MESRDF", bound(&vm::MESRDF)},
      {"MLNAME", bound(&vm::MLNAME)},
      {"NONFTL", bound(&vm::NONFTL)},
      {"SHWFRE", bound(&vm::SHWFRE)},
      {"ceucchk", bound(&vm::ceucchk)},
      // Feature and grid library operations
      {"CFCEXI", bound(&vm::CFCEXI)},
      {"CLYEXI", bound(&vok::CLYEXI)},
      {"CPYMER", bound(&vm::CPYMER)},
      {"MERBD0", bound(&vm::MERBD0)},
      {"MERCLE", bound(&vm::MERCLE)},
      {"MERCNM", bound(&vm::MERCNM)},
      {"MERCOV", bound(&vm::MERCOV)},
      {"MEREVL", bound(&vm::MEREVL)},
      {"MEREX2", bound(&vm::MEREX2)},
      {"MEREXF", bound(&vm::MEREXF)},
      {"MEREXI", bound(&vm::MEREXI)},
      {"MERFTI", bound(&vm::MERFTI)},
      {"MERFUL", bound(&vm::MERFUL)},
      {"MERINF", bound(&vm::MERINF)},
      {"MERLOC", bound(&vm::MERLOC)},
      {"MERNAM", bound(&vm::MERNAM)},
      {"MEROD0", bound(&vm::MEROD0)},
      {"MERORD", bound(&vm::MERORD)},
      {"MERPTH", bound(&vm::MERPTH)},
      {"MERRNF", bound(&vm::MERRNF)},
      {"MERTRN", bound(&vm::MERTRN)},
      {"STKEXI", bound(&vm::STKEXI)},
      {"VS_MERPTH_F", bound(&vm::VS_MERPTH_F)},
      {"WRKEXI", bound(&vm::WRKEXI)},
  });
  // clang-format on
  t.insert({
      {"FUNSCV", parse_text(zep::FUNSCV)},
      {"FUNSIM", parse_text(zep::FUNSIM)},
      {"FUNSSK", parse_text(zep::FUNSSK)},
      {"FUNSGR", parse_text(zep::FUNSGR)},
      {"FUNSTN", parse_text(zep::FUNSTN)},
      {"FUNSIT", parse_text(zep::FUNSIT)},
      {"FUNSFL", parse_text(zep::FUNSFL)},
      {"FUNSLB", parse_text(zep::FUNSLB)},
      {"FUNSDB", parse_text(zep::FUNSDB)},
      {"FUNSUN", parse_text(zep::FUNSUN)},
      {"FUNSSY", parse_text(zep::FUNSSY)},
      {"FUNSLAYERS", parse_text(zep::FUNSLAYERS)},
      {"FUNVCV", validator(zep::FUNVCV)},
      {"FUNVTN", validator(zep::FUNVTN)},
      {"FUNVIT", validator(zep::FUNVIT)},
      {"FUNVDB", validator(zep::FUNVDB)},
      {"FUNDCV", dated(zep::FUNDCV)},
      {"FUNDFL", dated(zep::FUNDFL)},
      {"FUNDLB", dated(zep::FUNDLB)},
      {"FUNDDB", dated(zep::FUNDDB)},
      {"FUNDUI", dated(zep::FUNDUI)},
      {"FUNDIT", dated(zep::FUNDIT)},
      // FUNLIT: COUNT ORDINARY WIDTH STATUS of the items the options parsed last name
      {"FUNLIT",
       [](Call& c) {
         int count = 0, ordinary = 0, width = 0, st = 0;
         zep::FUNLIT(kept_options<zep::ItemOptions>(), count, ordinary, width, st);
         for (int v : {count, ordinary, width, st}) c.out(v);
       }},
      // CHRTKN "TEXT" MAX: [STARTS] [ENDS] COUNT STATUS
      {"CHRTKN",
       [](Call& c) {
         const std::string text = c.text();
         const int max = c.integer();
         if (max < 0 || max > 10000) throw std::runtime_error("MAX is 0 to 10000");
         std::vector<int> starts(static_cast<std::size_t>(max) + 1), ends(starts.size());
         int count = 0, st = 0;
         vm::CHRTKN(vm::CFStr(text), max, starts.data(), ends.data(), count, st);
         const auto n = static_cast<std::ptrdiff_t>(std::clamp(count, 0, max));
         c.out_array(std::vector<int>(starts.begin(), starts.begin() + n));
         c.out_array(std::vector<int>(ends.begin(), ends.begin() + n));
         c.out(count);
         c.out(st);
       }},
      {"CHRINT", bound(&vm::CHRINT)},
      {"CHRFCS8", bound(&vm::CHRFCS8, "b")},
      {"CHRVWD", bound(&vm::CHRVWD)},
      // CHREDT "COMMAND" LENGTH "EDIT": "COMMAND" LENGTH STATUS
      {"CHREDT", bound(&vm::CHREDT, "bb")},
      {"CMCLOS", bound(&vm::CMCLOS)},
      {"CMOPEN", bound(&vm::CMOPEN)},
      {"ECHBAK", bound(&vm::ECHBAK)},
      {"GETEXE", bound(&vm::GETEXE)},
      {"MERZEP", bound(&vm::MERZEP)},
      // MESPOP CODE X Y W H: STATUS
      {"MESPOP", bound(&vm::MESPOP)},
      {"TTDISP", bound(&vm::TTDISP)},
      // f772ceearr "FIELDS" WIDTH COUNT: "NAME"... (the fields blank-padded
      // to COUNT of WIDTH characters)
      {"f772ceearr",
       [](Call& c) {
         std::string fields = c.text();
         const int width = c.integer(), count = c.integer();
         if (width < 0 || width > 1024 || count < 0 || count > 1000)
           throw std::runtime_error("WIDTH is 0 to 1024, COUNT 0 to 1000");
         fields.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(count), ' ');
         std::vector<std::vector<char>> names(static_cast<std::size_t>(count),
                                              std::vector<char>(static_cast<std::size_t>(width) + 1));
         std::vector<char*> starts;
         for (auto& n : names) starts.push_back(n.data());
         vm::f772ceearr(fields.data(), width, count, starts.data());
         for (const char* n : starts) c.out_text(n);
       }},
      // make_fstrings WIDTH "TEXT"...: WIDTH COUNT [LENGTHS] "FIELD"...
      {"make_fstrings",
       [](Call& c) {
         const int width = c.integer();
         const std::vector<std::string> texts = rest_texts(c);
         std::vector<const char*> argv;
         for (const std::string& one : texts) argv.push_back(one.c_str());
         vm::FStrings f = vm::make_fstrings(argv, width);
         c.out(f.width);
         c.out(f.count);
         c.out_array(f.lengths);
         for (int i = 0; i < f.count; ++i) c.out_text(std::string(f.field(i).view()));
         vm::free_fstrings(f);
       }},
      {"I18NDOM", bound(&vm::I18NDOM)},
      {"I18NSUB", bound(&vm::I18NSUB)},
      {"MESREV", bound(&vm::MESREV)},
      {"i18ndomC", [](Call& c) { c.out_text(vm::i18ndomC(c.integer())); }},
      // zep_choicelist_find OWNER KEY: the node of the pair, @N, or 0
      {"zep_choicelist_find",
       [](Call& c) {
         const int owner = c.integer(), key = c.integer();
         c.out_handle(zep::zep_choicelist_find(owner, key));
       }},
      // zep_form_list_set "OPTIONS" OWNER KEY: COUNT WIDTH [POSITION] FLAGS
      // "PROMPT" STATUS
      {"zep_form_list_set",
       [](Call& c) {
         const std::string options = c.text();
         const int owner = c.integer(), key = c.integer();
         int count = 0, width = 0, flags = 0, st = 0;
         zep::PopupPosition position{};
         std::string prompt;
         zep::zep_form_list_set(options, count, width, position, flags, prompt, owner, key, st);
         c.out(count);
         c.out(width);
         c.out_array(position);
         c.out(flags);
         c.out_text(prompt);
         c.out(st);
       }},
      // getchoice_parse "ARG"...: STATUS FLAGS "VARIABLE" "PROMPT" COUNT
      // "DISPLAY"... (then the values, when the options give them)
      {"getchoice_parse",
       [](Call& c) {
         zep::Parsed p;
         zep::getchoice_parse(rest_texts(c), p);
         c.out(p.status);
         c.out(p.flags);
         c.out_text(p.variable);
         c.out_text(p.prompt);
         c.out(static_cast<double>(p.display.size()));
         for (const std::string& d : p.display) c.out_text(d);
         if (p.has_values)
           for (const std::string& v : p.values) c.out_text(v);
       }},
      {"ZEPPTF", bound(&zep::ZEPPTF)},
      {"IRDITM", record_text<144>(vm::IRDITM)},
      {"IRDDIR", record_text<380>(vm::IRDDIR)},
      {"QORA_getenv", [](Call& c) { c.out_text(text_or_none(vm::QORA_getenv(c.text().c_str()))); }},
      {"i18nsubC",
       [](Call& c) {
         const std::string domain = c.text(), text = c.text();
         c.out_text(text_or_none(vm::i18nsubC(domain.c_str(), text.c_str())));
       }},
      // meswhoC SIZE: "NAME" LENGTH
      {"meswhoC",
       [](Call& c) {
         const int size = c.integer();
         if (size < 1 || size > 4096) throw std::runtime_error("SIZE is 1 to 4096");
         std::vector<char> name(static_cast<std::size_t>(size), '\0');
         const int n = vm::meswhoC(name.data(), size);
         c.out_text(std::string(name.data()));
         c.out(n);
       }},
  });
}

}  // namespace vokdev::zep_script
