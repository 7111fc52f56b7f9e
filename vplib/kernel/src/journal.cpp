// The display-list journal: every journalled routine writes its record
// through PSCAP into the current capture file; nested calls are suppressed.
// Also the capture file's creation and the saving of the whole environment.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/byteorder.hpp"
#include "vmbase/unitfile.hpp"
#include "vplib/kernel.hpp"
#include "kernel_internal.hpp"
#include "voklib/capture_files.hpp"
#include "voklib/capture_state.hpp"
#include "voklib/page_state.hpp"

namespace vp {

namespace {
constexpr int kJournalWords = 10000;
constexpr int kExtentOnly = -9999;
}  // namespace

void PSCAP(int opcode, int nint, std::span<const std::int32_t> ivals, int nreal, std::span<const float> rvals) {
  IglSta& s = iglsta;
  if (s.capture_on != 0 && s.capture_open == 0) {
    kernel_error(307, 21);
    return;
  }
  int chan = 0;
  vok::CPCHN(chan);
  const int canvas = VALCAN(2);
  if (s.journal_owner != 0 && opcode != kExtentOnly) return;
  if (s.capture_on == 0 || canvas != 1 || chan <= 0) return;
  nint = std::clamp(nint, 0, static_cast<int>(ivals.size()));
  nreal = std::clamp(nreal, 0, static_cast<int>(rvals.size()));
  if (nint + nreal > kJournalWords) return;
  std::vector<std::int32_t> buffer;
  buffer.reserve(static_cast<std::size_t>(nint + nreal));
  buffer.insert(buffer.end(), ivals.begin(), ivals.begin() + nint);
  for (int i = 0; i < nreal; ++i) buffer.push_back(std::bit_cast<std::int32_t>(rvals[static_cast<std::size_t>(i)]));
  // The page's box bounds the file's extent. A page whose size is not set
  // up yet (the device's size, taken at its first set-up) is the device's
  // surface in page units: a box of no area would clamp every point of the
  // drawing to the origin.
  double width = vok::VALPGE(2), height = vok::VALPGE(3);
  if (!(width > 0) || !(height > 0)) {
    const double factor = vok::VALPGE(4) > 0 ? vok::VALPGE(4) : 1.0;
    width = VALOF(23) * factor;
    height = VALOF(25) * factor;
  }
  const float extent[4] = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  int status = 0;
  vok::CPWRIT(opcode, nint, nreal, buffer, extent, status);
  if (opcode != kExtentOnly) s.journal_owner = opcode;
}

JournalScope::~JournalScope() {
  if (iglsta.journal_owner == opcode) iglsta.journal_owner = 0;
}

void journal(int opcode, std::span<const std::int32_t> ivals, std::span<const float> rvals) {
  PSCAP(opcode, static_cast<int>(ivals.size()), ivals, static_cast<int>(rvals.size()), rvals);
}

// ---- saving the environment ----

namespace {

constexpr float kEndMarker = -9999.0f;

float real(int v) { return static_cast<float>(v); }

}  // namespace

void save_block(int f, float kind, const std::vector<float>& values, int n, std::span<float> a) {
  n = std::min<int>(n, static_cast<int>(a.size()));
  if (n < 1) {
    kernel_error(f, 1);
    return;
  }
  a[0] = kind;
  const int len = static_cast<int>(values.size()) + 3;
  for (int i = 3; i < len; ++i) {
    if (n <= i) {
      kernel_error(f, 1);
      return;
    }
    a[static_cast<std::size_t>(i - 1)] = values[static_cast<std::size_t>(i - 3)];
  }
  if (n < len) {
    kernel_error(f, 1);
    return;
  }
  a[1] = real(len);
  a[static_cast<std::size_t>(len - 1)] = kEndMarker;
}

namespace {

void push_colour(std::vector<float>& v, const Colour& c) {
  for (int w : c) v.push_back(real(w));
}

}  // namespace

void SVEGRA(int n, std::span<float> a) {
  const IglSta& s = iglsta;
  std::vector<float> v{s.grain, real(s.clip_on), real(s.dash_pattern), s.angle_factor, real(s.relative_mode)};
  push_colour(v, s.line_colour);
  push_colour(v, s.marker_colour);
  v.push_back(real(s.marker_font));
  v.push_back(s.marker_size[0]);
  v.push_back(s.marker_angle);
  v.insert(v.end(), 8, 0.0f);
  v.push_back(real(s.device_panels));
  push_colour(v, s.shade_colour);
  v.push_back(s.marker_size[0]);
  v.push_back(s.marker_size[1]);
  v.push_back(real(s.fill_tile));
  v.push_back(real(s.tile_outline));
  v.push_back(s.tile_size[0]);
  v.push_back(s.tile_size[1]);
  push_colour(v, s.tile_background);
  v.push_back(s.pen_widths[1]);
  v.push_back(s.pen_widths[0]);
  v.push_back(s.pen_cap);
  v.push_back(s.pen_join);
  save_block(162, 2.0f, v, n, a);
}

void SVETRN(int n, std::span<float> a) {
  journal(163, {}, {});
  JournalScope scope(163);
  const IglSta& s = iglsta;
  const Matrix& k = s.ctm;
  const std::vector<float> v{s.pivot[0], s.pivot[1], k[0], k[2], k[4], k[1], k[3], k[5]};
  save_block(163, 3.0f, v, n, a);
}

void SVEALL(int nmax, std::span<float> a) {
  const int aside = IERRNM(1);
  nmax = std::min<int>(nmax, static_cast<int>(a.size()));
  if (nmax < 3) {
    kernel_error(162, 1);
    return;
  }
  a[0] = 1.0f;
  int k = 3;
  auto at = [&](int i) { return a.subspan(static_cast<std::size_t>(i - 1)); };
  auto step = [&](void (*save)(int, std::span<float>)) {
    save(nmax - k, at(k));
    if (iglsta.error_number != 0) return false;
    k += static_cast<int>(a[static_cast<std::size_t>(k)]);
    return k <= nmax;
  };
  if (!step(SVEGRA) || !step(SVETRN) || !step(SVETXT)) return;
  a[1] = real(k);
  a[static_cast<std::size_t>(k - 1)] = kEndMarker;
  iglsta.error_number = aside;
}

// ---- the capture file ----

namespace {

void put_be32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t u) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (24 - 8 * i));
}

void put_real(std::vector<unsigned char>& b, std::size_t unit, float v) {
  put_be32(b, 2 * (unit - 1), std::bit_cast<std::uint32_t>(v));
}

bool ends_in_gra(std::string_view n) {
  if (n.size() < 4) return false;
  std::string tail(n.substr(n.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".GRA";
}

}  // namespace

int capture_create(std::string_view name) {
  std::string file(name);
  while (!file.empty() && file.back() == ' ') file.pop_back();
  if (file.empty()) return -1;
  if (!ends_in_gra(file)) file += ".GRA";
  if (file.size() > 128) return -1;
  vok::CpCommon& cp = vok::cpcmn;
  int chan = 0;
  for (int i = 1; i <= vok::kCaptureChannels && chan == 0; ++i)
    if (cp.channels[static_cast<std::size_t>(i - 1)].unit == 0) chan = i;
  if (chan == 0) return -2;
  if (cp.current >= 1 && cp.current <= vok::kCaptureChannels &&
      cp.channels[static_cast<std::size_t>(cp.current - 1)].unit != 0)
    return -3;  // one capture file is written at a time

  // The whole environment, saved with capture still off.
  const int on = iglsta.capture_on;
  iglsta.capture_on = 0;
  std::array<float, vok::kCaptureBlockReals> env{};
  SVEALL(vok::kCaptureBlockReals, env);
  iglsta.capture_on = on;
  const int block = static_cast<int>(env[1]);
  if (block < 2 || block > vok::kCaptureBlockReals) return -4;

  // Header: "CAPT05", the empty extent twice, the scales, the drawing state
  // (placement: x scale, x-axis angle, x offset, y-axis angle, y scale,
  // y offset, pivot), six zero doubles, then the environment block.
  std::vector<unsigned char> head(2 * (103 + 2 * static_cast<std::size_t>(block)), 0);
  std::memcpy(head.data(), "CAPT05", 6);
  constexpr float kEmpty = 9.99e9f;
  const float empty[4] = {kEmpty, kEmpty, -kEmpty, -kEmpty};
  for (int i = 0; i < 4; ++i) {
    put_real(head, 44 + 2 * static_cast<std::size_t>(i), empty[i]);
    put_real(head, 52 + 2 * static_cast<std::size_t>(i), empty[i]);
  }
  put_real(head, 60, 1.0f);
  put_real(head, 62, 1.0f);
  const Matrix& k = iglsta.ctm;
  const float placement[8] = {std::hypot(k[0], k[1]),
                              std::atan2(k[1], k[0]),
                              k[4],
                              std::atan2(-k[2], k[3]) + 0.0f,
                              std::hypot(k[2], k[3]),
                              k[5],
                              iglsta.pivot[0],
                              iglsta.pivot[1]};
  for (int i = 0; i < 8; ++i) put_real(head, 64 + 2 * static_cast<std::size_t>(i), placement[i]);
  for (int i = 0; i < block; ++i)
    put_real(head, 104 + 2 * static_cast<std::size_t>(i), env[static_cast<std::size_t>(i)]);

  int st = 0;
  vm::MDELET(vm::CFStr(file), st);
  int unit = 0;
  vm::MOPEN(unit, vm::CFStr(file), 2, st);
  if (st != 0) return -1;
  vm::MWRITE(unit, 1, static_cast<int>(head.size() / 2), head.data(), st);
  if (st != 0) {
    vm::MCLOSE(unit);
    return -1;
  }
  cp.channels[static_cast<std::size_t>(chan - 1)] = {unit, 5, 2};
  cp.current = chan;
  cp.extent = {kEmpty, kEmpty, -kEmpty, -kEmpty};
  cp.pending_move = {0.0f, 0.0f};
  cp.drawn = cp.move_pending = cp.skip_seen = 0;
  cp.name.fill(' ');
  std::copy(file.begin(), file.end(), cp.name.begin());
  iglsta.capture_on = 1;
  iglsta.capture_open = 1;
  return 0;
}

void capture_close() {
  vok::CPCLOS(0);
  iglsta.capture_on = 0;
  iglsta.capture_open = 0;
}

}  // namespace vp
