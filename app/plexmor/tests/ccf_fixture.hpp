// A macro-language kernel for reading conversion control files in tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "plexmor/ccf_reader.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/parsers.hpp"
#include "voklib/vocab.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"

namespace plx::testing {

class CcfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm::base::reset_messages();
    vm::MESIAM("PLEXMOR");
    zep::zep_record_init();
    zep::ZEPINI();
    int st = 0;
    zep::ZEPREG(st);
    zep::set_terminal_reader([](std::string&) { return false; });
    vok::reset_parsers();
    vok::LNTVOC(1);
    ccf_byte_order() = 0;
  }
  void TearDown() override {
    zep::set_terminal_reader(nullptr);
    zep::ZEPRLS(false);
    ccf_byte_order() = 0;
  }

  // Reads `body` as a CCF file; the messages of the reading are in cap_.
  ConvCtrlPtr read(const std::string& body, int& status, const std::string& name = "t.ccf") {
    const std::string path = dir_ / name;
    testkit::spit(path, body);
    cap_.clear();
    return ccf::ConvCtrl(path, status);
  }
  std::string messages() const { return cap_.text(); }
  // True when a report held the text; reports lose their trailing blanks.
  bool said(std::string text) const {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return cap_.contains(text);
  }

  testkit::TempDir dir_{"plx-ccf-"};
  vm::base::testing::MessageCapture cap_;
  vm::base::testing::ExitTrap trap_;
};

}  // namespace plx::testing
