// &DESCRIBE <geo_dataset>: finds what kind of dataset the name is, collects
// its description into that kind's report block and reads its projection.
#include "handler_words.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepentry.hpp"
#include "vmfeat/coverage.hpp"
#include "vmgridio/grid_lists.hpp"
#include "voklib/image_access.hpp"
#include "voklib/tin_sessions.hpp"
#include "zep/registration.hpp"
#include "zep/reports.hpp"

namespace zep {
namespace {

constexpr int kDescribeCase = 40;

struct Kind {
  const char* word;
  int projection_kind;
};

// The first kind the name is, or nullptr.
const Kind* kind_of(const std::string& name) {
  static constexpr Kind kCoverage{"coverage", 1}, kGrid{"grid", 3}, kStack{"grid stack", 7}, kTin{"TIN", 2},
      kImage{"image", 6};
  const vm::CFStr n(name);
  int flag = 0;
  if (vm::CEXIST(n, flag) != 0) return &kCoverage;
  if (vm::GRDEXI(n) != 0) return &kGrid;
  if (vm::STKEXI(n) != 0) return &kStack;
  bool tin = false;
  vok::TINEXI(n, tin);
  if (tin) return &kTin;
  char type[128];
  int image = 0;
  vok::IMGEXI(n, vm::FStr(type, sizeof type), image);
  if (image != 0) return &kImage;
  return nullptr;
}

// Puts the prompt back however the directive ends.
class PromptKeeper {
 public:
  PromptKeeper() { vm::ZEPCHS(5003, vm::FStr(saved_, sizeof saved_)); }
  ~PromptKeeper() { vm::ZEPPRM(vm::CFStr(saved_, sizeof saved_)); }
  PromptKeeper(const PromptKeeper&) = delete;
  PromptKeeper& operator=(const PromptKeeper&) = delete;

 private:
  char saved_[128];
};

}  // namespace

int describe_dataset(vm::CFStr name, const int& flag, const char*& kind_word) {
  kind_word = nullptr;
  const std::string n(name.trimmed());
  const Kind* kind = kind_of(n);
  if (!kind) return 0;
  kind_word = kind->word;
  int st = 0;
  switch (kind->projection_kind) {
    case 1: RPTCOV(name, flag, st); break;
    case 3:
      // The outcome is the image's: a grid is also described as an image.
      RPTGRD(name, flag, st);
      RPTIMG(name, flag, st);
      break;
    case 7: RPTSTK(name, flag, st); break;
    case 2: RPTTIN(name, flag, st); break;
    default: RPTIMG(name, flag, st); break;
  }
  int pst = 0;
  vm::RPTPRJ(name, kind->projection_kind, pst);
  return st;
}

void ADDESC(int& status) {
  status = 0;
  words::release_line();  // a string that cannot be put back is reported; the line goes on
  const words::Word first = words::next(128);
  if (first.none() || !words::next(128).none()) {
    status = words::usage(kDescribeCase);
    return;
  }
  const std::string& name = first.text;
  int st = 0;
  const char* kind_name = nullptr;
  {
    PromptKeeper prompt;
    st = describe_dataset(vm::CFStr(name), 0, kind_name);
  }
  if (st == 0) {
    zepcmn.m.w.modified = 1;
    return;
  }
  vm::MESCHR(vm::base::trim_end(std::string(kind_name).substr(0, 16)));
  vm::MESCHR(name);
  ZEPMSG(kError, "Unable to describe %1% %2%");
  status = -1;
}

}  // namespace zep
