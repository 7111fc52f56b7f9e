#include "voklib/capture_files.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/byteorder.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/unitfile.hpp"
#include "voklib/page_state.hpp"

namespace vok {

namespace {

constexpr float kEmpty = 9.99e9f;

// Header positions by version: the extent, the scales (0: none), the drawing
// state and the graphics environment block.
struct Layout {
  int scales, state, block;
};
Layout layout_of(int version) {
  if (version >= 4) return {60, 64, 104};
  if (version == 3) return {52, 56, 96};
  return {0, 52, 92};
}

CpCommon::Channel* channel(int chan) {
  if (chan < 1 || chan > kCaptureChannels) return nullptr;
  CpCommon::Channel& c = cpcmn.channels[static_cast<std::size_t>(chan - 1)];
  return c.unit != 0 ? &c : nullptr;
}

bool current_open() { return channel(cpcmn.current) != nullptr; }

// The name in 128 upper-case characters, with ".GRA" unless it ends in it;
// false when it would not fit.
bool normalise(vm::CFStr name, std::string& out) {
  std::string n(name.view().substr(0, std::min<std::size_t>(name.view().size(), 128)));
  if (name.trimmed().size() > 128) return false;
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  char ext[128];
  vm::EEXTSN(vm::CFStr(n), ext);
  if (vm::CFStr(ext).trimmed() != ".GRA") n += ".GRA";
  if (n.size() > 128) return false;
  out = n;
  return true;
}

// Reads the first three units; the version 1 to 5, 0 for an unknown version
// of a capture file, -1 when the file is no capture file.
int header_version(int unit, int& status) {
  char head[6];
  vm::MREAD(unit, 1, 3, head, status);
  if (status != 0 || std::memcmp(head, "CAPT", 4) != 0) return -1;
  if (head[4] == '0' && head[5] >= '1' && head[5] <= '5') return head[5] - '0';
  return 0;
}

int open_checked(vm::CFStr name, const int& access, int& unit, int& version) {
  std::string n;
  unit = 0;
  if (!normalise(name, n)) return -1;
  int st = 0;
  vm::MOPEN(unit, vm::CFStr(n), access, st);
  if (st != 0) return -1;
  version = header_version(unit, st);
  if (version < 0) {
    vm::MCLOSE(unit);
    unit = 0;
    return -2;
  }
  return 0;
}

void read_reals(int unit, int pos, float* out, int n, int& status) {
  vm::MREAD(unit, pos, 2 * n, out, status);
  if (status == 0) vm::SWR4BN(out, n);
}

void write_reals(int unit, int pos, const float* in, int n, int& status) {
  std::vector<float> be(in, in + n);
  vm::SWR4NB(be.data(), n);
  vm::MWRITE(unit, pos, 2 * n, be.data(), status);
}

void write_unit(int unit, int value, int& status) {
  std::int16_t u = static_cast<std::int16_t>(value);
  vm::SWI2NB(&u, 1);
  vm::MWRITE(unit, 0, 1, &u, status);
}

float real_of(std::span<const std::int32_t> v, int i) {
  return i >= 1 && static_cast<std::size_t>(i) <= v.size() ? std::bit_cast<float>(v[static_cast<std::size_t>(i - 1)])
                                                           : 0.0f;
}

void lower_by(float x, float y, const float (&limits)[4]) {
  float cx = 0, cy = 0;
  CPCLIP(x, y, limits, cx, cy);
  cpcmn.extent[0] = std::min(cpcmn.extent[0], cx);
  cpcmn.extent[1] = std::min(cpcmn.extent[1], cy);
}
void raise_by(float x, float y, const float (&limits)[4]) {
  float cx = 0, cy = 0;
  CPCLIP(x, y, limits, cx, cy);
  cpcmn.extent[2] = std::max(cpcmn.extent[2], cx);
  cpcmn.extent[3] = std::max(cpcmn.extent[3], cy);
}
void extend_by(float x, float y, const float (&limits)[4]) {
  lower_by(x, y, limits);
  raise_by(x, y, limits);
}

void write_record(int unit, int opcode, int nint, int nreal, std::span<std::int32_t> values, int& status) {
  if (nint > 0 || nreal > 0) {
    std::int16_t head[3] = {static_cast<std::int16_t>(opcode), static_cast<std::int16_t>(nint),
                            static_cast<std::int16_t>(nreal)};
    vm::SWI2NB(head, 3);
    vm::MWRITE(unit, 0, 3, head, status);
    if (status != 0) return;
    const int n = std::min<int>(nint + nreal, static_cast<int>(values.size()));
    // In place and back, so that the caller's array is unchanged.
    vm::SWI4NB(values.data(), n);
    vm::MWRITE(unit, 0, 2 * n, values.data(), status);
    vm::SWI4BN(values.data(), n);
  } else {
    write_unit(unit, -opcode, status);
  }
}

}  // namespace

void CPCLIP(const float& x, const float& y, const float (&limits)[4], float& xout, float& yout) {
  xout = std::min(std::max(x, limits[0]), limits[2]);
  yout = std::min(std::max(y, limits[1]), limits[3]);
}

void CPOPEN(int& chan, vm::CFStr name, const int& access, std::span<float, kCaptureStateReals> state,
            std::span<float, kCaptureBlockReals> block, int& status) {
  chan = 0;
  std::string n;
  const bool named = normalise(name, n);
  int free = 0;
  for (int i = 1; i <= kCaptureChannels && free == 0; ++i)
    if (cpcmn.channels[static_cast<std::size_t>(i - 1)].unit == 0) free = i;
  if (free == 0) {
    vm::MESRTN("CPOPEN");
    vm::FATAL("No free channels.");
  }
  int unit = 0;
  if (named) vm::MOPEN(unit, vm::CFStr(n), access, status);
  if (!named || status != 0) {
    status = -1;
    return;
  }
  const int version = header_version(unit, status);
  if (version < 0) {
    vm::MCLOSE(unit);
    status = -2;
    return;
  }
  if (version == 0) {
    vm::MESRTN("CPOPEN");
    vm::NONFTL("Unrecognized graphics file version.");
    vm::MCLOSE(unit);
    status = -3;
    return;
  }
  const Layout at = layout_of(version);
  auto refuse = [&](int st) {
    vm::MCLOSE(unit);
    status = st;
  };
  read_reals(unit, at.state, state.data(), kCaptureStateReals, status);
  if (status != 0) return refuse(status);
  read_reals(unit, at.block, block.data(), 2, status);
  if (status != 0) return refuse(status);
  // The block's second real is its length; the block holds at most 220.
  const float len = block[1];
  if (!(len >= 2.0f && len < static_cast<float>(kCaptureBlockReals + 1))) return refuse(-3);
  const int count = static_cast<int>(len);
  if (count > 2) read_reals(unit, 0, block.data() + 2, count - 2, status);
  if (status != 0) return refuse(status);
  cpcmn.channels[static_cast<std::size_t>(free - 1)] = {unit, version, access};
  chan = free;
}

void CPREAD(const int& chan, int& opcode, int& nint, int& nreal, std::span<std::int32_t> values, int& status) {
  opcode = -1;
  nint = 0;
  nreal = 0;
  const CpCommon::Channel* c = channel(chan);
  if (c == nullptr) {
    status = -2;
    return;
  }
  int units = 0;
  if (c->version == 1) {
    std::int16_t head[4];
    vm::MREAD(c->unit, 0, 4, head, status);
    if (status != 0) return;
    vm::SWI2BN(head, 4);
    units = head[0];
    if (head[2] < 0 || head[3] < 0 || units < 0 || units % 2 != 0 || 2 * (head[2] + head[3]) > units ||
        static_cast<std::size_t>(units / 2) > values.size()) {
      status = -4;
      return;
    }
    opcode = head[1];
    nint = head[2];
    nreal = head[3];
  } else {
    std::int16_t u = 0;
    vm::MREAD(c->unit, 0, 1, &u, status);
    if (status != 0) return;
    vm::SWI2BN(&u, 1);
    if (u <= 0) {
      opcode = -u;
      return;
    }
    std::int16_t counts[2];
    vm::MREAD(c->unit, 0, 2, counts, status);
    if (status != 0) return;
    vm::SWI2BN(counts, 2);
    if (counts[0] < 0 || counts[1] < 0 || static_cast<std::size_t>(counts[0] + counts[1]) > values.size()) {
      status = -4;
      return;
    }
    opcode = u;
    nint = counts[0];
    nreal = counts[1];
    units = 2 * (nint + nreal);
  }
  if (units > 0) vm::MREAD(c->unit, 0, units, values.data(), status);
  if (status != 0) {
    opcode = -1;
    return;
  }
  // Integers and reals are both 32-bit words in big-endian order.
  vm::SWI4BN(values.data(), nint + nreal);
}

void CPPOS(const int& chan, int& pos, int& status) {
  const CpCommon::Channel* c = channel(chan);
  pos = 0;
  status = -2;
  if (c == nullptr) return;
  vm::MPOS(c->unit, pos);
  status = 0;
}

void CPREW(const int& chan, const int& pos, int& status) {
  const CpCommon::Channel* c = channel(chan);
  status = -2;
  if (c == nullptr) return;
  char two[4];
  vm::MREAD(c->unit, pos - 2, 2, two, status);
}

void CPCLOS(const int& chan) {
  if (chan > 0) {
    CpCommon::Channel* c = channel(chan);
    if (c == nullptr) return;
    vm::MCLOSE(c->unit);
    *c = {};
    return;
  }
  if (chan != 0 || !current_open()) return;
  CpCommon::Channel* c = channel(cpcmn.current);
  int st = 0;
  const std::int16_t zeros[4] = {0, 0, 0, 0};
  vm::MWRITE(c->unit, 0, 4, zeros, st);
  write_reals(c->unit, 44, cpcmn.extent.data(), 4, st);
  write_reals(c->unit, 52, cpcmn.extent.data(), 4, st);
  const float scales[2] = {static_cast<float>(VALPGE(6)), static_cast<float>(VALPGE(4))};
  write_reals(c->unit, 60, scales, 2, st);
  // The capture transformation hook is empty here: six zero reals.
  const double six[6] = {0, 0, 0, 0, 0, 0};
  vm::MWRITE(c->unit, 80, 24, six, st);
  vm::MCLOSE(c->unit);
  if (cpcmn.drawn == 0) {
    const std::string n(std::string_view(cpcmn.name.data(), cpcmn.name.size()));
    CPDELE(vm::CFStr(n), st);
  }
  *c = {};
  cpcmn.current = -1;
  cpcmn.drawn = 0;
  cpcmn.name.fill(' ');
}

void CPWRIT(const int& opcode, const int& nint, const int& nreal, std::span<std::int32_t> values,
            const float (&limits)[4], int& status) {
  status = 0;
  int hold = 0;
  if (!current_open() || PLTQHL(hold) == 1) return;
  if (nint < 0 || nreal < 0 || static_cast<std::size_t>(nint) + static_cast<std::size_t>(nreal) > values.size()) {
    status = -2;
    return;
  }
  const int unit = channel(cpcmn.current)->unit;
  auto v = [&](int i) { return real_of(values, i); };
  if (opcode == -9999) {
    lower_by(v(1), v(2), limits);
    raise_by(v(3), v(4), limits);
    cpcmn.drawn = 1;
    return;
  }
  if (cpcmn.drawn == 0) {
    if (opcode == 926) {
      lower_by(v(4), v(5), limits);
      raise_by(v(6), v(7), limits);
      cpcmn.drawn = 1;
    } else if (opcode == 110) {
      cpcmn.skip_seen = 1;
      return;
    } else if (opcode == 2 && cpcmn.skip_seen == 1) {
      cpcmn.pending_move = {v(1), v(2)};
      cpcmn.move_pending = 1;
      cpcmn.skip_seen = 0;
      return;
    } else if (cpcmn.move_pending == 1) {
      // Leading pen-up moves collapse into the last one.
      const float x = cpcmn.pending_move[0], y = cpcmn.pending_move[1];
      extend_by(x, y, limits);
      write_unit(unit, -110, status);
      if (status != 0) return;
      std::array<std::int32_t, 2> xy = {std::bit_cast<std::int32_t>(x), std::bit_cast<std::int32_t>(y)};
      write_record(unit, 2, 0, 2, xy, status);
      if (status != 0) return;
      cpcmn.move_pending = 0;
      cpcmn.drawn = 1;
    }
  }
  write_record(unit, opcode, nint, nreal, values, status);
  switch (opcode) {
    case 1:
    case 2:
    case 921: extend_by(v(1), v(2), limits); break;
    case 27: extend_by(v(2), v(3), limits); break;
    case 914: extend_by(v(4), v(5), limits); break;
    case 932:
      lower_by(v(1), v(2), limits);
      raise_by(v(3), v(4), limits);
      break;
    case 3:
    case 7:
    case 900: {
      const int k = nreal / 2;
      for (int i = 1; i <= k; ++i) extend_by(v(i), v(k + i), limits);
      break;
    }
    default: return;
  }
  cpcmn.drawn = 1;
}

void CPCHN(int& chan) { chan = cpcmn.current; }

void CPBNDC(float& xmin, float& ymin, float& xmax, float& ymax) {
  if (!current_open()) {
    xmin = ymin = kEmpty;
    xmax = ymax = -kEmpty;
    return;
  }
  xmin = cpcmn.extent[0];
  ymin = cpcmn.extent[1];
  xmax = cpcmn.extent[2];
  ymax = cpcmn.extent[3];
}

void CPBNDN(const float& xmin, const float& ymin, const float& xmax, const float& ymax) {
  if (current_open()) cpcmn.extent = {xmin, ymin, xmax, ymax};
}

void CPEXIS(vm::CFStr name, int& status) {
  int unit = 0, version = 0;
  status = open_checked(name, 1, unit, version);
  if (status == 0) vm::MCLOSE(unit);
}

void CPBNDR(vm::CFStr name, float& xmin, float& ymin, float& xmax, float& ymax, float (&scales)[2], int& status) {
  int unit = 0, version = 0;
  status = open_checked(name, 1, unit, version);
  if (status != 0) return;
  float box[4] = {0, 0, 0, 0};
  int st = 0;
  read_reals(unit, 44, box, 4, st);
  scales[0] = scales[1] = 1.0f;
  if (st == 0 && version >= 3) read_reals(unit, layout_of(version).scales, scales, 2, st);
  vm::MCLOSE(unit);
  if (st != 0) {
    status = -3;
    return;
  }
  xmin = box[0];
  ymin = box[1];
  xmax = box[2];
  ymax = box[3];
}

void CPDELE(vm::CFStr name, int& status) {
  int unit = 0, version = 0;
  status = open_checked(name, 1, unit, version);
  if (status != 0) return;
  vm::MCLOSE(unit);
  std::string n;
  normalise(name, n);
  int st = 0;
  vm::MDELET(vm::CFStr(n), st);
  if (st != 0) status = -3;
}

int capture_version(int chan) {
  const CpCommon::Channel* c = channel(chan);
  return c ? c->version : 0;
}

int cpopenC(int* chan, const char* name, int access, float* state, float* block) {
  int c = 0, st = -1;
  std::array<float, kCaptureStateReals> s{};
  std::array<float, kCaptureBlockReals> b{};
  CPOPEN(c, vm::CFStr(std::string_view(name ? name : "")), access, s, b, st);
  if (chan) *chan = c;
  if (state) std::copy(s.begin(), s.end(), state);
  if (block) std::copy(b.begin(), b.end(), block);
  return st;
}

void cpclosC(int chan) { CPCLOS(chan); }

int cpreadC(int chan, int* opcode, int* nint, int* nreal, std::int32_t* values, int capacity) {
  int op = -1, ni = 0, nr = 0, st = -2;
  CPREAD(chan, op, ni, nr,
         std::span<std::int32_t>(values, values ? static_cast<std::size_t>(std::max(capacity, 0)) : 0), st);
  if (opcode) *opcode = op;
  if (nint) *nint = ni;
  if (nreal) *nreal = nr;
  return st;
}

int cpwritC(int opcode, int nint, int nreal, std::int32_t* values, const float* limits) {
  float l[4] = {0, 0, 0, 0};
  if (limits) std::copy(limits, limits + 4, l);
  int st = 0;
  const std::size_t n = values ? static_cast<std::size_t>(std::max(nint, 0) + std::max(nreal, 0)) : 0;
  CPWRIT(opcode, nint, nreal, std::span<std::int32_t>(values, n), l, st);
  return st;
}

int cpposC(int chan, int* pos) {
  int p = 0, st = 0;
  CPPOS(chan, p, st);
  if (pos) *pos = p;
  return st;
}

int cprewC(int chan, int pos) {
  int st = 0;
  CPREW(chan, pos, st);
  return st;
}

}  // namespace vok
