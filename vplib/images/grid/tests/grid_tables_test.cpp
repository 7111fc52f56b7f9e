// Remap tables of the feature library: a table of values and symbols, the
// chain from a grid's value attribute table through a table keyed on one of
// its items, tables that cannot serve; and the input modes chosen for the
// cell-layer display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "testkit/files.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/io_modes.hpp"
#include "vmgridio/remap.hpp"
#include "vmgridio/remap_tables.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"
#include "vplib/shade.hpp"

namespace {

// The tables are shaped for the edge cases below. CLASSRMP holds "water" twice, so lookup order
// shows, and has no "rock". VALRMP deletes its third record, so value 3 exists in the grid but has
// no symbol. TEXTRMP holds numbers as text beside text that is no number. NOSYMBOL lacks the item
// a remap needs, and ws/depth has no value attribute table, so a chain through it must fail.
// Changing a record or a cell changes the expected entries in several tests.
constexpr const char* kWorkspace = R"(
workspace ws
grid ws/landuse cell=30 origin=0,0 type=int
  row 1 2 3
  row 4 1 *
grid ws/depth cell=30 origin=0,0 type=float
  row 1 2.5 3
  row 4 1 *
stack ws/both : ws/landuse ws/depth
table ws!LANDUSE.VAT
  item VALUE I 4 4 -1
  item COUNT I 4 4 -1
  item CLASS C 10 10 -1
  rec VALUE=1 COUNT=2 CLASS="forest"
  rec VALUE=2 COUNT=1 CLASS="water"
  rec VALUE=3 COUNT=1 CLASS="rock"
  rec VALUE=4 COUNT=1 CLASS="water"
table ws!CLASSRMP
  item CLASS C 10 10 -1
  item SYMBOL I 4 4 -1
  rec CLASS="forest" SYMBOL=3
  rec CLASS="water" SYMBOL=5
  rec CLASS="water" SYMBOL=9
table ws!VALRMP
  item VALUE I 4 4 -1
  item SYMBOL I 4 4 -1
  rec VALUE=1 SYMBOL=7
  rec VALUE=2 SYMBOL=9
  rec VALUE=3 SYMBOL=13
  rec VALUE=4 SYMBOL=11
  deleted 3
table ws!TEXTRMP
  item VALUE C 6 6 -1
  item SYMBOL C 6 6 -1
  rec VALUE="1" SYMBOL="2"
  rec VALUE="two" SYMBOL="4"
  rec VALUE="4" SYMBOL="x"
table ws!NOSYMBOL
  item VALUE I 4 4 -1
  item COLOUR I 4 4 -1
  rec VALUE=1 COLOUR=2
)";

// Reads the window row by row into one flat vector, so the cell at row r and column c sits at r *
// win_cols + c. A failed read is recorded without stopping the loop. The context must already be
// open, since rows, win_cols and bits come from it.
std::vector<std::uint32_t> read_rows(vp::ImageContext& ctx) {
  std::vector<std::uint32_t> out;
  for (int r = 0; r < ctx.rows; ++r) {
    EXPECT_EQ(ctx.read_row(ctx, r), 1) << r;
    // The depth decides which buffer holds the row, so 8-bit entries are widened here and callers
    // compare 32-bit values either way.
    for (int c = 0; c < ctx.win_cols; ++c) out.push_back(ctx.bits == 8 ? ctx.cur_pixel8[c] : ctx.cur_pixel32[c]);
  }
  return out;
}

// Closes the context at scope exit, which matters because a failing ASSERT or a skip returns from
// the middle of a test. The tests declare it after the workspace, and objects are destroyed in
// reverse order, so the grid is closed before the workspace object goes away.
struct Opened {
  vp::ImageContext ctx;
  ~Opened() { vp::grid_close(ctx); }
};

const char* const kTableMessages[] = {"does not exist", "Could not initialize tabular transformation",
                                      "Using IDENTITY to display"};

// The cells 1 2 3 / 4 1 * through NOMINAL: symbol s is entry s + 1, a value
// without symbol entry 0.
TEST(GridTables, SymbolsOfATableAndOfTheChainThroughTheValueTable) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  struct Case {
    std::string name, remap;
    std::vector<std::uint32_t> entries;
  };
  // For VALRMP the cells 1 2 3 4 1 * give symbols 7, 9, none, 11, 7, none, and so entries 8, 10,
  // 0, 12, 8, 0. Through the classes, 2 and 4 are both "water" and take symbol 5 rather than 9,
  // which makes entry 6 twice. The lower-case table name must find the same table.
  const Case cases[] = {
      // value -> symbol; value 3's record is deleted
      {ws + "/landuse", ws + "!VALRMP", {8, 10, 0, 12, 8, 0}},
      {ws + "/landuse", ws + "!valrmp NOWRAP", {8, 10, 0, 12, 8, 0}},
      // value -> class -> symbol (the first record of a class wins; rock has none)
      {ws + "/landuse.CLASS", ws + "!CLASSRMP", {4, 6, 0, 6, 4, 0}},
      // numbers in character items; "two" and "x" are no numbers
      {ws + "/landuse", ws + "!TEXTRMP", {3, 0, 0, 0, 3, 0}},
      // real cells: the table over the whole values
      {ws + "/depth", ws + "!VALRMP", {8, 10, 0, 12, 8, 0}},
  };
  for (const Case& k : cases) {
    vm::base::testing::MessageCapture messages;
    Opened o;
    std::string colours = "NOMINAL";
    ASSERT_EQ(vp::grid_open_image(o.ctx, k.name.c_str(), 1, 1, k.remap.c_str(), colours), 1) << k.remap;
    // Kind 4 is what an opening reports when the table serves; the tests of unusable tables expect
    // kind 1 in the same field.
    EXPECT_EQ(o.ctx.grid_block->remap_kind, 4) << k.remap;
    EXPECT_EQ(o.ctx.bits, 32) << "tables are read at full depth";
    EXPECT_EQ(read_rows(o.ctx), k.entries) << k.name << " " << k.remap;
    // An empty capture shows that the table was used without complaint, even where some of its
    // records or cells had no symbol.
    EXPECT_EQ(messages.text(), "") << k.remap;
  }
}

TEST(GridTables, TablesThatCannotServeGiveTheThreeMessagesAndIdentity) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  struct Case {
    std::string name, remap;
  };
  const Case cases[] = {
      {ws + "/landuse", ws + "!NOTABLE"},         // no such table
      {ws + "/landuse", ws + "!NOSYMBOL"},        // no SYMBOL item
      {ws + "/landuse.COUNT", ws + "!CLASSRMP"},  // keyed on CLASS, no COUNT item
      {ws + "/landuse.CLASS", ws + "!NOSYMBOL"},  // not chained, no CLASS item
      {ws + "/depth.CLASS", ws + "!CLASSRMP"},    // a chain without value table
      {ws + "/landuse", "/no/such/dir!VALRMP"},   // no MERO directory
  };
  for (const Case& k : cases) {
    vm::base::testing::MessageCapture messages;
    Opened o;
    std::string colours = "NOMINAL";
    // An unusable table does not fail the opening. The call still returns 1, and the fallback
    // shows only in remap_kind and in the messages.
    ASSERT_EQ(vp::grid_open_image(o.ctx, k.name.c_str(), 1, 1, k.remap.c_str(), colours), 1) << k.remap;
    EXPECT_EQ(o.ctx.grid_block->remap_kind, 1) << k.remap;
    for (const char* m : kTableMessages) EXPECT_TRUE(messages.contains(m)) << k.remap << ": " << messages.text();
    // The exact count rules out repeated or extra messages, and it has to be an ASSERT because the
    // next check indexes the first message.
    ASSERT_EQ(messages.messages().size(), 3u) << messages.text();
    // The first message must name the table. The text is cut at the first blank to drop option
    // words such as NOWRAP; with no blank, find gives npos and substr keeps the whole text.
    EXPECT_NE(messages.messages()[0].text.find(k.remap.substr(0, k.remap.find(' '))), std::string::npos);
    // Identity makes the value itself the symbol, so value 1 is entry 2 and value 4 is entry 5,
    // while the cell without data stays 0. Only the plain landuse cases are compared with it, not
    // those that name an item or the real grid.
    const std::vector<std::uint32_t> identity = {2, 3, 4, 5, 2, 0};
    if (k.name == ws + "/landuse") {
      EXPECT_EQ(read_rows(o.ctx), identity) << k.remap;
    }
  }
}

TEST(GridTables, TheGridHeldInMemoryTakesTheTableByValue) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  std::array<unsigned char, 256> header{};
  const std::int32_t word = 1;
  // Byte 16 is word 4 of the header, the cell type, and 1 marks integer cells. The other words
  // stay zero.
  std::memcpy(header.data() + 16, &word, 4);
  const std::int32_t row0[3] = {1, 2, 4};
  // The definition takes the shape, one row of three cells, and the rows follow as an array of row
  // pointers. Both steps must succeed before the name __grdmem__ is opened.
  const std::int32_t* rows[1] = {row0};
  ASSERT_EQ(vp::grid_memory_define(1, 3, header), 1);
  ASSERT_EQ(vp::grid_memory_rows(0, 0, rows), 1);
  vp::cshiniC();
  for (const std::string& remap : {ws + "!VALRMP", ws + "!NOTABLE"}) {
    vm::base::testing::MessageCapture messages;
    Opened o;
    std::string colours = "";
    const int opened = vp::grid_open_image(o.ctx, "__grdmem__", 1, 1, remap.c_str(), colours);
    if (opened != 1) GTEST_SKIP() << "no shade symbols for the grid held in memory";
    const bool found = remap == ws + "!VALRMP";
    EXPECT_EQ(o.ctx.grid_block->remap_kind, found ? 4 : 1);
    EXPECT_EQ(messages.contains("Using IDENTITY to display"), !found);
    if (found) {
      EXPECT_EQ(o.ctx.grid_block->remap_access, 1);
      // The limits are the smallest and largest VALUE in VALRMP. The deleted value 3 lies inside
      // them, so being within 1 to 4 does not mean that a value has a symbol.
      EXPECT_EQ(o.ctx.grid_block->table_first, 1);
      EXPECT_EQ(o.ctx.grid_block->table_last, 4);
    }
  }
  vp::grid_memory_forget();
}

TEST(GridTables, ItemTextsSplitFromGridNamesOnlyWhenTheGridExists) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  std::string grid, item;
  EXPECT_EQ(vm::ParseEvalueExp(ws + "/landuse.CLASS", grid, item), 1);
  EXPECT_EQ(grid, ws + "/landuse");
  EXPECT_EQ(item, "CLASS");
  // The item still holds "CLASS" from the call before, so the empty result shows that a name
  // without an item clears it.
  EXPECT_EQ(vm::ParseEvalueExp(ws + "/landuse", grid, item), 0);
  EXPECT_EQ(item, "");
  EXPECT_EQ(vm::ParseEvalueExp(ws + "/both", grid, item), 0);
  // The result is 1 for a split, 0 for a name left whole and -1 for empty text. Since no grid
  // nogrid exists, the dot counts as part of the name and the full text comes back as the grid.
  EXPECT_EQ(vm::ParseEvalueExp(ws + "/nogrid.CLASS", grid, item), 0);
  EXPECT_EQ(grid, ws + "/nogrid.CLASS");
  EXPECT_EQ(vm::ParseEvalueExp("", grid, item), -1);
  EXPECT_EQ(vm::GridVatName(ws + "/landuse"), ws + "/LANDUSE.VAT");
}

// A remap table whose files are damaged serves with what it can read, or
// not at all: the three messages and identity, never a crash.
TEST(GridTables, DamagedTableFilesGiveAStatusOrTheMessages) {
  const std::vector<std::uint32_t> served = {8, 10, 0, 12, 8, 0}, identity = {2, 3, 4, 5, 2, 0};
  struct Case {
    const char* what;
    const char* ext;
    int keep;  // bytes kept, or -1 for garbage
  };
  // A VALRMP record is two 4-byte integers, so 20 bytes hold two whole records and half of the
  // third (2 * 8 = 16, 3 * 8 = 24).
  const Case cases[] = {{"records cut inside the third", "dat", 20},
                        {"no records", "dat", 0},
                        {"item file cut", "nit", 100},
                        {"item file of garbage", "nit", -1}};
  for (const Case& k : cases) {
    vmfix::TempWorkspace w(kWorkspace);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string ws = w / "ws";
    const std::filesystem::path mero = std::filesystem::path(ws) / "mero";
    std::string file;
    // The file name is built from the table's number, so the directory listing is searched for the
    // table first. An empty name afterwards means it was not listed, and the test stops before
    // damaging anything.
    for (const vm::feat::DirEntry& e : vm::feat::list_tables(mero, "VOK", "VALRMP"))
      if (e.name == "VALRMP") file = vm::feat::table_file(mero, "vok", e.number, k.ext).string();
    ASSERT_FALSE(file.empty());
    const std::string bytes = testkit::slurp(file);
    // Garbage keeps the original length, so the size of the file alone does not give the damage
    // away.
    testkit::spit(file,
                  k.keep < 0 ? std::string(bytes.size(), '\x7f') : bytes.substr(0, static_cast<std::size_t>(k.keep)));
    vm::base::testing::MessageCapture messages;
    Opened o;
    std::string colours = "NOMINAL";
    ASSERT_EQ(vp::grid_open_image(o.ctx, (ws + "/landuse").c_str(), 1, 1, (ws + "!VALRMP").c_str(), colours), 1)
        << k.what;
    const std::vector<std::uint32_t> rows = read_rows(o.ctx);
    // Either outcome is accepted, but each has its own demands. If the table serves, value 1 must
    // still give entry 8, and value 3 must give 0 whether its record was deleted or cut off.
    if (o.ctx.grid_block->remap_kind == 4) {
      // Records 1 and 2 hold values 1 and 2.
      EXPECT_EQ(rows[0], served[0]) << k.what;
      EXPECT_EQ(rows[2], 0u) << k.what;
    } else {
      EXPECT_EQ(rows, identity) << k.what;
      EXPECT_TRUE(messages.contains("Using IDENTITY to display")) << k.what << ": " << messages.text();
    }
  }
}

// ---- Input modes ----

TEST(GridInputModes, OneBandCellsOrRunsByTheHeaderAndThreeBandsCells) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  Opened o;
  std::string colours = "NOMINAL";
  ASSERT_EQ(vp::grid_open_image(o.ctx, (ws + "/landuse").c_str(), 1, 1, "", colours), 1);
  vp::GridBlock& b = *o.ctx.grid_block;
  EXPECT_EQ(vm::CellLyrGetIO(o.ctx.handle), vm::kIoCells) << "a layer opens reading cells";
  // The header's cell type (word 4), run word (5) and average run (real 7).
  struct Case {
    std::int32_t type, run_word;
    float runs;
    int run_io;
  };
  // Runs are chosen only for integer cells with a run word of 0 and a long enough average run: 2.0
  // qualifies, 1.5 does not. A run word of 1 or a type of 2 gives cells even at an average of 9.
  for (const Case& k : {Case{1, 0, 2.0f, 1}, Case{1, 0, 1.5f, 0}, Case{1, 1, 9.0f, 0}, Case{2, 0, 9.0f, 0}}) {
    std::memcpy(b.header.data() + 16, &k.type, 4);
    std::memcpy(b.header.data() + 20, &k.run_word, 4);
    std::memcpy(b.header.data() + 28, &k.runs, 4);
    // The reset to -1 makes sure the value checked below was set by this call and not left by the
    // previous case.
    b.run_io = -1;
    EXPECT_EQ(vp::grid_choose_io(o.ctx), 1);
    EXPECT_EQ(b.run_io, k.run_io) << k.type << " " << k.run_word << " " << k.runs;
    EXPECT_EQ(vm::CellLyrGetIO(o.ctx.handle), k.run_io ? vm::kIoRuns : vm::kIoCells);
  }
  // A layer of another holder keeps its mode.
  b.external = 1;
  EXPECT_EQ(vp::grid_choose_io(o.ctx), 1);
  EXPECT_EQ(b.run_io, 0);
  ASSERT_EQ(vm::CellLyrSetIO(o.ctx.handle, vm::kIoRuns), 1);
  EXPECT_EQ(vp::grid_choose_io(o.ctx), 1);
  EXPECT_EQ(b.run_io, 1);
  // Undo both changes, because this context is used again for the suggestions at the end and is
  // closed by its destructor.
  b.external = 0;
  vm::CellLyrSetIO(o.ctx.handle, vm::kIoCells);

  // Runs only of integer layers; no other modes.
  Opened f;
  ASSERT_EQ(vp::grid_open_image(f.ctx, (ws + "/depth").c_str(), 1, 1, "", colours), 1);
  EXPECT_EQ(vm::CellLyrSetIO(f.ctx.handle, vm::kIoRuns), -1);
  EXPECT_EQ(vm::CellLyrSetIO(f.ctx.handle, 5), -1);
  EXPECT_EQ(vm::CellLyrGetIO(-3), -1);
  // The forged header claims integer cells in word 4, run word 0 and an average run of 4, which
  // asks for runs. The layer underneath is still real and refuses them, so the choice must report
  // -1.
  std::int32_t words[8] = {0, 0, 0, 32, 1, 0, 0, 0};
  const float runs = 4;
  std::memcpy(&words[7], &runs, 4);
  std::memcpy(f.ctx.grid_block->header.data(), words, sizeof words);
  EXPECT_EQ(vp::grid_choose_io(f.ctx), -1) << "runs asked of a real layer";

  // Three bands: cells on all three once the suggestion is 6 or 7.
  vp::ImageContext three;
  ASSERT_EQ(vp::grid_open_bands(three, (ws + "/both").c_str(), 1, 2, 1, 1, "", "RGB"), 1);
  // Start from the opposite state so that the switch to cells is visible. The results are ignored
  // because the real layer depth refuses runs.
  for (std::int32_t layer : three.grid_block->layer) vm::CellLyrSetIO(layer, vm::kIoRuns);
  three.grid_block->run_io = 1;
  EXPECT_EQ(vp::grid_choose_io_bands(three), 1);
  EXPECT_EQ(three.grid_block->run_io, 0);
  for (std::int32_t layer : three.grid_block->layer) EXPECT_EQ(vm::CellLyrGetIO(layer), vm::kIoCells);
  three.grid_block->cells_across = 0;  // no suggestion for blocks of no cells
  EXPECT_EQ(vp::grid_choose_io_bands(three), -1);
  vp::grid_close_bands(three);
  const double cell[2] = {30, 30};
  const int layers[1] = {o.ctx.handle};
  EXPECT_EQ(vm::SuggestIOmode(1, layers, cell, 256, 256), vm::kIoCells);
  // Cells of 10 by 30 do not agree with the layer's 30 by 30, and no mode is suggested; a handle
  // that is not open gives the same -1.
  const double other[2] = {10, 30};
  EXPECT_EQ(vm::SuggestIOmode(1, layers, other, 256, 256), -1);
  const int closed[1] = {9999};
  EXPECT_EQ(vm::SuggestIOmode(1, closed, cell, 256, 256), -1);
}

}  // namespace
