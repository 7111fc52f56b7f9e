// The file channels behind the base library's ZEPCOP, ZEPCRD and ZEPCCL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "file_channels.hpp"

namespace {

using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

std::vector<std::string> read_all(int unit, std::vector<int>& lengths) {
  std::vector<std::string> lines;
  for (;;) {
    char buf[1024];
    int len = 0, st = 0;
    vm::ZEPCRD(unit, buf, len, st);
    if (st != 0) {
      EXPECT_EQ(st, -2);
      break;
    }
    lines.emplace_back(buf, static_cast<std::size_t>(len));
    lengths.push_back(len);
  }
  return lines;
}

TEST(FileChannels, LinesAreReadWithoutTheirEndsAndInPiecesOf1024) {
  zep::zep_register_file_channels();
  testkit::TempDir dir;
  testkit::spit(dir / "a.txt", "one\r\ntwo\n" + std::string(1500, 'x') + "\nlast");
  ::setenv("VOK_TEST_CHANNELS", dir.path().c_str(), 1);
  int unit = 0, st = 0;
  vm::ZEPCOP(unit, "$VOK_TEST_CHANNELS/a.txt", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(unit, 1);
  std::vector<int> lengths;
  const std::vector<std::string> lines = read_all(unit, lengths);
  EXPECT_EQ(lengths, (std::vector<int>{3, 3, 1024, 476, 4}));
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[4], "last");
  vm::ZEPCCL(unit);
  vm::ZEPCOP(unit, dir.file("missing.txt"), st);
  EXPECT_EQ(st, -1);
}

TEST(FileChannels, TwentyAtOnceAndUnopenedUnitsAreFatal) {
  zep::zep_register_file_channels();
  testkit::TempDir dir;
  testkit::spit(dir / "a.txt", "x\n");
  MessageCapture messages;
  std::vector<int> units;
  for (int k = 0; k < 20; ++k) {
    int unit = 0, st = 0;
    vm::ZEPCOP(unit, dir.file("a.txt"), st);
    ASSERT_EQ(st, 0);
    units.push_back(unit);
  }
  EXPECT_EQ(units.back(), 20);
  int unit = 0, st = 0;
  vm::ZEPCOP(unit, dir.file("a.txt"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(messages.contains("zepcop: no more units"));
  for (int u : units) vm::ZEPCCL(u);
  ExitTrap trap;
  char buf[16];
  int len = 0;
  EXPECT_THROW(vm::ZEPCRD(3, buf, len, st), vm::base::ProcessExit);
  EXPECT_TRUE(messages.contains("zepcrd: tried to read from an unopened unit"));
  EXPECT_THROW(vm::ZEPCCL(21), vm::base::ProcessExit);
  EXPECT_TRUE(messages.contains("zepccl: tried to close an unopened unit"));
}

}  // namespace
