// Image record groups of the drawing journal: an image drawn while the
// kernel journals is kept as records 930 (begins), 931 (image-to-world
// transformation or the DRAPEIMAGE marker), 932 (box), 933 (rows, columns),
// 934 (colour class, map entries), three 935 (maps), one 936 per row (with
// 938 entry lists after each row of a draped image) and 937 (ends).
// Readers take one record from a read channel; writers append to the
// capture file being written.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "vplib/images.hpp"
#include "vplib/kernel.hpp"
#include "voklib/capture_files.hpp"

namespace vp {

namespace {

constexpr char kDrape[] = "DRAPEIMAGE";
// The most pairs one entry list may hold when a group is copied; a longer list fails the copy.
constexpr int kDrapePairs = 10;
constexpr int kRecordWords = 10000;
// The extent parameters every writer hands to the journal writer.
constexpr float kLimits[4] = {0.0f, 0.0f, 1000.0f, 1000.0f};

// One record of the expected opcode into `values` (capacity words); its
// integer and real counts.
int read_record(int channel, int expected, std::span<std::int32_t> values, int& nint, int& nreal) {
  // A record of another opcode has already been taken from the channel when -1 is returned, so the
  // caller can't retry with a different opcode.
  int opcode = -1;
  const int status = vok::cpreadC(channel, &opcode, &nint, &nreal, values.data(), static_cast<int>(values.size()));
  if (status != 0 || opcode != expected) return -1;
  return 1;
}

// Reals travel in integer words by their bits: 1.0 is the word 0x3F800000, so a numeric cast would
// give a wrong value.
float real_at(const std::int32_t* v, int i) { return std::bit_cast<float>(v[i]); }

// Integers go first and reals after them in one array. A status of 0 from the journal writer
// becomes 1 here, the success value of the img_ functions.
int write_record(int opcode, std::span<const std::int32_t> ints, std::span<const float> reals) {
  std::vector<std::int32_t> values(ints.begin(), ints.end());
  for (float r : reals) values.push_back(std::bit_cast<std::int32_t>(r));
  const int st = vok::cpwritC(opcode, static_cast<int>(ints.size()), static_cast<int>(reals.size()),
                              values.empty() ? nullptr : values.data(), kLimits);
  return st == 0 ? 1 : -1;
}

// The DRAPEIMAGE marker's six words: the text's bytes four by four, taken
// in little-endian order.
std::array<std::int32_t, 6> drape_words() {
  // The zero fill matters: the text takes ten bytes, so the last three words are 0. The first word
  // holds D, R, A, P as 0x50415244.
  unsigned char bytes[24] = {};
  std::memcpy(bytes, kDrape, sizeof kDrape);
  std::array<std::int32_t, 6> w{};
  for (int i = 0; i < 6; ++i)
    w[std::size_t(i)] =
        static_cast<std::int32_t>(std::uint32_t{bytes[4 * i]} | std::uint32_t{bytes[4 * i + 1]} << 8 |
                                  std::uint32_t{bytes[4 * i + 2]} << 16 | std::uint32_t{bytes[4 * i + 3]} << 24);
  return w;
}

// Takes the bytes out by shifts, as drape_words puts them in, so the machine's byte order plays no
// part. Just the ten letters are compared; what follows them is ignored.
bool is_drape_marker(const std::int32_t* w) {
  char text[24];
  for (int i = 0; i < 6; ++i) {
    const auto u = static_cast<std::uint32_t>(w[i]);
    for (int k = 0; k < 4; ++k) text[4 * i + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
  }
  return std::memcmp(text, kDrape, 10) == 0;
}

}  // namespace

// ---- readers ----

int img_read_transform(int channel, double* t) {
  // The position is kept so that a record of another kind can be put back for whoever reads the
  // channel next.
  int pos = 0;
  if (vok::cpposC(channel, &pos) != 0) return -1;
  // Room for any record, so that another record is read whole.
  std::vector<std::int32_t> v(kRecordWords);
  int opcode = -1, nint = 0, nreal = 0;
  const int status = vok::cpreadC(channel, &opcode, &nint, &nreal, v.data(), kRecordWords);
  // The opcode still at -1 means that no record was recognised, and the channel is put back in
  // that case too.
  if (opcode != 931 && (status == 0 || opcode == -1)) {
    // Not an image: the record stays unread.
    if (vok::cprewC(channel, pos) != 0) return -1;
    return status == 0 ? -2 : -1;
  }
  // The marker is also stored as six reals, so one count check serves both kinds and must come
  // before the words are looked at.
  if (status != 0 || nint != 0 || nreal != 6) return -1;
  if (is_drape_marker(v.data())) return 2;
  for (int i = 0; i < 6; ++i) t[i] = real_at(v.data(), i);
  return 1;
}

int img_read_box(int channel, double* box) {
  std::array<std::int32_t, 4> v{};
  int nint = 0, nreal = 0;
  if (read_record(channel, 932, v, nint, nreal) != 1 || nint != 0 || nreal != 4) return -1;
  for (int i = 0; i < 4; ++i) box[i] = real_at(v.data(), i);
  return 1;
}

// The numbers are passed on as stored, negative or huge ones included. Callers check them before
// they size a buffer.
int img_read_size(int channel, int& rows, int& cols) {
  std::array<std::int32_t, 2> v{};
  int nint = 0, nreal = 0;
  if (read_record(channel, 933, v, nint, nreal) != 1 || nint != 2 || nreal != 0) return -1;
  rows = v[0];
  cols = v[1];
  return 1;
}

int img_read_colour(int channel, int& colour_class, int& count) {
  std::array<std::int32_t, 2> v{};
  int nint = 0, nreal = 0;
  if (read_record(channel, 934, v, nint, nreal) != 1 || nint != 2 || nreal != 0) return -1;
  colour_class = v[0];
  count = v[1];
  return 1;
}

// The three maps must come as separate records in the order red, green, blue, each with exactly
// `count` integers. The maps need room for that many bytes.
int img_read_maps(int channel, int count, unsigned char* red, unsigned char* green, unsigned char* blue) {
  if (count < 0) return -1;
  // The extra word keeps the buffer from being empty when `count` is 0.
  std::vector<std::int32_t> v(std::size_t(count) + 1);
  unsigned char* maps[3] = {red, green, blue};
  for (auto* map : maps) {
    int nint = 0, nreal = 0;
    if (read_record(channel, 935, v, nint, nreal) != 1 || nint != count || nreal != 0) return -1;
    // The unsigned step keeps the remainder from being negative: 300 becomes 44 and -1 becomes
    // 255.
    for (int i = 0; i < count; ++i)
      map[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v[std::size_t(i)]) % 256);
  }
  return 1;
}

// `count` is the number of words in the record, which for a packed row need not be the number of
// columns. The caller compares the two where it matters.
int img_read_row(int channel, std::span<std::int32_t> buffer, int& count) {
  int nint = 0, nreal = 0;
  if (read_record(channel, 936, buffer, nint, nreal) != 1 || nreal != 0) return -1;
  count = nint;
  return 1;
}

// An entry list is two records of the same opcode: first its number and pair count, then the pairs
// as reals. A negative `n` marks the last list of a row.
int img_read_drape(int channel, int& n, int& count, std::span<float> pairs) {
  std::array<std::int32_t, 2> head{};
  int nint = 0, nreal = 0;
  if (read_record(channel, 938, head, nint, nreal) != 1 || nint != 2 || nreal != 0) return -1;
  n = head[0];
  count = head[1];
  // The entry's pairs must fit the caller's room.
  if (count < 0 || std::size_t(count) * 2 > pairs.size()) return -1;
  std::vector<std::int32_t> v(std::size_t(count) * 2);
  if (read_record(channel, 938, v, nint, nreal) != 1 || nint != 0 || nreal != 2 * count) return -1;
  for (std::size_t i = 0; i < v.size(); ++i) pairs[i] = std::bit_cast<float>(v[i]);
  return 1;
}

// Passes over whatever is left of a group, rows included, so the buffer must hold the longest
// record still to come. The end record itself is consumed.
int img_skip_to_end(int channel, std::span<std::int32_t> buffer) {
  for (;;) {
    int opcode = -1, nint = 0, nreal = 0;
    const int status = vok::cpreadC(channel, &opcode, &nint, &nreal, buffer.data(), static_cast<int>(buffer.size()));
    // The file's end marker (opcode 0) before the group's end fails too.
    if (status != 0 || opcode <= 0) return -1;
    if (opcode == 937) return 1;
  }
}

// ---- writers ----

int img_write_transform(const double* t) {
  float r[6];
  for (int i = 0; i < 6; ++i) r[i] = static_cast<float>(t[i]);
  return write_record(931, {}, r);
}

int img_write_drape_marker() {
  const auto w = drape_words();
  float r[6];
  // The words are carried over bit for bit, with no arithmetic, so the text comes back unchanged
  // when the six reals are read.
  for (int i = 0; i < 6; ++i) r[i] = std::bit_cast<float>(w[std::size_t(i)]);
  return write_record(931, {}, r);
}

int img_write_box(const double* box) {
  const float r[4] = {float(box[0]), float(box[1]), float(box[2]), float(box[3])};
  return write_record(932, {}, r);
}

int img_write_size(int rows, int cols) {
  const std::int32_t v[2] = {rows, cols};
  return write_record(933, v, {});
}

int img_write_colour(int colour_class, int count) {
  const std::int32_t v[2] = {colour_class, count};
  return write_record(934, v, {});
}

// Writes one record per map in the order img_read_maps expects. A count of 0 still writes three
// empty records, which that reader also wants.
int img_write_maps(int count, const unsigned char* red, const unsigned char* green, const unsigned char* blue) {
  if (count < 0) return -1;
  std::vector<std::int32_t> v(static_cast<std::size_t>(count));
  for (const unsigned char* map : {red, green, blue}) {
    for (int i = 0; i < count; ++i) v[std::size_t(i)] = map[i];
    if (write_record(935, v, {}) != 1) return -1;
  }
  return 1;
}

int img_write_row(std::span<const std::int32_t> values) { return write_record(936, values, {}); }

int img_write_drape(int n, int count, std::span<const float> pairs) {
  // Checked before the first record goes out, so a list that is too short leaves no head record
  // without its pairs.
  if (count < 0 || std::size_t(count) * 2 > pairs.size()) return -1;
  const std::int32_t head[2] = {n, count};
  if (write_record(938, head, {}) != 1) return -1;
  return write_record(938, {}, pairs.first(std::size_t(count) * 2));
}

int img_write_end() {
  const std::int32_t zero[1] = {0};
  return write_record(937, zero, {});
}

int img_write_extent(const double* box) {
  const float r[4] = {float(box[0]), float(box[1]), float(box[2]), float(box[3])};
  return write_record(-9999, {}, r);
}

// ---- the group ----

int img_copy_group(int channel) {
  double t[6] = {0, 0, 0, 0, 0, 0};
  const int kind = img_read_transform(channel, t);
  bool draped = false;
  if (kind == 1) {
    if (img_write_transform(t) != 1) return -1;
  } else if (kind == 2) {
    if (img_write_drape_marker() != 1) return -1;
    draped = true;
  } else {
    // A record that is not an image's (-2) fails the copy like any other error, though it has been
    // put back on the channel.
    return -1;
  }
  double box[4] = {0, 0, 0, 0};
  if (img_read_box(channel, box) != 1 || img_write_box(box) != 1) return -1;
  int rows = 0, cols = 0;
  if (img_read_size(channel, rows, cols) != 1 || img_write_size(rows, cols) != 1) return -1;
  int colour_class = 0, count = 0;
  if (img_read_colour(channel, colour_class, count) != 1 || img_write_colour(colour_class, count) != 1) return -1;
  // Class 0 has no map records, so reading them would take the first row instead.
  if (colour_class != 0) {
    if (count < 0 || count > 65536) return -1;
    std::vector<unsigned char> r(std::size_t(count) + 1), g(r.size()), b(r.size());
    if (img_read_maps(channel, count, r.data(), g.data(), b.data()) != 1 ||
        img_write_maps(count, r.data(), g.data(), b.data()) != 1)
      return -1;
  }
  if (rows < 0 || cols < 0 || cols > (1 << 26)) return -1;
  // A row longer than the buffer fails the read (and so the copy).
  std::vector<std::int32_t> row(2 * std::size_t(cols) + 4);
  for (int i = 0; i < rows; ++i) {
    int n = 0;
    if (img_read_row(channel, row, n) != 1 || img_write_row(std::span(row).first(std::size_t(n))) != 1) return -1;
    if (!draped) continue;
    for (;;) {
      float pairs[2 * kDrapePairs];
      int entry = 0, pair_count = 0;
      if (img_read_drape(channel, entry, pair_count, pairs) != 1 || img_write_drape(entry, pair_count, pairs) != 1)
        return -1;
      // The test follows the write, so the closing list with its negative number is copied too and
      // the new group can be read the same way.
      if (entry < 0) break;
    }
  }
  // Records between the last row and the end record are dropped, not copied.
  if (img_skip_to_end(channel, row) != 1 || img_write_end() != 1) return -1;
  if (img_write_extent(box) != 1) return -1;
  return 1;
}

// The channel must stand at the size record, after the transformation and the box. The close then
// reads on through the end record, so the image is used up and not just measured.
int img_graphic_size(int channel, int& rows, int& cols) {
  ImageContext ctx;
  if (img_open(ctx, "GRA", 100, channel, 1, " ", " ") != 1) {
    img_free_pixel_buffers(ctx);
    return -1;
  }
  rows = ctx.rows;
  cols = ctx.cols;
  img_close(ctx);
  return 1;
}

// ---- by-reference forms ----

void IMGTRN(const int& channel, double* t, int& status) {
  const int r = img_read_transform(channel, t);
  status = r == 1 ? 0 : r == 2 ? 1 : r == -2 ? -2 : -1;
}

void IMGBOX(const int& channel, double* box, int& status) { status = img_read_box(channel, box) == 1 ? 0 : -1; }

void IMGDIM(const int& channel, int& rows, int& cols, int& status) {
  status = img_read_size(channel, rows, cols) == 1 ? 0 : -1;
}

void IMGSIZ(const int& channel, int& rows, int& cols, int& status) {
  status = img_graphic_size(channel, rows, cols) == 1 ? 0 : -1;
}

void IMGSKP(const int& channel, int& status) {
  double t[6];
  IMGTRN(channel, t, status);
  // The drape marker gives status 1, which is no error, so only negative values stop here. After
  // -2 the caller can still read the record as something else.
  if (status < 0) return;
  double box[4];
  IMGBOX(channel, box, status);
  if (status != 0) return;
  int rows = 0, cols = 0;
  // The size itself is not wanted: closing the image is what moves the channel past the rows and
  // the end record.
  IMGSIZ(channel, rows, cols, status);
}

void IMGDES(const int& channel, int& status) { status = img_copy_group(channel) == 1 ? 0 : -1; }

void IMGBEG(int& mode) {
  PSCAP(930, 0, {}, 0, {});
  int channel = 0;
  vok::CPCHN(channel);
  const int device = static_cast<int>(VALOF(1));
  // The order of the tests matters for device 9999: with a channel of 1 or more the mode is 3,
  // otherwise 1. Device 1041 gives 4, 1040 gives 2 and any other device 0.
  mode = device == 1041 ? 4 : device == 9999 && channel >= 1 ? 3 : device == 1040 ? 2 : device == 9999 ? 1 : 0;
  // Ownership is given up only if it stands at 930, so another owner's mark is left alone.
  if (iglsta.journal_owner == 930) iglsta.journal_owner = 0;
}

}  // namespace vp
