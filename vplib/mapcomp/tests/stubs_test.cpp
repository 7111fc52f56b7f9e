// The stand-ins for absent subsystems.
#include <gtest/gtest.h>

#include <array>

#include "mapcomp/mapcomp.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace {

// DUMEXI is checked against MEREX2 on the same open table, so the test follows the library's
// status value without fixing it. Nonzero means the item was found and zero that it was not.
TEST(Stubs, DumexiGivesTheItemDefinitionAndTheLibraryStatus) {
  vmfix::TempWorkspace w(R"(
workspace ws
table ws!ROADS
  item NAME C 12 12 -1
  item LEN F 8 24 3
  rec NAME="Main St" LEN=120.5
)");
  ASSERT_TRUE(w.ok()) << w.error();
  int ch = 0, n = 0, length = 0;
  vm::MEROPN(vm::CFStr("ROADS"), vm::CFStr(w / "ws"), vm::CFStr(""), 1, ch, n, length);
  ASSERT_GT(ch, 0);
  // Starting values that no good answer gives, so an output left unwritten shows up.
  std::array<int, 4> def{-1, -1, -1, -1};
  int ier = -9;
  mc::DUMEXI(ch, "LEN", def, ier);
  // MEREX2 fills five numbers; DUMEXI hands on the first four.
  int want[5] = {};
  int want_ier = 0;
  vm::MEREX2(ch, vm::CFStr("LEN"), want, want_ier);
  EXPECT_EQ(ier, want_ier);
  EXPECT_NE(ier, 0);
  EXPECT_EQ(def, (std::array<int, 4>{want[0], want[1], want[2], want[3]}));
  EXPECT_EQ(def[1], 8) << "the width";
  mc::DUMEXI(ch, "NO-SUCH-ITEM", def, ier);
  EXPECT_EQ(ier, 0);
  vm::MERCLS(ch);
}

TEST(Stubs, ValaedAnswersFourCodesAndRefusesOthers) {
  const std::array<std::pair<int, int>, 5> cases{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 32010}}};
  for (const auto& [code, want] : cases) EXPECT_EQ(mc::VALAED(code), want) << code;
  // Both must exist before the refused call: the trap turns the process exit into an exception the
  // test can catch.
  vm::base::testing::MessageCapture messages;
  vm::base::testing::ExitTrap trap;
  EXPECT_THROW(mc::VALAED(5), vm::base::ProcessExit);
  EXPECT_NE(messages.text().find("Bad CODE (VALAED)"), std::string::npos) << messages.text();
}

}  // namespace
