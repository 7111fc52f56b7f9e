// The report and projection blocks in the environment handed between
// programs: the coverage's words 1 to 37, the grid's 1 to 25 and the TIN's
// 13, each followed by the 256 characters of its two names, then the 82
// words of the projection block.
#include <cstring>
#include <vector>

#include "sfile_words.hpp"
#include "vmbase/msg.hpp"
#include "zep/reports.hpp"

namespace zep {
namespace {

constexpr int kNameWords = 64;

struct Section {
  void* words;
  int count;
  char (*names)[128];
  const char* eof;
};

Section sections(int g) {
  switch (g) {
    case 0: return {&rptcov, 37, rptcovc.name, "End-of-file while re-establishing RPTCOV environment"};
    case 1: return {&rptgrd, 25, rptgrd.name, "End-of-file while re-establishing RPTGRD environment"};
    default: return {&rpttin, 13, rpttin.name, "End-of-file while re-establishing RPTTIN environment"};
  }
}

}  // namespace

void rpt_send() {
  for (int g = 0; g < 3; ++g) {
    const Section s = sections(g);
    std::vector<int> buf(static_cast<std::size_t>(s.count + kNameWords));
    std::memcpy(buf.data(), s.words, static_cast<std::size_t>(s.count) * 4);
    std::memcpy(buf.data() + s.count, s.names, 256);
    words::put(buf.data(), s.count + kNameWords);
  }
}

void rpt_receive() {
  for (int g = 0; g < 3; ++g) {
    const Section s = sections(g);
    std::vector<int> buf(static_cast<std::size_t>(s.count + kNameWords));
    // A short section is refused before any block changes.
    if (!words::get(buf.data(), s.count + kNameWords)) vm::FATAL(std::string_view(s.eof));
    std::memcpy(s.words, buf.data(), static_cast<std::size_t>(s.count) * 4);
    std::memcpy(s.names, buf.data() + s.count, 256);
  }
}

void prj_send() { words::put(&rptprj, 82); }

void prj_receive() {
  RptPrj b{};
  if (!words::get(&b, 82)) {
    vm::MESCHR("PRJBRC");
    vm::FATAL("End of SFILE (%1%)");
  }
  rptprj = b;
}

}  // namespace zep
