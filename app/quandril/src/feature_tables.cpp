/*
 * Opens a coverage's feature code tables, attribute tables, arc file and label file for reading,
 * and decodes table records into feature headers. open_l_tables and open_p_tables gather the
 * handles into one struct, or close what they had opened and return 0. While opening, they build
 * the lookups kept in memory: code table records in FACODE order, labels by ID and arcs sorted by
 * ID. The header readers then step through a table_handle by position in that order, using its
 * buffer and the item definitions the caller keeps between calls. Break nodes are read separately,
 * through a channel opened and closed within the one call.
 */
#include "feature_tables.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"

namespace quandril {
namespace {

constexpr int kPathBuf = 129;
constexpr const char* kOwner = "VOK";

// The value is queued first, as it fills %1% of the template that follows.
void nonftl1(std::string_view tmpl, std::string_view value) {
  vm::MESCHR(value);
  vm::NONFTL(tmpl);
}
void nonftl2(std::string_view tmpl, std::string_view a, std::string_view b) {
  vm::MESCHR(a);
  vm::MESCHR(b);
  vm::NONFTL(tmpl);
}

// The coverage's MERO directory (the workspace that holds it).
std::string mero_directory(const std::string& cover) {
  char dir[kPathBuf], user[16], stem[40];
  if (vm::merarcC(cover.c_str(), dir, user, stem) != 0) return {};
  return dir;
}

// Resetting the whole handle drops the sorted order and the buffer along with the channel, so a
// second close finds nothing to do.
void close_table(table_handle& t) {
  if (t.channel > 0) vm::merclsC(t.channel);
  t = table_handle{};
}

// Takes a reference so that the caller's own channel becomes 0 and is not closed twice.
void close_channel(int& ch) {
  if (ch > 0) vm::merclsC(ch);
  ch = 0;
}

// Opens "<part><ending>" of `dir` with its records in ascending FACODE
// order (records of one FAC number in record order). The table is only
// read: nothing is written into the workspace. 1 opened, 0 no such table,
// -1 an error (reported).
int open_sorted_codes(const std::string& dir, const std::string& part, const char* ending, table_handle& t) {
  const std::string source = part + ending;
  // -1 (no such table) or -2 (no MERO directory): none.
  const int opened = open_code_table(dir, source, t);
  if (opened == -1 || opened == -2) return 0;
  if (opened != 0) {
    nonftl1("Error opening %1%.", source);
    return -1;
  }
  // The sort yields record numbers and leaves the table as stored: for FACODE values 30, 10, 20
  // the order is 2, 3, 1.
  std::vector<int> order;
  const int sorted = vm::feat::table_sorted_order(t.channel, "FACODE", order);
  if (sorted != 0) {
    close_table(t);
    nonftl1(sorted == -1 ? "Error: Item FACODE does not exist in %1%." : "Error reading %1%.", source);
    return -1;
  }
  // From here on the count is that of the sorted list, and read_header takes a position beyond it
  // as the end of the features.
  t.record_count = static_cast<int>(order.size());
  t.order = std::move(order);
  return 1;
}

// `code` selects which attribute table of the part is named: 1 serves the label index and 2 the
// arc IDs. On failure the channel is left at 0, which the close routines pass over.
bool open_attribute_table(const std::string& dir, const std::string& part, int code, int& ch, int& count) {
  char table[64];
  int reclen = 0;
  ch = 0;
  count = 0;
  if (vm::mernamC(part.c_str(), code, table) != 0) {
    nonftl1("Error opening %1%", part);
    return false;
  }
  if (vm::meropnC(table, dir.c_str(), kOwner, 1, &ch, &count, &reclen) <= 0) {
    ch = 0;
    count = 0;
    nonftl1("Error opening %1%", table);
    return false;
  }
  return true;
}

// An infinite or NaN result counts as a failure. `value` may still hold it then, so it is
// meaningful only after a true return.
bool decode_item(const char* buf, int reclen, const code_item& it, double& value) {
  char text[330];
  value = 0;
  return vm::merdecC(buf, reclen, it.start, it.width, it.type, it.decimals, &value, text) == 0 && std::isfinite(value);
}

// A missing item yields a default code_item; read_header recognises an absent item by a width of 0
// or less.
bool find_item(int ch, const std::string& name, code_item& it) {
  int def[5] = {0, 0, 0, 0, 0};
  if (vm::merexiC(ch, name.c_str(), def) == 0) {
    it = code_item{};
    return false;
  }
  it = code_item{def[0], def[1], def[2], def[3]};
  return true;
}

// The index of the point attribute table's records by user ID.
bool build_label_index(int pat, int count, const std::string& part, label_index& index) {
  // IDs 12, 7, 12 in records 1 to 3 give ID 12 the records 1 and 3, and ID 7 the record 2. That
  // ascending order is also the order in which read_lab_data writes a feature's points.
  index.clear();
  code_item id;
  if (!find_item(pat, part + "-ID", id)) return false;
  std::vector<char> buf(static_cast<std::size_t>(std::max(vm::feat::table_reclen(pat), 1)) + 1);
  for (int r = 1; r <= count; ++r) {
    const int st = vm::mergetC(pat, r, buf.data());
    if (st == -2) continue;  // a deleted record selects nothing
    if (st != 0) return false;
    double v = 0;
    // A record whose ID cannot be decoded is left out without failing the index. The length passed
    // is one less than the buffer, which was made a byte longer than the record.
    if (!decode_item(buf.data(), static_cast<int>(buf.size()) - 1, id, v)) continue;
    index[to_int32(v)].push_back(r);
  }
  return true;
}

// One kind of feature code table.
struct code_kind {
  const char* table;  // "XCODE"
  std::int16_t type;
  int item_count;  // FACODE included
  // items[0] is FACODE and has no slot; items[i] goes by slot[i - 1]. In the line table HEIGHT is
  // items[3], and slot[2] is 3, the height.
  const char* items[7];
  // Where each further item goes: 0 first descriptor, 1 second, 2 third,
  // 3 height, 4 FIC, 5 SMC.
  int slot[6];
};

constexpr code_kind kPoints{"XCODE",
                            kPointFeature,
                            7,
                            {"FACODE", "ORIENTATION", "LENGTH", "WIDTH", "HEIGHT", "FICODE", "SMCCODE"},
                            {0, 1, 2, 3, 4, 5}};
// Lines have no third descriptor, so slot number 2 is left out. The closing nullptr and 0 just
// fill the arrays; an item_count of 6 keeps the loops from reaching them.
constexpr code_kind kLines{"ACODE",
                           kLineFeature,
                           6,
                           {"FACODE", "DIRECT", "WIDTH", "HEIGHT", "FICODE", "SMCCODE", nullptr},
                           {0, 1, 3, 4, 5, 0}};
constexpr code_kind kAreas{"PCODE",
                           kAreaFeature,
                           7,
                           {"FACODE", "NSTRUCT_PSK", "PCT_TREE_COV", "PCT_ROOF_COV", "HEIGHT", "FICODE", "SMCCODE"},
                           {0, 1, 2, 3, 4, 5}};

// Returns 1 for a header read and also at the end of the table, which the caller tells by
// kNoMoreFeatures in fac_number; 0 is an error already reported. With `look_up` the item
// definitions are stored in `items` and later calls rely on them, so the first call for a table
// must ask for it, and `items` must not be shared between tables.
int read_header(const code_kind& kind, table_handle& t, int record, dfad_feature_record& f, const std::string& part,
                bool look_up, code_items& items) {
  // Tested before the look-up, so a table without records ends at once, whatever items it has.
  if (record > t.record_count) {
    f.fac_number = kNoMoreFeatures;
    return 1;
  }
  const std::string table_name = part + "." + kind.table;
  if (look_up) {
    if (!find_item(t.channel, "FACODE", items[0])) {
      nonftl1(std::string("Error: Item FACODE does not exist in %1%.") + kind.table, part);
      return 0;
    }
    // A missing FACODE is an error, but the other items may be absent. item_exists warns about
    // them during the look-up and not again for each record.
    for (int i = 1; i < kind.item_count; ++i) {
      if (item_exists(t.channel, kind.items[i], table_name)) find_item(t.channel, kind.items[i], items[i]);
      else items[i] = code_item{};
    }
  }
  // `record` is a position in FACODE order, not a record number: with the order 2, 3, 1, position
  // 1 reads record 2. The size test has to stand before the indexing.
  if (t.buffer.empty() || static_cast<std::size_t>(record) > t.order.size() ||
      vm::mergetC(t.channel, t.order[static_cast<std::size_t>(record) - 1], t.buffer.data()) != 0) {
    nonftl1(std::string("Error reading %1%.") + kind.table, part);
    return 0;
  }
  f.type = kind.type;
  const auto decode_message = [&](const char* item) {
    std::string m = std::string("Error decoding item ") + item + " for RECORD# %1% in %2%." + kind.table;
    if (kind.type == kPointFeature && std::string_view(item) == "FACODE") m += ' ';
    vm::MESINT(record);
    vm::MESCHR(part);
    vm::NONFTL(m);
  };
  double v = 0;
  // Without its FAC number a feature cannot be matched to labels or arcs, so this fails the call.
  // A further item that cannot be decoded is reported and stays 0.
  if (!decode_item(t.buffer.data(), t.record_size, items[0], v)) {
    decode_message("FACODE");
    return 0;
  }
  f.fac_number = to_int16(v);
  // Starts from zeros on each call, so nothing carries over from the record before.
  std::int16_t values[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 1; i < kind.item_count; ++i) {
    if (items[i].width <= 0) continue;  // a missing item is 0 in every record
    if (decode_item(t.buffer.data(), t.record_size, items[i], v)) values[kind.slot[i - 1]] = to_int16(v);
    else decode_message(kind.items[i]);
  }
  f.first_descriptor = values[0];
  f.second_descriptor = values[1];
  // For a line the third_descriptor of `f` stays as the caller left it.
  if (kind.type != kLineFeature) f.third_descriptor = values[2];
  f.height = values[3];
  f.fic = values[4];
  f.smc = values[5];
  return 1;
}

// Opens the cover's arc file and its arc attribute table and reads the arc ids, as
// the line and the point tables both need them. False when any of it failed; what
// did open stays open for the caller's close.
bool open_arc_tables(const std::string& cover, const std::string& part, const std::string& dir, int& arc_unit, int& aat,
                     std::vector<arc_id>& arc_ids) {
  // A failure does not end the routine, so one call can report both a bad arc file and a bad
  // attribute table.
  bool ok = true;
  arc_unit = vm::arcopnC(cover.c_str(), 1, 1);
  if (arc_unit <= 0) {
    arc_unit = 0;
    nonftl1("Error opening arc file for %1%", cover);
    ok = false;
  }
  int count = 0;
  if (open_attribute_table(dir, part, 2, aat, count)) {
    char table[64];
    vm::mernamC(part.c_str(), 2, table);
    // read_arc_ids stands left of the && so that it runs, and reports its own errors, even when
    // the arc file did not open.
    ok = read_arc_ids(aat, count, arc_ids, part, table) && ok;
  } else {
    ok = false;
  }
  return ok;
}

}  // namespace

// Returns 0 when the table is open, otherwise a negative status: the one meropnC left in the
// channel, or -1 if that is not below 0. `t` is reset without being closed, so a handle still in
// use must go through close_table first.
int open_code_table(const std::string& dir, const std::string& table, table_handle& t) {
  t = table_handle{};
  int ch = 0, nrec = 0, reclen = 0;
  if (vm::meropnC(table.c_str(), dir.c_str(), kOwner, 1, &ch, &nrec, &reclen) <= 0 || ch <= 0) return ch < 0 ? ch : -1;
  t.channel = ch;
  t.record_count = nrec;
  t.record_size = reclen;
  t.buffer.assign(static_cast<std::size_t>(std::max(reclen, 0)) + 1, ' ');
  t.name = table;
  return 0;
}

// Truncates toward zero and holds at the limits: 12.9 gives 12, -12.9 gives -12, 3e9 gives
// 2147483647 and NaN gives 0. The clamp comes before the cast because casting a double outside the
// range is undefined.
std::int32_t to_int32(double value) {
  if (!(value == value)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), lo, hi));
}

// Keeps the low 16 bits, so large values wrap where to_int32 would hold them: 40000 gives -25536
// and 70000 gives 4464.
std::int16_t to_int16(double value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(to_int32(value)) & 0xFFFFu));
}

// Passes on the answer of merexiC, 0 for a missing item. What follows from that is up to the
// caller: read_header goes on without the item, while read_arc_ids gives up.
int item_exists(int channel, std::string_view item, std::string_view table) {
  int def[5] = {0, 0, 0, 0, 0};
  const int ans = vm::merexiC(channel, std::string(item).c_str(), def);
  if (ans == 0) {
    vm::MESCHR(item);
    vm::MESCHR(table);
    vm::INFORM("Warning: Item %1% does not exist in %2%");
  }
  return ans;
}

// Gives 1 when at least one of the two tables is open, 0 when the part has neither and -1 after an
// error. Nothing stays open after an error, which is why the point table is closed here when the
// line table fails.
int sort_l_codes(const std::string& cover, const std::string& part, l_tables& side) {
  side.directory = mero_directory(cover);
  const int x = open_sorted_codes(side.directory, part, ".xcode", side.xcode);
  if (x < 0) return -1;
  const int a = open_sorted_codes(side.directory, part, ".acode", side.acode);
  if (a < 0) {
    close_table(side.xcode);
    return -1;
  }
  return x + a > 0 ? 1 : 0;
}

// Same three results as sort_l_codes, for the single area table.
int sort_p_codes(const std::string& cover, const std::string& part, p_tables& side) {
  side.directory = mero_directory(cover);
  return open_sorted_codes(side.directory, part, ".pcode", side.pcode);
}

// The list must leave here sorted by ID, because read_arc_data finds a feature's arcs by binary
// search.
int read_arc_ids(int aat, int record_count, std::vector<arc_id>& ids, const std::string& part,
                 const std::string& table) {
  ids.clear();
  const std::string number_item = part + "#", id_item = part + "-ID";
  // Both items are checked before giving up, so that both warnings appear when both are missing.
  bool ok = item_exists(aat, number_item, table) != 0;
  ok = item_exists(aat, id_item, table) != 0 && ok;
  if (!ok) return 0;
  code_item number, id;
  find_item(aat, number_item, number);
  find_item(aat, id_item, id);
  const int reclen = vm::feat::table_reclen(aat);
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1);
  ids.reserve(static_cast<std::size_t>(std::max(record_count, 0)));
  for (int r = 1; r <= record_count; ++r) {
    // Empties the list, since an arc lost from a partial one would leave a gap in a chain. The
    // values are queued in the order of the template's numbers, so the item name goes first when
    // the template has one.
    const auto fail = [&](std::string_view tmpl, bool with_item) {
      if (with_item) vm::MESCHR(id_item);
      vm::MESINT(r);
      vm::MESCHR(table);
      vm::NONFTL(tmpl);
      ids.clear();
      ids.shrink_to_fit();
      return 0;
    };
    if (vm::mergetC(aat, r, buf.data()) != 0) return fail("Error reading record %1% in %2%", false);
    double n = 0, v = 0;
    if (!decode_item(buf.data(), reclen, number, n)) return fail("Error decoding $RECNO in record %1% for %2%", false);
    if (!decode_item(buf.data(), reclen, id, v)) return fail("Error decoding %1% in record %2% for %3%", true);
    ids.push_back(arc_id{to_int32(v), to_int32(n)});
  }
  // By ID; arcs of one ID in arc number order, which the chaining of rings
  // and lines of several arcs starts from.
  std::sort(ids.begin(), ids.end(),
            [](const arc_id& a, const arc_id& b) { return a.id != b.id ? a.id < b.id : a.arc_number < b.arc_number; });
  return 1;
}

// `which` 1 selects the nodes of positive MAGNITUDE, another value those of negative. The list is
// empty after a failure as well as when there are no break nodes; `ok` tells the two apart.
std::vector<break_node> read_break_nodes(const std::string& cover, const std::string& part, int which, bool& ok) {
  std::vector<break_node> out;
  ok = true;
  // Leaves the channel alone, so a path that has one open must close it before calling this.
  const auto fail = [&](std::string_view tmpl, std::string_view table) {
    nonftl1(tmpl, table);
    out.clear();
    ok = false;
    return out;
  };
  const std::string dir = mero_directory(cover);
  char table[64];
  if (vm::mernamC(part.c_str(), 4, table) != 0) return fail("Error opening %1%", part);
  int ch = 0, nrec = 0, reclen = 0;
  // A coverage without a node attribute table has no break nodes.
  if (vm::meropnC(table, dir.c_str(), kOwner, 1, &ch, &nrec, &reclen) <= 0)
    return ch == -1 || ch == -2 ? out : fail("Error opening %1%", table);
  code_item id, magnitude, longitude;
  // Nor has one of nodes that are no DFAD nodes.
  if (nrec <= 0 || !find_item(ch, part + "-ID", id) || !find_item(ch, "LONGITUDE", longitude) ||
      !find_item(ch, "MAGNITUDE", magnitude)) {
    vm::merclsC(ch);
    return out;
  }
  // One bit for each record: record r is bit (r - 1) % 8 of byte (r - 1) / 8, so record 10 is bit
  // 1 of byte 1. The extra byte covers a count that is not a multiple of 8.
  std::vector<unsigned char> bits(static_cast<std::size_t>(nrec) / 8 + 1, 0);
  int selected = 0;
  if (vm::merresC(ch, which == 1 ? "MAGNITUDE GT 0" : "MAGNITUDE LT 0", 3, nrec, bits.data(), &selected) != 0) {
    vm::merclsC(ch);
    return fail("Error performing selection on %1%", table);
  }
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1);
  for (int r = 1; r <= nrec && selected > 0; ++r) {
    if (!(bits[static_cast<std::size_t>(r - 1) / 8] & (1u << ((r - 1) % 8)))) continue;
    if (vm::mergetC(ch, r, buf.data()) != 0) {
      vm::merclsC(ch);
      return fail("Error reading %1%", table);
    }
    double v = 0;
    // A node whose ID is 0 or cannot be decoded is dropped, while a MAGNITUDE or LONGITUDE that
    // cannot be decoded leaves 0 in the entry.
    if (!decode_item(buf.data(), reclen, id, v) || to_int32(v) == 0) continue;
    break_node n{to_int32(v), 0, 0};
    if (decode_item(buf.data(), reclen, magnitude, v)) n.magnitude = to_int32(v);
    if (decode_item(buf.data(), reclen, longitude, v)) n.longitude = to_int32(v);
    out.push_back(n);
  }
  vm::merclsC(ch);
  // In node order (records of one node in record order), for the lookups of
  // the chaining.
  std::stable_sort(out.begin(), out.end(),
                   [](const break_node& a, const break_node& b) { return a.node_id < b.node_id; });
  return out;
}

// `s` is overwritten without being closed, so one still open must go through close_l_tables first.
// The result is 0 both when neither code table exists and after an error, and nothing stays open
// in either case.
int open_l_tables(const std::string& cover, const std::string& part, l_tables& s) {
  s = l_tables{};
  s.cover = cover;
  s.part = part;
  const int sorted = sort_l_codes(cover, part, s);
  if (sorted == 0) {
    nonftl2("Tables %1%.XCODE and %2%.ACODE do not exist.", part, part);
    return 0;
  }
  bool ok = sorted > 0;
  // The label file and the point attribute table are opened just for a part with point features,
  // the arcs just for one with lines, so a part with one code table does not need the files of the
  // other.
  if (ok && s.xcode.channel > 0) {
    s.lab_unit = vm::labopnC(cover.c_str(), 1, 1);
    if (s.lab_unit <= 0) {
      s.lab_unit = 0;
      nonftl1("Error opening lab file for %1%", s.directory);
      ok = false;
    }
    // An attribute table that does not open fails the whole call, but an index that cannot be
    // built does not: it leaves labels_ok false, and read_lab_data reports that when it meets a
    // point feature.
    if (open_attribute_table(s.directory, part, 1, s.pat, s.pat_count))
      s.labels_ok = build_label_index(s.pat, s.pat_count, part, s.labels);
    else ok = false;
  }
  if (ok && s.acode.channel > 0) ok = open_arc_tables(cover, part, s.directory, s.arc_unit, s.aat, s.arc_ids) && ok;
  // The close routine passes over handles that are 0, so it can be called with just some of them
  // open.
  if (!ok) {
    close_l_tables(s);
    return 0;
  }
  return 1;
}

// As open_l_tables, but with one code table, and with the arcs needed whenever that table is
// there.
int open_p_tables(const std::string& cover, const std::string& part, p_tables& s) {
  s = p_tables{};
  s.cover = cover;
  s.part = part;
  const int sorted = sort_p_codes(cover, part, s);
  if (sorted == 0) {
    nonftl1("Table %1%.PCODE does not exist", part);
    return 0;
  }
  bool ok = sorted > 0;
  if (ok) ok = open_arc_tables(cover, part, s.directory, s.arc_unit, s.aat, s.arc_ids) && ok;
  if (!ok) {
    close_p_tables(s);
    return 0;
  }
  return 1;
}

// Sets the handles to 0 as it goes, so a second call closes nothing. The names and the directory
// keep their values.
void close_l_tables(l_tables& s) {
  close_table(s.xcode);
  close_table(s.acode);
  close_channel(s.pat);
  close_channel(s.aat);
  if (s.lab_unit > 0) vm::labclsC(s.lab_unit);
  if (s.arc_unit > 0) vm::arcclsC(s.arc_unit);
  s.lab_unit = s.arc_unit = 0;
  s.arc_ids.clear();
  s.labels.clear();
}

void close_p_tables(p_tables& s) {
  close_table(s.pcode);
  close_channel(s.aat);
  if (s.arc_unit > 0) vm::arcclsC(s.arc_unit);
  s.arc_unit = 0;
  s.arc_ids.clear();
}

// Calling this with `record` 1, 2, 3 and so on until kNoMoreFeatures comes back gives the point
// features in ascending FACODE order.
int read_point_header(table_handle& t, int record, dfad_feature_record& f, const std::string& part, bool look_up,
                      code_items& items) {
  return read_header(kPoints, t, record, f, part, look_up, items);
}
// DIRECT becomes the first descriptor and WIDTH the second.
int read_line_header(table_handle& t, int record, dfad_feature_record& f, const std::string& part, bool look_up,
                     code_items& items) {
  return read_header(kLines, t, record, f, part, look_up, items);
}
// NSTRUCT_PSK, PCT_TREE_COV and PCT_ROOF_COV become the first, second and third descriptor.
int read_area_header(table_handle& t, int record, dfad_feature_record& f, const std::string& part, bool look_up,
                     code_items& items) {
  return read_header(kAreas, t, record, f, part, look_up, items);
}

}  // namespace quandril
