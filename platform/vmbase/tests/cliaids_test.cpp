#include <gtest/gtest.h>

#include <string>

#include "vmbase/calltable.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/zepentry.hpp"

namespace {

TEST(CliAids, DecstrReadsWholeNumbersOnly) {
  struct Case {
    const char* text;
    int status;
    double value;
  };
  const Case cases[] = {
      {"5", 0, 5},      {"-5", 0, -5},           {"+2.5", 0, 2.5}, {"5.", 0, 5},  {".5", 0, 0.5}, {"1.5E3", 0, 1500},
      {"2d-1", 0, 0.2}, {"3000000000 ", 0, 3e9}, {"-", 1, 0},      {".", 1, 0},   {"...", 1, 0},  {"1A", 1, 0},
      {"1e", 1, 0},     {"1e+", 1, 0},           {"1e999", 1, 0},  {"inf", 1, 0}, {"nan", 1, 0},  {"0x10", 1, 0},
      {"", 1, 0},       {"1 2", 1, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    int st = -1;
    vm::DECSTR(std::string_view(c.text), v, st);
    EXPECT_EQ(st, c.status) << c.text;
    if (c.status == 0) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -1) << c.text;  // untouched on failure
    }
  }
}

TEST(CliAids, AquoteTracksOpenAndClosedStrings) {
  // Results for each character of 'ab''c'd "x'y"
  const std::string line = "'ab''c'd \"x'y\"";
  const std::string want =
      "21122120"
      "0"
      "21112";
  vm::AQUOTE(0);
  std::string got;
  for (char ch : line) got += static_cast<char>('0' + vm::AQUOTE(1, ch));
  EXPECT_EQ(got, want);
  EXPECT_EQ(vm::AQUOTE(9), 0);
  vm::AQUOTE(1, '\'');
  EXPECT_EQ(vm::AQUOTE(9), 1);
  vm::AQUOTE(0);
  EXPECT_EQ(vm::AQUOTE(9), 0);
}

TEST(CliAids, WordPatterns) {
  struct Case {
    const char* name;
    const char* pattern;
    int result;
  };
  const Case cases[] = {
      {"FEATURECLASS", "feat*", 0},
      {"FEATURECLASS", "*CLASS", 0},
      {"FEATURECLASS", "*T?R*", 0},
      {"FEATURECLASS", "FEAT", 1},
      {"SET", "S?T", 0},
      {"SET", "S?", 1},
      {"SET  ", "SET", 0},
      {"AXBXC", "*X*X*", 0},
      {"AB", "*X*", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vm::CHRMWD(std::string_view(c.name), std::string_view(c.pattern)), c.result)
        << c.name << " " << c.pattern;
}

TEST(CliAids, AnglesAndDegreeTexts) {
  struct Case {
    const char* text;
    int sdi;  // CHRSDI status
    int san;  // CHRSAN status
    double degrees;
  };
  const Case cases[] = {
      {"45:30", 0, 0, 45.5}, {"-10:30:36", 0, 0, -10.51}, {"45d", 1, 0, 45},
      {"100G", 1, 0, 90},    {"45:60", 1, 1, 0},          {"45", 1, 1, 0},
      {"d", 1, 1, 0},        {"1:2:3:4", 1, 1, 0},        {"a:b", 1, 1, 0},
  };
  for (const Case& c : cases) {
    double v = 0;
    int st = -1;
    vm::CHRSDI(std::string_view(c.text), v, st);
    EXPECT_EQ(st, c.sdi) << c.text;
    if (st == 0) {
      EXPECT_NEAR(v, c.degrees, 1e-9) << c.text;
    }
    vm::CHRSAN(std::string_view(c.text), v, st);
    EXPECT_EQ(st, c.san) << c.text;
    if (st == 0) {
      EXPECT_NEAR(v, c.degrees, 1e-9) << c.text;
    }
  }
}

void fill_a(vm::FStr line, int& status) {
  line.assign("from 16");
  status = 0;
}
void fill_b(vm::FStr line, int& status) {
  line.assign("from 77");
  status = 3;
}

TEST(ZepEntry, LineReadersForwardToTheirSlots) {
  vm::BASE_Call().set<vm::RdlineFn>(vm::kRdlineSlot, fill_a);
  vm::BASE_Call().set<vm::RdlineFn>(vm::kRdline2Slot, fill_b);
  char line[10];
  int st = -1;
  vm::RDLINE(line, st);
  EXPECT_EQ(std::string(line, 10), "from 16   ");
  EXPECT_EQ(st, 0);
  vm::RDLINE2(line, st);
  EXPECT_EQ(std::string(line, 10), "from 77   ");
  EXPECT_EQ(st, 3);
  vm::BASE_Call().clear(vm::kRdlineSlot);
  vm::BASE_Call().clear(vm::kRdline2Slot);
}

}  // namespace
