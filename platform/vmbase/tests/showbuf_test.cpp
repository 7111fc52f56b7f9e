// The show buffer's numbered lines.
#include <gtest/gtest.h>

#include <string>

#include "vmbase/showbuf.hpp"

namespace {

TEST(ShowBuffer, LinesAreReadByNumberAndFreedTogether) {
  vm::SHWFRE();
  EXPECT_EQ(vm::shwaddC("first"), 1);
  EXPECT_EQ(vm::shwaddC(std::string(2000, 'x').c_str()), 2);
  EXPECT_EQ(vm::shwaddC(nullptr), 3);
  char line[1024] = "junk";
  struct Case {
    int number, size, status;
    std::string text;
  } cases[] = {{1, 1024, 0, "first"}, {1, 4, 0, "fir"},  {2, 1024, 0, std::string(1023, 'x')},
               {3, 1024, 0, ""},      {0, 1024, -1, ""}, {4, 1024, -1, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(vm::shwrdrC(c.number, line, c.size), c.status) << c.number;
    EXPECT_EQ(std::string(line), c.text) << c.number;
  }
  EXPECT_EQ(vm::shwrdrC(1, line, 0), -1);
  EXPECT_EQ(vm::shwcntC(), 3);
  vm::SHWFRE();
  EXPECT_EQ(vm::shwcntC(), 0);
  EXPECT_EQ(vm::shwrdrC(1, line, sizeof line), -1);
}

}  // namespace
