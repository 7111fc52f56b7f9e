// "vokdev tiling run SCRIPT": the tiling routines by their names, one a
// line, their inputs in order as in "gk run" (numbers, "texts", [boxes]);
// the results and outputs are printed after the name. Schemes opened with
// Tiling_Open are named by the number it prints; handles of TILING_OPEN_F
// are the routine's own.
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vmbase/bitmap.hpp"
#include "voklib/tiling.hpp"

namespace vokdev::tiling_script {
namespace {

using gkscript::Call;
using gkscript::Table;

// Holds the schemes that Tiling_Open made, keyed by the number it printed. The map owns them: an
// entry lives until Tiling_Destroy erases it or run() clears what is left at the end of the
// script.
std::map<int, vok::TilingPtr>& schemes() {
  static std::map<int, vok::TilingPtr> held;
  return held;
}
// Takes the next integer of the call as a scheme number, so it must be called at the point where
// that number stands in the script line. An unknown or destroyed number throws; the reference
// lasts as long as the map entry.
const vok::TilingScheme& scheme(Call& c) {
  const auto it = schemes().find(c.integer());
  if (it == schemes().end()) throw std::runtime_error("no such scheme");
  return *it->second;
}
void box_of(Call& c, double (&b)[4]) {
  const std::vector<double> v = c.numbers(4);
  for (int k = 0; k < 4; ++k) b[k] = v[static_cast<std::size_t>(k)];
}
void out_box(Call& c, const double (&b)[4]) { c.out_array(std::vector<double>(b, b + 4)); }
// A bit-map result: the result, then the tiles whose bits are set (the map
// is freed).
void out_overlap(Call& c, int r) {
  // The raw result goes out first. Only a positive one is a bit map; zero and negative results are
  // followed by an empty array.
  c.out(r);
  std::vector<int> tiles;
  if (r > 0) {
    // BITNXT takes t as the place to start and returns the set bit it found in the same variable,
    // so ++t is needed to get past it. With bits 3 and 7 set, t goes 1, 3, 4, 7, 8, and the search
    // from 8 ends the loop.
    for (int t = 1; vm::BITNXT(t, t, r) == 1; ++t) tiles.push_back(t);
    vm::BITCLS(r);
  }
  c.out_array(tiles);
}
// A location read through a buffer of SIZE characters (kept within 4,096).
template <class F>
void out_location(Call& c, int size, F read) {
  if (size < 0) throw std::runtime_error("a negative buffer size");
  // One zeroed character more than the routine is told about, so the text stays terminated even
  // when all of SIZE is filled. A SIZE of 10000 gives 4097 characters, of which the routine may
  // use 4096; a SIZE of 0 prints an empty text.
  std::vector<char> buf(static_cast<std::size_t>(std::min(size, 4096)) + 1, '\0');
  c.out(read(buf.data(), std::min(size, 4096)));
  c.out_text(buf.data());
}

// Each entry reads its inputs in script order, calls one routine and prints what it gives back.
// The table is static because run() hands out its address.
const Table& routines() {
  // clang-format off
  static const Table table{
      {"Tiling_Default", [](Call& c) {
         const std::string file = c.text(), location = c.text();
         double b[4];
         box_of(c, b);
         c.out(vok::Tiling_Default(file.c_str(), location.c_str(), b, c.integer()));
       }},
      {"Tiling_Adaptive", [](Call& c) {
         // Reads are separate initializers, which run left to right; as arguments of one call
         // their order would be unspecified and the texts could be swapped.
         const std::string file = c.text(), location = c.text(), coverage = c.text(), item = c.text();
         const int limit = c.integer();
         double b[4];
         box_of(c, b);
         c.out(vok::Tiling_Adaptive(file.c_str(), location.c_str(), coverage.c_str(), item.c_str(), limit, b));
       }},
      // the scheme's number (0 for none) and the reason
      {"Tiling_Open", [](Call& c) {
         int reason = 0;
         vok::TilingPtr s = vok::Tiling_Open(c.text().c_str(), reason);
         int id = 0;
         if (s) {
           // One above the highest number held. With 1 and 3 open the next is 4, but once 3 is
           // destroyed it is given out again. A failed open stores nothing and prints 0.
           id = schemes().empty() ? 1 : schemes().rbegin()->first + 1;
           schemes()[id] = std::move(s);
         }
         c.out(id);
         c.out(reason);
       }},
      {"Tiling_OverlapBox", [](Call& c) {
         const vok::TilingScheme& s = scheme(c);
         double b[4];
         box_of(c, b);
         out_overlap(c, vok::Tiling_OverlapBox(s, b));
       }},
      // boxcmpC [BOX] [BOX]: 0 the first holds the second, 2 apart, 1 overlapping
      {"boxcmpC", [](Call& c) {
         double a[4], b[4];
         box_of(c, a);
         box_of(c, b);
         c.out(vok::boxcmpC(a, b));
       }},
      {"Tiling_TileBox", [](Call& c) {
         const vok::TilingScheme& s = scheme(c);
         // Zeroed because the box is printed whatever the status, even if the routine did not fill
         // it.
         double b[4] = {};
         c.out(vok::Tiling_TileBox(s, c.integer(), b));
         out_box(c, b);
       }},
      {"tiling_tile_record", [](Call& c) {
         const vok::TilingScheme& s = scheme(c);
         const int tile = c.integer();
         out_location(c, c.integer(), [&](char* buf, int n) { return vok::tiling_tile_record(s, tile, buf, n); });
       }},
      {"Tiling_2_Cover", [](Call& c) {
         const vok::TilingScheme& s = scheme(c);
         c.out(vok::Tiling_2_Cover(s, c.text().c_str()));
       }},
      {"Tiling_Extent", [](Call& c) {
         double b[4] = {};
         vok::Tiling_Extent(scheme(c), b);
         out_box(c, b);
       }},
      {"Tiling_Information", [](Call& c) {
         const vok::TilingScheme& s = scheme(c);
         c.out(vok::Tiling_Information(s, c.integer()));
       }},
      {"Tiling_Destroy", [](Call& c) {
         // Looks the number up itself instead of using scheme(), since erasing needs the iterator.
         // Afterwards the number is refused like one never opened.
         const auto it = schemes().find(c.integer());
         if (it == schemes().end()) throw std::runtime_error("no such scheme");
         vok::Tiling_Destroy(it->second);
         schemes().erase(it);
       }},
      {"tiling_load", [](Call& c) { c.out(vok::tiling_load(c.text().c_str())); }},
      {"tiling_overlap_box", [](Call& c) {
         double b[4];
         box_of(c, b);
         out_overlap(c, vok::tiling_overlap_box(b));
       }},
      {"tiling_tile_box", [](Call& c) {
         double b[4] = {};
         c.out(vok::tiling_tile_box(c.integer(), b));
         out_box(c, b);
       }},
      {"tiling_extent", [](Call& c) {
         double b[4] = {};
         vok::tiling_extent(b);
         out_box(c, b);
       }},
      {"tiling_2_cover", [](Call& c) { c.out(vok::tiling_2_cover(c.text().c_str())); }},
      {"tiling_tile_location", [](Call& c) {
         const int tile = c.integer();
         out_location(c, c.integer(), [&](char* buf, int n) { return vok::tiling_tile_location(tile, buf, n); });
       }},
      {"tiling_info", [](Call& c) { c.out(vok::tiling_info(c.integer())); }},
      {"tiling_unload", [](Call&) { vok::tiling_unload(); }},
      // handle and status
      {"TILING_OPEN_F", [](Call& c) {
         const std::string file = c.text();
         int handle = 0, status = 0;
         vok::TILING_OPEN_F(handle, vm::CFStr(file.c_str(), static_cast<int>(file.size())), status);
         c.out(handle);
         c.out(status);
       }},
      {"TILING_OVERLAPBOX_F", [](Call& c) {
         const int handle = c.integer();
         double b[4];
         box_of(c, b);
         int r = 0;
         vok::TILING_OVERLAPBOX_F(handle, b, r);
         out_overlap(c, r);
       }},
      // HANDLE TILE SIZE: the location through a text of SIZE characters
      {"TILING_TILELOCATION_F", [](Call& c) {
         const int handle = c.integer(), tile = c.integer(), size = c.integer();
         // Sizes out of range are refused here, not cut down to 4096 as in out_location.
         if (size < 0 || size > 4096) throw std::runtime_error("a text size outside 0 to 4096");
         std::string text(static_cast<std::size_t>(size), ' ');
         int status = 0;
         vok::TILING_TILELOCATION_F(handle, tile, vm::FStr(text.data(), size), status);
         c.out(status);
         c.out_text(text);
       }},
      {"TILING_TILEBOX_F", [](Call& c) {
         const int handle = c.integer(), tile = c.integer();
         double b[4] = {};
         int status = 0;
         vok::TILING_TILEBOX_F(handle, tile, b, status);
         out_box(c, b);
         c.out(status);
       }},
      {"TILING_EXTENT_F", [](Call& c) {
         double b[4] = {};
         vok::TILING_EXTENT_F(c.integer(), b);
         out_box(c, b);
       }},
      {"TILING_INFORMATION_F", [](Call& c) {
         // Read in its own statement so that the handle is taken before the second integer.
         const int handle = c.integer();
         c.out(vok::TILING_INFORMATION_F(handle, c.integer()));
       }},
      {"TILING_DESTROY_F", [](Call& c) { vok::TILING_DESTROY_F(c.integer()); }},
      // whether the handle holds a scheme
      {"FHANDLE2TILING", [](Call& c) { c.out(vok::FHANDLE2TILING(c.integer()) != nullptr ? 1 : 0); }},
  };
  // clang-format on
  return table;
}

}  // namespace

int run(const std::string& path) {
  const int rc = gkscript::run_file(path, "tiling run", {&routines()});
  // Runs after the script to drop a scheme left by tiling_load, then those still held by number,
  // so neither outlives the run.
  vok::tiling_unload();
  schemes().clear();
  return rc;
}

}  // namespace vokdev::tiling_script
