// Decoder of the character encoding (ISO 8632-2): opcodes of one or two
// bytes, basic integers and reals, bitstreams of direct colours and packed
// colour lists, point lists of displacements and strings between ESC X and
// ESC \. The record buffer holds the decoded bytes of one record (the
// substitution characters already undone).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

constexpr int kEsc = 27;
constexpr std::int64_t kMagnitudeLimit = std::int64_t{1} << 50;

bool is_data(int b) { return (b & 0x40) != 0; }
bool is_opcode(int b) { return (b & 0x60) == 0x20; }

// The byte at the (byte-aligned) bit position, refilling the record first.
int peek_byte(CgmContext& ctx, int& byte) {
  if (ctx.cbpont >= ctx.buffer_bits) {
    const int st = refill_record(ctx);
    if (st != 0) return st;
    if (ctx.buffer_bits <= 0) return -24;
  }
  byte = static_cast<int>(get_bits(ctx.record_buffer, ctx.cbpont, 8));
  return 0;
}

float to_float(double v) {
  if (!(v == v)) return 0.0f;
  return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// One basic integer: 1 read, 0 when the byte is no data byte (nothing is
// consumed at the first byte; a value cut by a non-data byte is dropped).
int basic_integer(CgmContext& ctx, std::int64_t& value) {
  int b = 0;
  int st = peek_byte(ctx, b);
  if (st != 0) return st;
  if (!is_data(b)) return 0;
  ctx.cbpont += 8;
  const bool negative = (b & 0x10) != 0;
  std::int64_t magnitude = b & 0x0f;
  bool more = (b & 0x20) != 0;
  while (more) {
    st = peek_byte(ctx, b);
    if (st != 0) return st;
    if (!is_data(b)) return 0;
    ctx.cbpont += 8;
    if (magnitude < kMagnitudeLimit) magnitude = magnitude * 32 + (b & 0x1f);
    more = (b & 0x20) != 0;
  }
  value = negative ? -magnitude : magnitude;
  return 1;
}

// One basic real; exp_flag 0 allows an exponent in the value.
int basic_real(CgmContext& ctx, int exp_flag, int default_exp, double& value) {
  int b = 0;
  int st = peek_byte(ctx, b);
  if (st != 0) return st;
  if (!is_data(b)) return 0;
  ctx.cbpont += 8;
  const bool negative = (b & 0x10) != 0;
  bool more = (b & 0x20) != 0;
  bool exponent_follows = false;
  double mantissa = 0;
  if (exp_flag == 0) {
    exponent_follows = (b & 0x08) != 0;
    mantissa = b & 0x07;
  } else {
    mantissa = b & 0x0f;
  }
  while (more) {
    st = peek_byte(ctx, b);
    if (st != 0) return st;
    if (!is_data(b)) break;
    ctx.cbpont += 8;
    mantissa = mantissa * 32 + (b & 0x1f);
    more = (b & 0x20) != 0;
  }
  std::int64_t exponent = default_exp;
  if (exponent_follows) {
    std::int64_t e = 0;
    st = basic_integer(ctx, e);
    if (st < 0) return st;
    if (st == 1) {
      if (e < -1024 || e > 1024) return -25;
      exponent = e;
    }
  }
  value = std::ldexp(negative ? -mantissa : mantissa, static_cast<int>(exponent));
  return 1;
}

// Three components of one direct colour, width bits each, taken as
// interleaved red, green and blue bits.
int direct_colour(CgmContext& ctx, int width, double rgb[3]) {
  std::uint32_t c[3] = {0, 0, 0};
  for (int pass = 0; pass < width; ++pass) {
    std::uint32_t bits = 0;
    const int got = char_read_bits(ctx, 3, bits);
    if (got < 0) return got;
    if (got < 3) return 0;
    for (int k = 0; k < 3; ++k) c[k] = (c[k] << 1) | ((bits >> (2 - k)) & 1u);
  }
  for (int k = 0; k < 3; ++k) rgb[k] = c[k];
  return 1;
}

bool vdc_real(const CgmContext& ctx) { return ctx.vdc_is_real; }

int read_coordinates(CgmContext& ctx, int count, double* out) {
  if (vdc_real(ctx)) return char_read_reals(ctx, count, ctx.vdc_exp_flag, ctx.vdc_default_exp, out);
  return char_read_integers(ctx, count, out);
}

// Incremental point lists. After the first, absolute point of a list a "P"
// byte may introduce a bitstream of codes, one per coordinate, two per
// point, each a displacement from the previous point in steps of 2^level
// (level 0..3) VDC units (for real VDC, units of the default exponent):
//   00 -> 0, 01 -> -1, 10 -> +1;
//   j + 1 ones, a zero, j - 1 extra bits (most significant first) and a
//   sign bit (1 negative), for j = 1, 2, 3 ...: magnitude 2^(j-1) + 1 +
//   the extra bits (2; 3..4; 5..8; 9..16; 17..32 ...).
// Magnitudes 20 to 24 are control codes: +20 doubles the step, -20 halves
// it, -24 ends the list, the others change nothing; a magnitude from 25 up
// stands for a displacement 5 less, so that every displacement has a code.
// The list starts at the level of the first DOMAIN RING value.
constexpr int kMaxCodeClass = 31;

// One code: 1 read (value set), 0 when the bitstream ends, or a status.
int incremental_code(CgmContext& ctx, std::int64_t& value) {
  std::uint32_t bit = 0;
  int got = char_read_bits(ctx, 1, bit);
  if (got <= 0) return got;
  const std::uint32_t first = bit;
  got = char_read_bits(ctx, 1, bit);
  if (got <= 0) return got;
  if (first == 0) {
    value = bit == 0 ? 0 : -1;
    return 1;
  }
  if (bit == 0) {
    value = 1;
    return 1;
  }
  // Two ones so far: count the further ones up to the zero.
  int j = 1;
  for (;;) {
    got = char_read_bits(ctx, 1, bit);
    if (got <= 0) return got;
    if (bit == 0) break;
    if (++j > kMaxCodeClass) return 0;  // no such code: the list ends
  }
  std::uint32_t extra = 0;
  if (j > 1) {
    got = char_read_bits(ctx, j - 1, extra);
    if (got < 0) return got;
    if (got < j - 1) return 0;
  }
  got = char_read_bits(ctx, 1, bit);
  if (got <= 0) return got;
  const std::int64_t magnitude = (std::int64_t{1} << (j - 1)) + 1 + extra;
  value = bit ? -magnitude : magnitude;
  return 1;
}

// The next displacement in VDC units: 1 read, 0 at the end of the list.
int incremental_displacement(CgmContext& ctx, double& d) {
  while (!ctx.incremental_end) {
    std::int64_t v = 0;
    const int st = incremental_code(ctx, v);
    if (st < 0) return st;
    if (st == 0) break;
    const std::int64_t m = v < 0 ? -v : v;
    if (m >= 20 && m <= 24) {
      if (v == 20) ctx.incremental_level = std::min(ctx.incremental_level + 1, 3);
      else if (v == -20) ctx.incremental_level = std::max(ctx.incremental_level - 1, 0);
      else if (v == -24) break;
      continue;
    }
    const std::int64_t moved = m >= 25 ? (v < 0 ? v + 5 : v - 5) : v;
    const double unit = ctx.vdc_is_real ? std::ldexp(1.0, ctx.vdc_default_exp) : 1.0;
    d = static_cast<double>(moved) * static_cast<double>(1 << ctx.incremental_level) * unit;
    return 1;
  }
  // The end code or the end of the data: what follows starts on a byte.
  ctx.incremental_end = true;
  char_align_byte(ctx);
  return 0;
}

int point_list(CgmContext& ctx, int count, float* values) {
  int got = 0;
  if (ctx.first_point_piece) {
    ctx.incremental_word = 0;
    ctx.incremental_end = false;
    ctx.incremental_level = std::clamp(ctx.domain_ring[0], 0, 3);
  }
  while (got + 2 <= count) {
    double p[2];
    if (ctx.incremental_word != 0 && !ctx.first_point_piece) {
      int st = incremental_displacement(ctx, p[0]);
      if (st > 0) st = incremental_displacement(ctx, p[1]);
      if (st < 0) return st;
      if (st == 0) break;
      p[0] += ctx.last_point[0];
      p[1] += ctx.last_point[1];
    } else {
      const int n = read_coordinates(ctx, 2, p);
      if (n < 0) return n;
      if (n < 2) break;
      if (ctx.first_point_piece && got == 0) {
        ctx.first_point_piece = false;
        int b = 0;
        const int st = peek_byte(ctx, b);
        if (st == 0 && (b & 0x7f) == 80) {
          ctx.cbpont += 8;
          // The first bits of the codes, when they are not all zero, say
          // that codes follow.
          if (peek_byte(ctx, b) == 0 && is_data(b)) ctx.incremental_word = b & 0x3f;
        }
      } else {
        p[0] += ctx.last_point[0];
        p[1] += ctx.last_point[1];
      }
    }
    ctx.first_point_piece = false;
    ctx.last_point[0] = p[0];
    ctx.last_point[1] = p[1];
    values[got++] = to_float(p[0]);
    values[got++] = to_float(p[1]);
  }
  return got;
}

int colour_list(CgmContext& ctx, int count, float* values) {
  if (ctx.colour_list_start) {
    std::int64_t mode = 0;
    const int st = basic_integer(ctx, mode);
    if (st < 0) return st;
    if (st == 1) ctx.colour_list_mode = static_cast<int>(std::clamp<std::int64_t>(mode, 0, 3));
    ctx.colour_list_start = 0;
  }
  const int width = std::clamp(ctx.cell_width, 1, 32);
  const bool direct = ctx.colour_mode == 1;
  const int comps = direct ? 3 : 1;
  const int mode = ctx.colour_list_mode;
  int stored = 0;
  while (stored + comps + 1 <= count) {
    double run = 1;
    double colour[3] = {0, 0, 0};
    int st = 0;
    if (!direct) {
      if (mode == 0 || mode == 2) {
        std::int64_t index = 0;
        st = basic_integer(ctx, index);
        colour[0] = static_cast<double>(index);
      } else {
        std::uint32_t index = 0;
        const int got = char_read_bits(ctx, width, index);
        st = got < 0 ? got : (got == width ? 1 : 0);
        colour[0] = index;
        if (st == 1 && mode >= 3) char_align_byte(ctx);
      }
    } else {
      st = direct_colour(ctx, width, colour);
      if (st == 1 && mode != 1) char_align_byte(ctx);
    }
    if (st < 0) return st;
    if (st == 0) break;
    if ((!direct && mode >= 2) || (direct && mode >= 3)) {
      std::int64_t n = 0;
      st = basic_integer(ctx, n);
      if (st < 0) return st;
      if (st == 0) break;
      run = static_cast<double>(n);
    }
    values[stored++] = to_float(run);
    for (int k = 0; k < comps; ++k) values[stored++] = to_float(colour[k]);
  }
  return stored;
}

}  // namespace

void char_default_precisions(CgmContext& ctx) {
  for (Precisions* p : {&ctx.prec, &ctx.defaults.prec}) {
    p->width[kColourComp] = 6;
    p->width[kColourIndex] = 10;
    p->width[kIndex] = 10;
    p->width[kInteger] = 10;
    p->vdc_int = 20;
  }
  for (int k = 0; k < 3; ++k) {
    ctx.cve_min[k] = 0;
    ctx.cve_max[k] = 63;
  }
  ctx.real_exp_flag = ctx.vdc_exp_flag = 1;
  ctx.real_default_exp = ctx.vdc_default_exp = -10;
  ctx.real_limits[0] = ctx.vdc_limits[0] = 10;
  ctx.real_limits[1] = ctx.vdc_limits[1] = -10;
  ctx.domain_ring[0] = 0;
  ctx.domain_ring[1] = 1;
}

void char_reset(CgmContext& ctx) {
  // First byte and class; the class 4 single-byte opcodes are 2/0 .. 2/10.
  static constexpr int kRows[20][2] = {{0x30, 0}, {0x31, 1}, {0x32, 2}, {0x33, 3}, {0x20, 4}, {0x21, 4}, {0x22, 4},
                                       {0x23, 4}, {0x24, 4}, {0x25, 4}, {0x26, 4}, {0x27, 4}, {0x28, 4}, {0x29, 4},
                                       {0x2a, 4}, {0x34, 4}, {0x35, 5}, {0x36, 5}, {0x37, 6}, {0x38, 8}};
  for (std::size_t r = 0; r < 20; ++r) ctx.char_opcodes[r] = {kRows[r][0], kRows[r][1]};
  ctx.cbpont = ctx.buffer_bits;
  ctx.string_open = false;
  ctx.string_pending = -1;
  ctx.colour_list_start = 0;
  ctx.colour_list_mode = 0;
  ctx.first_point_piece = false;
  ctx.last_point[0] = ctx.last_point[1] = 0;
  ctx.incremental_word = 0;
  ctx.incremental_level = 0;
  ctx.incremental_end = false;
}

void char_align_byte(CgmContext& ctx) { ctx.cbpont = (ctx.cbpont + 7) / 8 * 8; }

int char_read_bits(CgmContext& ctx, int bits, std::uint32_t& value) {
  std::uint64_t v = 0;
  int taken = 0;
  while (taken < bits) {
    std::int64_t in_byte = ctx.cbpont % 8;
    if (in_byte == 0) {
      int b = 0;
      const int st = peek_byte(ctx, b);
      if (st != 0) return st;
      if (!is_data(b)) break;
      ctx.cbpont += 2;
      in_byte = 2;
    }
    const int take = static_cast<int>(std::min<std::int64_t>(bits - taken, 8 - in_byte));
    v = (v << take) | get_bits(ctx.record_buffer, ctx.cbpont, take);
    ctx.cbpont += take;
    taken += take;
  }
  value = static_cast<std::uint32_t>(v);
  return taken;
}

int char_read_integers(CgmContext& ctx, int count, double* values) {
  for (int k = 0; k < count; ++k) {
    std::int64_t v = 0;
    const int st = basic_integer(ctx, v);
    if (st < 0) return st;
    if (st == 0) return k;
    values[k] = static_cast<double>(v);
  }
  return count;
}

int char_read_reals(CgmContext& ctx, int count, int exp_flag, int default_exp, double* values) {
  for (int k = 0; k < count; ++k) {
    const int st = basic_real(ctx, exp_flag, default_exp, values[k]);
    if (st < 0) return st;
    if (st == 0) return k;
  }
  return count;
}

int char_read_parameters(CgmContext& ctx, int type, int count, float* values) {
  if (count <= 0) return 0;
  // A colour list, and the incremental codes of a point list, go on inside
  // their bitstream from one piece to the next.
  const bool in_codes =
      type == kPointList && ctx.incremental_word != 0 && !ctx.incremental_end && !ctx.first_point_piece;
  if (ctx.cbpont % 8 && type != kCellList && !in_codes) char_align_byte(ctx);
  double chunk[256];
  auto deliver = [&](auto reader) {
    int total = 0;
    while (total < count) {
      const int want = std::min(count - total, 256);
      const int got = reader(want);
      if (got < 0) return got;
      for (int k = 0; k < got; ++k) values[total + k] = to_float(chunk[k]);
      total += got;
      if (got < want) break;
    }
    return total;
  };
  switch (type) {
    case kColourIndex:
    case kIndex:
    case kEnum:
    case kInteger:
    case kName: return deliver([&](int n) { return char_read_integers(ctx, n, chunk); });
    case kVdc:
    case kPoint: return deliver([&](int n) { return read_coordinates(ctx, n, chunk); });
    case kReal:
    case kFloat:
      return deliver([&](int n) { return char_read_reals(ctx, n, ctx.real_exp_flag, ctx.real_default_exp, chunk); });
    case kColourComp: {
      const int width = std::clamp(ctx.prec.width[kColourComp], 1, 32);
      int got = 0;
      while (got + 3 <= count) {
        double rgb[3];
        const int st = direct_colour(ctx, width, rgb);
        if (st < 0) return st;
        if (st == 0) break;
        char_align_byte(ctx);
        for (int k = 0; k < 3; ++k) values[got++] = to_float(rgb[k]);
      }
      return got;
    }
    case kPointList: return point_list(ctx, count, values);
    case kCellList: return colour_list(ctx, count, values);
    default: return 0;
  }
}

void char_read_opcode(CgmContext& ctx, int& status) {
  status = 0;
  char_align_byte(ctx);
  int b = 0;
  status = peek_byte(ctx, b);
  if (status != 0) return;
  ctx.cbpont += 8;
  b &= 0x7f;
  const auto row = std::find_if(ctx.char_opcodes.begin(), ctx.char_opcodes.end(),
                                [b](const std::array<int, 2>& r) { return r[0] == b; });
  if (row == ctx.char_opcodes.end() || (*row)[1] == 8) {
    status = -2;
    return;
  }
  ctx.cdopcl = (*row)[1];
  if (b >= 0x20 && b <= 0x2a) {
    ctx.cdopid = b - 0x20 + 1;
    return;
  }
  int s = 0;
  status = peek_byte(ctx, s);
  if (status != 0) return;
  s &= 0x7f;
  if (!is_opcode(s)) {
    status = -2;
    return;
  }
  ctx.cbpont += 8;
  int id = -1;
  switch (b) {
    case 0x31:
      id = s - 31;
      if (id == 13) id = 255;
      else if (id > 13) id -= 1;
      break;
    case 0x34: id = s - 20; break;
    case 0x35:
      if (s <= 0x27) id = s - 31;
      else if (s <= 0x2f) id = s - 3;
      else if (s <= 0x3b) id = s - 39;
      break;
    case 0x36:
      if (s <= 0x2c) id = s - 11;
      else if (s <= 0x2f) id = s;
      else if (s <= 0x32) id = s - 14;
      break;
    case 0x37:
      if (s == 0x20) {
        ctx.cdopcl = 6;
        id = 1;
      } else if (s == 0x21 || s == 0x22) {
        ctx.cdopcl = 7;
        id = s - 0x20;
      } else if (s == 0x30) {
        ctx.cdopcl = 7;
        id = 3;
      }
      break;
    default: id = s - 31; break;
  }
  if (id < 0) {
    ctx.cdopcl = -1;
    status = -2;
    return;
  }
  ctx.cdopid = id;
}

void char_read_string(CgmContext& ctx, int limit, int& length, std::int32_t* cells, int& status) {
  length = 0;
  status = 0;
  int b = 0;
  if (!ctx.string_open) {
    char_align_byte(ctx);
    status = peek_byte(ctx, b);
    if (status != 0) return;
    if (b != kEsc) return;
    // Escape pairs up to ESC X open the string.
    for (;;) {
      status = peek_byte(ctx, b);
      if (status != 0) return;
      if (b != kEsc) return;
      ctx.cbpont += 8;
      int c = 0;
      status = peek_byte(ctx, c);
      if (status != 0) return;
      ctx.cbpont += 8;
      if (c == 'X') break;
    }
    ctx.string_open = true;
    ctx.string_pending = -1;
  }
  auto put = [&](int c) {
    if (cells) cells[length] = static_cast<signed char>(c);
    ++length;
  };
  while (length < limit) {
    if (ctx.string_pending >= 0) {
      put(ctx.string_pending);
      ctx.string_pending = -1;
      continue;
    }
    status = peek_byte(ctx, b);
    if (status != 0) {
      ctx.string_open = false;
      return;
    }
    ctx.cbpont += 8;
    if (b == kEsc) {
      int c = 0;
      status = peek_byte(ctx, c);
      if (status != 0) {
        ctx.string_open = false;
        return;
      }
      ctx.cbpont += 8;
      if (c == '\\') {
        ctx.string_open = false;
        status = 1;
        return;
      }
      put(b);
      ctx.string_pending = c;
      continue;
    }
    put(b);
  }
  status = 2;
}

void char_skip_element(CgmContext& ctx, int& status) {
  status = 0;
  char_align_byte(ctx);
  bool in_string = false;
  for (;;) {
    int b = 0;
    const int st = peek_byte(ctx, b);
    // The end of the input after the last element is met by the next
    // header read.
    if (st != 0) {
      status = st == -24 ? 0 : st;
      return;
    }
    if (!in_string && is_opcode(b & 0x7f)) return;
    ctx.cbpont += 8;
    if (b == kEsc) {
      int c = 0;
      const int s2 = peek_byte(ctx, c);
      if (s2 != 0) {
        status = s2 == -24 ? 0 : s2;
        return;
      }
      ctx.cbpont += 8;
      if (c == 'X') in_string = true;
      else if (c == '\\') in_string = false;
    }
  }
}

}  // namespace vp::cgm
