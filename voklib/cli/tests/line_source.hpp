// Test aids: a scripted line source in the line reader's base call slots,
// and a fixture that starts every test from a fresh command line.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "voklib/cmdfile.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/parsers.hpp"
#include "voklib/vocab.hpp"

namespace voktest {

// Lines served through base slots 16 and 77; an exhausted script fails the
// read. Records which slot served each line.
class LineSource {
 public:
  explicit LineSource(std::vector<std::string> lines = {}) : lines_(lines.begin(), lines.end()) {
    self() = this;
    vm::BASE_Call().set<vm::RdlineFn>(vm::kRdlineSlot, &read16);
    vm::BASE_Call().set<vm::RdlineFn>(vm::kRdline2Slot, &read77);
  }
  ~LineSource() {
    vm::BASE_Call().clear(vm::kRdlineSlot);
    vm::BASE_Call().clear(vm::kRdline2Slot);
    self() = nullptr;
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  void add(std::string line) { lines_.push_back(std::move(line)); }
  std::size_t left() const { return lines_.size(); }
  const std::vector<int>& slots_used() const { return slots_; }
  // Widths of the fields the reader was asked to fill.
  const std::vector<int>& widths() const { return widths_; }

 private:
  static LineSource*& self() {
    static LineSource* s = nullptr;
    return s;
  }
  static void serve(int slot, vm::FStr line, int& status) {
    LineSource* s = self();
    s->slots_.push_back(slot);
    s->widths_.push_back(line.n);
    if (s->lines_.empty()) {
      line.blank();
      status = 1;
      return;
    }
    line.assign(s->lines_.front());
    s->lines_.pop_front();
    status = 0;
  }
  static void read16(vm::FStr line, int& status) { serve(16, line, status); }
  static void read77(vm::FStr line, int& status) { serve(77, line, status); }

  std::deque<std::string> lines_;
  std::vector<int> slots_;
  std::vector<int> widths_;
};

// Every test starts with no current line, no held token, vocabulary 1, no
// command file, and captures the messages.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vok::reset_command_line();
    vok::reset_parsers();
    vok::vocmn1 = vok::Vocmn1();
    vok::LINCLS();
    vok::LINOFF();
  }
  void TearDown() override {
    vok::LINCLS();
    vok::LINOFF();
  }
  vm::base::testing::MessageCapture messages;
};

}  // namespace voktest
