/*
 * Reads and writes the records of a DFAD file through a dfad_stream: the DSH and the features as
 * 36-bit words, the DSI and ACC as fixed-column text. Calls follow the file's order: DSH, DSI,
 * ACC, the features, end_manuscript, and end_dfad_file after the last manuscript. The stream
 * carries the status, the word count of the current block and, for reading, its sum; a writing
 * caller holds the sum itself and passes it along. Feature words go into a ones-complement sum
 * that is compared or written when a block is full. The DSH, ACC and feature writers test their
 * values before the first byte goes out.
 */
#include "quandril/dfad_records.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace quandril {
namespace {

// Prints a text on the standard error stream and counts it on the stream.
[[gnu::format(printf, 2, 3)]] void note(dfad_stream& s, const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  ++s.notes;
}

// Bits are numbered from 1 and both ends are included: 10 to 12 is a three-bit field, 1 to 36 the
// whole word.
int get_int(int first, int last, word36 w, int mode = kUnsigned) {
  return static_cast<int>(get_bits36(static_cast<std::int16_t>(first), static_cast<std::int16_t>(last), w, mode));
}

void put(double value, int first, int last, word36& w, int mode = kUnsigned) {
  put_bits36(value, static_cast<std::int16_t>(first), static_cast<std::int16_t>(last), w, mode);
}

// A value bound for a field, with the range the field holds.
struct FieldValue {
  const char* name;
  // Wide enough for the unsigned 32-bit extents as well as negative heights, so the test sees the
  // value before it is narrowed.
  long long value;
  long long min;
  long long max;
};

// The first value that does not fit, or nullptr.
const FieldValue* first_misfit(std::span<const FieldValue> values) {
  // By reference, because the address returned points into the caller's array, which must outlive
  // its use.
  for (const auto& v : values) {
    if (v.value < v.min || v.value > v.max) return &v;
  }
  return nullptr;
}

// Reads up to n bytes; short reads zero-fill the rest and set status 3.
bool read_text(dfad_stream& s, unsigned char* buf, std::size_t n) {
  const std::size_t got = s.file ? std::fread(buf, 1, n, s.file.get()) : 0;
  std::fill(buf + got, buf + n, static_cast<unsigned char>(0));
  // A full read leaves the status as it was, whereas write_text sets it both ways.
  if (got != n) s.status = kStatusReadFailed;
  return got == n;
}

bool write_text(dfad_stream& s, const char* buf, std::size_t n) {
  const bool ok = s.file && std::fwrite(buf, 1, n, s.file.get()) == n;
  s.status = ok ? kStatusOk : kStatusWriteFailed;
  // A failure without an errno, such as a stream that has no file, is reported as EIO.
  if (!ok) s.error = errno != 0 ? errno : EIO;
  return ok;
}

// Compares three characters. `expected` must be in upper case; the file may use either case.
bool sentinel_is(const unsigned char* b, const char* expected) {
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(b[i]) != expected[i]) return false;
  }
  return true;
}

// A number field of a text record: blanks, an optional sign (`fraction`:
// none, one decimal point allowed), digits, blanks. Anything else is a
// field that holds no number, noted on the stream.
bool number_field(dfad_stream& s, const unsigned char* p, std::size_t n, bool fraction) {
  std::size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  if (!fraction && i < n && (p[i] == '+' || p[i] == '-')) ++i;
  bool point = false;
  for (; i < n && p[i] != ' '; ++i) {
    if (std::isdigit(p[i])) continue;
    if (fraction && p[i] == '.' && !point) {
      point = true;
      continue;
    }
    // Leaves i on the offending character, so the test for the field's end below fails.
    break;
  }
  while (i < n && p[i] == ' ') ++i;
  // Passes when nothing but a number and blanks was met. " 12 " and an all-blank field pass; "1 2"
  // does not, since the 2 is left over after the blanks.
  if (i == n) return true;
  std::string shown;
  // Bytes that cannot be printed show as question marks.
  for (std::size_t k = 0; k < n; ++k) shown += std::isprint(p[k]) ? static_cast<char>(p[k]) : '?';
  note(s, "Invalid number <%s> in DFAD ACC record.\n", shown.c_str());
  ++s.bad_numbers;
  return false;
}

// Like atoi on a field of at most a few characters.
int decode_int(dfad_stream& s, const unsigned char* p, std::size_t n) {
  // A field without a valid number counts as 0, as does a blank one. Callers pass at most four
  // characters, so the sum below cannot overflow.
  if (!number_field(s, p, n, false)) return 0;
  std::size_t i = 0;
  while (i < n && std::isspace(p[i])) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  int v = 0;
  for (; i < n && std::isdigit(p[i]); ++i) v = v * 10 + (p[i] - '0');
  return negative ? -v : v;
}

float decode_seconds(dfad_stream& s, const unsigned char* p, std::size_t n) {
  if (!number_field(s, p, n, true)) return 0.0F;
  // A terminated copy keeps strtod inside the field. In the record the hemisphere and the next
  // vertex follow at once, and "30.0E45" would be read as a number with an exponent.
  char buf[8] = {};
  std::memcpy(buf, p, std::min(n, sizeof buf - 1));
  const double v = std::strtod(buf, nullptr);
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return 0.0F;
  return static_cast<float>(v);
}

// Callers pass bit fields of at most 14 bits, numbers of at most four characters or limited
// counts, all of which fit 16 bits.
constexpr std::int16_t to16(int v) { return static_cast<std::int16_t>(v); }

// The DSI's text fields in record order, with where each is held.
struct DsiSlot {
  dsi_field field;
  // The member behind it must have the field's width plus one character for the terminating zero,
  // except that a width of 1 is a single char.
  std::size_t member;  // offset of the field in dsi_record
};

// Each entry gives name, byte offset and width in the record, the offset counted from the D of
// "DSI". SECCONTROL at 4 with width 2 takes bytes 4 and 5, and SECDESC begins at 6. Bytes between
// the fields, such as 33 to 58, are left blank on writing. The position in this table is the index
// the field functions take. Names without a blank are also the identifiers in description tables
// and files; a name with a blank keeps a field out of them.
const std::array<DsiSlot, 26> kDsiSlots{{
    {{"SECURITY", 3, 1}, offsetof(dsi_record, SECURITY)},
    {{"SECCONTROL", 4, 2}, offsetof(dsi_record, SECCONTROL)},
    {{"SECDESC", 6, 27}, offsetof(dsi_record, SECDESC)},
    {{"SERIES", 59, 5}, offsetof(dsi_record, SERIES)},
    {{"DATASETREF", 64, 15}, offsetof(dsi_record, DATASETREF)},
    {{"EDITION", 87, 2}, offsetof(dsi_record, EDITION)},
    {{"MATCHMERGE", 89, 1}, offsetof(dsi_record, MATCHMERGE)},
    {{"MAINTDATE", 90, 4}, offsetof(dsi_record, MAINTDATE)},
    {{"MATCHMERGEDATE", 94, 4}, offsetof(dsi_record, MATCHMERGEDATE)},
    {{"MAINTDESC", 98, 4}, offsetof(dsi_record, MAINTDESC)},
    {{"PRODUCER", 102, 8}, offsetof(dsi_record, PRODUCER)},
    {{"PRODSPECSN", 126, 9}, offsetof(dsi_record, PRODSPECSN)},
    {{"PRODSPECAMEND", 135, 2}, offsetof(dsi_record, PRODSPECAMEND)},
    {{"PRODSPECDATE", 137, 4}, offsetof(dsi_record, PRODSPECDATE)},
    {{"HDATUMCODE", 144, 5}, offsetof(dsi_record, HDATUMCODE)},
    {{"DIGCOLLECT", 149, 10}, offsetof(dsi_record, DIGCOLLECT)},
    {{"COMPDATE", 159, 4}, offsetof(dsi_record, COMPDATE)},
    {{"origin latitude", 185, 9}, offsetof(dsi_record, origin_lat)},
    {{"origin longitude", 194, 10}, offsetof(dsi_record, origin_lon)},
    {{"south-west corner latitude", 204, 9}, offsetof(dsi_record, sw_lat)},
    {{"south-west corner longitude", 213, 10}, offsetof(dsi_record, sw_lon)},
    {{"north-east corner latitude", 223, 9}, offsetof(dsi_record, ne_lat)},
    {{"north-east corner longitude", 232, 10}, offsetof(dsi_record, ne_lon)},
    {{"HDATUMSOURCE", 242, 3}, offsetof(dsi_record, HDATUMSOURCE)},
    {{"OLDESTSOURCE", 248, 4}, offsetof(dsi_record, OLDESTSOURCE)},
    {{"NEWESTSOURCE", 255, 4}, offsetof(dsi_record, NEWESTSOURCE)},
}};

// The public part of the slots, in the same order, so that one index serves both arrays. Its size
// has to be changed together with theirs.
const std::array<dsi_field, 26> kDsiLayout = [] {
  std::array<dsi_field, 26> out{};
  for (std::size_t i = 0; i < kDsiSlots.size(); ++i) out[i] = kDsiSlots[i].field;
  return out;
}();

// Does not test the index: the public functions do that first, and the record loops run over the
// layout.
char* field_ptr(dsi_record& r, std::size_t i) { return reinterpret_cast<char*>(&r) + kDsiSlots[i].member; }
const char* field_ptr(const dsi_record& r, std::size_t i) {
  return reinterpret_cast<const char*>(&r) + kDsiSlots[i].member;
}

}  // namespace

std::span<const dsi_field> dsi_layout() { return kDsiLayout; }

// The view points into the record, so it lasts no longer than the record. Its length ends at the
// first zero or at the width, whichever comes first; an index past the last field gives an empty
// view.
std::string_view dsi_field_text(const dsi_record& dsi, std::size_t index) {
  if (index >= kDsiLayout.size()) return {};
  const char* p = field_ptr(dsi, index);
  const auto width = static_cast<std::size_t>(kDsiLayout[index].width);
  std::size_t n = 0;
  while (n < width && p[n] != '\0') ++n;
  return {p, n};
}

// Text longer than the field is cut, and an index past the last field is ignored.
void set_dsi_field(dsi_record& dsi, std::size_t index, std::string_view text) {
  if (index >= kDsiLayout.size()) return;
  char* p = field_ptr(dsi, index);
  const auto width = static_cast<std::size_t>(kDsiLayout[index].width);
  const std::size_t n = std::min(width, text.size());
  // A single char has no room for a terminating zero, so it must not go through the memset of
  // width plus one below.
  if (width == 1) {
    *p = n == 1 ? text[0] : '\0';
    return;
  }
  // Clears the rest of an older, longer text and leaves the terminating zero.
  std::memset(p, 0, width + 1);
  std::memcpy(p, text.data(), n);
}

// ---- DSH -------------------------------------------------------------------

dsh_record read_dsh(dfad_stream& s) {
  // Reads four data words and their checksum. When a word cannot be read, the record comes back as
  // far as it was filled, with the reason in the status.
  dsh_record dsh;
  std::array<word36, 4> w{};
  w[0] = read_first_word(s);
  if (s.status != kStatusOk) return dsh;
  word36 sum = w[0];
  for (std::size_t i = 1; i < w.size(); ++i) {
    w[i] = read_word(s);
    if (s.status != kStatusOk) return dsh;
    sum = ones_add36(sum, w[i]);
  }
  dsh.level = static_cast<std::uint16_t>(get_int(10, 12, w[0]));
  dsh.wac_number = static_cast<std::uint16_t>(get_int(13, 26, w[0]));
  dsh.series200_cell = static_cast<std::uint16_t>(get_int(27, 31, w[0]));
  dsh.series50_cell = static_cast<std::uint16_t>(get_int(32, 36, w[0]));
  // The origins take whole 36-bit words, more than the record's 32 bits hold, hence the doubles.
  const double lat = get_bits36(1, 36, w[1], kOnesComplement);
  const double lon = get_bits36(1, 36, w[2], kOnesComplement);
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  // The end of the file has the shape of a DSH whose four words are all the end word. It is known
  // by its words, and its origins are spared the range message.
  const bool is_end = std::all_of(w.begin(), w.end(), [](word36 x) { return x == kEndOfFileWord; });
  if (!is_end && (lat < lo || lat > hi || lon < lo || lon > hi)) {
    note(s, "DFAD DSH origin out of range (%.0f, %.0f).\n", lat, lon);
  }
  // Limited before the cast, because converting a double outside the 32-bit range is undefined.
  dsh.origin_lat = static_cast<std::int32_t>(std::clamp(lat, lo, hi));
  dsh.origin_lon = static_cast<std::int32_t>(std::clamp(lon, lo, hi));
  dsh.lat_extent = static_cast<std::uint32_t>(get_int(1, 18, w[3]));
  dsh.lon_extent = static_cast<std::uint32_t>(get_int(19, 36, w[3]));

  const word36 checksum = read_lone_word(s);
  if (s.status != kStatusOk) return dsh;
  // The record is still returned with its values; the status alone tells of the mismatch.
  if (!words_equal(checksum, sum)) s.status = kStatusChecksum;
  // Set last, so that it replaces the level decoded from the end word. A file that breaks off
  // before the checksum does not get this level.
  if (is_end) dsh.level = kEndOfFileLevel;
  return dsh;
}

void write_dsh(dsh_record dsh, dfad_stream& s) {
  // The limits come from the field widths: 3 bits hold 7, 14 bits 16383, 5 bits 31 and 18 bits
  // 262143. The origins are not listed, since a 32-bit value always fits a 36-bit word.
  const FieldValue values[] = {
      {"level", dsh.level, 0, 7},
      {"WAC number", dsh.wac_number, 0, 16383},
      {"Series 200 cell", dsh.series200_cell, 0, 31},
      {"Series 50 cell", dsh.series50_cell, 0, 31},
      {"latitude extent", dsh.lat_extent, 0, 262143},
      {"longitude extent", dsh.lon_extent, 0, 262143},
  };
  // Refused before the first word is written, so the file is unchanged.
  if (const FieldValue* bad = first_misfit(values)) {
    note(s, "DFAD DSH value does not fit its field: %s (%lld).\n", bad->name, bad->value);
    s.status = kStatusRefused;
    return;
  }
  std::array<word36, 4> w{};
  put(dsh.level, 10, 12, w[0]);
  put(dsh.wac_number, 13, 26, w[0]);
  put(dsh.series200_cell, 27, 31, w[0]);
  put(dsh.series50_cell, 32, 36, w[0]);
  put(dsh.origin_lat, 1, 36, w[1], kOnesComplement);
  put(dsh.origin_lon, 1, 36, w[2], kOnesComplement);
  put(dsh.lat_extent, 1, 18, w[3]);
  put(dsh.lon_extent, 19, 36, w[3]);

  start_word_pair(w[0], s);
  word36 sum = w[0];
  for (std::size_t i = 1; i < w.size(); ++i) {
    write_word(w[i], s);
    if (s.status != kStatusOk) return;
    sum = ones_add36(sum, w[i]);
  }
  // The paired form fills up to six words, 216 bits or 27 bytes, with a zero word after the
  // checksum. The other form ends after five words, 180 bits, in the middle of a byte. read_dsi
  // has to tell the two apart.
  if (s.paired != 0) {
    write_word(sum, s);
    if (s.status == kStatusOk) write_word(0, s);
  } else {
    write_lone_word(sum, s);
  }
}

// ---- DSI -------------------------------------------------------------------

dsi_record read_dsi(dfad_stream& s) {
  dsi_record dsi;
  unsigned char head[3] = {};
  read_text(s, head, 3);
  // No DSI begins with zero bytes, so they mark the paired form. Five words take up 23 bytes and
  // six take 27, which leaves four bytes: the three in head and the one skipped below. The
  // sentinel is then read anew.
  if (head[0] == 0 && head[1] == 0 && head[2] == 0) {
    // The paired form leaves the last 4 bytes of the DSH's zero word here.
    unsigned char skip = 0;
    read_text(s, &skip, 1);
    read_text(s, head, 3);
    s.paired = 1;
  }
  // On a wrong sentinel the rest of the record is not read and an empty one is returned. The
  // message is counted in the stream's notes; the status is not changed here.
  if (!sentinel_is(head, "DSI")) {
    char shown[4] = {static_cast<char>(head[0]), static_cast<char>(head[1]), static_cast<char>(head[2]), '\0'};
    note(s, "Invalid DFAD DSI record (%s).\n", shown);
    return dsi;
  }
  std::array<unsigned char, kDsiBytes> buf{};
  std::copy(head, head + 3, buf.begin());
  read_text(s, buf.data() + 3, kDsiBytes - 3);
  for (std::size_t i = 0; i < kDsiLayout.size(); ++i) {
    // Copies the full width, so padding blanks from the file stay part of the text.
    std::memcpy(field_ptr(dsi, i), buf.data() + kDsiLayout[i].offset, static_cast<std::size_t>(kDsiLayout[i].width));
  }
  return dsi;
}

void write_dsi(const dsi_record& dsi, dfad_stream& s) {
  std::array<char, kDsiBytes> buf;
  // Shorter texts and the gaps between fields thus come out blank-padded, without terminating
  // zeros.
  buf.fill(' ');
  std::memcpy(buf.data(), "DSI", 3);
  for (std::size_t i = 0; i < kDsiLayout.size(); ++i) {
    const std::string_view text = dsi_field_text(dsi, i);
    std::memcpy(buf.data() + kDsiLayout[i].offset, text.data(), text.size());
  }
  write_text(s, buf.data(), buf.size());
}

// ---- ACC -------------------------------------------------------------------

acc_record read_acc(dfad_stream& s) {
  acc_record acc;
  std::array<unsigned char, kAccBytes> buf{};
  read_text(s, buf.data(), 3);
  if (!sentinel_is(buf.data(), "ACC")) {
    note(s, "Invalid Accuracy (ACC) record in DFAD file.\n");
    return acc;
  }
  // After a short read the missing part is zero bytes. Those are no valid numbers, so each such
  // field is noted and decoded as 0.
  const bool whole = read_text(s, buf.data() + 3, kAccBytes - 3);
  const unsigned char* b = buf.data();
  acc.ABSHACC = to16(decode_int(s, b + 3, 4));
  acc.RELHACC = to16(decode_int(s, b + 11, 4));
  acc.VHEIGHTACC = to16(decode_int(s, b + 19, 4));
  int count = decode_int(s, b + 55, 2);
  // The count sets the offsets into the buffer and the size of the vector, so it must be within
  // range before it is used.
  if (count < 0 || count > kMaxSubregions) {
    note(s, "Invalid number of accuracy subregions in DFAD ACC record (%d).\n", count);
    count = std::clamp(count, 0, kMaxSubregions);
  }
  acc.subregion_count = to16(count);
  acc.subregions.resize(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    // A subregion takes 284 bytes: 18 for its two accuracies and the vertex count, then 14
    // vertices of 19 bytes. The second one starts at 57 + 284 = 341, and the ninth ends at 2613.
    const unsigned char* sub = b + 57 + 284 * k;
    acc_subregion& region = acc.subregions[static_cast<std::size_t>(k)];
    region.ABSHACC = to16(decode_int(s, sub, 4));
    region.RELHACC = to16(decode_int(s, sub + 8, 4));
    int vertices = decode_int(s, sub + 16, 2);
    // Limited for the same reason as the subregion count: a fifteenth vertex would be read from
    // the next subregion.
    if (vertices < 0 || vertices > kMaxOutlineVertices) {
      note(s, "Invalid number of outline vertices in DFAD ACC subregion %d (%d).\n", k + 1, vertices);
      vertices = std::clamp(vertices, 0, kMaxOutlineVertices);
    }
    region.vertex_count = to16(vertices);
    region.vertices.resize(static_cast<std::size_t>(vertices));
    for (int j = 0; j < vertices; ++j) {
      const unsigned char* lat = sub + 18 + 19 * j;
      // The latitude is 9 characters, DDMMSS.SH, and the longitude 10, DDDMMSS.SH.
      const unsigned char* lon = lat + 9;
      acc_vertex& v = region.vertices[static_cast<std::size_t>(j)];
      v.lat_degrees = to16(decode_int(s, lat, 2));
      v.lat_minutes = to16(decode_int(s, lat + 2, 2));
      v.lat_seconds = decode_seconds(s, lat + 4, 4);
      v.lat_hemisphere = static_cast<char>(lat[8]);
      v.lon_degrees = to16(decode_int(s, lon, 3));
      v.lon_minutes = to16(decode_int(s, lon + 3, 2));
      v.lon_seconds = decode_seconds(s, lon + 5, 4);
      v.lon_hemisphere = static_cast<char>(lon[9]);
    }
  }
  if (whole && count == 0) s.status = kStatusOk;
  return acc;
}

int write_acc(int abshacc, int relhacc, int vheightacc, int subregion_count, std::span<const acc_subregion> subregions,
              dfad_stream& s) {
  // The fields are four characters wide, which gives -999 to 9999. The subregion count is also
  // held to the entries the span really has, so the loop below stays inside it.
  const FieldValue values[] = {
      {"ABSHACC", abshacc, -999, 9999},
      {"RELHACC", relhacc, -999, 9999},
      {"VHEIGHTACC", vheightacc, -999, 9999},
      {"number of accuracy subregions", subregion_count, 0,
       std::min<long long>(kMaxSubregions, static_cast<long long>(subregions.size()))},
  };
  if (const FieldValue* bad = first_misfit(values)) {
    note(s, "DFAD ACC value does not fit its field: %s (%lld).\n", bad->name, bad->value);
    s.status = kStatusRefused;
    return 0;
  }
  std::array<char, kAccBytes + 1> buf;
  // The blanks remain wherever nothing is placed, including the room of absent subregions and
  // vertices.
  buf.fill(' ');
  std::memcpy(buf.data(), "ACC", 3);
  char tmp[32];
  // Copies without the terminating zero, which would otherwise overwrite the character after the
  // field.
  auto place = [&](int offset, const char* text, std::size_t n) { std::memcpy(buf.data() + offset, text, n); };
  // The width includes the sign: 7 becomes "0007" and -7 becomes "-007".
  std::snprintf(tmp, sizeof tmp, "%04d", abshacc);
  place(3, tmp, 4);
  std::snprintf(tmp, sizeof tmp, "%04d", relhacc);
  place(11, tmp, 4);
  std::snprintf(tmp, sizeof tmp, "%04d", vheightacc);
  place(19, tmp, 4);
  std::snprintf(tmp, sizeof tmp, "%02d", subregion_count);
  place(55, tmp, 2);
  for (int k = 0; k < subregion_count; ++k) {
    const acc_subregion& region = subregions[static_cast<std::size_t>(k)];
    const FieldValue sub_values[] = {
        {"subregion ABSHACC", region.ABSHACC, -999, 9999},
        {"subregion RELHACC", region.RELHACC, -999, 9999},
        {"number of outline vertices", region.vertex_count, 0,
         std::min<long long>(kMaxOutlineVertices, static_cast<long long>(region.vertices.size()))},
    };
    // Subregions are tested while the buffer is being filled. The one write comes at the end, so a
    // refusal here also leaves the file unchanged.
    if (const FieldValue* bad = first_misfit(sub_values)) {
      note(s, "DFAD ACC value does not fit its field: %s %d (%lld).\n", bad->name, k + 1, bad->value);
      s.status = kStatusRefused;
      return 0;
    }
    const int base = 57 + 284 * k;
    std::snprintf(tmp, sizeof tmp, "%04d", region.ABSHACC);
    place(base, tmp, 4);
    std::snprintf(tmp, sizeof tmp, "%04d", region.RELHACC);
    place(base + 8, tmp, 4);
    std::snprintf(tmp, sizeof tmp, "%02d", region.vertex_count);
    place(base + 16, tmp, 2);
    for (int j = 0; j < region.vertex_count; ++j) {
      const acc_vertex& v = region.vertices[static_cast<std::size_t>(j)];
      char lat[32];
      char lon[32];
      const int nlat = std::snprintf(lat, sizeof lat, "%02d%02d%04.1f%c", v.lat_degrees, v.lat_minutes,
                                     static_cast<double>(v.lat_seconds), v.lat_hemisphere);
      const int nlon = std::snprintf(lon, sizeof lon, "%03d%02d%04.1f%c", v.lon_degrees, v.lon_minutes,
                                     static_cast<double>(v.lon_seconds), v.lon_hemisphere);
      // The length serves as the range test: a latitude of 100 degrees, or 100.0 seconds, makes
      // ten characters instead of nine and would shift the columns after it. The message shows
      // just the half that does not fit.
      if (nlat != 9 || nlon != 10) {
        note(s, "DFAD ACC value does not fit its field: subregion %d vertex %d (%s %s).\n", k + 1, j + 1,
             nlat == 9 ? "" : lat, nlon == 10 ? "" : lon);
        s.status = kStatusRefused;
        return 0;
      }
      place(base + 18 + 19 * j, lat, 9);
      place(base + 18 + 19 * j + 9, lon, 10);
    }
  }
  return write_text(s, buf.data(), kAccBytes) ? kAccBytes : 0;
}

// ---- Features ----------------------------------------------------------------

namespace {

// After each word of a feature: at the end of a block the checksum word must
// agree with the block's sum. The checksum word is consumed either way, so
// the stream stays in step with the blocks after a mismatch.
bool block_check(dfad_stream& s) {
  // The block is not full yet, so there is nothing to compare.
  if (s.word_counter <= kBlockWords - 1) return true;
  const word36 checksum = read_checksum_word(s);
  const bool read_ok = s.status == kStatusOk;
  const bool agrees = read_ok && words_equal(checksum, s.block_sum);
  // Cleared on a mismatch too; otherwise the old sum would spoil the comparison of the next block.
  s.block_sum = 0;
  s.word_counter = 0;
  // A checksum word that could not be read keeps its own status and is not reported as a mismatch.
  if (read_ok && !agrees) s.status = kStatusChecksum;
  return agrees;
}

// The fields of a feature's second word, by its type.
void decode_second_word(dfad_feature_record& f, word36 w2) {
  // The layouts differ by type: the point count has 11 bits for a point feature and 13 for the
  // others, and a line has no third descriptor, so that member keeps its default. Any change here
  // must be matched in write_dfad_feature.
  f.smc = to16(get_int(1, 5, w2));
  switch (f.type) {
    case kPointFeature:
      f.first_descriptor = to16(get_int(6, 11, w2));
      f.second_descriptor = to16(get_int(12, 18, w2));
      f.third_descriptor = to16(get_int(19, 25, w2));
      f.point_count = to16(get_int(26, 36, w2));
      break;
    case kLineFeature:
      f.first_descriptor = to16(get_int(6, 7, w2));
      f.second_descriptor = to16(get_int(8, 14, w2));
      f.point_count = to16(get_int(24, 36, w2));
      break;
    default:  // area
      f.first_descriptor = to16(get_int(6, 9, w2));
      f.second_descriptor = to16(get_int(10, 13, w2));
      f.third_descriptor = to16(get_int(14, 17, w2));
      f.point_count = to16(get_int(24, 36, w2));
      break;
  }
}

// The checksum word must not go through here, as it is not part of the sum it is compared with.
word36 read_summed(dfad_stream& s) {
  const word36 w = read_word(s);
  if (s.status == kStatusOk) s.block_sum = ones_add36(s.block_sum, w);
  return w;
}

}  // namespace

// Gives back what was read when it has to stop early. words_read tells how far it got: 0 nothing,
// 1 the first word, 2 the second, then one more for each point; block checksums are not counted.
// skip_dfad_feature_rest needs this number to go on from the right word.
dfad_feature_record read_dfad_feature(dfad_stream& s, int* words_read) {
  dfad_feature_record f;
  int unused = 0;
  int& words = words_read ? *words_read : unused;
  words = 0;
  const word36 w1 = read_summed(s);
  if (s.status != kStatusOk) return f;
  words = 1;
  f.fac_number = to16(get_int(1, 14, w1));
  f.type = to16(get_int(15, 16, w1));
  f.height = to16(get_int(17, 26, w1, kOnesComplement));
  f.fic = to16(get_int(27, 36, w1));

  // The type is tested before the block check, because the end word's block is left open for the
  // caller.
  if (f.type == kEndOfManuscript) {
    // The rest of this block, its checksum included, is the caller's (the
    // conversion reads it and compares the checksum). When the end word is
    // the block's last word there is
    // no second word to read.
    if (s.word_counter < kBlockWords) {
      const word36 w2 = read_summed(s);
      if (s.status != kStatusOk) return f;
      words = 2;
      f.smc = to16(get_int(1, 5, w2));
    }
    return f;
  }
  // After a mismatch here the point count is still unknown; words_read stays 1 to say so.
  if (!block_check(s)) return f;

  const word36 w2 = read_summed(s);
  if (s.status != kStatusOk) return f;
  words = 2;
  decode_second_word(f, w2);
  if (!block_check(s)) return f;

  const auto count = static_cast<std::size_t>(f.point_count);
  bool keep = true;
  if (count > 0) {
    try {
      f.points.resize(count);
    } catch (const std::bad_alloc&) {
      note(s, "Out of memory in read_dfad_feature().\n");
      // The point words are read all the same, to keep the stream at the right place. The record
      // then has its point count but no points.
      keep = false;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const word36 w = read_summed(s);
    if (s.status != kStatusOk) break;
    // Counted before the block check, so a point followed by a bad checksum counts as read and is
    // not read twice.
    ++words;
    if (keep) {
      // Two 18-bit halves with a sign bit each, so a coordinate lies within -131071 to 131071.
      f.points[i].latitude = get_int(1, 18, w, kSignMagnitude);
      f.points[i].longitude = get_int(19, 36, w, kSignMagnitude);
    }
    if (!block_check(s)) break;
  }
  return f;
}

// Brings the stream to the start of the next feature after read_dfad_feature stopped early, for
// instance on a checksum mismatch.
void skip_dfad_feature_rest(dfad_stream& s, const dfad_feature_record& feature, int words_read) {
  s.status = kStatusOk;
  // Without the first word the type is unknown, and an end of manuscript has no points to pass
  // over.
  if (feature.type == kEndOfManuscript || words_read < 1) return;
  dfad_feature_record f = feature;
  // The point count is in the second word, so that word must be decoded before the points can be
  // passed over.
  if (words_read == 1) {
    const word36 w2 = read_summed(s);
    if (s.status != kStatusOk) return;
    decode_second_word(f, w2);
    block_check(s);
    // Further mismatches in the skipped part are dropped; a word that cannot be read ends the
    // skipping and leaves its status.
    s.status = kStatusOk;
    words_read = 2;
  }
  // Two of the words read were the header. With 10 points and words_read 5, three points are done
  // and seven words remain.
  for (int i = words_read - 2; i < f.point_count; ++i) {
    read_summed(s);
    if (s.status != kStatusOk) return;
    block_check(s);
    s.status = kStatusOk;
  }
}

int write_dfad_feature(int fac_number, int type, int height, int fic, int smc, int first_descriptor,
                       int second_descriptor, int third_descriptor, int point_count,
                       std::span<const feature_point> points, dfad_stream& s, word36& block_sum) {
  // The type must be valid before anything else, as it is used as an index into the tables below.
  if (type < kPointFeature || type > kEndOfManuscript) {
    note(s, "FAC# %d: Invalid DFAD feature type (%d)\n", fac_number, type);
    s.status = kStatusRefused;
    return 0;
  }
  const bool end = type == kEndOfManuscript;
  // Descriptor ranges by type: point, line, area.
  static constexpr int kDescriptorMax[3][3] = {{63, 127, 127}, {3, 127, 0}, {15, 15, 15}};
  // The largest values of 11 and 13 bits, the widths of the point count.
  static constexpr int kCountMax[3] = {2047, 8191, 8191};
  static constexpr const char* kDescriptorName[3][3] = {
      {"orientation", "length", "width"},
      {"directivity", "width", "third descriptor"},
      {"number of structures per square kilometre", "percentage of tree cover", "percentage of roof cover"}};
  const FieldValue header[] = {
      {"FAC number", fac_number, 0, 16383},
      {"height", height, -511, 511},
      {"FIC", fic, 0, 1023},
      {"SMC", smc, 0, 31},
  };
  const FieldValue* bad = first_misfit(header);
  // An end of manuscript has no row in these tables. Row 0 merely keeps the index valid; its
  // ranges are not tested below.
  const int t = end ? 0 : type;
  const FieldValue body[] = {
      {kDescriptorName[t][0], first_descriptor, 0, kDescriptorMax[t][0]},
      {kDescriptorName[t][1], second_descriptor, 0, kDescriptorMax[t][1]},
      {kDescriptorName[t][2], third_descriptor, 0, kDescriptorMax[t][2]},
      {"number of points", point_count, 0, std::min<long long>(kCountMax[t], static_cast<long long>(points.size()))},
  };
  if (bad == nullptr && !end) bad = first_misfit(body);
  if (bad == nullptr && !end) {
    for (int i = 0; i < point_count; ++i) {
      const feature_point& p = points[static_cast<std::size_t>(i)];
      // Widened first, because the absolute value of the lowest 32-bit number does not fit 32
      // bits. The limit is 17 bits, the eighteenth being the sign.
      if (std::abs(static_cast<long long>(p.latitude)) > 131071 ||
          std::abs(static_cast<long long>(p.longitude)) > 131071) {
        note(s, "FAC# %d: Value out of range for DFAD point %d (%d, %d).\n", fac_number, i + 1, p.latitude,
             p.longitude);
        s.status = kStatusRefused;
        return 0;
      }
    }
  }
  if (bad != nullptr) {
    note(s, "FAC# %d: Value out of range for DFAD field %s (%lld).\n", fac_number, bad->name, bad->value);
    s.status = kStatusRefused;
    return 0;
  }

  long bits = 0;
  bool failed = false;
  // Writes one word, adds it to the caller's sum and closes the block once it is full. The sum
  // lives on between calls, since a block can span several features: the same variable must be
  // passed for the whole manuscript.
  auto emit = [&](word36 w) {
    write_word(w, s);
    if (s.status != kStatusOk) {
      failed = true;
      return;
    }
    bits += 36;
    block_sum = ones_add36(block_sum, w);
    if (s.word_counter > kBlockWords - 1) {
      // The checksum's own bits count towards the size returned, but not towards the sum.
      bits += write_checksum_word(block_sum, s);
      if (s.status != kStatusOk) failed = true;
      block_sum = 0;
      s.word_counter = 0;
    }
  };

  word36 w1 = 0;
  put(fac_number, 1, 14, w1);
  put(type, 15, 16, w1);
  put(height, 17, 26, w1, kOnesComplement);
  put(fic, 27, 36, w1);
  emit(w1);
  if (failed) return 0;

  word36 w2 = 0;
  put(smc, 1, 5, w2);
  switch (type) {
    case kPointFeature:
      put(first_descriptor, 6, 11, w2);
      put(second_descriptor, 12, 18, w2);
      put(third_descriptor, 19, 25, w2);
      put(point_count, 26, 36, w2);
      break;
    case kLineFeature:
      put(first_descriptor, 6, 7, w2);
      put(second_descriptor, 8, 14, w2);
      put(point_count, 24, 36, w2);
      break;
    case kAreaFeature:
      put(first_descriptor, 6, 9, w2);
      put(second_descriptor, 10, 13, w2);
      put(third_descriptor, 14, 17, w2);
      put(point_count, 24, 36, w2);
      break;
    // An end of manuscript has nothing but the SMC in its second word.
    default: break;
  }
  emit(w2);
  if (failed) return 0;
  if (end) return static_cast<int>(bits / 8);

  for (int i = 0; i < point_count; ++i) {
    const feature_point& p = points[static_cast<std::size_t>(i)];
    word36 w = 0;
    put(p.latitude, 1, 18, w, kSignMagnitude);
    put(p.longitude, 19, 36, w, kSignMagnitude);
    emit(w);
    if (failed) return 0;
  }
  // Two words and two points are 144 bits, or 18 bytes. With three points there are 180 bits, and
  // the result is 22, the half byte being dropped.
  return static_cast<int>(bits / 8);
}

// The record's point_count decides, not the vector's size: surplus points are left out, and a
// count above the size is refused.
int write_dfad_feature(const dfad_feature_record& f, dfad_stream& s, word36& block_sum) {
  return write_dfad_feature(f.fac_number, f.type, f.height, f.fic, f.smc, f.first_descriptor, f.second_descriptor,
                            f.third_descriptor, f.point_count, f.points, s, block_sum);
}

// Fills the block with end words and zero words in turn, then writes its checksum. The end word
// comes first, so a reader meets it right after the last feature. If that feature just filled a
// block, the counter is 0 and a whole block is written; if one word is left, it is the end word
// alone, the case read_dfad_feature allows for.
void end_manuscript(dfad_stream& s, word36& block_sum) {
  bool end_word = true;
  while (s.word_counter < kBlockWords) {
    const word36 w = end_word ? kEndOfManuscriptWord : 0;
    write_word(w, s);
    if (s.status != kStatusOk) return;
    block_sum = ones_add36(block_sum, w);
    end_word = !end_word;
  }
  (void)write_checksum_word(block_sum, s);
  s.word_counter = 0;
}

// Writes four end words, their sum and a zero word: the six words of a paired DSH, which read_dsh
// recognises as the end of the file.
void end_dfad_file(dfad_stream& s) {
  word36 sum = 0;
  for (int i = 0; i < 4; ++i) {
    write_word(kEndOfFileWord, s);
    if (s.status != kStatusOk) return;
    sum = ones_add36(sum, kEndOfFileWord);
  }
  write_word(sum, s);
  if (s.status != kStatusOk) return;
  write_word(0, s);
  if (s.status != kStatusOk) return;
  // The file is complete: push it out now so a full disk shows here.
  if (!s.file || std::fflush(s.file.get()) != 0) {
    s.status = kStatusWriteFailed;
    s.error = errno != 0 ? errno : EIO;
  }
}

void upcase_text(std::span<char> text) {
  // Works in place and stops at the first zero character, so whatever lies behind a terminated
  // text is left alone.
  for (char& c : text) {
    if (c == '\0') break;
    // The cast is needed because toupper is undefined for negative char values.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
}

// Positions count from 0 and both are included: 2 to 3 of "453000.0N" is "30". An end past the
// text is cut back; a start past it, or reversed positions, give an empty string.
std::string substring(std::string_view text, int first, int last) {
  if (last < first || first < 0) return {};
  const auto begin = static_cast<std::size_t>(first);
  if (begin >= text.size()) return {};
  const std::size_t n = std::min(text.size() - begin, static_cast<std::size_t>(last - first) + 1);
  return std::string(text.substr(begin, n));
}

}  // namespace quandril
