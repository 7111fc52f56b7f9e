#include "vplib/ctxsys/ctxsys.hpp"

#include <gtest/gtest.h>

#include <string>

#include "vmbase/msg.hpp"
#include "voklib/route_state.hpp"
#include "voklib/selection_state.hpp"

namespace {

// The item channels' view of the text context: the precision they set and
// read back, and the conversion they ask for.
TEST(TextContext, PrecisionAndNumbers) {
  vp::CTXPRE(99);
  EXPECT_EQ(vp::VALCTX(15), 99);
  char t[24];
  vp::CTXNUM(2.0 / 3.0, t);
  EXPECT_EQ(vm::FStr(t).str(), "0.6666666666666666");
  vp::CTXPRE(2);
  EXPECT_EQ(vp::VALCTX(15), 2);
  vp::CTXNUM(2.0 / 3.0, t);
  EXPECT_EQ(vm::FStr(t).str(), "0.67");
  vp::CTXPRE(0);
  vp::CTXNUM(-12.5, t);
  EXPECT_EQ(vm::FStr(t).str(), "-12");
  vp::CTXPRE(99);
  EXPECT_EQ(vp::VALCTX(1), 0);
  EXPECT_EQ(vp::VALCTX(30), 0);
}

TEST(TextContext, QueryOutsideTheTableEndsTheProgram) {
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  for (int q : {0, 31, -1}) EXPECT_THROW(vp::VALCTX(q), vm::base::ProcessExit) << q;
  ASSERT_FALSE(cap.messages().empty());
  EXPECT_EQ(cap.messages().back().text.rfind("BAD ITYPE", 0), 0u);
  EXPECT_EQ(cap.messages().back().routine, "VALCTX");
}

TEST(TextContext, NoSelectedSetAndNoEventQuery) {
  int bitmap = 5, flag = 5;
  vok::SELBIT(bitmap);
  EXPECT_EQ(bitmap, 0);
  vok::EVTVQG(flag);
  EXPECT_EQ(flag, 0);
}

}  // namespace
