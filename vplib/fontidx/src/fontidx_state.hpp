// The font index's module state, shared by its source files.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "vplib/fontidx/fontidx.hpp"

namespace vp::fontidx_detail {

struct FontSet {
  struct Member {
    int font;          // index into the fonts, in definition order
    std::string name;  // the name through which it was given
  };
  std::vector<std::string> names;  // newest first
  std::vector<Member> members;
};

struct FontIndexState {
  std::vector<FontEntry> fonts;  // in definition order: the newest last
  std::unordered_map<std::string, int> font_names;
  std::vector<FontSet> sets;  // in definition order
  std::vector<FontSet::Member> current;
  int cache_font = -1;
  std::string cache_name;
  int cache_number = 0;
  std::vector<std::uint8_t> typeface_table;
};

FontIndexState& state();
// Upper case without blanks: the form of stored font names.
std::string normalised(std::string_view name);

}  // namespace vp::fontidx_detail
