// The CGM element writer. An element is collected as typed parameters and
// encoded when complete: binary (ISO 8632-3: a 16-bit command header of
// class, id and length, long-form and partitioned parameter lists, data
// padded to 16 bits), clear text (ISO 8632-4: keyword, parameters, ";") or
// character (ISO 8632-2: opcodes, basic-format numbers, strings between
// ESC X and ESC \).
#include "vplib/hardcopy/cgm_kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vp {

// Encodes CGM elements in one of three encodings and writes them to a file or standard output.
// Each CGM method builds a list of typed parameters and hands it to element(), which alone knows
// how a type looks in the current encoding. Precision and colour mode methods also change the
// state by which later parameters are encoded, so the order of calls affects the bytes.
// CGMBeginMetafile must come first, as elements without an open output are dropped. Between the
// two metafile definition calls, write() holds the bytes back in the non-text encodings so that
// they can be wrapped as one element.
struct CgmKit::Param {
  enum Kind { kInt, kIndex, kEnum, kVdc, kReal, kFloat, kColourIndex, kDirect, kString, kCells, kPadRows };
  Param(Kind k, std::vector<std::int64_t> values = {}, double r = 0, std::string t = {})
      : kind(k), v(std::move(values)), real(r), text(std::move(t)) {}
  Kind kind;
  std::vector<std::int64_t> v;  // numbers
  double real = 0;              // kReal, kFloat
  std::string text;             // kString; the clear-text keyword of kEnum
  int bits = 0;                 // kCells: bits per value; kPadRows: cells per row
  // On a kVdc, 1 marks a coordinate that belongs to a point; clear text then writes it in a
  // bracketed pair.
  int per_row = 0;              // kCells: values per row (rows start on 16 bits)
  // A view, not a copy: the array must stay alive until element() returns.
  std::span<const int> cells;   // kCells: the caller's values
};

namespace {

using Param = CgmKit::Param;

Param integer(std::int64_t v) { return {Param::kInt, {v}}; }
Param index(std::int64_t v) { return {Param::kIndex, {v}}; }
// The keyword appears in clear text; the other two encodings write the number.
Param enumeration(std::int64_t v, std::string keyword) { return {Param::kEnum, {v}, 0, std::move(keyword)}; }
Param vdc(std::int64_t v) { return {Param::kVdc, {v}}; }
// In binary this is a 32-bit fixed-point number, while floating() below gives a 32-bit float. The
// other encodings treat the two alike.
Param real(double r) { return {Param::kReal, {}, r}; }
Param floating(double r) { return {Param::kFloat, {}, r}; }
Param text_param(std::string_view s) { return {Param::kString, {}, 0, std::string(s)}; }

const char* on_off(int on) { return on != 0 ? "ON" : "OFF"; }

// Big-endian bit packing of the binary encoding.
class Bits {
 public:
  // Clears the caller's string and packs into it, so the buffer's memory is reused from element to
  // element.
  explicit Bits(std::string& out) : out_(out) { out_.clear(); }
  void put(std::uint64_t v, int bits) {
    // Whole bytes at a byte boundary skip the bit loop, which is the usual case for 8, 16 and
    // 32-bit values.
    if (n_ == 0 && bits % 8 == 0) {
      for (int k = bits - 8; k >= 0; k -= 8) out_.push_back(static_cast<char>((v >> k) & 0xff));
      return;
    }
    for (int k = bits - 1; k >= 0; --k) {
      // Bits gather in acc_, highest first, and move to the output once eight are there.
      acc_ = (acc_ << 1) | ((v >> k) & 1u);
      if (++n_ == 8) {
        out_.push_back(static_cast<char>(acc_));
        acc_ = 0;
        n_ = 0;
      }
    }
  }
  // Adds zero bits up to the next multiple, counted from the start of the parameter data:
  // align(16) after three bytes adds one zero byte.
  void align(int bits) {
    while ((out_.size() * 8 + static_cast<std::size_t>(n_)) % static_cast<std::size_t>(bits) != 0) put(0, 1);
  }
  const std::string& take() {
    align(8);
    return out_;
  }
  // The bytes so far, when the packing is at a byte boundary.
  std::string& bytes() {
    align(8);
    return out_;
  }

 private:
  std::string& out_;
  std::uint32_t acc_ = 0;
  int n_ = 0;
};

std::uint64_t twos(std::int64_t v, int bits) {
  // Keeps the low bits: -1 in 16 bits is 0xffff. The test for 64 is needed because shifting a
  // 64-bit value by 64 is undefined.
  return static_cast<std::uint64_t>(v) & (bits >= 64 ? ~0ull : ((1ull << bits) - 1));
}

std::string clear_number(double r) {
  char b[64];
  std::snprintf(b, sizeof b, "%.6f", r);
  std::string s = b;
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

std::string quoted(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    // A quote inside the string is doubled, so the reader does not take it for the end.
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// ---- character encoding (ISO 8632-2) ----

// The opcode bytes of an element.
std::string char_opcode(int cls, int id) {
  std::string o;
  auto two = [&](int first, int second) {
    o.push_back(static_cast<char>(first));
    o.push_back(static_cast<char>(second));
  };
  switch (cls) {
    case 0: two(0x30, 0x20 + id - 1); break;
    // 255 is the writer's own number for the end of the defaults replacement. Its code 0x2c lies
    // between those of 12 (0x2b) and 13 (0x2d), hence the step in the formula.
    case 1: two(0x31, id == 255 ? 0x2c : id >= 13 ? 0x20 + id : 0x1f + id); break;
    case 2: two(0x32, 0x20 + id - 1); break;
    case 3: two(0x33, 0x20 + id - 1); break;
    case 4:
      // Drawing elements 1 to 11 take one byte: a polyline is 0x20, a polygon 0x26. The others
      // here take two.
      if (id >= 1 && id <= 11) o.push_back(static_cast<char>(0x20 + id - 1));
      else two(0x34, id + 20);
      break;
    case 5:
      // Class 5 codes are not contiguous, so each range has its own offset: line colour (4) gives
      // 0x35 0x23, fill colour (23) gives 0x36 0x22.
      if (id <= 8) two(0x35, id + 31);
      else if (id <= 20) two(0x35, id + 39);
      else if (id <= 33) two(0x36, id + 11);
      else if (id <= 36) two(0x36, id + 14);
      else if (id <= 44) two(0x35, id + 3);
      else two(0x36, id);
      break;
    case 6: two(0x37, 0x20); break;
    default: break;
  }
  return o;
}

// The first byte holds 0x40, a continuation bit 0x20, a sign bit 0x10 and four bits of the
// magnitude; later bytes hold five bits each. So 100 = 3 * 32 + 4 becomes 0x63 0x44, and -5
// becomes 0x55.
void char_integer(std::string& o, std::int64_t v) {
  std::uint64_t m = static_cast<std::uint64_t>(v < 0 ? -v : v);
  // Groups of 5 bits after the first 4, most significant first.
  std::vector<int> groups;
  std::uint64_t rest = m;
  // Stops once the rest fits in the four bits of the first byte. Groups are collected lowest first
  // and therefore written in reverse.
  while (rest >= 16) {
    groups.push_back(static_cast<int>(rest & 31));
    rest >>= 5;
  }
  int first = 0x40 | static_cast<int>(rest) | (v < 0 ? 0x10 : 0) | (groups.empty() ? 0 : 0x20);
  o.push_back(static_cast<char>(first));
  // All but the last byte carry the continuation bit.
  for (std::size_t k = groups.size(); k-- > 0;) o.push_back(static_cast<char>(0x40 | groups[k] | (k > 0 ? 0x20 : 0)));
}

// A basic real with an explicit exponent: mantissa * 2^exponent.
void char_real(std::string& o, double r) {
  int exponent = 0;
  std::int64_t mantissa = 0;
  if (r != 0) {
    // Twelve bits after the point are ample for the driver's values.
    exponent = -12;
    mantissa = static_cast<std::int64_t>(std::llround(r * 4096.0));
    // Halves an even mantissa to shorten it, but never past exponent 0: 0.5 starts as 2048 * 2^-12
    // and ends as 1 * 2^-1, while 6 stays 6 * 2^0.
    while (mantissa != 0 && mantissa % 2 == 0 && exponent < 0) {
      mantissa /= 2;
      ++exponent;
    }
  }
  const bool negative = mantissa < 0;
  std::uint64_t m = static_cast<std::uint64_t>(negative ? -mantissa : mantissa);
  std::vector<int> groups;
  // The first byte has room for three bits here, not four, as 0x08 is taken by the flag that an
  // exponent follows. 0.5 becomes 0x49, then 0x51 for the exponent -1.
  while (m >= 8) {
    groups.push_back(static_cast<int>(m & 31));
    m >>= 5;
  }
  const int first = 0x40 | static_cast<int>(m) | (negative ? 0x10 : 0) | (groups.empty() ? 0 : 0x20) | 0x08;
  o.push_back(static_cast<char>(first));
  for (std::size_t k = groups.size(); k-- > 0;) o.push_back(static_cast<char>(0x40 | groups[k] | (k > 0 ? 0x20 : 0)));
  char_integer(o, exponent);
}

}  // namespace

CgmKit::CgmKit() = default;
CgmKit::~CgmKit() {
  // Standard output is not owned and stays open.
  if (out_ != nullptr && owns_) std::fclose(out_);
}

void CgmKit::write(std::string_view bytes) {
  // Encoded elements pass through here whatever the encoding, so this one switch is enough to hold
  // back a whole defaults block.
  if (in_defaults_) {
    defaults_.append(bytes);
    return;
  }
  if (out_ != nullptr) std::fwrite(bytes.data(), 1, bytes.size(), out_);
}

void CgmKit::element(int cls, int id, std::string_view keyword, std::vector<Param> params) {
  // Makes each method harmless before a metafile is begun and after it is ended.
  if (out_ == nullptr) return;
  if (encoding_ == kClearText) {
    std::string line(keyword);
    bool first = true;
    bool in_point = false;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Param& p = params[i];
      auto sep = [&] {
        if (!first) line += ' ';
        else line += ' ';
        first = false;
      };
      switch (p.kind) {
        case Param::kEnum:
          sep();
          line += p.text;
          break;
        case Param::kReal:
        case Param::kFloat:
          sep();
          line += clear_number(p.real);
          break;
        case Param::kString:
          sep();
          line += quoted(p.text);
          break;
        case Param::kVdc:
          // VDC come in pairs as points, except where an element takes one.
          if (p.per_row == 1) {
            if (!in_point) {
              sep();
              line += '(' + std::to_string(p.v[0]) + ',';
              in_point = true;
            } else {
              line += std::to_string(p.v[0]) + ')';
              in_point = false;
            }
          } else {
            sep();
            line += std::to_string(p.v[0]);
          }
          break;
        case Param::kCells:
          // Cell values are written one by one; bit width and row length have no effect in text.
          for (int v : p.cells) {
            sep();
            line += std::to_string(v);
          }
          break;
        default:
          for (std::int64_t v : p.v) {
            sep();
            line += std::to_string(v);
          }
          break;
      }
    }
    line += ";\n";
    write(line);
    return;
  }
  if (encoding_ == kCharacter) {
    // Point lists: the first point absolute, the others displacements.
    if (cls == 4 && (id == 1 || id == 3 || id == 7 || id == 8)) {
      std::int64_t last[2] = {0, 0};
      int coordinate = 0;
      bool first = true;
      for (Param& p : params) {
        // Edge flags of a polygon set stand between the points and are passed over, so they do not
        // disturb the x and y alternation.
        if (p.kind != Param::kVdc) continue;
        const std::int64_t v = p.v[0];
        // The difference is taken from the previous absolute value, which is why v is saved before
        // p.v[0] changes. Points (10,10) and (15,12) go out as 10 10 5 2.
        if (!first) p.v[0] = v - last[coordinate];
        last[coordinate] = v;
        if (++coordinate == 2) {
          coordinate = 0;
          first = false;
        }
      }
    }
    std::string o = char_opcode(cls, id);
    for (const Param& p : params) {
      switch (p.kind) {
        case Param::kString:
          o += "\x1bX";
          o += p.text;
          o += "\x1b\\";
          break;
        case Param::kReal:
        case Param::kFloat: char_real(o, p.real); break;
        case Param::kDirect: {
          // Interleaved bits of red, green and blue, 3 to a data byte.
          const int width = colour_bits_;
          std::uint64_t all = 0;
          int count = 0;
          std::string bytes;
          // Takes one bit of each component per round, highest first. With 8 bits per component a
          // colour fills four bytes: (255, 0, 0) gives 0x64 four times.
          for (int bit = width - 1; bit >= 0; --bit)
            for (std::size_t c = 0; c < 3 && c < p.v.size(); ++c) {
              all = (all << 1) | ((static_cast<std::uint64_t>(p.v[c]) >> bit) & 1u);
              if (++count == 6) {
                bytes.push_back(static_cast<char>(0x40 | static_cast<int>(all)));
                all = 0;
                count = 0;
              }
            }
          // Leftover bits are moved to the high end of the last six-bit group.
          if (count > 0) bytes.push_back(static_cast<char>(0x40 | static_cast<int>(all << (6 - count))));
          o += bytes;
          break;
        }
        case Param::kCells:
          for (int v : p.cells) char_integer(o, v);
          break;
        case Param::kVdc: char_integer(o, p.v[0]); break;
        default:
          for (std::int64_t v : p.v) char_integer(o, v);
          break;
      }
    }
    write(o);
    return;
  }
  // Binary.
  Bits b(scratch_);
  // The parameters are packed in full before anything is written, because the header that precedes
  // them states their length.
  for (const Param& p : params) {
    switch (p.kind) {
      case Param::kInt: b.put(twos(p.v[0], int_bits_), int_bits_); break;
      case Param::kIndex: b.put(twos(p.v[0], index_bits_), index_bits_); break;
      case Param::kEnum: b.put(twos(p.v[0], 16), 16); break;
      case Param::kVdc: b.put(twos(p.v[0], vdc_bits_), vdc_bits_); break;
      case Param::kColourIndex: b.put(twos(p.v[0], colour_index_bits_), colour_index_bits_); break;
      case Param::kDirect:
        for (std::int64_t v : p.v) b.put(twos(v, colour_bits_), colour_bits_);
        break;
      case Param::kReal: {
        // Fixed point: a signed whole part and a 16-bit fraction.
        const double f = std::floor(p.real);
        b.put(twos(static_cast<std::int64_t>(f), 16), 16);
        b.put(static_cast<std::uint64_t>(std::llround((p.real - f) * 65536.0)) & 0xffffu, 16);
        break;
      }
      case Param::kFloat: {
        const float f = static_cast<float>(p.real);
        std::uint32_t u = 0;
        // Copies the bit pattern of the float; put() then writes it high byte first whatever the
        // machine's byte order.
        std::memcpy(&u, &f, 4);
        b.put(u, 32);
        break;
      }
      case Param::kString: {
        const std::size_t n = p.text.size();
        // Up to 254 characters the length is a single byte; 255 in that place announces the long
        // form.
        if (n < 255) {
          b.put(n, 8);
        } else {
          b.put(255, 8);
          // Long strings: 15-bit lengths with a continuation flag.
          std::size_t left = n;
          std::size_t at = 0;
          while (true) {
            const std::size_t chunk = std::min<std::size_t>(left, 32767);
            // The high bit says another chunk follows: 40000 characters go out as 32767 with the
            // flag, then 7233 without it.
            b.put((left > chunk ? 0x8000u : 0u) | chunk, 16);
            for (std::size_t k = 0; k < chunk; ++k) b.put(static_cast<unsigned char>(p.text[at + k]), 8);
            at += chunk;
            left -= chunk;
            if (left == 0) break;
          }
          break;
        }
        for (char c : p.text) b.put(static_cast<unsigned char>(c), 8);
        break;
      }
      case Param::kCells:
        // Byte-sized cells are stored straight into the buffer, avoiding a put() for each cell of
        // an image.
        if (p.bits == 8) {
          // Bytes: each row starts on a 16-bit boundary.
          std::string& raw = b.bytes();
          const std::size_t row = p.per_row > 0 ? static_cast<std::size_t>(p.per_row) : p.cells.size();
          std::size_t at = raw.size();
          // Reserves for one padding byte per row plus slack, filled with zeros, so skipped
          // padding positions are already zero. The resize after the loop trims the excess.
          raw.resize(at + p.cells.size() + p.cells.size() / std::max<std::size_t>(row, 1) + 2, '\0');
          const int* in = p.cells.data();
          char* base = raw.data();
          for (std::size_t first = 0; first < p.cells.size(); first += row) {
            // With rows of 15 bytes, the first ends at 15 and the second starts at 16. Without a
            // row length the cells are packed continuously.
            if (p.per_row > 0 && at % 2) ++at;
            const std::size_t n = std::min(row, p.cells.size() - first);
            for (std::size_t k = 0; k < n; ++k) base[at + k] = static_cast<char>(in[first + k]);
            at += n;
          }
          raw.resize(at);
          break;
        }
        for (std::size_t k = 0; k < p.cells.size(); ++k) {
          // Other widths go through the bit packer, again starting each row on 16 bits when a row
          // length is given.
          if (p.per_row > 0 && k % static_cast<std::size_t>(p.per_row) == 0) b.align(16);
          b.put(twos(p.cells[k], p.bits), p.bits);
        }
        break;
      case Param::kPadRows: break;
    }
  }
  const std::string& data = b.take();
  char w[2];
  auto word = [&](unsigned v) {
    w[0] = static_cast<char>(v >> 8);
    w[1] = static_cast<char>(v & 0xff);
    write({w, 2});
  };
  // Class in the top four bits, element id in the next seven, length in the low five. A polyline
  // of two points in 32-bit VDC has 16 bytes of data and the header 0x4030.
  const unsigned head = (static_cast<unsigned>(cls) << 12) | (static_cast<unsigned>(id) << 5);
  // 31 in the length field is reserved to announce the long form, so the short form ends at 30
  // bytes.
  if (data.size() < 31) {
    word(head | static_cast<unsigned>(data.size()));
    write(data);
  } else {
    word(head | 31);
    // Partitions of at most 32766 bytes (an even count keeps the padding
    // at the very end), each after its own length word.
    std::size_t at = 0;
    while (true) {
      const std::size_t chunk = std::min<std::size_t>(data.size() - at, 32766);
      const bool more = at + chunk < data.size();
      word((more ? 0x8000u : 0u) | static_cast<unsigned>(chunk));
      write(std::string_view(data).substr(at, chunk));
      at += chunk;
      if (!more) break;
    }
  }
  // The padding byte keeps the next header on 16 bits and is not counted in the length.
  if (data.size() % 2) write(std::string_view("\0", 1));
}

int CgmKit::CGMBeginMetafile(std::string_view file, int encoding, int, std::string_view name, int, std::FILE* errors) {
  // A second begin closes the earlier file, but writes no end elements to it.
  if (out_ != nullptr && owns_) std::fclose(out_);
  out_ = nullptr;
  owns_ = false;
  // An unknown encoding falls back to binary.
  encoding_ = encoding == kCharacter || encoding == kClearText ? encoding : kBinary;
  // The sizes in force until precision elements change them; they must be reset, or the last
  // metafile's sizes would carry over.
  int_bits_ = vdc_bits_ = index_bits_ = 16;
  colour_bits_ = colour_index_bits_ = 8;
  direct_ = false;
  picture_open_ = false;
  // This exact name selects standard output, which is never closed here.
  if (file == "stdout") {
    out_ = stdout;
  } else {
    out_ = std::fopen(std::string(file).c_str(), encoding_ == kClearText ? "w" : "wb");
    owns_ = out_ != nullptr;
  }
  // With out_ null, later calls write nothing; the caller learns of the failure from -1 alone.
  if (out_ == nullptr) {
    if (errors != nullptr) std::fprintf(errors, "cannot create %.*s\n", static_cast<int>(file.size()), file.data());
    return -1;
  }
  element(0, 1, "BEGMF", {text_param(name)});
  return 0;
}

int CgmKit::CGMEndMetafile() {
  // A second end call does nothing.
  if (out_ == nullptr) return 0;
  // Closes a picture left open, so a caller need not call CGMEndPicture first.
  if (picture_open_) element(0, 5, "ENDPIC", {});
  picture_open_ = false;
  element(0, 2, "ENDMF", {});
  // Needed for standard output, which is not closed below.
  std::fflush(out_);
  if (owns_) std::fclose(out_);
  out_ = nullptr;
  owns_ = false;
  return 0;
}

int CgmKit::CGMMetafileVersion(int version) {
  element(1, 1, "MFVERSION", {integer(version)});
  return 0;
}

int CgmKit::CGMMetafileElementList() {
  // An empty list.
  if (encoding_ == kClearText) element(1, 11, "MFELEMLIST", {text_param("")});
  else element(1, 11, "MFELEMLIST", {integer(0)});
  return 0;
}

int CgmKit::CGMVdcType(int type) {
  element(1, 3, "VDCTYPE", {enumeration(type, type == 0 ? "INTEGER" : "REAL")});
  return 0;
}

int CgmKit::CGMIntPrecision(int a, int b) {
  if (encoding_ == kClearText) {
    element(1, 4, "INTEGERPREC", {integer(a), integer(b)});
  } else {
    // The element is itself encoded with the old size; the new one applies from the next element
    // on.
    element(1, 4, "INTEGERPREC", {integer(a)});
    int_bits_ = a;
  }
  return 0;
}

int CgmKit::CGMVDCIntPrecision(int a, int b) {
  if (encoding_ == kClearText) {
    element(3, 1, "VDCINTEGERPREC", {integer(a), integer(b)});
  } else {
    element(3, 1, "VDCINTEGERPREC", {integer(a)});
    // Takes effect at once even while the element is held for the defaults block, so a following
    // VDC extent uses the new size.
    vdc_bits_ = a;
  }
  return 0;
}

int CgmKit::CGMRealPrecision(double a, double b, double c, double d) {
  if (encoding_ == kClearText) {
    // In clear text the third argument is a digit count, and the fourth is not written.
    element(1, 5, "REALPREC", {real(a), real(b), integer(static_cast<std::int64_t>(c))});
  } else if (encoding_ == kCharacter) {
    element(1, 5, "REALPREC",
            {integer(static_cast<std::int64_t>(a)), integer(static_cast<std::int64_t>(b)),
             integer(static_cast<std::int64_t>(c)), integer(static_cast<std::int64_t>(d))});
  } else {
    // Binary: form (0 floating, 1 fixed), whole and fraction bits.
    element(1, 5, "REALPREC",
            {enumeration(static_cast<std::int64_t>(a), ""), integer(static_cast<std::int64_t>(b)),
             integer(static_cast<std::int64_t>(c))});
  }
  return 0;
}

int CgmKit::CGMIndexPrecision(int a, int b) {
  if (encoding_ == kClearText) {
    element(1, 6, "INDEXPREC", {integer(a), integer(b)});
  } else {
    element(1, 6, "INDEXPREC", {integer(a)});
    // Sets the width of later pattern, marker, line type, hatch and edge type numbers.
    index_bits_ = a;
  }
  return 0;
}

int CgmKit::CGMColourPrecision(int a) {
  element(1, 7, "COLRPREC", {integer(a)});
  // The argument means bits per component in binary and the highest component value in clear text.
  // Character encoding packs 8 bits per component whatever is passed.
  if (encoding_ == kBinary) colour_bits_ = a;
  else if (encoding_ == kCharacter) colour_bits_ = 8;
  else colour_max_ = a;
  return 0;
}

int CgmKit::CGMColourIndexPrecision(int a, int b) {
  if (encoding_ == kClearText) {
    // Clear text states just the upper bound, so the first argument is unused there.
    element(1, 8, "COLRINDEXPREC", {integer(b)});
  } else {
    element(1, 8, "COLRINDEXPREC", {integer(a)});
    colour_index_bits_ = a;
  }
  return 0;
}

int CgmKit::CGMMaxColourIndex(int i) {
  // Written with the colour index size, so the colour index precision must be set before it.
  element(1, 9, "MAXCOLRINDEX", {{Param::kColourIndex, {i}}});
  return 0;
}

int CgmKit::CGMColorValueExtent(int r0, int g0, int b0, int r1, int g1, int b1) {
  element(1, 10, "COLRVALUEEXT", {{Param::kDirect, {r0, g0, b0}}, {Param::kDirect, {r1, g1, b1}}});
  return 0;
}

int CgmKit::CGMBeginMetafileDef() {
  // Text needs no length in advance, so the block is an ordinary opening and closing element. The
  // other encodings collect its content until CGMEndMetafileDef.
  if (encoding_ == kClearText) {
    element(1, 12, "BEGMFDEFAULTS", {});
    return 0;
  }
  in_defaults_ = true;
  defaults_.clear();
  return 0;
}

int CgmKit::CGMEndMetafileDef() {
  if (encoding_ == kClearText) {
    element(1, 255, "ENDMFDEFAULTS", {});
    return 0;
  }
  // An end without a begin writes nothing.
  if (!in_defaults_) return 0;
  // Must be cleared before the writes below, which would otherwise go back into defaults_.
  in_defaults_ = false;
  if (encoding_ == kCharacter) {
    // The held elements go between the replacement's opening and its end.
    write(char_opcode(1, 12));
    write(defaults_);
    write(char_opcode(1, 255));
    return 0;
  }
  // Binary: the held elements are the replacement's parameter data.
  std::string o;
  // Built by hand because the data is already encoded. A block holding one 32-bit VDC precision is
  // six bytes long, so its header is 0x1186. Held elements are padded to even lengths, so no
  // padding follows.
  const unsigned head = (1u << 12) | (12u << 5);
  auto word = [&](unsigned w) {
    o.push_back(static_cast<char>(w >> 8));
    o.push_back(static_cast<char>(w & 0xff));
  };
  if (defaults_.size() < 31) {
    word(head | static_cast<unsigned>(defaults_.size()));
  } else {
    word(head | 31);
    word(static_cast<unsigned>(defaults_.size()));
  }
  o += defaults_;
  write(o);
  return 0;
}

int CgmKit::CGMBeginPicture(std::string_view name) {
  element(0, 3, "BEGPIC", {text_param(name)});
  // Lets either CGMEndPicture or CGMEndMetafile close the picture, but not both.
  picture_open_ = true;
  return 0;
}

int CgmKit::CGMScalingMode(int mode, double factor) {
  // The factor is a 32-bit float in binary, whatever real precision was declared.
  element(2, 1, "SCALEMODE", {enumeration(mode, mode == 1 ? "METRIC" : "ABSTRACT"), floating(factor)});
  return 0;
}

int CgmKit::CGMVDCExtent(int x1, int y1, int x2, int y2) {
  Param a = vdc(x1), b = vdc(y1), c = vdc(x2), d = vdc(y2);
  // Marks the four values as two corner points, so clear text writes them as bracketed pairs.
  for (Param* p : {&a, &b, &c, &d}) p->per_row = 1;
  element(2, 6, "VDCEXT", {a, b, c, d});
  return 0;
}

int CgmKit::CGMLineWidthSpecMode(int mode) {
  element(2, 3, "LINEWIDTHMODE", {enumeration(mode, mode == 0 ? "ABS" : "SCALED")});
  return 0;
}

int CgmKit::CGMColourSelectionMode(int mode) {
  // Read by colour_element to choose triple or index, and by CGMCellArray for the length of a row.
  direct_ = mode == 1;
  element(2, 2, "COLRMODE", {enumeration(mode, mode == 1 ? "DIRECT" : "INDEXED")});
  return 0;
}

int CgmKit::CGMBeginPictureBody() {
  element(0, 4, "BEGPICBODY", {});
  return 0;
}

int CgmKit::CGMEndPicture() {
  if (picture_open_) element(0, 5, "ENDPIC", {});
  picture_open_ = false;
  return 0;
}

int CgmKit::CGMTransparency(int on) {
  element(3, 4, "TRANSPARENCY", {enumeration(on != 0 ? 1 : 0, on_off(on))});
  return 0;
}

int CgmKit::CGMTextPrecision(int precision) {
  static const char* kNames[] = {"STRING", "CHAR", "STROKE"};
  // The clamp protects the name lookup; the number goes out as given.
  element(5, 11, "TEXTPREC", {enumeration(precision, kNames[std::clamp(precision, 0, 2)])});
  return 0;
}

int CgmKit::CGMLineWidth(int width) {
  element(5, 3, "LINEWIDTH", {vdc(width)});
  return 0;
}

int CgmKit::CGMColourTable(int start, int count, std::span<const int> rgb) {
  std::vector<Param> p{{Param::kColourIndex, {start}}};
  // Stops at the last complete triple, so a count larger than the data cannot read past its end.
  for (int k = 0; k < count && static_cast<std::size_t>(3 * k + 2) < rgb.size() + 0; ++k)
    p.push_back({Param::kDirect,
                 {rgb[3 * static_cast<std::size_t>(k)], rgb[3 * static_cast<std::size_t>(k) + 1],
                  rgb[3 * static_cast<std::size_t>(k) + 2]}});
  element(5, 34, "COLRTABLE", std::move(p));
  return 0;
}

int CgmKit::colour_element(int cls, int id, std::string_view keyword, std::span<const int> colour) {
  // Direct mode writes the first three values as RGB; otherwise the first value is taken as an
  // index. An empty colour writes nothing.
  if (direct_ && colour.size() >= 3) element(cls, id, keyword, {{Param::kDirect, {colour[0], colour[1], colour[2]}}});
  else if (!colour.empty()) element(cls, id, keyword, {{Param::kColourIndex, {colour[0]}}});
  return 0;
}

int CgmKit::CGMLineColour(std::span<const int> c) { return colour_element(5, 4, "LINECOLR", c); }
int CgmKit::CGMFillColour(std::span<const int> c) { return colour_element(5, 23, "FILLCOLR", c); }
int CgmKit::CGMTextColour(std::span<const int> c) { return colour_element(5, 14, "TEXTCOLR", c); }
int CgmKit::CGMMarkerColour(std::span<const int> c) { return colour_element(5, 8, "MARKERCOLR", c); }

namespace {
std::vector<Param> points(int n, std::span<const int> xs, std::span<const int> ys) {
  std::vector<Param> p;
  // The shortest of n and the two arrays decides, and a negative n gives no points.
  const std::size_t count = std::min({static_cast<std::size_t>(std::max(n, 0)), xs.size(), ys.size()});
  p.reserve(2 * count);
  for (std::size_t k = 0; k < count; ++k) {
    Param x = vdc(xs[k]), y = vdc(ys[k]);
    x.per_row = y.per_row = 1;
    p.push_back(x);
    p.push_back(y);
  }
  return p;
}
}  // namespace

int CgmKit::CGMPolyline(int n, std::span<const int> xs, std::span<const int> ys) {
  element(4, 1, "LINE", points(n, xs, ys));
  return 0;
}

int CgmKit::CGMPolygon(int n, std::span<const int> xs, std::span<const int> ys) {
  element(4, 7, "POLYGON", points(n, xs, ys));
  return 0;
}

int CgmKit::CGMPolygonSet(int n, std::span<const int> xs, std::span<const int> ys, std::span<const int> flags) {
  static const char* kFlags[] = {"INVIS", "VIS", "CLOSEINVIS", "CLOSEVIS"};
  std::vector<Param> p;
  const std::size_t count = std::min({static_cast<std::size_t>(std::max(n, 0)), xs.size(), ys.size(), flags.size()});
  for (std::size_t k = 0; k < count; ++k) {
    Param x = vdc(xs[k]), y = vdc(ys[k]);
    x.per_row = y.per_row = 1;
    p.push_back(x);
    p.push_back(y);
    // Each point is followed by its edge flag; 2 and 3 close the current ring, so the next point
    // starts a new one.
    p.push_back(enumeration(flags[k], kFlags[std::clamp(flags[k], 0, 3)]));
  }
  element(4, 8, "POLYGONSET", std::move(p));
  return 0;
}

int CgmKit::CGMFillIntStyle(int style) {
  static const char* kNames[] = {"HOLLOW", "SOLID", "PAT", "HATCH", "EMPTY"};
  // Numbers outside 0 to 4 are named SOLID in clear text, while the other encodings write them
  // unchanged.
  element(5, 22, "INTSTYLE", {enumeration(style, style >= 0 && style <= 4 ? kNames[style] : "SOLID")});
  return 0;
}

int CgmKit::CGMPatternTable(int idx, int nx, int ny, int precision, std::span<const int> cells) {
  Param list{Param::kCells};
  list.cells = cells;
  // No row length is set, so pattern rows follow one another without padding, unlike those of a
  // cell array.
  list.bits = encoding_ == kBinary ? precision : 8;
  element(5, 32, "PATTABLE", {index(idx), integer(nx), integer(ny), integer(precision), list});
  return 0;
}

int CgmKit::CGMPatternIndex(int idx) {
  element(5, 25, "PATINDEX", {index(idx)});
  return 0;
}

int CgmKit::CGMPatternSize(int hx, int hy, int wx, int wy) {
  // Two vectors, height then width, each as x and y; plain VDC, so clear text writes four separate
  // numbers.
  element(5, 33, "PATSIZE", {vdc(hx), vdc(hy), vdc(wx), vdc(wy)});
  return 0;
}

int CgmKit::CGMCharOrientation(int ux, int uy, int bx, int by) {
  element(5, 16, "CHARORI", {vdc(ux), vdc(uy), vdc(bx), vdc(by)});
  return 0;
}

int CgmKit::CGMCharHeight(int height) {
  element(5, 15, "CHARHEIGHT", {vdc(height)});
  return 0;
}

int CgmKit::CGMCharExpansionFactor(double f) {
  element(5, 12, "CHAREXPAN", {real(f)});
  return 0;
}

int CgmKit::CGMCharSpacing(double s) {
  element(5, 13, "CHARSPACE", {real(s)});
  return 0;
}

int CgmKit::CGMText(int x, int y, int final, std::string_view text) {
  Param px = vdc(x), py = vdc(y);
  px.per_row = py.per_row = 1;
  // A nonzero final says that the string is complete.
  element(4, 4, "TEXT", {px, py, enumeration(final, final != 0 ? "FINAL" : "NOTFINAL"), text_param(text)});
  return 0;
}

int CgmKit::CGMMarkerType(int type) {
  element(5, 6, "MARKERTYPE", {index(type)});
  return 0;
}

int CgmKit::CGMPolymarker(int n, std::span<const int> xs, std::span<const int> ys) {
  element(4, 3, "MARKER", points(n, xs, ys));
  return 0;
}

int CgmKit::CGMClipRectangle(int x1, int y1, int x2, int y2) {
  Param a = vdc(x1), b = vdc(y1), c = vdc(x2), d = vdc(y2);
  for (Param* p : {&a, &b, &c, &d}) p->per_row = 1;
  element(3, 5, "CLIPRECT", {a, b, c, d});
  return 0;
}

int CgmKit::CGMClipIndicator(int on) {
  // Any nonzero value is written as 1, so the number agrees with the keyword.
  element(3, 6, "CLIP", {enumeration(on != 0 ? 1 : 0, on_off(on))});
  return 0;
}

int CgmKit::CGMLineType(int type) {
  element(5, 2, "LINETYPE", {index(type)});
  return 0;
}

int CgmKit::CGMHatchIndex(int i) {
  element(5, 24, "HATCHINDEX", {index(i)});
  return 0;
}

int CgmKit::CGMEdgeType(int type) {
  element(5, 27, "EDGETYPE", {index(type)});
  return 0;
}

int CgmKit::CGMEdgeVisbility(int on) {
  element(5, 30, "EDGEVIS", {enumeration(on != 0 ? 1 : 0, on_off(on))});
  return 0;
}

int CgmKit::CGMCellArray(int px, int py, int qx, int qy, int rx, int ry, int nx, int ny, int precision,
                         std::span<const int> cells) {
  std::vector<Param> p;
  // Three corners: P and Q are opposite each other, and R ends the first row, which runs from P to
  // R.
  for (int v : {px, py, qx, qy, rx, ry}) {
    Param c = vdc(v);
    c.per_row = 1;
    p.push_back(c);
  }
  p.push_back(integer(nx));
  p.push_back(integer(ny));
  p.push_back(integer(precision));
  if (encoding_ == kBinary) p.push_back(enumeration(1, ""));  // packed cells
  Param list{Param::kCells};
  list.cells = cells;
  list.bits = encoding_ == kBinary ? precision : 8;
  // Counted in values, not cells: 5 RGB cells make a row of 15, which binary pads to 16 bytes
  // before the next row.
  list.per_row = nx * (direct_ ? 3 : 1);
  p.push_back(std::move(list));
  element(4, 9, "CELLARRAY", std::move(p));
  return 0;
}

int CgmKit::CGMEscape(int id, std::string_view text) {
  // The id is written with the current integer precision, followed by the text as a data string.
  element(6, 1, "ESCAPE", {integer(id), text_param(text)});
  return 0;
}

}  // namespace vp
