// Selection state and lookup tables:
//   vokdev sel valsel CODE            the value
//   vokdev sel valsel2 CODE           the value, and the text when not blank
//   vokdev sel seek --file SELFILE --saved N [--index I] COVER CLASS SUBCLASS CONTEXT
//                                     "found F count C largest L index I"
//                                     ("-" for a blank subclass)
//   vokdev sel run SCRIPT             the selection and lookup-table
//                                     routines by their names
//   vokdev lookup TABLE ITEM1 ITEM2 KEY
//                                     "REC TEXT2", or the message and "status S"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vmbase/vfile.hpp"
#include "vokdev.hpp"
#include "voklib/lookup_tables.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"

namespace vokdev::selection_script {
int run(const std::string& path);
}

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev sel valsel|valsel2 CODE |\n"
               "       sel seek --file SELFILE --saved N [--index I] COVER CLASS SUBCLASS CONTEXT |\n"
               "       sel run SCRIPT\n");
  return 2;
}

int seek(std::vector<std::string> a) {
  std::string file;
  int saved = 0, index = 0;
  std::vector<std::string> rest;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--file" && i + 1 < a.size()) file = a[++i];
    else if (a[i] == "--saved" && i + 1 < a.size()) saved = std::stoi(a[++i]);
    else if (a[i] == "--index" && i + 1 < a.size()) index = std::stoi(a[++i]);
    else rest.push_back(a[i]);
  }
  if (file.empty() || rest.size() != 4) return usage();
  int ch = 0, type = 0, info[4] = {0, 0, 0, 0}, st = 0;
  vm::VOPEN(vm::CFStr(file), 1, 0, ch, type, info, st);
  if (st != 0 || ch < 1) {
    std::printf("status %d\n", st != 0 ? st : -1);
    return 1;
  }
  vok::SELINI();
  vok::selcmn.temp_channel = ch;
  vok::selcmn.saved_count = saved;
  vok::selcmn.saved_index = index;
  int count = 0, largest = 0, found = 0;
  const std::string sub = rest[2] == "-" ? std::string() : rest[2];
  vok::SELSEK(vm::CFStr(rest[0]), std::stoi(rest[1]), vm::CFStr(sub), std::stoi(rest[3]), count, largest, found);
  std::printf("found %d count %d largest %d index %d\n", found, count, largest, vok::selcmn.saved_index);
  vm::VCLOSE(ch, st);
  return 0;
}

int sel(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  if (a[0] == "run") return a.size() == 2 ? vokdev::selection_script::run(a[1]) : usage();
  vok::SELINI();
  if (a[0] == "valsel" && a.size() == 2) {
    std::printf("%d\n", vok::VALSEL(std::stoi(a[1])));
    return 0;
  }
  if (a[0] == "valsel2" && a.size() == 2) {
    int value = 0;
    char text[128];
    vok::VALSEL2(std::stoi(a[1]), value, text);
    const std::string t(vm::CFStr(text).trimmed());
    if (t.empty()) std::printf("%d\n", value);
    else std::printf("%d %s\n", value, t.c_str());
    return 0;
  }
  if (a[0] == "seek") return seek(a);
  return usage();
}

int lookup(const std::vector<std::string>& a) {
  if (a.size() != 4) {
    std::fprintf(stderr, "usage: vokdev lookup TABLE ITEM1 ITEM2 KEY\n");
    return 2;
  }
  int ch = 0, st = 0;
  vok::OPNTBL(ch, vm::CFStr(a[0]), vm::CFStr(a[1]), vm::CFStr(a[2]), st);
  if (st != 0) {
    std::printf("status %d\n", st);
    return 1;
  }
  char* end = nullptr;
  const double key = std::strtod(a[3].c_str(), &end);
  double value = 0;
  char text[320];
  int rec = 0;
  vok::SEATBL(ch, end != nullptr && *end == '\0' ? key : 0.0, vm::CFStr(a[3]), value, text, rec, st);
  if (st == 0) {
    std::string t(vm::CFStr(text).trimmed());
    t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
    std::printf("%d %s\n", rec, t.c_str());
  } else std::printf("status %d\n", st);
  vok::CLSTBL(ch);
  return 0;
}

}  // namespace

VOKDEV_COMMAND("sel", sel,
               "valsel|valsel2 CODE | seek --file SELFILE --saved N COVER CLASS SUBCLASS CONTEXT | run SCRIPT");
VOKDEV_COMMAND("lookup", lookup, "TABLE ITEM1 ITEM2 KEY");
