// The registry of projection codes: every code in its place with the routines
// of its family, the keywords that the definitions store, and the agreement
// of those keywords with the words the definition parser reads.
#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "gctp/projection.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/msg.hpp"
#include "voklib/vocab.hpp"

namespace {

enum class Family { None, Package, StatePlane, Extended, Further, HandedOn };

Family family_of(const gctp::ProjectionInfo& p) {
  if (p.forward && p.inverse) return Family::Package;
  if (p.datum_forward && p.datum_inverse) return Family::StatePlane;
  if (p.extended) return Family::Extended;
  if (p.further) return Family::Further;
  if (p.hands_to) return Family::HandedOn;
  return Family::None;
}

TEST(Registry, EveryCodeInItsPlaceWithTheRoutinesOfItsFamily) {
  ASSERT_EQ(gctp::registry().size(), 56u);
  for (int code = 0; code <= 55; ++code) {
    const gctp::ProjectionInfo* p = gctp::projection(code);
    ASSERT_NE(p, nullptr) << code;
    EXPECT_EQ(p->code, code);
    EXPECT_NE(p->title, nullptr) << code;
    Family want = Family::None;
    if (code == 2) want = Family::StatePlane;
    else if (code >= 1 && code <= 20) want = Family::Package;
    else if (code >= 22 && code <= 37) want = Family::Extended;
    else if (code == 38 || code == 43) want = Family::HandedOn;
    else if (code >= 39 && code != 45) want = Family::Further;
    EXPECT_EQ(family_of(*p), want) << code;
    // Every code but 21 (the extended package's own geographic code) has
    // its parameter prompts.
    EXPECT_EQ(p->prompts == nullptr, code == 21) << code;
    // The scheme's setup is there exactly for the codes that keep a record.
    EXPECT_EQ(p->make != nullptr, code >= 3 && code <= 20) << code;
  }
  EXPECT_EQ(gctp::projection(-1), nullptr);
  EXPECT_EQ(gctp::projection(56), nullptr);
  EXPECT_EQ(gctp::projection(38)->hands_to, 6);
  EXPECT_EQ(gctp::projection(43)->hands_to, 9);
  EXPECT_EQ(gctp::further_routine(43), nullptr);
  EXPECT_EQ(gctp::further_routine(54), gctp::further_routine(55));
}

// The keyword of each code as the definitions write it: stored projection
// files hold these texts.
TEST(Registry, KeywordsAsTheDefinitionsWriteThem) {
  // clang-format off
  const char* const texts[56] = {
      "GEOGRAPHIC",          "UTM",                 "STATEPLANE",          "ALBERS",
      "LAMBERT",             "MERCATOR",            "POLAR",               "POLYCONIC",
      "EQUIDISTANT",         "TRANSVERSE",          "STEREOGRAPHIC",       "LAMBERT_AZIMUTHAL",
      "AZIMUTHAL",           "GNOMONIC",            "ORTHOGRAPHIC",        "PERSPECTIVE",
      "SINUSOIDAL",          "EQUIRECTANGULAR",     "MILLER",              "OLD___GRINTEN",
      nullptr,               nullptr,               "OLD___OBLIQUE_MERCA", "CHAMBERLIN",
      "BIPOLAR_OBLIQUE",     "TWO_POINT_EQUIDIST",  "ECKERT4",             nullptr,
      "MOLLWEIDE",           "ROBINSON",            "CYLINDRICAL",         "ECKERT6",
      "STEREOGRAPHIC",       "CRASTER_PARABOLIC",   "OLD___HAMMER-AITOFF", "GALL_STEREOGRAPHIC",
      "OLD___SIMPLE_CONIC",  "FLAT_POLAR_QUARTIC",  "UNIVERSAL_POLAR",     "SPACE_OBLIQUE_MERCA",
      "TIMES",               "BONNE",               "NEWZEALAND_GRID",     "GREATBRITAIN_GRID",
      "ALASKA_GRID",         "UNKNOWN",             "CASSINI",             "RSO",
      "ALASKA_E",            "GEOCENTRIC",          "LOCAL",               "GRINTEN",
      "HAMMER-AITOFF",       "OBLIQUE_MERCATOR",    "SIMPLE_CONIC",        "EQUIDISTANT_CONIC",
  };
  // clang-format on
  for (int code = 0; code <= 55; ++code) {
    std::string text = "unchanged";
    int st = 99;
    prj::PRJKWD(code, vm::FStr(text, 24), 1, st);
    const char* want = texts[code];
    EXPECT_EQ(st, want ? 0 : -1) << code;
    EXPECT_EQ(vm::CFStr(text).str(), want ? want : "unchanged") << code;
  }
}

// The parser reads a projection keyword as the word of vocabulary 2 whose
// code is 3220 plus the projection code; each keyword written must read back
// as its own code.
TEST(Registry, KeywordsReadBackAsTheirCodes) {
  const vok::Vocabulary& v = vok::vocabulary(2);
  const auto code_of = [&](std::string_view word) {
    word = word.substr(0, static_cast<std::size_t>(vok::kVocWordLen));
    for (const auto* list : {&v.main, &v.exact})
      for (const vok::VocWord& w : *list)
        if (w.word == word) return w.code;
    return -1;
  };
  for (const gctp::ProjectionInfo* p : gctp::registry()) {
    if (!*p->keyword) continue;
    // Codes 10 and 32 share a keyword, read as 32; the parameter prompts
    // then choose between the two. "EQUIDISTANT", the keyword code 8 writes,
    // reads as code 55 (code 8 reads from "OLD___EQUIDISTANT").
    const int code = p->code == 10 ? 32 : p->code == 8 ? 55 : p->code;
    EXPECT_EQ(code_of(p->keyword), 3220 + code) << p->keyword;
  }
}

}  // namespace

namespace {

// A prompt set run without asking: every choice answered with `choice` (or
// the word `word`), the slots asked for noted.
class Recorder final : public gctp::Prompts {
 public:
  Recorder(int& sys_code, std::span<double, 15> params, int choice, int word)
      : Prompts(sys_code, params, 0, 1), choice_(choice), word_(word) {}
  unsigned asked = 0;

  void PRMDMS(const char*, int k) override { asked |= 1u << (k - 1); }
  void PRMDBL(const char*, int k, int) override { asked |= 1u << (k - 1); }
  bool choice_int(const char*, int, int& value) override {
    value = choice_;
    return true;
  }
  bool choice_word(const char*, const char*, int, int& code) override {
    code = word_;
    return true;
  }
  void meridian_mode1(int, bool) override {}
  void meridian(int) override {}
  void central_meridian(double) override {}
  int command_side() const override { return 1; }

 private:
  int choice_, word_;
};

// The slots a code's prompts ask for are among the slots its record says the
// projection reads, whatever the choices.
TEST(Registry, PromptsAskOnlyForTheSlotsTheProjectionReads) {
  vm::base::testing::MessageCapture cap;
  for (const gctp::ProjectionInfo* p : gctp::registry()) {
    if (!p->prompts) continue;
    for (int choice : {1, 2, 3}) {
      for (int word : {3114, 3115, 3116}) {
        std::array<double, 15> slots{};
        int sys = p->code;
        Recorder r(sys, slots, choice, word);
        p->prompts(r);
        const gctp::ProjectionInfo* asked_of = gctp::projection(sys);
        ASSERT_NE(asked_of, nullptr) << p->code;
        EXPECT_EQ(r.asked & ~asked_of->slots, 0u) << "code " << p->code << " as " << sys << " choice " << choice;
      }
    }
  }
}

}  // namespace
