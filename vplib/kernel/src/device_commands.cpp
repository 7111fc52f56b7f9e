// Commands that talk to the device: selecting it by model and variant,
// device controls, the line rate, the device name, escapes, embedded
// pictures and fill tiles.
#include <algorithm>
#include <array>
#include <vector>

#include "voklib/capture_files.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"
#include "vplib/tektronix.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

struct DeviceEntry {
  int model;
  int variant;
  int device;
};

// The device table, searched in order; the first match wins.
std::vector<DeviceEntry> build_table() {
  std::vector<DeviceEntry> t;
  auto add = [&](int device, int model, std::initializer_list<int> variants) {
    for (int v : variants) t.push_back({model, v, device});
  };
  add(0, 0, {1, 2});
  for (int m : {4006, 4010}) add(1, m, {1});
  for (int m : {4012, 4013}) add(1, m, {1, 2});
  for (int m : {4014, 4015, 4051, 4052}) add(1, m, {1});
  for (int m : {4014, 4015}) add(2, m, {2});
  add(2, 4016, {1, 2});
  add(2, 4054, {1});
  add(3, 4662, {1, 5});
  add(4, 4663, {1, 5, 9, 13});
  add(5, 4025, {1, 5, 9, 13});
  add(6, 4027, {1, 2});
  add(7, 4114, {1, 5});
  for (int m : {4112, 4113}) add(8, m, {1, 5});
  add(9, 4105, {1});
  add(10, 4111, {1, 2});
  add(11, 4510, {1, 5});
  for (int m : {4107, 4109, 4205, 4207, 4208, 4209}) add(12, m, {1});
  add(13, 1001, {1});
  for (int m : {3179, 3279}) add(14, m, {1});
  add(14, 5279, {1, 5});
  add(14, 5379, {1, 2, 5, 6});
  add(15, 240, {1});
  add(16, 4125, {1, 2, 3, 4, 5, 6, 7, 8});
  for (int m : {4224, 4225, 4235, 4236, 4237, 4324, 4325, 4335, 4336, 4337}) add(16, m, {1, 2});
  add(17, 4115, {1, 2, 3, 4, 5, 6, 7, 8});
  add(18, 461, {1});
  add(100, 9999, {1, 2, 3, 4, 5, 6, 0});
  add(102, 1039, {1, 2, 5, 6});
  add(103, 8500, {1});
  add(104, 400, {1});
  add(105, 719, {1});
  add(106, 1040, {1});
  add(107, 1041, {1, 2, 3, 4, 5, 6, 7, 8});
  add(108, 1042, {1});
  add(109, 1042, {1});
  return t;
}

const std::vector<DeviceEntry>& device_table() {
  static const std::vector<DeviceEntry> t = build_table();
  return t;
}

std::vector<double> reals(std::initializer_list<double> v) { return v; }

}  // namespace

void NEWDEV(int& model, int variant) {
  IglSta& s = iglsta;
  int v = variant;
  if (v < 100) {
    wsfields.variant_below_100 = 1;
  } else {
    wsfields.variant_below_100 = 0;
    v -= 100;
  }
  int candidate = -1;
  for (const DeviceEntry& e : device_table()) {
    if (e.model == model && e.variant == v) {
      candidate = e.device;
      break;
    }
  }
  if (candidate < 0) {
    int found = 0;
    UTDLOD(model, v, found);
    if (found != 0) candidate = 101;
  }
  if (candidate < 0) {
    s.error_origin = 0;
    IGLERR(157, 21);
    model = 0;
    v = 1;
    candidate = device_table().front().device;
  }
  if (s.device_switch != 0) DDCNTL(15, 0, {});
  // The device output's byte buffer: one byte kept back while the graph
  // mode is continued after each send.
  tekfields.usable = s.terminal_buffer - (tekfields.restore_after_send != 0 ? 1 : 0);
  s.device_switch = candidate;
  if (model / 100 == 43) model -= 100;
  s.device_number = model;
  s.device_qualifier = v;
  if (s.device_switch != 0) DDCNTL(17, 0, {});
  else DUMTRM();
}

void BAUDRT(int rate) {
  const std::int32_t i[1] = {rate};
  journal(154, i, {});
  JournalScope scope(154);
  if (rate < 0) {
    kernel_error(154, 1);
    return;
  }
  iglsta.terminal_rate = rate / 10;
}

void CLRMAP(int index, const Colour& colour) {
  const std::int32_t i[4] = {index, colour[0], colour[1], colour[2]};
  journal(152, i, {});
  JournalScope scope(152);
  const double w[3] = {static_cast<double>(colour[0]), static_cast<double>(colour[1]), static_cast<double>(colour[2])};
  DDCNTL(7, index, w);
}

void BKGCLR(int index) {
  const std::int32_t i[1] = {index};
  journal(121, i, {});
  JournalScope scope(121);
  DDCNTL(8, index, {});
}

void HOME() {
  journal(43, {}, {});
  JournalScope scope(43);
  DDCNTL(16, 0, {});
}

void HDCOPY() {
  journal(42, {}, {});
  JournalScope scope(42);
  DDCNTL(2, 0, {});
}

void BELL() {
  journal(41, {}, {});
  JournalScope scope(41);
  DDCNTL(3, 0, {});
}

void GRANUL() {
  journal(943, {}, {});
  JournalScope scope(943);
  CLRNUL();
  if (const MapComposition* m = map_composition(); m != nullptr && m->shade_tiles_reset != nullptr)
    m->shade_tiles_reset();
  DDCNTL(36, 0, {});
}

void CLRNUL2() {
  IglSta& s = iglsta;
  if (s.erase_mode != 0) return;
  journal(931, {}, {});
  JournalScope scope(931);
  Colour words{};
  int st = 0;
  HDWCLR(1, words, st);
  const double w[3] = {static_cast<double>(words[0]), static_cast<double>(words[1]), static_cast<double>(words[2])};
  DDGRPH(7, 3, w);
  s.line_colour = s.text_colour = s.shade_colour = s.tile_background = words;
  s.marker_colour = s.current_colour = s.text_mask_colour = s.marker_mask_colour = words;
  s.text_changed = 1;
}

void TILDLD(int tile, int width, int height, int n, std::span<const std::int32_t> bitmap) {
  // The journal holds at most 2,052 integers: 2,048 bitmap words.
  if (n < 0 || n > 2048 || static_cast<std::size_t>(n) > bitmap.size()) {
    kernel_error(919, 1);
    return;
  }
  std::vector<std::int32_t> rec{tile, width, height, n};
  for (int k = 0; k < n; ++k) {
    const auto u = static_cast<std::uint32_t>(bitmap[static_cast<std::size_t>(k)]);
    rec.push_back(static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24)));
  }
  journal(919, rec, {});
  JournalScope scope(919);
  std::vector<double> values{static_cast<double>(tile), static_cast<double>(width), static_cast<double>(height),
                             static_cast<double>(n)};
  for (int k = 0; k < n; ++k) values.push_back(bitmap[static_cast<std::size_t>(k)]);
  DDGRPH(56, n + 4, values);
}

void EPSSTR(float x, float y, float scale, const std::array<float, 4>& box) {
  IglSta& s = iglsta;
  const float r[7] = {x, y, scale, box[0], box[1], box[2], box[3]};
  journal(926, {}, r);
  JournalScope scope(926);
  if (s.device_pictures != 0) {
    float dx = 0, dy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TRAN2(x, y, dx, dy);
    TRAN2(box[0], box[1], x1, y1);
    TRAN2(box[2], box[3], x2, y2);
    const double f = vok::VALPGE(1);
    const auto v = reals({dx, dy, scale * f, x1, y1, x2, y2});
    DDGRPH(49, 7, v);
    return;
  }
  const Colour kept = s.line_colour;
  Colour one{};
  int st = 0;
  HDWCLR(1, one, st);
  LINCLR(one);
  SKIP();
  const float x1 = box[0], y1 = box[1], x2 = box[2], y2 = box[3];
  const float path[8][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}, {x2, y2}, {x1, y2}, {x2, y1}};
  for (const auto& p : path) DRAW(p[0], p[1]);
  LINCLR(kept);
}

void EPSDAT(int n, std::span<const std::int32_t> data) {
  const std::size_t count = std::min<std::size_t>(n > 0 ? static_cast<std::size_t>(n) : 0, data.size());
  journal(927, data.first(count), {});
  JournalScope scope(927);
  if (iglsta.device_pictures == 0) return;
  std::vector<double> v(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
  DDGRPH(50, static_cast<int>(count), v);
}

void EPSEND() {
  journal(928, {}, {});
  JournalScope scope(928);
  if (iglsta.device_pictures != 0) DDGRPH(51, 0);
}

void DEVESC(int number, std::string_view text) {
  std::vector<std::int32_t> rec{number};
  for (unsigned char c : text) rec.push_back(c);
  journal(924, rec, {});
  JournalScope scope(924);
  if (const DeviceEscape escape = device_escape()) escape(number, text);
}

void CHGFIL(int n, std::string_view name) {
  IglSta& s = iglsta;
  std::array<std::int32_t, 6> codes{32, 32, 32, 32, 32, 32};
  int m = n == -1 ? static_cast<int>(name.size()) : n;
  m = std::min({m, 6, static_cast<int>(name.size())});
  for (int k = 0; k < m; ++k) {
    int c = static_cast<unsigned char>(name[static_cast<std::size_t>(k)]);
    if (c >= 'a' && c <= 'z') c -= 32;
    codes[static_cast<std::size_t>(k)] = c;
  }
  const std::int32_t rec[7] = {n, codes[0], codes[1], codes[2], codes[3], codes[4], codes[5]};
  journal(608, rec, {});
  JournalScope scope(608);
  if (n < -1) {
    kernel_error(608, 1);
    return;
  }
  int end = 6;
  while (end > 0 && codes[static_cast<std::size_t>(end - 1)] == 32) --end;
  bool ok = end > 0 && codes[0] >= 'A' && codes[0] <= 'Z';
  for (int k = 1; ok && k < end; ++k) {
    const int c = codes[static_cast<std::size_t>(k)];
    ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
  }
  if (!ok) {
    kernel_error(608, 11);
    return;
  }
  s.device_name = {codes[0], codes[1], codes[2], codes[3], codes[4], codes[5]};
}

void PASSGN(int a, int b) {
  const std::int32_t i[2] = {a, b};
  journal(345, i, {});
  JournalScope scope(345);
}

namespace {
ImageReplay image_replay = nullptr;
DeviceEscape g_escape = nullptr;
}  // namespace

void set_device_escape(DeviceEscape escape) { g_escape = escape; }
DeviceEscape device_escape() { return g_escape; }

void IMGREP(int channel) {
  const int number = static_cast<int>(VALOF(1));
  int current = 0;
  vok::CPCHN(current);
  int mode = 0;
  if (number == 108) mode = 5;
  else if (number == 1041) mode = 4;
  else if (number == 9999 && current > 0) mode = 3;
  else if (number == 1040) mode = 2;
  else if (number == 9999) mode = 1;
  if (!image_replay) return;
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  const int fill = iglsta.erase_mode;
  int status = 0;
  image_replay(mode, channel, identity, fill, status);
}

void set_image_replay(ImageReplay replay) { image_replay = replay; }
ImageReplay image_replay_routine() { return image_replay; }

}  // namespace vp
