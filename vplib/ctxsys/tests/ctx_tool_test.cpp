// "vokdev ctx": random runs of definitions, copies, deletions and
// compactions over the 1060 slots beside a model of the table, and the
// number conversion and queries, run as a program.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

// Symbol numbers by slot; a dead slot has number -symbol.
struct Model {
  std::vector<int> slots;
  std::map<int, int> slot_of;
  void fix() {
    std::erase_if(slots, [](int s) { return s < 0; });
    slot_of.clear();
    for (std::size_t i = 0; i < slots.size(); ++i) slot_of[slots[i]] = static_cast<int>(i + 1);
  }
  void del(int n) {
    auto it = slot_of.find(n);
    if (it == slot_of.end()) return;
    slots[static_cast<std::size_t>(it->second - 1)] = -n;
    slot_of.erase(it);
  }
  int append(int n) {
    if (slot_of.count(n)) del(n);
    if (slots.size() == 1060) fix();
    if (slots.size() == 1060) return -2;
    slots.push_back(n);
    slot_of[n] = static_cast<int>(slots.size());
    return 0;
  }
  int copy(int from, int to) {
    if (from < 1 || from > 1060 || to < 1 || to > 1060 || from == to) return 0;
    if (!slot_of.count(from)) return -1;
    return append(to);
  }
  std::string listing() const {
    std::string out = "count " + std::to_string(slots.size()) + "\n";
    for (const auto& [n, s] : slot_of) out += "sym " + std::to_string(n) + " slot " + std::to_string(s) + "\n";
    return out;
  }
};

TEST(CtxTool, RandomRunsKeepTheSlotsAndStatuses) {
  testkit::TempDir dir;
  std::mt19937 rng(63);
  for (int run = 0; run < 3; ++run) {
    Model m;
    std::ostringstream script, expected;
    for (int step = 0; step < 3000; ++step) {
      const int a = static_cast<int>(rng() % 1100), b = static_cast<int>(rng() % 1100);
      switch (rng() % 10) {
        case 0:
          if (a >= 1 && a <= 1060) {
            script << "define " << a << "\n";
            m.append(a);
          }
          break;
        case 1:
        case 2:
        case 3:
        case 4:
          script << "copy " << a << " " << b << "\n";
          expected << "status " << m.copy(a, b) << "\n";
          break;
        case 5:
        case 6:
          script << "del " << a << "\n";
          m.del(a);
          break;
        case 7:
          script << "fix\n";
          m.fix();
          break;
        default:
          script << "slots\n";
          expected << m.listing();
          break;
      }
    }
    script << "slots\n";
    expected << m.listing();
    testkit::spit(dir / "script", script.str());
    const auto r = testkit::run_program({kVokdev, "ctx", dir / "script"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected.str()) << "run " << run;
  }
}

TEST(CtxTool, NumbersQueriesAndScratchSymbols) {
  testkit::TempDir dir;
  testkit::spit(dir / "script",
                "num 12.5\npre -2\nnum 12345\nnum -12345\npre 2\nnum 3.14159\n"
                "define 1002\ncopy 1002 1003\nscratch\nsym 1003\nset angle 30\nset gap 1.5 2\nset spacing 4\n"
                "set spacing 2\naln 0\nget 2\nget 11\nget 12\nget 9\nget 30\nget 15\nget 5\n");
  const auto r = testkit::run_program({kVokdev, "ctx", dir / "script"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "text \"12\"\ntext \"12xxx.\"\ntext \"-12xxx.\"\ntext \"3.14\"\nstatus 0\nstatus 0 number 1004\n"
            "value 30\nvalue 1.5\nvalue 2\nvalue 2\nvalue 1\nvalue 2\nvalue 1003\n");
}

}  // namespace

// Every text-symbol routine by its name, once each, with its arguments in
// order: the colour set is read back, the copy and the scratch number give
// their statuses, the number comes at the precision set, and a COUNT beyond
// the text is refused.
TEST(CtxTool, EveryRoutineByItsName) {
  testkit::TempDir dir("ctx-");
  testkit::spit(dir.file("s.txt"),
                "define 5\nCTXSYM 5\nCTXTRU 1 2 3\nCTXGCL\nCTXANG 10\nCTXGAP 1 1\nCTXSPA 1\nCTXALN 2\n"
                "CTXCPY 5 6\nCTXSCR\nCTXDEL 6\nCTXFIX\nCTXPRE 2\nCTXNUM 3.14159\nCTEXT 2 \"ab\"\nCNUMBR 42\n");
  const testkit::Outcome o = testkit::run_program({kVokdev, "ctx", dir.file("s.txt")}, dir);
  ASSERT_EQ(o.code, 0) << o.err;
  for (const char* line : {"colour 1 2 3\n", "status 0\nstatus 0 number 1002\n", "text \"3.14\"\n"})
    EXPECT_NE(o.out.find(line), std::string::npos) << line << o.out;
  testkit::spit(dir.file("bad.txt"), "CTEXT 5 \"ab\"\n");
  EXPECT_EQ(testkit::run_program({kVokdev, "ctx", dir.file("bad.txt")}, dir).code, 1);
}
