#include "voklib/text_context.hpp"

#include <gtest/gtest.h>

#include <string>

#include "vmbase/msg.hpp"
#include "voklib/route_state.hpp"
#include "voklib/selection_state.hpp"

namespace {

TEST(TextContext, PrecisionAndNumbers) {
  EXPECT_EQ(vok::VALCTX(15), 99);
  char t[24];
  vok::CTXNUM(2.0 / 3.0, t);
  EXPECT_EQ(vm::FStr(t).str(), "0.66666666666666663");
  vok::CTXPRE(2);
  EXPECT_EQ(vok::VALCTX(15), 2);
  vok::CTXNUM(2.0 / 3.0, t);
  EXPECT_EQ(vm::FStr(t).str(), "0.67");
  vok::CTXPRE(0);
  vok::CTXNUM(-12.5, t);
  EXPECT_EQ(vm::FStr(t).str(), "-12");
  vok::CTXPRE(99);
  EXPECT_EQ(vok::VALCTX(1), 0);
  EXPECT_EQ(vok::VALCTX(30), 0);
}

TEST(TextContext, QueryOutsideTheTableEndsTheProgram) {
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  for (int q : {0, 31, -1}) EXPECT_THROW(vok::VALCTX(q), vm::base::ProcessExit) << q;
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
