#include "evtenv.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "process/dvisys.hpp"
#include "sfile_words.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/sfile.hpp"
#include "voklib/capture_state.hpp"
#include "voklib/dgtransform.hpp"
#include "voklib/route_state.hpp"

namespace {

using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

const std::string kFile = sfile_words::temp_file("env");

template <class F>
void write_file(F&& body) {
  vm::SSETFIL(kFile);
  vm::SCREAT();
  body();
  vm::SCLOSE();
}

template <class F>
void read_file(F&& body) {
  int status = -1;
  vm::SSETFIL(kFile);
  vm::SOPEN(status);
  ASSERT_EQ(status, 0);
  body();
  vm::SCLOSE();
}

// Runs `body` reading the file; returns the end code it stopped with (0: none).
template <class F>
int read_file_ending(F&& body) {
  ExitTrap trap;
  try {
    read_file(body);
  } catch (const ProcessExit& e) {
    vm::SCLOSE();
    return e.code;
  }
  return 0;
}

void set_field(int slot, vok::EventSourceField f, std::string_view text) {
  auto& e = vok::evsrc.entries[static_cast<std::size_t>(slot - 1)];
  std::memset(e.data() + f.offset, ' ', static_cast<std::size_t>(f.width));
  std::memcpy(e.data() + f.offset, text.data(), text.size());
}

std::string field(int slot, vok::EventSourceField f) {
  const auto& e = vok::evsrc.entries[static_cast<std::size_t>(slot - 1)];
  return std::string(e.data() + f.offset, static_cast<std::size_t>(f.width));
}

bool slot_blank(int slot) {
  for (char c : vok::evsrc.entries[static_cast<std::size_t>(slot - 1)])
    if (c != ' ') return false;
  return true;
}

std::string padded(std::string_view s, int w) {
  std::string r(s);
  r.resize(static_cast<std::size_t>(w), ' ');
  return r;
}

TEST(EventEnvironment, StartUpValues) {
  vok::secenv.handle.fill(3);
  vok::secenv.current_record.fill(3);
  vok::secenv.filter_route.fill(3);
  vok::evtpts.next_index = 7;
  vok::evtpts.state = 4;
  vok::evtint.state = 2;
  vok::evtenv.entries[5].texts[2][0] = 'x';
  vok::evtenv.items[31].words[5] = 9;
  vok::evtenv.count = 4;
  vok::evtcov.word = 8;
  vok::cpcmn.channels[4].unit = 12;
  vok::cpcmn.current = -1;
  vok::evsrc.entries[99][360] = 'z';
  vok::dvisys.word(28) = 5;

  vok::DVIBD();
  vok::SECBD();
  vok::EINBD();
  vok::EPTBD();
  vok::EVTBD();
  vok::ECVBD();
  vok::EVSBD();
  vok::CPINI();

  EXPECT_EQ(vok::secenv.handle[29], 0);
  EXPECT_EQ(vok::secenv.current_record[0], 0);
  EXPECT_EQ(vok::secenv.filter_route[0], 3);  // only the first four arrays start at 0
  EXPECT_EQ(vok::evtpts.next_index, 1);
  EXPECT_EQ(vok::evtpts.state, 0);
  EXPECT_EQ(vok::evtint.state, 0);
  EXPECT_EQ(vok::evtenv.entries[5].texts[2][0], ' ');
  EXPECT_EQ(vok::evtenv.items[31].words[5], 0);
  EXPECT_EQ(vok::evtenv.items[0].text[31], ' ');
  EXPECT_EQ(vok::evtenv.count, 0);
  EXPECT_EQ(vok::evtcov.word, 0);
  EXPECT_EQ(vok::cpcmn.channels[4].unit, 0);
  EXPECT_EQ(vok::cpcmn.current, 0);
  EXPECT_TRUE(slot_blank(100));

  int c1 = 0, c2 = 0;
  vok::DVICLR(c1, c2);
  EXPECT_EQ(c1, -1);
  EXPECT_EQ(c2, -1);
  EXPECT_EQ(vok::dvisys.word(23), 1);
  EXPECT_EQ(vok::dvisys.word(24), 1);
  EXPECT_EQ(vok::dvisys.word(25), 0);
  EXPECT_EQ(vok::dvisys.word(32), -99999);
  EXPECT_EQ(vok::dvisys.coefficients(), (std::array<double, 8>{1, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(vok::dvisys.texts[5][127], ' ');
  double x = 0, y = 0;
  vok::DGAPLY(3.5, -1.25, x, y);
  EXPECT_EQ(x, 3.5);
  EXPECT_EQ(y, -1.25);
}

TEST(EventEnvironment, EventSourcesTravelPackedIntoTheFirstSlots) {
  vok::EVSBD();
  set_field(5, vok::kEvsName, "/data/events/roads");
  set_field(5, vok::kEvsKey, "KEY5");
  set_field(5, vok::kEvsText[4], "fifth text");
  set_field(5, vok::kEvsLastCode, "LASTCD7");
  set_field(7, vok::kEvsName, "named but not in use");
  set_field(90, vok::kEvsName, "rivers");
  set_field(90, vok::kEvsKey, "K");
  set_field(90, vok::kEvsFirstCode, "CODE0001");
  write_file([] { vok::EVSSND(); });

  const auto w = sfile_words::load(kFile);
  ASSERT_EQ(w.size(), 1u + 2 * 91);
  EXPECT_EQ(w[0], 2);
  // Characters in order, four to a word; the three bytes after them are padding.
  std::string first(reinterpret_cast<const char*>(&w[1]), 361);
  EXPECT_EQ(first.substr(0, 18), "/data/events/roads");
  EXPECT_EQ(first.substr(346, 8), "KEY5    ");
  EXPECT_EQ(first.substr(354, 7), "LASTCD7");
  std::string second(reinterpret_cast<const char*>(&w[92]), 361);
  EXPECT_EQ(second.substr(0, 6), "rivers");

  for (auto& e : vok::evsrc.entries) e.fill('#');
  MessageCapture cap;
  EXPECT_EQ(read_file_ending([] { vok::EVSRCV(); }), 0);
  EXPECT_EQ(field(1, vok::kEvsName), padded("/data/events/roads", 128));
  EXPECT_EQ(field(1, vok::kEvsText[4]), padded("fifth text", 42));
  EXPECT_EQ(field(1, vok::kEvsLastCode), "LASTCD7");
  EXPECT_EQ(field(2, vok::kEvsName), padded("rivers", 128));
  EXPECT_EQ(field(2, vok::kEvsFirstCode), "CODE0001");
  for (int s = 3; s <= 100; ++s) EXPECT_TRUE(slot_blank(s)) << s;
  // The routine named for the reading does not stick to a later report.
  vm::INFORM("later");
  ASSERT_EQ(cap.messages().size(), 1u);
  EXPECT_EQ(cap.messages()[0].text, "later");

  // An empty table travels as the count alone.
  vok::EVSBD();
  write_file([] { vok::EVSSND(); });
  EXPECT_EQ(sfile_words::load(kFile), std::vector<std::int32_t>{0});
}

TEST(EventEnvironment, DamagedEventSourceSectionsAreFatal) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> words;
    const char* message;
  };
  const std::vector<std::int32_t> one_entry(91, 0x20202020);
  std::vector<std::int32_t> count2 = {2};
  count2.insert(count2.end(), one_entry.begin(), one_entry.end());
  std::vector<std::int32_t> count101 = {101};
  for (int i = 0; i < 101; ++i) count101.insert(count101.end(), one_entry.begin(), one_entry.end());
  const Case cases[] = {
      {"no count", {}, "Unable to restore Event Source Environment."},
      {"negative count", {-1}, "Unable to restore Event Source Environment."},
      {"more entries than slots", count101, "Unable to restore Event Source Environment."},
      {"entry missing", count2, "Error while restoring Event Source Environment"},
      {"entry cut short", {1, 0x41414141, 0x41414141}, "Error while restoring Event Source Environment"},
  };
  for (const auto& c : cases) {
    sfile_words::store(kFile, c.words);
    MessageCapture cap;
    EXPECT_EQ(read_file_ending([] { vok::EVSRCV(); }), 3) << c.what;
    ASSERT_EQ(cap.messages().size(), 1u) << c.what;
    EXPECT_EQ(cap.messages()[0].severity, vm::base::Severity::Fatal) << c.what;
    EXPECT_EQ(cap.messages()[0].text, std::string(c.message) + " (EVSRCV)") << c.what;
  }
}

TEST(EventEnvironment, DisplaySectionRoundTripInstallsTheTransformation) {
  vok::DVIBD();
  const std::array<double, 8> coef = {2.5, -0.5, 0.25, 3.0, 100.0, -200.0, 0.001, -0.002};
  vok::dvisys.set_coefficients(coef);
  vok::dvisys.word(23) = 2;
  vok::dvisys.word(28) = 17;
  vok::dvisys.word(29) = 230;
  vok::dvisys.word(36) = -4;
  std::memcpy(vok::dvisys.texts[0].data(), "first text", 10);
  vok::dvisys.texts[5][127] = 'Z';
  const vok::DviSys sent = vok::dvisys;
  write_file([] { vok::DVISND(); });
  const auto w = sfile_words::load(kFile);
  ASSERT_EQ(w.size(), 37u + 6 * 32);
  EXPECT_EQ(w[22], 2);
  EXPECT_EQ(w[27], 17);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[37]), 10), "first text");
  EXPECT_EQ(reinterpret_cast<const char*>(&w[37 + 5 * 32])[127], 'Z');

  vok::DVIBD();
  EXPECT_EQ(read_file_ending([] { vok::DVIRCV(); }), 0);
  EXPECT_EQ(vok::dvisys.words, sent.words);
  EXPECT_EQ(vok::dvisys.texts, sent.texts);
  int type = 0;
  std::array<double, 8> m{};
  vok::DGMATX(2, type, m);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(m, coef);
  int c1 = 0, c2 = 0;
  vok::DVICLR(c1, c2);
  EXPECT_EQ(c1, 17);
  EXPECT_EQ(c2, 230);
}

TEST(EventEnvironment, BadDisplaySectionsAreFatalAfterTheTransformationIsHandedOn) {
  // The record is read, its transformation handed to the digitizer module
  // (which refuses an unknown type), and only then does a failed read end
  // the program.
  struct Case {
    const char* what;
    std::size_t keep_words;  // of a sent section
    int type;
    const char* message;
    int installed_type;  // the digitizer's type afterwards, 0 when refused
  };
  const Case cases[] = {
      {"transformation type 0", 229, 0, "Invalid TRNTYP (DGMATX)", 0},
      {"transformation type 4", 229, 4, "Invalid TRNTYP (DGMATX)", 0},
      {"texts cut short", 37 + 3 * 32 + 5, 2, "End-of-file while re-establishing DVI environment", 2},
      // A short read leaves its words 0: the type the digitizer then sees.
      {"words cut short", 25, 3, "Invalid TRNTYP (DGMATX)", 0},
  };
  for (const auto& c : cases) {
    vok::DVIBD();
    vok::dvisys.set_coefficients({9, 9, 9, 9, 9, 9, 9, 9});
    vok::dvisys.word(23) = c.type;
    write_file([] { vok::DVISND(); });
    auto cut = sfile_words::load(kFile);
    cut.resize(c.keep_words);
    sfile_words::store(kFile, cut);
    vok::DVIBD();
    MessageCapture cap;
    EXPECT_EQ(read_file_ending([] { vok::DVIRCV(); }), 3) << c.what;
    EXPECT_TRUE(cap.contains(c.message)) << c.what << ": " << cap.text();
    EXPECT_FALSE(c.installed_type == 0 && cap.contains("End-of-file")) << c.what;
    int type = 0;
    std::array<double, 8> m{};
    vok::DGMATX(2, type, m);
    if (c.installed_type != 0) {
      EXPECT_EQ(type, c.installed_type) << c.what;
      EXPECT_EQ(m[0], 9.0) << c.what;
    } else {
      EXPECT_EQ(type, 1) << c.what;
      EXPECT_EQ(m[0], 1.0) << c.what;
    }
  }
}

}  // namespace
