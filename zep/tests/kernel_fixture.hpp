// A fresh macro language for every test, with messages captured and the
// program's end turned into an exception.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/sfile.hpp"
#include "zep/encoded.hpp"
#include "zep/lifecycle.hpp"
#include "zep/records.hpp"
#include "zep/state_transfer.hpp"

namespace zep::testing {

class Kernel : public ::testing::Test {
 protected:
  void SetUp() override {
    vm::base::reset_messages();
    vm::MESIAM("PLEXMOR");
    zep_record_init();
    ZEPINI();
  }
  void TearDown() override { ZEPRLS(false); }

  // The captured texts, one message a line.
  std::string text() const { return cap_.text(); }

  vm::base::testing::MessageCapture cap_;
  vm::base::testing::ExitTrap trap_;
};

// The macro state handed over through the argument file FILE: written as a
// parent hands it to its child, the kernel released and started afresh, and
// the state read back in.
inline void hand_over(const std::string& file) {
  vm::SSETFIL(file);
  vm::SCREAT();
  ZEPSND(1);
  vm::SCLOSE();
  ZEPRLS(false);
  zep_record_init();
  ZEPINI();
  int st = 0;
  vm::SSETFIL(file);
  vm::SOPEN(st);
  ASSERT_EQ(st, 0);
  ZEPRCV();
  vm::SCLOSE();
}

// TEXT written as the menu file DIR/STEM.menu, or, when ENCODED, as its
// encoded copy DIR/STEM.emf: the path of the file to read.
inline std::string menu_file(const testkit::TempDir& dir, const std::string& stem, const std::string& text,
                             bool encoded) {
  const std::string plain = dir / (stem + ".menu");
  testkit::spit(plain, text);
  if (!encoded) return plain;
  const std::string file = dir / (stem + ".emf");
  int st = 0;
  ENCFIL(plain, file, "", st);
  EXPECT_EQ(st, 0);
  return file;
}

}  // namespace zep::testing
