#include <gtest/gtest.h>

#include <string>

#include "xlib/memory.hpp"

namespace {

using namespace wsys;

TEST(Memory, AssertionReportFormat) {
  ::testing::internal::CaptureStderr();
  AssertFailed("graphics/win32/xlib/memory", 21);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\nAssertion failed:  graphics/win32/xlib/memory, line 21\n");
}

TEST(Memory, BadRequestsAreReportedAndNeverWrittenThrough) {
  const std::string report = "\nAssertion failed:  graphics/win32/xlib/memory, line 21\n";
  void* block = nullptr;
  ::testing::internal::CaptureStderr();
  const Status zero = MemAlloc(&block, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), report);
  if (zero == 1) {
    EXPECT_NE(block, nullptr);  // the allocation was still tried
    MemFree(block);
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MemAlloc(nullptr, 16), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), report);

  ::testing::internal::CaptureStderr();
  ASSERT_EQ(MemAlloc(&block, 64), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(MemFree(block), 1);
}

}  // namespace
