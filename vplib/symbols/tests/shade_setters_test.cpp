// The setters of the current shade symbol (which layers they address, which
// redraw marks they make) and the overposting blocks placed in the grid of
// the active class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vplib/shade.hpp"
#include "vplib/symbols/occupancy_grid.hpp"
#include "vplib/symbols/overposting.hpp"

namespace {

using vp::cshcmn;

std::vector<std::pair<int, int>> marks;
void record_mark(int kind, int symbol) { marks.emplace_back(kind, symbol); }

void put(int symbol, int layer) {
  vp::ShadeRecord r;
  r.w[vp::kShType] = 3;
  r.w[vp::kShPattern] = 4;
  vp::shade_set_tile(r, "NONE");
  int status = 99;
  vp::CSHPUT(symbol, layer, r, status);
  ASSERT_EQ(status, 0);
}

// Symbol 50 of layers 1, 2, 3 followed by symbol 51 of one layer.
void fresh_table() {
  vp::CSHNEW();
  for (int l = 1; l <= 3; ++l) put(50, l);
  put(51, 1);
  vp::set_sywmrk(record_mark);
  marks.clear();
}

struct Row {
  int type, pattern;
  vp::Colour colour;
};
std::vector<Row> rows_of(int symbol) {
  std::vector<Row> out;
  const vp::ShadeTable& t = cshcmn;
  for (int i = t.first[symbol]; i >= 1 && i <= t.count && t.entry[i].symbol == symbol; ++i)
    out.push_back({t.entry[i].rec.w[vp::kShType], t.entry[i].rec.w[vp::kShPattern],
                   vp::shade_colour_words(t.entry[i].rec, vp::kShColour)});
  return out;
}

TEST(ShadeSetters, AddressTheSelectedLayersAndMarkAsTheyChange) {
  const vp::Colour red{11, 22, 33};
  struct Case {
    const char* what;
    int symbol, selector;
    std::vector<bool> changed;  // layers 1..3 of symbol 50
  };
  const Case cases[] = {
      {"selector 0: every layer", 50, 0, {true, true, true}},
      {"selector 2: the second layer", 50, 2, {false, true, false}},
      {"a selector no layer has", 50, 7, {false, false, false}},
      {"no current symbol", 0, 0, {false, false, false}},
      {"beyond the table", 1061, 0, {false, false, false}},
      {"an undefined symbol", 400, 0, {false, false, false}},
  };
  for (const Case& c : cases) {
    const bool valid = c.symbol == 50;
    int changed = 0;
    for (bool b : c.changed) changed += b ? 1 : 0;
    for (int setter = 0; setter < 3; ++setter) {
      SCOPED_TRACE(std::string(c.what) + ", setter " + std::to_string(setter));
      fresh_table();
      cshcmn.cursym = c.symbol;
      cshcmn.curlay = c.selector;
      if (setter == 0) vp::CSHTRU(red);
      if (setter == 1) vp::CSHPAT(17);
      if (setter == 2) vp::CSHTYP(8);
      const std::vector<Row> rows = rows_of(50);
      ASSERT_EQ(rows.size(), 3u);
      for (int l = 0; l < 3; ++l) {
        const bool hit = c.changed[static_cast<std::size_t>(l)];
        EXPECT_EQ(rows[l].colour == red, setter == 0 && hit) << "layer " << l + 1;
        EXPECT_EQ(rows[l].pattern, setter == 1 && hit ? 17 : 4) << "layer " << l + 1;
        EXPECT_EQ(rows[l].type, setter == 2 && hit ? 8 : 3) << "layer " << l + 1;
      }
      const std::vector<Row> next = rows_of(51);
      EXPECT_EQ(next[0].pattern, 4) << "the walk stops at the symbol's last row";
      EXPECT_EQ(next[0].type, 3);
      // The colour marks once whether or not a row changed; the others once
      // a changed row; nothing at all for a symbol that is not there.
      const std::size_t want = !valid ? 0u : setter == 0 ? 1u : static_cast<std::size_t>(changed);
      EXPECT_EQ(marks.size(), want);
      for (const auto& m : marks) EXPECT_EQ(m, std::make_pair(3, 50));
    }
  }
  vp::set_sywmrk(nullptr);
}

// Page units are map units halved.
void halve(double x, double y, double& px, double& py) {
  px = x / 2;
  py = y / 2;
}

int occupied_cells(const std::string& name) {
  for (const auto& g : vp::ovpgrid_list()) {
    if (g->name != name) continue;
    int n = 0;
    for (int r = 0; r < g->rows; ++r)
      for (int c = 0; c < g->columns; ++c) n += g->occupied(r, c) ? 1 : 0;
    return n;
  }
  return -1;
}

TEST(OverpostingBlocks, MarkTheActiveClassGridInPageUnits) {
  vp::ovpgrid_init();
  int status = 99;
  vp::ovpgrid_create("LABELS", 0, 0, 100, 100, 1, status, 6);
  ASSERT_EQ(status, 0);
  vp::set_ovp_page_transform(halve);
  // A 20 x 10 box in map units is 10 x 5 page units.
  const double x[5] = {20, 40, 40, 20, 20}, y[5] = {20, 20, 30, 30, 20};

  const auto define = [](std::array<float, 4> box, int active) {
    vp::OVPINI();
    vp::Ovpcmn& o = vp::ovpcmn;
    o.count = 1;
    std::memcpy(o.classes[0].name.data(), "LABELS", 6);
    o.classes[0].box = box;
    o.classes[0].active = active;
  };
  struct Case {
    const char* what;
    bool overposting;
    std::array<float, 4> box;
    int active;
    bool marks;
  };
  const Case cases[] = {
      {"overposting off", false, {0, 0, 100, 100}, 1, false},
      {"a class that is off", true, {0, 0, 100, 100}, 0, false},
      {"an extent apart from the box", true, {50, 50, 100, 100}, 1, false},
      {"an extent that holds the box", true, {0, 0, 100, 100}, 1, true},
      {"an extent the box only overlaps", true, {12, 12, 14, 14}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vp::ovpgrid_clear_all(status);
    define(c.box, c.active);
    if (!c.overposting) vp::ovpcmn.count = 0;
    vp::OVPBLK(5, x, y);
    const int cells = occupied_cells("LABELS");
    if (c.marks) {
      // The cells of page x 10..20, y 10..15 and not those of map 20..40.
      EXPECT_GE(cells, 10 * 5);
      EXPECT_LE(cells, 11 * 6);
      const auto& g = *vp::ovpgrid_list().front();
      EXPECT_TRUE(g.occupied(12, 15));
      EXPECT_FALSE(g.occupied(25, 30));
    } else {
      EXPECT_EQ(cells, 0);
    }
  }
  vp::OVPINI();
  vp::set_ovp_page_transform(nullptr);
  vp::ovpgrid_init();
}

}  // namespace
