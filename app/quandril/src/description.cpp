/*
 * Carries a manuscript description between the DSH, DSI and ACC records and two outside forms: a
 * two-item MERO table with one row per value, and a text file of DSH, DSI and ACC blocks. Both
 * writers take the DSI identifiers from dsi_layout() and both readers look identifiers up through
 * the same helpers, so renaming a field there changes the stored form too. A reader clears the
 * records, stores plain values as it meets them, and gathers subregions in a Gathered that goes
 * into the ACC record after the last row or line. Vertex texts have fixed columns, on which
 * format_des_vertex and parse_vertex must agree.
 */
#include "description.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "vmfeat/mero.hpp"
#include "vmbase/text.hpp"

namespace quandril {
namespace {

// The item widths serve twice: write_des_table defines the items with them and write_des_text_row
// pads its texts to one more.
constexpr int kIdentifierWidth = 20;
constexpr int kValueWidth = 30;
// Room the table gives a subregion outline; the ACC record holds 14.
// A description holds up to 15 vertices a subregion, one more than the ACC
// record's slots.
constexpr std::size_t kOutlineRoom = kMaxOutlineVertices + 1;

// The DSI fields the description carries: the text fields, without the
// corner coordinates, which the writer of DFAD files computes.
bool carried(const dsi_field& f) { return std::string_view(f.name).find(' ') == std::string_view::npos; }

std::string upper(std::string s) { return vm::base::upper(s); }

// An empty value gives a zero character, which dsi_field_text later shows as an empty text.
char first_upper(std::string_view v) {
  return v.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
}

// The result has exactly n characters, whether the text was cut or filled.
std::string padded(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}

// Of the DSH, just the four numbers a description carries are zeroed; origin and extents keep what
// the caller had. The DSI and ACC records are reset as a whole.
void clear_outputs(dsh_record& dsh, dsi_record& dsi, acc_record& acc) {
  dsh.level = dsh.wac_number = dsh.series200_cell = dsh.series50_cell = 0;
  dsi = dsi_record{};
  acc = acc_record{};
}

// Cuts the fixed columns written by format_des_vertex. "453000.0N" gives 45, 30, 0.0 and N;
// "0101530.0E" gives 10, 15, 30.0 and E, the longitude having three degree digits. Columns missing
// from a short text read as 0, a missing hemisphere as a blank.
acc_vertex parse_vertex(std::string_view lat, std::string_view lon) {
  // A field such as "4e5" reads as a number no record field holds: degrees
  // and minutes are kept within their 16 bits, seconds within a float.
  const auto num = [](std::string_view t, int first, int last) {
    // Both column numbers are included, so 2 to 3 takes two characters.
    const double v = std::atof(substring(t, first, last).c_str());
    // atof also accepts "nan" and "inf". They become 0, because clamp would let a NaN through and
    // its conversion to a 16-bit integer is undefined.
    return std::isfinite(v) ? std::clamp(v, -32768.0, 32767.0) : 0.0;
  };
  const auto ch = [](std::string_view t, std::size_t i) { return i < t.size() ? t[i] : ' '; };
  acc_vertex v;
  v.lat_degrees = static_cast<std::int16_t>(num(lat, 0, 1));
  v.lat_minutes = static_cast<std::int16_t>(num(lat, 2, 3));
  v.lat_seconds = static_cast<float>(num(lat, 4, 7));
  v.lat_hemisphere = ch(lat, 8);
  v.lon_degrees = static_cast<std::int16_t>(num(lon, 0, 2));
  v.lon_minutes = static_cast<std::int16_t>(num(lon, 3, 4));
  v.lon_seconds = static_cast<float>(num(lon, 5, 8));
  v.lon_hemisphere = ch(lon, 9);
  return v;
}

// The DSH number of an identifier, or none.
std::uint16_t* dsh_number(dsh_record& dsh, std::string_view id) {
  // The comparison is exact and case-sensitive: the text reader passes its tokens in upper case,
  // the table reader passes identifiers as decoded.
  if (id == "LEVEL") return &dsh.level;
  if (id == "WAGNUMBER") return &dsh.wac_number;
  if (id == "WAG200CELL") return &dsh.series200_cell;
  if (id == "WAG50CELL") return &dsh.series50_cell;
  return nullptr;
}

// The whole identifier must match. "ABSHACC" is the manuscript's own value, while "ABSHACC3" gets
// nullptr here and goes on to the subregion test in read_des_table.
std::int16_t* acc_number(acc_record& acc, std::string_view id) {
  if (id == "ABSHACC") return &acc.ABSHACC;
  if (id == "RELHACC") return &acc.RELHACC;
  if (id == "VHEIGHTACC") return &acc.VHEIGHTACC;
  return nullptr;
}

// Stores a DSI value by its identifier; false when it names no DSI field.
bool set_dsi_value(dsi_record& dsi, std::string_view id, std::string_view value) {
  const auto layout = dsi_layout();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (!carried(layout[i]) || id != layout[i].name) continue;
    // A one-character field takes the first character of the value in upper case; a wider one
    // keeps the case it is given and is cut to its width by set_dsi_field.
    if (layout[i].width == 1) set_dsi_field(dsi, i, std::string(1, first_upper(value)));
    else set_dsi_field(dsi, i, value);
    return true;
  }
  return false;
}

// The texts are views without a sure terminating zero, so they are printed with explicit lengths.
void invalid_row(std::string_view id, std::string_view value) {
  std::fprintf(stderr, "Invalid identifier string in DFAD description file: %.*s %.*s\n", static_cast<int>(id.size()),
               id.data(), static_cast<int>(value.size()), value.data());
}

// The subregions while they are gathered: nine, each with room for its
// outline; `used` is the highest subregion number met.
struct Gathered {
  std::array<acc_subregion, kMaxSubregions> sub{};
  int used = 0;

  // Subregion k (from 1) or none when k is outside 1 to 9.
  acc_subregion* at(int k) {
    // Asking for a subregion also raises `used`. If rows name subregions 1 and 4 alone, four are
    // kept, and 2 and 3 stay at their defaults, so that the numbers keep their meaning.
    if (k < 1 || k > kMaxSubregions) return nullptr;
    used = std::max(used, k);
    return &sub[static_cast<std::size_t>(k - 1)];
  }
  static bool add_vertex(acc_subregion& r, const acc_vertex& v) {
    if (r.vertices.size() >= kOutlineRoom) return false;
    r.vertices.push_back(v);
    // The count follows the vector, because write_acc works from vertex_count.
    r.vertex_count = static_cast<std::int16_t>(r.vertices.size());
    return true;
  }
  // Copies the subregions from 1 to the highest number met, gaps included, and sets the count to
  // the size of the copy.
  void into(acc_record& acc) {
    acc.subregions.assign(sub.begin(), sub.begin() + used);
    acc.subregion_count = static_cast<std::int16_t>(used);
  }
};

// Reads the number after an identifier's prefix. No digits give 0, which Gathered::at turns down.
int leading_number(std::string_view s) { return s.empty() ? 0 : std::atoi(std::string(s).c_str()); }

}  // namespace

// Zero-padded, so the columns stay fixed: 45 degrees 30 minutes 5 seconds north starts as
// "453005.0N", and the longitude begins at column 10, where read_des_table cuts the value.
std::string format_des_vertex(const acc_vertex& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%02d%04.1f%c %03d%02d%04.1f%c", v.lat_degrees, v.lat_minutes,
                static_cast<double>(v.lat_seconds), v.lat_hemisphere, v.lon_degrees, v.lon_minutes,
                static_cast<double>(v.lon_seconds), v.lon_hemisphere);
  return buf;
}

void write_des_text_row(std::string_view identifier, std::string_view value, mero_file& table) {
  // Blank-padded one past the item widths, which cut them.
  encode_mero_item("IDENTIFIER", 0, padded(identifier, kIdentifierWidth + 1), table);
  encode_mero_item("VALUE", 0, padded(value, kValueWidth + 1), table);
  // The count goes up before the write, because rows are numbered from 1 and the new count is the
  // new row's number. A failed write clears `usable`, which write_des_table looks at after the
  // last row.
  table.record_count += 1;
  if (table.channel <= 0 || vm::merputC(table.channel, table.record_count, table.record.data()) != 0) table.usable = 0;
}

void write_des_number_row(std::string_view identifier, int value, mero_file& table) {
  write_des_text_row(identifier, std::to_string(value), table);
}

int write_des_table(const manuscript_description& d) {
  const std::array<mero_item_def, 2> items{
      {{"IDENTIFIER", 0, kIdentifierWidth, 2, -1, kIdentifierWidth}, {"VALUE", 0, kValueWidth, 2, -1, kValueWidth}}};
  auto t = create_mero_file(d.directory, d.table, 2, items);
  if (!t) return 0;
  write_des_number_row("LEVEL", d.dsh.level, *t);
  write_des_number_row("WAGNUMBER", d.dsh.wac_number, *t);
  write_des_number_row("WAG200CELL", d.dsh.series200_cell, *t);
  write_des_number_row("WAG50CELL", d.dsh.series50_cell, *t);
  const auto layout = dsi_layout();
  for (std::size_t i = 0; i < layout.size(); ++i)
    if (carried(layout[i])) write_des_text_row(layout[i].name, dsi_field_text(d.dsi, i), *t);
  write_des_number_row("ABSHACC", d.acc.ABSHACC, *t);
  write_des_number_row("RELHACC", d.acc.RELHACC, *t);
  write_des_number_row("VHEIGHTACC", d.acc.VHEIGHTACC, *t);
  // The smaller of the declared count and the subregions present, a negative count taken as 0. A
  // count of 3 with two subregions held writes two.
  const std::size_t count =
      std::min(d.acc.subregions.size(), static_cast<std::size_t>(std::max<int>(d.acc.subregion_count, 0)));
  for (std::size_t k = 0; k < count; ++k) {
    const acc_subregion& r = d.acc.subregions[k];
    const std::string n = std::to_string(k + 1);
    // The subregion number is part of the identifier, from 1: "ABSHACC1", "RELHACC1". These rows
    // are written even for an empty outline, so the subregion exists again when the table is read.
    write_des_number_row("ABSHACC" + n, r.ABSHACC, *t);
    write_des_number_row("RELHACC" + n, r.RELHACC, *t);
    // COORD rows carry no vertex number. Their order in the table is the order of the outline.
    for (const acc_vertex& v : r.vertices) write_des_text_row("COORD" + n, format_des_vertex(v), *t);
  }
  // Every row written and put down.
  const bool written = t->usable != 0;
  // The flag was saved because the handle is moved away here. The free stands first in the
  // condition, so it runs after a failed row too.
  return free_mero_file(std::move(t)) == 0 && written ? 1 : 0;
}

int read_des_row(std::string& identifier, std::string& value, mero_file& table, int record) {
  identifier.clear();
  value.clear();
  // A handle without an open channel counts as a row that cannot be read.
  const int st = table.channel > 0 ? vm::mergetC(table.channel, record, table.record.data()) : -1;
  if (st == -2) return -2;  // a deleted row
  if (st != 0) {
    table.usable = 0;
    return -1;
  }
  // Both items are character items, so the number the decoder can return is not used.
  double unused = 0;
  decode_mero_item("IDENTIFIER", unused, identifier, table);
  decode_mero_item("VALUE", unused, value, table);
  return table.usable ? 0 : -1;
}

int read_des_table(dsh_record& dsh, dsi_record& dsi, acc_record& acc, std::string_view directory,
                   std::string_view table) {
  clear_outputs(dsh, dsi, acc);
  Gathered g;
  auto t = open_mero_file(directory, table, 1);
  // A table that does not open, or a row that cannot be read, is no
  // description: the values would be lost.
  if (!t || !t->usable) return 0;
  for (int r = 1; r <= t->record_count && t->usable; ++r) {
    std::string id, value;
    // Skips a deleted row. After an unreadable row the cleared flag ends the loop.
    if (read_des_row(id, value, *t, r) != 0) continue;
    // Whole names are tried before prefixes, since "ABSHACC" is also the start of "ABSHACC3". The
    // empty DSI branch has done its work in its condition.
    if (std::uint16_t* n = dsh_number(dsh, id)) {
      *n = static_cast<std::uint16_t>(std::atoi(value.c_str()));
    } else if (set_dsi_value(dsi, id, value)) {
    } else if (std::int16_t* a = acc_number(acc, id)) {
      *a = static_cast<std::int16_t>(std::atoi(value.c_str()));
    } else if (id.compare(0, 7, "ABSHACC") == 0 || id.compare(0, 7, "RELHACC") == 0) {
      // A subregion number outside 1 to 9 has no place in the ACC record.
      acc_subregion* s = g.at(leading_number(std::string_view(id).substr(7)));
      // Also the way for a suffix without digits, which counts as number 0.
      if (s == nullptr) {
        invalid_row(id, value);
        continue;
      }
      (id[0] == 'A' ? s->ABSHACC : s->RELHACC) = static_cast<std::int16_t>(std::atoi(value.c_str()));
    } else if (id.compare(0, 5, "COORD") == 0) {
      // "COORD2" adds a vertex to subregion 2; the number starts after the five letters.
      acc_subregion* s = g.at(leading_number(std::string_view(id).substr(5)));
      if (s == nullptr) {
        invalid_row(id, value);
        continue;
      }
      // A subregion keeps its first 15 outline vertices: a further vertex
      // row is skipped.
      const std::string_view v(value);
      // The latitude takes columns 0 to 8 and a blank column 9. A value of ten characters or fewer
      // leaves the longitude at zeros with a blank hemisphere.
      Gathered::add_vertex(*s, parse_vertex(v, v.size() > 10 ? v.substr(10) : ""));
    } else {
      invalid_row(id, value);
    }
  }
  // On this return the DSH and DSI can hold values from the rows already read, but the ACC record
  // has no subregions.
  if (!t->usable) return 0;
  g.into(acc);
  free_mero_file(std::move(t));
  return 1;
}

// ---- The text description file --------------------------------------------

int write_text_description(const manuscript_description& d) {
  std::FILE* f = std::fopen(d.directory.c_str(), "w");
  if (f == nullptr) {
    std::fprintf(stderr, "Error creating DFAD information file (%s)\n", d.directory.c_str());
    return 0;
  }
  std::fprintf(f, "DSH BEGIN\nLEVEL %d\nWAGNUMBER %d\nWAG200CELL %d\nWAG50CELL %d\nDSH END\n", d.dsh.level,
               d.dsh.wac_number, d.dsh.series200_cell, d.dsh.series50_cell);
  std::fprintf(f, "DSI BEGIN\n");
  const auto layout = dsi_layout();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (!carried(layout[i])) continue;
    // A copy, because the view of a one-character field has no terminating zero for %s.
    const std::string v(dsi_field_text(d.dsi, i));
    // An empty field still gets its line, a name and a blank, which reads back as an empty value.
    std::fprintf(f, "%s %s\n", layout[i].name, v.c_str());
  }
  std::fprintf(f, "DSI END\nACC BEGIN\nABSHACC %d\nRELHACC %d\nVHEIGHTACC %d\n", d.acc.ABSHACC, d.acc.RELHACC,
               d.acc.VHEIGHTACC);
  const std::size_t count =
      std::min(d.acc.subregions.size(), static_cast<std::size_t>(std::max<int>(d.acc.subregion_count, 0)));
  for (std::size_t k = 0; k < count; ++k) {
    const acc_subregion& r = d.acc.subregions[k];
    // Subregions have no number in this form; the reader numbers them in the order they come.
    std::fprintf(f, "SUBREG BEGIN\nABSHACC %d\nRELHACC %d\n", r.ABSHACC, r.RELHACC);
    for (const acc_vertex& v : r.vertices) std::fprintf(f, "COORD %s\n", format_des_vertex(v).c_str());
    std::fprintf(f, "SUBREG END\n");
  }
  std::fprintf(f, "ACC END\n");
  // The error flag must be read before the stream is closed. The close counts as well, since
  // buffered text may reach the disk only then.
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok ? 1 : 0;
}

namespace {

// A whole line of at most 254 characters (the rest of a longer line is
// dropped); false at the end of the file.
bool read_line(std::FILE* f, std::string& line) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Characters past the limit are still read, so the next call starts on a new line.
    if (line.size() < 254) line += static_cast<char>(c);
  }
  // Lets a file with carriage returns at its line ends read the same.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // An empty line gives true with an empty text, which sets it apart from the end of the file.
  return any;
}

// The next blank-separated word (at most 254 characters); empty at the end.
std::string read_token(std::FILE* f) {
  int c = 0;
  while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
  }
  std::string t;
  while (c != EOF && !std::isspace(c)) {
    if (t.size() < 254) t += static_cast<char>(c);
    c = std::fgetc(f);
  }
  // The character after the word goes back. For a word at the end of its line that is the line
  // end, without which read_line_rest would take the following line as the value.
  if (c != EOF) std::ungetc(c, f);
  return t;
}

}  // namespace

// Meant to follow read_token on the same line. The upper case applies to values too, so DSI texts
// from a text file lose their lower case.
std::string read_line_rest(std::FILE* f) {
  std::string rest;
  read_line(f, rest);
  const std::size_t b = rest.find_first_not_of(" \t");
  return upper(b == std::string::npos ? std::string() : rest.substr(b));
}

int read_text_description(dsh_record& dsh, dsi_record& dsi, acc_record& acc, const std::string& path) {
  clear_outputs(dsh, dsi, acc);
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  Gathered g;
  std::string line;
  // Outer loop: lines before, between and after blocks are passed over without a message until one
  // starts with a BEGIN text.
  while (read_line(f, line)) {
    line = upper(line);
    std::string block;
    if (line.rfind("DSH BEGIN", 0) == 0) block = "DSH";
    else if (line.rfind("DSI BEGIN", 0) == 0) block = "DSI";
    else if (line.rfind("ACC BEGIN", 0) == 0) block = "ACC";
    else continue;
    for (;;) {
      const std::string token = upper(read_token(f));
      // An empty word means the end of the file, so a block without its END line closes there and
      // keeps its values.
      if (token.empty()) break;
      if (block == "ACC" && token == "SUBREG") {
        const std::string what = read_line_rest(f);
        if (what != "BEGIN") {
          std::fprintf(stderr, "Invalid string in DFAD description file: %s %s\n", token.c_str(), what.c_str());
          continue;
        }
        // A tenth subregion has no place in the ACC record: its lines are read and left out.
        acc_subregion* s = g.used < kMaxSubregions ? g.at(g.used + 1) : nullptr;
        // Takes the values of a subregion beyond the ninth, so that its lines are parsed as usual
        // up to SUBREG END and then dropped.
        acc_subregion spare;
        acc_subregion& r = s ? *s : spare;
        if (!s) std::fprintf(stderr, "Invalid token for ACC in DFAD description file: %s\n", token.c_str());
        for (;;) {
          const std::string t = upper(read_token(f));
          if (t.empty()) break;
          if (t == "ABSHACC") r.ABSHACC = static_cast<std::int16_t>(std::atoi(read_line_rest(f).c_str()));
          else if (t == "RELHACC") r.RELHACC = static_cast<std::int16_t>(std::atoi(read_line_rest(f).c_str()));
          else if (t == "COORD") {
            // The two halves are separate words here, so no column cut is needed as in the table.
            const std::string lat = read_token(f), lon = read_token(f);
            read_line_rest(f);
            Gathered::add_vertex(r, parse_vertex(lat, lon));
          } else if (t == "SUBREG") {
            // Other texts after SUBREG are ignored and the subregion stays open.
            if (read_line_rest(f) == "END") break;
          } else {
            std::fprintf(stderr, "Invalid token for ACC in DFAD description file: %s\n", t.c_str());
          }
        }
        continue;
      }
      // Read for unknown tokens as well, so their values are not taken for tokens.
      const std::string rest = read_line_rest(f);
      // The block's own name inside the block is its END line, as in "DSH END"; with another text
      // it is reported and the block goes on.
      if (token == block) {
        if (rest == "END") break;
        std::fprintf(stderr, "Invalid string in DFAD description file: %s %s\n", token.c_str(), rest.c_str());
        continue;
      }
      bool ok = false;
      if (block == "DSH") {
        if (std::uint16_t* n = dsh_number(dsh, token))
          *n = static_cast<std::uint16_t>(std::atoi(rest.c_str())), ok = true;
      } else if (block == "DSI") {
        ok = set_dsi_value(dsi, token, rest);
      } else if (std::int16_t* a = acc_number(acc, token)) {
        *a = static_cast<std::int16_t>(std::atoi(rest.c_str()));
        ok = true;
      }
      if (!ok)
        std::fprintf(stderr, "Invalid token for %s in DFAD description file: %s\n", block.c_str(), token.c_str());
    }
  }
  std::fclose(f);
  // Subregions keep counting across several ACC blocks, so they are copied once, after the whole
  // file.
  g.into(acc);
  return 1;
}

}  // namespace quandril
