#include "vmfeat/featenv.hpp"

#include <unistd.h>

#include <string>

#include "vmbase/calltable.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/featslots.hpp"

namespace vm {
namespace feat {
namespace {

struct State {
  CoverageEnv cov;
  std::vector<Relate> rel;
};

State& S() {
  static State s;
  return s;
}

// More relates than this in one section is a damaged file.
constexpr int kMaxRelates = 1000;

}  // namespace

CoverageEnv& coverage_env() { return S().cov; }
std::vector<Relate>& relates() { return S().rel; }

}  // namespace feat

using base::SectionReader;
using base::SectionWriter;

// The database client's start (slot 5) and, in a sub-program, its attach to
// the parent's segment (slot 6, given the parent's process id); its end
// (slot 7).
void FEATINIT(int& status) {
  if (auto* start = FEAT_Call().get<void()>(kDbiInitSlot)) start();
  if (auto* attach = FEAT_Call().get<void(CFStr)>(kDbiAttachSlot)) attach(CFStr(std::to_string(::getppid())));
  status = 0;
}

void FEATEND(int& status) {
  if (auto* end = FEAT_Call().get<void()>(kDbiEndSlot)) end();
  status = 0;
}

void MIXINT() { feat::S() = feat::State{}; }

void CSND() {
  const auto& c = feat::coverage_env();
  SectionWriter w;
  w.put_int(c.precision);
  w.put_int(static_cast<int>(c.options.size()));
  for (int v : c.options) w.put_int(v);
  w.send("COV", 1);
}

void CRCV() {
  SectionReader r("COV", 1, "CRCV");
  feat::CoverageEnv c;
  c.precision = r.get_int();
  const int n = r.get_int();
  if (n < 0 || n > 64) r.damaged();
  c.options.clear();
  for (int i = 0; i < n; ++i) c.options.push_back(r.get_int());
  feat::coverage_env() = std::move(c);
}

void ISPSND() { SectionWriter().send("ISP", 1); }

void ISPRCV() { SectionReader r("ISP", 1, "ISPRCV"); }

void RELSND() {
  SectionWriter w;
  const auto& rel = feat::relates();
  w.put_int(static_cast<int>(rel.size()));
  for (const auto& e : rel) {
    w.put_text(e.name);
    w.put_text(e.table1);
    w.put_text(e.item1);
    w.put_text(e.table2);
    w.put_text(e.item2);
    w.put_text(e.type);
  }
  w.send("REL", 1);
}

void RELRCV() {
  SectionReader r("REL", 1, "RELRCV");
  const int n = r.get_int();
  std::vector<feat::Relate> rel;
  if (n < 0 || n > feat::kMaxRelates) r.damaged();
  for (int i = 0; i < n; ++i) {
    feat::Relate e;
    e.name = r.get_text();
    e.table1 = r.get_text();
    e.item1 = r.get_text();
    e.table2 = r.get_text();
    e.item2 = r.get_text();
    e.type = r.get_text();
    rel.push_back(std::move(e));
  }
  feat::relates() = std::move(rel);
}

}  // namespace vm
