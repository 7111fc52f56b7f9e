// "vokdev img grass ..." and "vokdev img adrg NAME": GRASS support records,
// colour lookups and copies, and ADRG geometry and tile index maps.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "voklib/adrg.hpp"
#include "voklib/grass.hpp"

namespace vokdev_img {

namespace {

// Returning the status lets callers write "return usage()". 2 marks a command line that cannot be
// understood, while 1 is used where a name, file or write fails.
int usage() {
  std::fprintf(stderr,
               "usage: vokdev img grass cellhd|reclass|range|colr PATH | grass colours PATH V... |"
               " grass copy PATH TO | adrg NAME\n");
  return 2;
}

// PATH is location/mapset/cell/name; the location becomes the database.
bool split(const std::string& path, std::string& name, std::string& mapset) {
  std::string location;
  // name and mapset are filled from the path, and the location is kept back for the call below.
  if (vok::grass_split_path(path, location, name, mapset) != 0) {
    std::fprintf(stderr, "Invalid format for GRASS name %s\n", path.c_str());
    return false;
  }
  // The grass_ calls made after this take a name and a mapset but no location, so the database has
  // to be set before the first of them.
  vok::grass_set_gisdbase(location);
  return true;
}

// Prints one "key value" pair a line. %.15g keeps a resolution such as 0.1 readable as 0.1, where
// 17 digits would show 0.10000000000000001.
void print_cellhd(const vok::GrassCellHead& c) {
  std::printf("format %d\ncompressed %d\nrows %d\ncols %d\nproj %d\nzone %d\n", c.format, c.compressed, c.rows, c.cols,
              c.proj, c.zone);
  std::printf("ew_res %.15g\nns_res %.15g\nnorth %.15g\nsouth %.15g\neast %.15g\nwest %.15g\n", c.ew_res, c.ns_res,
              c.north, c.south, c.east, c.west);
}

void print_rules(const char* set, const vok::GrassColorSet& s) {
  // The rules are walked from the back of the vector to the front, so the printed order is the
  // reverse of the stored one.
  for (auto it = s.rules.rbegin(); it != s.rules.rend(); ++it)
    std::printf("rule %s %d:%d:%d:%d %d:%d:%d:%d\n", set, it->low, it->low_red, it->low_green, it->low_blue, it->high,
                it->high_red, it->high_green, it->high_blue);
  // Lookup lines stand in for rules: they are printed when the set is active and holds no rule.
  // The null colour is shown as category 0.
  if (s.active && s.rules.empty()) {
    if (s.null_set) std::printf("lookup %s 0 %d %d %d\n", set, s.null_red, s.null_green, s.null_blue);
    // Index i stands for category min + i: with min 1 and max 3, i runs over 0, 1, 2 and prints 1,
    // 2, 3. The comparison is signed, so a max below min gives a negative bound and no lines.
    for (std::size_t i = 0; i < s.set.size() && static_cast<long>(i) <= static_cast<long>(s.max) - s.min; ++i)
      if (s.set[i])
        std::printf("lookup %s %ld %d %d %d\n", set, static_cast<long>(s.min) + static_cast<long>(i), s.red[i],
                    s.green[i], s.blue[i]);
  }
}

// Colours of categories lo..hi at positions 1.. of the arrays.
void look_up(vok::GrassColors& c, long lo, long hi, std::vector<unsigned char>& r, std::vector<unsigned char>& g,
             std::vector<unsigned char>& b) {
  // The caller must have checked hi >= lo, as copy() does. For lo 5 and hi 9 this is 5 categories.
  const auto n = static_cast<std::size_t>(hi - lo + 1);
  std::vector<std::int32_t> cats(n);
  for (std::size_t i = 0; i < n; ++i) cats[i] = static_cast<std::int32_t>(lo + static_cast<long>(i));
  std::vector<unsigned char> set(n);
  // One entry more than the categories: entry 0 stays 0, and subspan(1) makes category lo land at
  // position 1. The set flags are needed for the call but dropped afterwards.
  r.assign(n + 1, 0);
  g.assign(n + 1, 0);
  b.assign(n + 1, 0);
  vok::grass_colr_build(cats, std::span(r).subspan(1), std::span(g).subspan(1), std::span(b).subspan(1), set, c);
}

int copy(const std::string& path, const std::string& to) {
  std::string name, mapset;
  if (!split(path, name, mapset)) return 1;
  vok::GrassCellHead c;
  if (vok::grass_get_cellhd(name, mapset, c) != 1) return 1;
  // A plain name goes into the mapset of the source; a destination with a slash is split like a
  // path and brings its own mapset.
  std::string to_name = to, to_mapset = mapset;
  if (to.find('/') != std::string::npos) {
    std::string location;
    if (vok::grass_split_path(to, location, to_name, to_mapset) != 0) return usage();
  }
  const double window[4] = {c.west, c.south, c.east, c.north};
  if (vok::grass_write_cellhd(to_name, to_mapset, c.proj, c.zone, window, c.ew_res, c.ns_res, c.format, c.compressed) !=
      1) {
    std::fprintf(stderr, "Cannot write the cell header of %s\n", to_name.c_str());
    return 1;
  }
  vok::GrassColors colours;
  // A raster without a colour table is still a successful copy: the header is already written and
  // nothing else is due.
  if (vok::grass_read_colr(name, mapset, colours) != 1) return 0;
  vok::GrassRange range;
  // The table's own limits hold unless a range can be read. Then the negative minimum wins over
  // the positive one and the positive maximum over the negative one: nmin -5, nmax 0, pmin 0, pmax
  // 20 gives -5..20, and nmin 0, pmin 1, pmax 255 gives 1..255.
  long lo = colours.cmin, hi = colours.cmax;
  if (vok::grass_read_range(name, mapset, range) == 1) {
    lo = range.nmin != 0 ? range.nmin : range.pmin;
    hi = range.pmax != 0 ? range.pmax : range.nmax;
  }
  // An empty range, or one of more than kGrassMaxLookup categories, ends the copy with the header
  // alone and status 0. The test also protects look_up(), which sizes its arrays from hi - lo.
  if (hi < lo || hi - lo >= static_cast<long>(vok::kGrassMaxLookup)) return 0;
  std::vector<unsigned char> r, g, b;
  look_up(colours, lo, hi, r, g, b);
  if (vok::grass_colr_write(to_name, to_mapset, r, g, b, static_cast<std::int32_t>(lo),
                            static_cast<std::int32_t>(hi)) != 1) {
    std::fprintf(stderr, "Cannot write the colours of %s\n", to_name.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int img_grass(const std::vector<std::string>& a) {
  if (a.size() < 3) return usage();
  const std::string& what = a[1];
  std::string name, mapset;
  // copy is taken out before split() because it splits its own source path and needs exactly two
  // names.
  if (what == "copy") return a.size() == 4 ? copy(a[2], a[3]) : usage();
  if (!split(a[2], name, mapset)) return 1;
  if (what == "cellhd" && a.size() == 3) {
    vok::GrassCellHead c;
    if (vok::grass_get_cellhd(name, mapset, c) != 1) return 1;
    print_cellhd(c);
    return 0;
  }
  if (what == "reclass" && a.size() == 3) {
    vok::GrassReclass r;
    const int st = vok::grass_read_cellhd(name, mapset, r);
    // A negative status is a failure. Of the others, 1 brings the reclass table and the rest print
    // the type alone.
    if (st < 0) return 1;
    std::printf("type %d\n", r.type);
    if (st == 1) {
      std::printf("name %s\nmapset %s\nnum %d\nmin %d\nmax %d\n", r.name.c_str(), r.mapset.c_str(), r.num, r.min,
                  r.max);
      for (std::size_t i = 0; i < r.table.size(); ++i)
        std::printf("table %ld %d\n", static_cast<long>(r.min) + static_cast<long>(i), r.table[i]);
    }
    return 0;
  }
  if (what == "range" && a.size() == 3) {
    vok::GrassRange r;
    // The values are printed before the status is judged, so a failed read still shows its result
    // code, and the exit status then becomes 1.
    const int st = vok::grass_read_range(name, mapset, r);
    std::printf("result %d\nnmin %d\nnmax %d\npmin %d\npmax %d\n", st, r.nmin, r.nmax, r.pmin, r.pmax);
    return st < 0 ? 1 : 0;
  }
  vok::GrassColors c;
  // colr and colours both work from this table, so it is read once ahead of the two.
  const int st = vok::grass_read_colr(name, mapset, c);
  if (st != 1) {
    std::fprintf(stderr, "No colour table for %s\n", a[2].c_str());
    return 1;
  }
  if (what == "colr" && a.size() == 3) {
    std::printf("version %d\nshift %d\ninvert %d\ncmin %d\ncmax %d\n", c.version, c.shift, c.invert ? 1 : 0, c.cmin,
                c.cmax);
    print_rules("modular", c.modular);
    print_rules("fixed", c.fixed);
    return 0;
  }
  if (what == "colours" && a.size() >= 4) {
    std::vector<std::int32_t> v;
    for (std::size_t i = 3; i < a.size(); ++i) {
      char* end = nullptr;
      const long x = std::strtol(a[i].c_str(), &end, 10);
      // Text without digits and text with a tail, such as "12x", are refused before anything is
      // printed.
      if (end == a[i].c_str() || *end) return usage();
      v.push_back(static_cast<std::int32_t>(x));
    }
    std::vector<unsigned char> r(v.size()), g(v.size()), b(v.size()), s(v.size());
    vok::grass_colr_build(v, r, g, b, s, c);
    for (std::size_t i = 0; i < v.size(); ++i) std::printf("%d %d %d %d %d\n", v[i], r[i], g[i], b[i], s[i]);
    return 0;
  }
  return usage();
}

int img_adrg(const std::vector<std::string>& a) {
  if (a.size() != 2) return usage();
  const int kind = vok::adrg_file_kind(a[1]);
  // The kind is printed before the geometry is tried, so it appears even when the command then
  // fails.
  std::printf("kind %d\n", kind);
  vok::AdrgGeometry g;
  if (vok::adrg_image_geometry(a[1], g) != 1) return 1;
  std::printf("geometry %.15g %.15g %.15g %.15g\ntiles %d %d\ntim %d\nzone %d\n", g.x0, g.y0, g.x1, g.y1,
              g.tile_columns, g.tile_rows, g.has_tim, vok::adrg_zone());
  if (g.has_tim && g.tile_rows > 0 && g.tile_columns > 0) {
    // The map is stored row after row: with 4 columns, row 2 column 1 is element 2 * 4 + 1 = 9.
    std::vector<std::int16_t> t(static_cast<std::size_t>(g.tile_rows) * static_cast<std::size_t>(g.tile_columns));
    if (vok::adrg_read_tim(a[1], t, g.tile_rows, g.tile_columns) != 1) return 1;
    for (int r = 0; r < g.tile_rows; ++r) {
      std::printf("row");
      for (int c = 0; c < g.tile_columns; ++c) std::printf(" %d", t[static_cast<std::size_t>(r * g.tile_columns + c)]);
      std::printf("\n");
    }
  }
  return 0;
}

}  // namespace vokdev_img
