#include "vplib/ctxsys/ctxsys.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"

namespace {

using vp::ctxcmn;

void reset() { ctxcmn = vp::CtxCmn{}; }

// Gives symbol n distinct field values through the table itself.
void fill(int n, float seed) {
  auto& t = ctxcmn;
  const auto s = static_cast<std::size_t>(t.slot_of[static_cast<std::size_t>(n)]);
  t.font[s] = static_cast<int>(seed);
  t.angle[s] = seed + 0.5f;
  t.cap[s] = static_cast<int>(seed) % 3;
  t.join[s] = static_cast<int>(seed + 1) % 3;
  t.direction[s] = static_cast<int>(seed) % 5;
  t.mask_width[s] = seed * 2;
  t.colour[s] = {static_cast<int>(seed), 2, 3};
}

// A model of the table: symbol -> (slot, font) and the slot order.
struct Model {
  std::vector<std::pair<int, int>> slots;  // (symbol, font); font -1 dead
  std::map<int, int> font_of;              // live symbols
  int copy(int from, int to) {
    if (from < 1 || from > 1060 || to < 1 || to > 1060 || from == to) return 0;
    if (!font_of.count(from)) return -1;
    if (font_of.count(to)) del(to);
    if (slots.size() == 1060) fix();
    if (slots.size() == 1060) return -2;
    slots.push_back({to, font_of[from]});
    font_of[to] = font_of[from];
    return 0;
  }
  void define(int n, int font) {
    if (font_of.count(n)) del(n);
    if (slots.size() == 1060) fix();
    slots.push_back({n, font});
    font_of[n] = font;
  }
  void del(int n) {
    for (auto& [sym, font] : slots)
      if (sym == n && font >= 0 && font_of.count(n)) font = -1;
    font_of.erase(n);
  }
  void fix() {
    std::erase_if(slots, [](const auto& p) { return p.second < 0; });
  }
};

void expect_like(const Model& m) {
  const auto& t = ctxcmn;
  ASSERT_EQ(t.slots, static_cast<int>(m.slots.size()));
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    const auto s = i + 1;
    EXPECT_EQ(t.symbol_of[s], m.slots[i].first) << s;
    EXPECT_EQ(t.font[s], m.slots[i].second) << s;
    if (m.slots[i].second >= 0) {
      EXPECT_EQ(t.slot_of[static_cast<std::size_t>(m.slots[i].first)], static_cast<int>(s));
    }
  }
  for (int n = 1; n <= 1060; ++n) {
    int exists = -1;
    vp::CTXEXI(n, exists);
    EXPECT_EQ(exists, m.font_of.count(n) ? 1 : 0) << n;
  }
}

TEST(TextSymbols, RandomRunsOfDefineCopyDeleteAndCompactKeepTheTable) {
  std::mt19937 rng(20261227);
  for (int run = 0; run < 4; ++run) {
    reset();
    Model m;
    for (int step = 0; step < 4000; ++step) {
      // Few symbol numbers, so copies meet defined targets and fill the table.
      const int a = static_cast<int>(rng() % 1200), b = static_cast<int>(rng() % 1200);
      switch (rng() % 8) {
        case 0: {
          int st = 0;
          if (a >= 1 && a <= 1060) {
            vp::ctx_define_template(a, st);
            m.define(a, 0);
          }
          break;
        }
        case 1:
        case 2:
        case 3:
        case 4: {
          int st = 99;
          vp::CTXCPY(a, b, st);
          ASSERT_EQ(st, m.copy(a, b)) << a << " " << b;
          break;
        }
        case 5:
        case 6:
          vp::CTXDEL(a);
          m.del(a);
          break;
        default:
          vp::CTXFIX();
          m.fix();
          break;
      }
    }
    expect_like(m);
  }
}

TEST(TextSymbols, CopiesAndCompactionKeepEveryField) {
  reset();
  int st = 0;
  vp::ctx_define_template(5, st);
  vp::ctx_define_template(6, st);
  vp::ctx_define_template(7, st);
  fill(5, 4);
  fill(6, 7);
  fill(7, 9);
  // Copying onto a defined symbol deletes it first; the copy takes a new slot.
  vp::CTXCPY(7, 6, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ctxcmn.slot_of[6], 4);
  EXPECT_EQ(ctxcmn.font[2], -1);
  vp::CTXDEL(5);
  vp::CTXFIX();
  EXPECT_EQ(ctxcmn.slots, 2);
  EXPECT_EQ(ctxcmn.slot_of[7], 1);
  EXPECT_EQ(ctxcmn.slot_of[6], 2);
  for (std::size_t s : {1u, 2u}) {
    EXPECT_EQ(ctxcmn.font[s], 9);
    EXPECT_EQ(ctxcmn.angle[s], 9.5f);
    EXPECT_EQ(ctxcmn.cap[s], 0);
    EXPECT_EQ(ctxcmn.join[s], 1);
    EXPECT_EQ(ctxcmn.direction[s], 4);
    EXPECT_EQ(ctxcmn.mask_width[s], 18.0f);
    EXPECT_EQ(ctxcmn.colour[s][0], 9);
  }
  // Numbers out of range, or a symbol onto itself, change nothing.
  for (auto [from, to] : std::vector<std::pair<int, int>>{{7, 7}, {0, 8}, {7, 1061}, {-1, 3}}) {
    vp::CTXCPY(from, to, st);
    EXPECT_EQ(st, 0);
  }
  EXPECT_EQ(ctxcmn.slots, 2);
  vp::CTXCPY(99, 8, st);
  EXPECT_EQ(st, -1);
}

TEST(TextSymbols, AFullTableCompactsOrRefuses) {
  reset();
  int st = 0;
  for (int n = 1; n <= 1060; ++n) vp::ctx_define_template(n, st);
  vp::CTXCPY(1, 2, st);  // deletes 2 first: room after compaction
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ctxcmn.slots, 1060);
  EXPECT_EQ(ctxcmn.slot_of[2], 1060);
  EXPECT_EQ(ctxcmn.slot_of[3], 2);
  // A deleted symbol's slot counts until a copy or a definition compacts.
  vp::CTXDEL(2);
  vp::CTXFIX();
  vp::ctx_define_template(2, st);
  ASSERT_EQ(ctxcmn.slots, 1060);
  vp::CTXDEL(1);
  vp::ctx_define_template(1, st);  // compacts and takes the freed slot
  EXPECT_EQ(ctxcmn.slots, 1060);
  int scratch = 0;
  vp::CTXSCR(scratch, st);
  EXPECT_EQ(st, -1);
  vp::CTXDEL(1005);
  vp::CTXSCR(scratch, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(scratch, 1005);
  vp::CTXCPY(3, 1005, st);
  EXPECT_EQ(st, 0);
  vp::CTXDEL(1005);
  vp::CTXFIX();
  EXPECT_EQ(ctxcmn.slots, 1059);
  vp::CTXCPY(3, 1005, st);
  EXPECT_EQ(st, 0);
  vp::CTXSYM(1005);
  EXPECT_EQ(vp::VALCTX(5), 1005);
  vp::CTXCPY(3, 1006, st);  // 1006 is defined: replaced, not refused
  EXPECT_EQ(st, 0);
}

TEST(TextSymbols, SettersActOnlyOnADefinedCurrentSymbol) {
  reset();
  int st = 0;
  std::vector<int> marked;
  static std::vector<int>* sink = nullptr;
  sink = &marked;
  vp::TextHooks hooks;
  hooks.mark_windows = [](int kind, int symbol) { sink->push_back(kind * 10000 + symbol); };
  hooks.device_colour = [](const vp::TextColour& w) { return w[0] < 0 ? -1 : w[0]; };
  vp::set_text_hooks(hooks);
  vp::CTXANG(30.0f);  // no current symbol
  vp::CTXSYM(12);     // undefined
  vp::CTXANG(30.0f);
  EXPECT_TRUE(marked.empty());
  vp::ctx_define_template(12, st);
  vp::CTXSYM(12);
  marked.clear();
  vp::CTXANG(30.0f);
  vp::CTXGAP(1.5f, 2.5f);
  vp::CTXSPA(2);
  vp::CTXSPA(4);
  vp::CTXSPA(-1);
  vp::CTXTRU({7, 0, 0});
  vp::CTXSIZ({3.0f, 4.0f});
  EXPECT_EQ(marked, (std::vector<int>{40012, 40012, 40012, 40012, 40012}));
  const struct {
    int code;
    double value;
  } queries[] = {{2, 30.0}, {3, 7},    {4, 4.0},  {5, 12}, {6, 3.0}, {8, 0},
                 {9, 2},    {11, 1.5}, {12, 2.5}, {28, 0}, {17, 0}};
  for (const auto& q : queries) EXPECT_EQ(vp::VALCTX(q.code), q.value) << q.code;
  vp::TextColour c{};
  vp::CTXGCL(c);
  EXPECT_EQ(c[0], 7);
  vp::CTXALN(0);
  EXPECT_EQ(vp::VALCTX(30), 1);
  vp::CTXALN(3);
  EXPECT_EQ(vp::VALCTX(30), 3);
  vp::CTXPOS(5);
  vp::CTXSCL(2.0f);
  EXPECT_EQ(vp::VALCTX(7), 5);
  EXPECT_EQ(vp::VALCTX(16), 2.0);
  vp::CTXSYM(1061);
  EXPECT_EQ(vp::VALCTX(5), 0);
  EXPECT_EQ(vp::VALCTX(2), 0);
  vp::set_text_hooks({});
}

TEST(TextSymbols, FailuresEndTheRun) {
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  EXPECT_THROW(vp::CTXALN(5), vm::base::ProcessExit);
  EXPECT_EQ(cap.messages().back().text.rfind("Bad alignment option.", 0), 0u);
  EXPECT_EQ(cap.messages().back().routine, "CTXALN");
  EXPECT_THROW(vp::VALCTX(31), vm::base::ProcessExit);
  reset();
  ctxcmn.draping = ctxcmn.draping_pending = 1;
  vp::TextHooks hooks;
  hooks.drape_set = [](int) { return 3; };
  vp::set_text_hooks(hooks);
  EXPECT_THROW(vp::CTEXT(2, "ab"), vm::base::ProcessExit);
  EXPECT_EQ(cap.messages().back().text, "Unable to set for draping. (CTEXT)");
  vp::set_text_hooks({});
}

TEST(TextSymbols, NumbersAsTextAtThePrecision) {
  reset();
  EXPECT_EQ(vp::VALCTX(15), 0);  // the precision starts at 0
  const struct {
    int precision;
    double value;
    std::string text;
  } cases[] = {
      {0, 12.0, "12"},     {2, 3.14159, "3.14"},  {-2, 12345.0, "12xxx."}, {-2, -12345.0, "-12xxx."}, {-1, 7.0, "7."},
      {-5, 123.0, "123."}, {-3, 1234.6, "123x."}, {99, 0.1, "0.1"},        {99, 2.5e300, "2.5e+300"},
  };
  for (const auto& c : cases) {
    vp::CTXPRE(c.precision);
    char text[24];
    vp::CTXNUM(c.value, text);
    EXPECT_EQ(vm::FStr(text).str(), c.text) << c.precision << " " << c.value;
  }
}

TEST(TextSymbols, WritingGoesToThePlotterOrTheDrapingHooks) {
  reset();
  static std::vector<std::string> seen;
  seen.clear();
  vp::TextHooks hooks;
  hooks.plot = [](int n, std::string_view t) { seen.push_back("plot " + std::to_string(n) + " " + std::string(t)); };
  hooks.drape_set = [](int mode) {
    seen.push_back("set " + std::to_string(mode));
    return 0;
  };
  hooks.drape_text = [](int n, std::string_view t) {
    seen.push_back("drape " + std::to_string(n) + " " + std::string(t));
  };
  vp::set_text_hooks(hooks);
  vp::CTEXT(3, "abcdef");
  vp::CNUMBR(-7);
  ctxcmn.draping = ctxcmn.draping_pending = 1;
  vp::CTEXT(2, "xyz");
  vp::CTEXT(1, "q");
  EXPECT_EQ(seen, (std::vector<std::string>{"plot 3 abc", "plot 2 -7", "set 1", "drape 2 xy", "drape 1 q"}));
  EXPECT_EQ(ctxcmn.draping_pending, 0);
  vp::set_text_hooks({});
}

}  // namespace
