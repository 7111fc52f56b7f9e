// The exit handler: the status file and the environment handed back.
#include <gtest/gtest.h>

#include <cstring>

#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "voklib/dataset_names.hpp"
#include "test_support.hpp"
#include "testkit/files.hpp"
#include "vmbase/vmbase.h"

namespace {

using testkit::slurp;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
using vok::testing::TempDir;

void start_as(const char* tag) {
  vok::AENTER();
  vm::FStr(vok::argcmn.tag_received).assign(tag);
}

// The tags of the sections of an argument file, in order.
std::vector<std::string> section_tags(const std::string& path) {
  const std::string bytes = slurp(path);
  std::vector<std::string> tags;
  std::size_t at = 0;
  while (at + 12 <= bytes.size()) {
    std::string tag = bytes.substr(at, 4);
    while (!tag.empty() && tag.back() == ' ') tag.pop_back();
    int count = 0;
    std::memcpy(&count, bytes.data() + at + 8, 4);
    tags.push_back(tag);
    at += 12 + 4 * static_cast<std::size_t>(count);
  }
  EXPECT_EQ(at, bytes.size());
  return tags;
}

TEST(ExitHandler, EachEndWritesItsStatusAndTheEnvironmentInOrder) {
  const std::vector<std::string> order{"MES", "WRK", "COV", "PRJ", "ISP", "LOG", "CPG"};
  struct Case {
    int code;
    const char* word;
  };
  for (const Case c : {Case{1, "AOK"}, Case{2, "ERROR"}, Case{3, "FATAL"}}) {
    TempDir tmp;
    start_as("exit42");
    if (c.code == 1) {
      vok::AEXIT(1);  // returns for the normal end
    } else {
      ExitTrap trap;
      MessageCapture cap;
      try {
        if (c.code == 2) vm::ERROR("boom");
        vm::FATAL("boom");
      } catch (const ProcessExit& e) {
        EXPECT_EQ(e.code, 0);  // the process ends with 0 whatever happened
      }
    }
    EXPECT_EQ(slurp(tmp.run_dir() + "/exit42.sts"), vm::padded(c.word, 16) + "\n") << c.word;
    EXPECT_EQ(section_tags(tmp.run_dir() + "/exit42.arg"), order) << c.word;
  }
}

TEST(ExitHandler, TheNormalEndExitsWithZero) {
  TempDir tmp;
  start_as("exit43");
  ExitTrap trap;
  try {
    vok::AEXNRM();
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(slurp(tmp.run_dir() + "/exit43.sts"), vm::padded("AOK", 16) + "\n");
}

TEST(StartUp, AnotherLibraryVersionStopsBeforeAnything) {
  TempDir tmp;
  vm::base::set_version_for_testing("7.1.3");
  testing::internal::CaptureStdout();
  ExitTrap trap;
  EXPECT_THROW(vok::AENTER(), ProcessExit);
  const std::string out = testing::internal::GetCapturedStdout();
  vm::base::set_version_for_testing(nullptr);
  EXPECT_EQ(out,
            "Program expects libraries for \"7.1.3\" version of VOK,\n"
            "The dynamic libraries found are for the \"7.1.2\" version of VOK.\n");
  EXPECT_TRUE(tmp.run_files().empty());
  char v[64];
  vm::ALMINF(12, v);
  EXPECT_EQ(std::string(v, 64), vm::padded("7.1.2", 64));
}

TEST(StartUp, FillsTheExitAndDatabaseSlots) {
  vok::AENTER();
  EXPECT_TRUE(vm::BASE_Call().filled(vm::kExitSlot));
  EXPECT_TRUE(vm::BASE_Call().filled(78));
  EXPECT_TRUE(vm::FEAT_Call().filled(63));
  EXPECT_TRUE(vm::FEAT_Call().filled(64));
  // Feature slot 1 splits composite dataset names for the feature library.
  using NameParse = void(vm::CFStr, vm::FStr, vm::FStr, vm::FStr, vm::FStr, vm::FStr, vm::FStr, int&);
  auto* parse = vm::FEAT_Call().get<NameParse>(1);
  EXPECT_EQ(parse, &vok::VOKSTORM_NAME_PARSE_F);
  EXPECT_EQ(vok::aexit.hand_back, 1);
  EXPECT_EQ(vok::aexit.zep, 0);
}

// A program that takes no macro-language state starts without registering
// the macro language; every other slot is filled as before.
TEST(StartUp, WithoutTheMacroLanguage) {
  for (const bool zep : {false, true}) {
    SCOPED_TRACE(zep);
    vm::BASE_Call().clear_all();
    vok::AENTER(zep ? vok::StartUp::kWithMacroLanguage : vok::StartUp::kWithoutMacroLanguage);
    EXPECT_TRUE(vm::BASE_Call().filled(vm::kExitSlot));
    EXPECT_TRUE(vm::BASE_Call().filled(78));
    EXPECT_TRUE(vm::FEAT_Call().filled(63));
    for (int slot : {16, 17, 26, 77}) EXPECT_EQ(vm::BASE_Call().filled(slot), zep) << slot;
    EXPECT_EQ(vok::aexit.hand_back, 1);
  }
}

}  // namespace

namespace {

void zep_send(const int& force) {
  vm::base::SectionWriter w;
  w.put_int(force);
  w.send("ZEP", 1);
}
int g_zep_received = -1;
void zep_receive() {
  vm::base::SectionReader r("ZEP", 1, "ZEPRCV");
  g_zep_received = r.get_int();
}

TEST(ExitHandler, TheMacroLanguageStateGoesFirstOnceReceived) {
  TempDir tmp;
  start_as("zep1");
  vm::BASE_Call().set<vm::ZepsndFn>(vm::kZepsndSlot, &zep_send);
  vm::BASE_Call().set<vm::ZeprcvFn>(vm::kZeprcvSlot, &zep_receive);
  // A parent's file with the state first.
  char arg[128], sts[128];
  vm::GENSFN(arg, sts, "zep1");
  vm::SSETFIL(arg);
  vm::SCREAT();
  zep_send(1);
  vm::P23SND();
  vm::SCLOSE();
  const std::vector<std::string> args{"zep1"};
  vm::base::set_command_arguments_for_testing(&args);
  vok::ARGRCV();
  vm::base::set_command_arguments_for_testing(nullptr);
  vok::ARGRML();
  EXPECT_EQ(g_zep_received, 1);
  EXPECT_EQ(vok::aexit.zep, 1);
  vm::SCLOSE();
  vok::AEXIT(1);
  EXPECT_EQ(section_tags(tmp.run_dir() + "/zep1.arg"),
            (std::vector<std::string>{"ZEP", "P23", "MES", "WRK", "COV", "PRJ", "ISP", "LOG", "CPG"}));
  vm::BASE_Call().clear(vm::kZepsndSlot);
  vm::BASE_Call().clear(vm::kZeprcvSlot);
}

}  // namespace
