#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "vmbase/baseops.hpp"
#include "vmbase/msg.hpp"

namespace {

TEST(BaseOps, EnvironmentLookUpGivesValueOrNull) {
  ::setenv("VOK_BASEOPS_PROBE", "on", 1);
  ASSERT_NE(vm::QORA_getenv("VOK_BASEOPS_PROBE"), nullptr);
  EXPECT_STREQ(vm::QORA_getenv("VOK_BASEOPS_PROBE"), "on");
  ::unsetenv("VOK_BASEOPS_PROBE");
  EXPECT_EQ(vm::QORA_getenv("VOK_BASEOPS_PROBE"), nullptr);
  EXPECT_EQ(vm::QORA_getenv(nullptr), nullptr);
}

TEST(BaseOps, ProgramNameIsCutToTheBufferAndTerminated) {
  vm::MESIAM("PLEXMOR");
  char name[5];
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(vm::meswhoC(name, sizeof name), 4);
  EXPECT_STREQ(name, "PLEX");
  char whole[32];
  EXPECT_EQ(vm::meswhoC(whole, sizeof whole), 7);
  EXPECT_STREQ(whole, "PLEXMOR");
  EXPECT_EQ(vm::meswhoC(whole, 0), 0);
}

TEST(BaseOps, TranslationIsIdentityAndNoServer) {
  const char* text = "Continue execution?";
  EXPECT_EQ(vm::i18nsubC("vok", text), text);
  EXPECT_EQ(vm::bAm_I_ZUB(), 0);
}

}  // namespace
