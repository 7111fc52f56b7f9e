// Decoder of the binary encoding (ISO 8632-3): element headers with their
// long form and partitions, parameter fields at the declared precisions,
// strings and the skipping of unread parameter data.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Takes w (1..32) bits from the record buffer, refilling it as needed.
int buffer_take(CgmContext& ctx, int w, std::uint32_t& value) {
  std::uint64_t v = 0;
  int need = w;
  while (need > 0) {
    if (ctx.cbpont >= ctx.buffer_bits) {
      const int st = refill_record(ctx);
      if (st != 0) return st;
      if (ctx.buffer_bits == 0) return -24;
    }
    const int avail = static_cast<int>(std::min<std::int64_t>(ctx.buffer_bits - ctx.cbpont, need));
    const std::uint32_t part = get_bits(ctx.record_buffer, ctx.cbpont, avail);
    v = (v << avail) | part;
    ctx.cbpont += avail;
    need -= avail;
  }
  value = static_cast<std::uint32_t>(v);
  return 0;
}

int read_partition_word(CgmContext& ctx) {
  std::uint32_t word = 0;
  const int st = buffer_take(ctx, 16, word);
  if (st != 0) return st;
  ctx.more_partitions = (word & 0x8000u) != 0;
  const std::int64_t len = word & 0x7fffu;
  ctx.element_bits = len * 8;
  ctx.element_bytes += len;
  if (ctx.in_mdr) ctx.mdr_bits -= len * 8 + 16;
  return 0;
}

std::int32_t sign_extend(std::uint32_t v, int w) {
  if (w < 32 && (v & (1u << (w - 1)))) v |= ~((1u << w) - 1);
  return static_cast<std::int32_t>(v);
}

int width_of(const CgmContext& ctx, int type) {
  switch (type) {
    case kColourIndex: return ctx.prec.width[kColourIndex];
    case kColourComp: return ctx.prec.width[kColourComp];
    case kIndex: return ctx.prec.width[kIndex];
    case kEnum: return 16;
    case kInteger: return ctx.prec.width[kInteger];
    case kReal: return ctx.prec.real_whole;
    case kOctet:
    case kStrLen: return 8;
    case kVdc:
    case kPoint: return ctx.prec.vdc_int;
    case kContFlag: return 1;
    case kLongLen: return 15;
    case kCellComp: return ctx.cell_width;
    case kVdcFixed: return ctx.prec.vdc_whole;
    case kName: return ctx.prec.width[kName];
    default: return 16;
  }
}

bool is_signed(int type) {
  return type == kIndex || type == kEnum || type == kInteger || type == kVdc || type == kPoint || type == kName;
}

}  // namespace

void binary_default_precisions(Precisions& p) {
  p.width.fill(16);
  p.width[kColourIndex] = 8;
  p.width[kColourComp] = 8;
  p.width[kIndex] = 16;
  p.width[kInteger] = 16;
  p.width[kName] = 16;
  p.real_exp = 9;
  p.real_frac = 23;
  p.real_whole = 16;
  p.vdc_exp = 9;
  p.vdc_frac = 23;
  p.vdc_whole = 16;
  p.real_is_floating = false;
  p.vdc_real_is_floating = false;
  p.vdc_int = 16;
}

void binary_reset(CgmContext& ctx) {
  ctx.cbpont = ctx.buffer_bits;
  ctx.more_partitions = false;
  ctx.element_bits = 0;
  ctx.element_bytes = 0;
  ctx.string_open = false;
  ctx.string_left = 0;
  ctx.string_continues = false;
}

std::int64_t binary_bits_left(const CgmContext& ctx) { return ctx.element_bits; }

void binary_read_header(CgmContext& ctx, int& status) {
  status = 0;
  ctx.string_open = false;
  ctx.string_left = 0;
  ctx.string_continues = false;
  if (ctx.more_partitions) {
    status = read_partition_word(ctx);
    return;
  }
  std::uint32_t pad = 0;
  const std::int64_t align = (16 - ctx.cbpont % 16) % 16;
  if (ctx.cbpont < ctx.buffer_bits && align) {
    status = buffer_take(ctx, static_cast<int>(align), pad);
    if (status != 0) return;
  }
  std::uint32_t word = 0;
  status = buffer_take(ctx, 16, word);
  if (status != 0) return;
  ctx.cdopcl = static_cast<int>(word >> 12);
  ctx.cdopid = static_cast<int>((word >> 5) & 127);
  const std::int64_t len = word & 31;
  if (ctx.in_mdr) ctx.mdr_bits -= align + 16;
  ctx.element_bytes = 0;
  if (len < 31) {
    ctx.more_partitions = false;
    ctx.element_bits = len * 8;
    ctx.element_bytes = len;
    if (ctx.in_mdr) ctx.mdr_bits -= len * 8;
    return;
  }
  status = read_partition_word(ctx);
}

int binary_read_fields(CgmContext& ctx, int width, int n, std::uint32_t* values) {
  int got = 0;
  for (; got < n; ++got) {
    std::uint64_t v = 0;
    int need = width;
    while (need > 0) {
      if (ctx.element_bits <= 0) {
        if (!ctx.more_partitions) return got;
        const int st = read_partition_word(ctx);
        if (st != 0) return st;
        continue;
      }
      const int take = static_cast<int>(std::min<std::int64_t>(ctx.element_bits, need));
      std::uint32_t part = 0;
      const int st = buffer_take(ctx, take, part);
      if (st != 0) return st;
      ctx.element_bits -= take;
      v = (v << take) | part;
      need -= take;
    }
    values[got] = static_cast<std::uint32_t>(v);
  }
  return got;
}

int binary_read_floats(CgmContext& ctx, int type, int count, float* values) {
  const int frac = (type == kVdcFloat) ? ctx.prec.vdc_frac : ctx.prec.real_frac;
  if (count <= 0) return 0;
  if (frac == 23) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(count));
    const int got = binary_read_fields(ctx, 32, count, words.data());
    if (got <= 0) return got;
    for (int k = 0; k < got; ++k) {
      const std::uint32_t w = words[static_cast<std::size_t>(k)];
      const std::uint32_t e = (w >> 23) & 0xff, f = w & 0x7fffff;
      if (e == 0xff && f != 0) return -25;
      if (e == 0 && w != 0) {
        // Negative zero is a zero, not an underflow.
        if (w == 0x80000000u) {
          values[k] = 0.0f;
          continue;
        }
        return -42;
      }
      float x;
      std::memcpy(&x, &w, 4);
      values[k] = x;
    }
    return got;
  }
  int stored = 0;
  for (; stored < count; ++stored) {
    std::uint32_t hw[2];
    const int got = binary_read_fields(ctx, 32, 2, hw);
    if (got < 0) return got;
    if (got < 2) return stored;
    const std::uint64_t bits = (static_cast<std::uint64_t>(hw[0]) << 32) | hw[1];
    const std::uint64_t e = (bits >> 52) & 0x7ff, f = bits & 0xfffffffffffffULL;
    if (e == 0x7ff && f != 0) return -25;
    if (e == 0 && (bits & 0x7fffffffffffffffULL) != 0) return -42;
    double d;
    std::memcpy(&d, &bits, 8);
    // Held to the range of a single.
    if (e == 0) d = 0.0;
    if (d > 3.4028234663852886e38) d = 3.4028234663852886e38;
    if (d < -3.4028234663852886e38) d = -3.4028234663852886e38;
    values[stored] = static_cast<float>(d);
  }
  return stored;
}

int binary_read_parameters(CgmContext& ctx, int type, int count, float* values) {
  if (type == kPointList) type = kPoint;
  if ((type == kVdc || type == kPoint) && ctx.vdc_is_real) {
    if (ctx.prec.vdc_real_is_floating) return binary_read_floats(ctx, kVdcFloat, count, values);
    type = kVdcFixed;
  }
  if (type == kCellList) {
    const int comps = (ctx.colour_mode == 1) ? 3 : 1;
    int stored = 0;
    while (count - stored >= comps + 1) {
      float run = 1.0f;
      if (ctx.cell_runs) {
        std::uint32_t r = 0;
        const int got = binary_read_fields(ctx, ctx.prec.width[kInteger], 1, &r);
        if (got < 0) return got;
        if (got == 0) break;
        run = static_cast<float>(sign_extend(r, ctx.prec.width[kInteger]));
      }
      std::uint32_t c[3] = {0, 0, 0};
      const int got = binary_read_fields(ctx, ctx.cell_width, comps, c);
      if (got < 0) return got;
      if (got < comps) break;
      values[stored++] = run;
      for (int k = 0; k < comps; ++k) values[stored++] = static_cast<float>(c[k]);
    }
    return stored;
  }
  if (type == kFloat || (type == kReal && ctx.prec.real_is_floating))
    return binary_read_floats(ctx, kFloat, count, values);
  const int w = width_of(ctx, type);
  if (w < 1 || w > 32) return -51;
  const int fields = (type == kReal || type == kVdcFixed) ? 2 : 1;
  int stored = 0;
  for (; stored < count; ++stored) {
    std::uint32_t f[2] = {0, 0};
    const int got = binary_read_fields(ctx, w, fields, f);
    if (got < 0) return got;
    if (got < fields) break;
    if (fields == 2) {
      const double divisor = (w >= 32) ? 4294967296.0 : static_cast<double>(1ULL << w);
      values[stored] = static_cast<float>(sign_extend(f[0], w) + static_cast<double>(f[1]) / divisor);
    } else if (is_signed(type)) {
      values[stored] = static_cast<float>(sign_extend(f[0], w));
    } else {
      values[stored] = static_cast<float>(f[0]);
    }
  }
  return stored;
}

void binary_read_string(CgmContext& ctx, int limit, int& length, std::int32_t* cells, int& status) {
  length = 0;
  status = 0;
  if (!ctx.string_open) {
    std::uint32_t len = 0;
    const int got = binary_read_fields(ctx, 8, 1, &len);
    if (got != 1) {
      status = got;
      return;
    }
    ctx.string_continues = false;
    if (len == 255) {
      std::uint32_t head = 0;
      const int g = binary_read_fields(ctx, 16, 1, &head);
      if (g != 1) {
        status = g < 0 ? g : -36;
        return;
      }
      ctx.string_continues = (head & 0x8000u) != 0;
      len = head & 0x7fffu;
    }
    ctx.string_left = len;
  }
  while (length < limit) {
    if (ctx.string_left == 0) {
      if (!ctx.string_continues) break;
      // The next chunk of a long string: its flag and length.
      std::uint32_t head = 0;
      const int g = binary_read_fields(ctx, 16, 1, &head);
      if (g != 1) {
        status = g < 0 ? g : -36;
        ctx.string_open = false;
        return;
      }
      ctx.string_continues = (head & 0x8000u) != 0;
      ctx.string_left = head & 0x7fffu;
      continue;
    }
    // The chunk must fit in what the element has left.
    if (!ctx.more_partitions && ctx.string_left * 8 > binary_bits_left(ctx)) {
      status = -36;
      ctx.string_open = false;
      ctx.string_left = 0;
      ctx.string_continues = false;
      return;
    }
    const std::int64_t n = std::min<std::int64_t>(ctx.string_left, limit - length);
    for (std::int64_t k = 0; k < n; ++k) {
      std::uint32_t c = 0;
      const int g = binary_read_fields(ctx, 8, 1, &c);
      if (g != 1) {
        status = g < 0 ? g : -36;
        ctx.string_open = false;
        ctx.string_left = 0;
        return;
      }
      if (cells) cells[length] = static_cast<std::int32_t>(c);
      ++length;
      --ctx.string_left;
    }
  }
  ctx.string_open = ctx.string_left > 0 || ctx.string_continues;
  status = ctx.string_open ? 2 : 1;
}

void binary_skip_element(CgmContext& ctx, int& status) {
  status = 0;
  ctx.cell_width = 8;
  while (ctx.element_bits >= 8) {
    const int w = ctx.element_bits >= 32 ? 32 : 8;
    std::uint32_t v = 0;
    const int st = buffer_take(ctx, w, v);
    if (st != 0) {
      status = st;
      return;
    }
    ctx.element_bits -= w;
  }
}

int read_parameters(CgmContext& ctx, int type, int count, float* values) {
  switch (ctx.encoding) {
    case 1: return binary_read_parameters(ctx, type, count, values);
    case 2: return char_read_parameters(ctx, type, count, values);
    case 3: return text_read_parameters(ctx, type, count, values);
    default: return -32;
  }
}

void read_string(CgmContext& ctx, int limit, int& length, std::int32_t* cells, int& status) {
  switch (ctx.encoding) {
    case 1: binary_read_string(ctx, limit, length, cells, status); return;
    case 2: char_read_string(ctx, limit, length, cells, status); return;
    case 3: text_read_string(ctx, limit, length, cells, status); return;
    default: length = 0; status = -32;
  }
}

void skip_string(CgmContext& ctx, int& status) {
  status = 0;
  if (!ctx.string_open) return;
  int length = 0;
  do {
    read_string(ctx, 280000, length, nullptr, status);
  } while (status == 2);
  if (status > 0) status = 0;
}

void copy_string_piece(char* dest, std::size_t dest_size, int first, int count, const std::int32_t* cells) {
  if (dest_size == 0) return;
  std::size_t out = 0;
  for (int k = 0; k < count && out + 1 < dest_size; ++k) dest[out++] = static_cast<char>(cells[first - 1 + k]);
  dest[out] = '\0';
}

}  // namespace vp::cgm
