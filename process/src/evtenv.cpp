// Start-up values of the route, event and capture records, and the
// event-source and display sections that travel in the argument file.
#include "evtenv.hpp"

#include <cstdint>
#include <cstring>

#include "process/dvisys.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/sfile.hpp"
#include "voklib/capture_state.hpp"
#include "voklib/dgtransform.hpp"
#include "voklib/route_state.hpp"

namespace vok {

EventSourceTable evsrc;

namespace {

// An entry of 361 characters travels as 91 words; the last three bytes are
// padding.
constexpr int kEntryWords = 91;
// A display text of 128 characters travels as 32 words.
constexpr int kTextWords = DviSys::kTextWidth / 4;

static_assert(kEntryWords * 4 >= kEventSourceWidth && (kEntryWords - 1) * 4 < kEventSourceWidth);

bool blank(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != ' ' && p[i] != '\0') return false;
  return true;
}

bool in_use(const std::array<char, kEventSourceWidth>& e) { return !blank(e.data() + kEvsKey.offset, kEvsKey.width); }

}  // namespace

void SECBD() {
  secenv.handle.fill(0);
  secenv.record_length.fill(0);
  secenv.record_count.fill(0);
  secenv.current_record.fill(0);
}

void EINBD() { evtint.state = 0; }

void EPTBD() {
  evtpts.next_index = 1;
  evtpts.state = 0;
}

void EVTBD() {
  for (auto& e : evtenv.entries) {
    for (auto& t : e.texts) t.fill(' ');
    e.words.fill(0);
  }
  for (auto& it : evtenv.items) {
    it.text.fill(' ');
    it.words.fill(0);
  }
  evtenv.count = 0;
  evtenv.query_flag = 0;
}

void ECVBD() { evtcov.word = 0; }

void EVSBD() {
  for (auto& e : evsrc.entries) e.fill(' ');
}

void CPINI() {
  for (auto& c : cpcmn.channels) c = {};
  cpcmn.current = 0;
}

void EVSSND() {
  std::int32_t count = 0;
  for (const auto& e : evsrc.entries)
    if (in_use(e)) ++count;
  vm::SWRITE(1, &count);
  std::array<std::int32_t, kEntryWords> words{};
  for (const auto& e : evsrc.entries) {
    if (!in_use(e)) continue;
    std::memset(words.data(), ' ', sizeof(words));
    std::memcpy(words.data(), e.data(), e.size());
    vm::SWRITE(kEntryWords, words.data());
  }
}

void EVSRCV() {
  vm::MESRTN("EVSRCV");
  std::int32_t count = 0;
  int status = 0;
  vm::SREAD(1, &count, status);
  // No sender writes more entries than the table holds: a count outside it
  // means the section is damaged.
  if (status != 0 || count < 0 || count > kEventSources) vm::FATAL("Unable to restore Event Source Environment.");
  std::array<std::int32_t, kEntryWords> words{};
  for (int i = 0; i < count; ++i) {
    vm::SREAD(kEntryWords, words.data(), status);
    if (status != 0) vm::FATAL("Error while restoring Event Source Environment");
    std::memcpy(evsrc.entries[static_cast<std::size_t>(i)].data(), words.data(), kEventSourceWidth);
  }
  vm::MESRTN("");  // no report followed: the routine name must not stick to a later one
  for (std::size_t i = static_cast<std::size_t>(count); i < evsrc.entries.size(); ++i) evsrc.entries[i].fill(' ');
}

void DVISND() {
  vm::SWRITE(DviSys::kWords, dvisys.words.data());
  std::array<std::int32_t, kTextWords> words{};
  for (const auto& t : dvisys.texts) {
    std::memcpy(words.data(), t.data(), t.size());
    vm::SWRITE(kTextWords, words.data());
  }
}

void DVIRCV() {
  int status = 0;
  bool ok = true;
  vm::SREAD(DviSys::kWords, dvisys.words.data(), status);
  ok = ok && status == 0;
  std::array<std::int32_t, kTextWords> words{};
  for (auto& t : dvisys.texts) {
    vm::SREAD(kTextWords, words.data(), status);
    ok = ok && status == 0;
    std::memcpy(t.data(), words.data(), t.size());
  }
  // The digitizer module takes the record's transformation first; it ends
  // the program on a type it does not know.
  int type = dvisys.word(kDviTypeWord);
  std::array<double, 8> coef = dvisys.coefficients();
  DGMATX(1, type, coef);
  if (!ok) vm::FATAL("End-of-file while re-establishing DVI environment");
}

void DVICLR(int& first, int& second) {
  first = dvisys.word(kDviColourWord);
  second = dvisys.word(kDviColourWord + 1);
}

}  // namespace vok
