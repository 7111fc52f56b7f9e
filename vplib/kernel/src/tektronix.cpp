// The byte side of the storage-tube terminals: the output buffer, the
// address encoders, the send, output and input entries, reading the line
// and the fill-byte delay. The protocol is that of the 4010 and 4014
// terminal manuals: GS enters vector mode, US leaves it, ESC ENQ asks for
// the beam position and ESC SUB starts the graphic cursor.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "vplib/tektronix.hpp"
#include "vplib/workstations.hpp"

namespace vp {

TerminalFields tekfields;

namespace {

constexpr std::int32_t kGS = 29, kUS = 31, kESC = 27, kSYN = 22;
constexpr int kDefaultBuffer = 132;

const TerminalLine* g_line = nullptr;

void refuse(int f, int e) {
  iglsta.error_origin = 1;
  IGLERR(f, e);
}
// An error recorded with the kernel's error flag left clear.
void note(int f, int e) {
  iglsta.error_origin = 0;
  IGLERR(f, e);
}

int capacity() {
  const int usable = tekfields.usable > 0 ? tekfields.usable : iglsta.terminal_buffer;
  return usable > 0 ? usable : kDefaultBuffer;
}

void queue(std::initializer_list<std::int32_t> bytes) {
  const std::vector<std::int32_t> v(bytes);
  DDBUFF(static_cast<int>(v.size()), v, 0);
}
void queue(std::span<const std::int32_t> bytes) { DDBUFF(static_cast<int>(bytes.size()), bytes, 0); }

// Sends the buffer through the device's send entry. A device without a
// buffer of its own (neither a storage tube nor a terminal emulating one)
// drops what was queued.
void send_buffer() {
  DDSEND();
  const int sw = iglsta.device_switch;
  if (sw != 1 && sw != 2 && sw != 101) tekfields.buffer.clear();
}

int model() { return iglsta.device_number; }

void kernel_move(bool twelve_bit, float x, float y) {
  const double p[2] = {x, y};
  if (twelve_bit) DG014(1, 2, p);
  else DG010(1, 2, p);
}

float line_advance() { return iglsta.device_cell[1] + iglsta.device_cell[3]; }

void text_line_down() {
  TerminalFields& t = tekfields;
  t.text_line -= line_advance();
  if (t.text_line < 0.0f) t.text_line = 100.0f - line_advance();
}

// Common body of the send entries: 4014 (five address bytes and the line
// style) or 4010 (four bytes).
void send(bool twelve_bit) {
  TerminalFields& t = tekfields;
  if (t.restore_after_send != 0) t.buffer.push_back(kUS);
  // The line takes at most 132 codes at a time.
  for (std::size_t at = 0; at < t.buffer.size(); at += kDefaultBuffer) {
    const std::size_t n = std::min<std::size_t>(kDefaultBuffer, t.buffer.size() - at);
    COMMOT(static_cast<int>(n), std::span<const std::int32_t>(t.buffer).subspan(at, n));
  }
  t.buffer.clear();
  if (t.restore_after_send == 0) return;
  t.buffer.push_back(kGS);
  if (twelve_bit) {
    t.buffer.insert(t.buffer.end(), t.last.begin(), t.last.end());
    const int style = iglsta.dash_pattern;
    if (style >= 1 && style <= 4) {
      t.buffer.push_back(kESC);
      t.buffer.push_back(96 + style);
    }
  } else {
    t.buffer.insert(t.buffer.end(), {t.last[0], t.last[2], t.last[3], t.last[4]});
  }
  if (wsfields.graph_mode == 0) t.buffer.push_back(kUS);
}

// Output entries. F is the function code, TWELVE the 4014 form.
void output(bool twelve, int type, int n, std::span<const std::int32_t> bytes) {
  const int f = twelve ? 272 : 242;
  IglSta& s = iglsta;
  TerminalFields& t = tekfields;
  if (type < 1 || type > 7) return refuse(f, 1);
  if (n < 0) return refuse(f, 2);
  if (type == 3 || type == 4 || type == 7) return refuse(f, 11);
  if (type == 5) {
    if (n < 1 || n > s.hardware_size_count) return refuse(f, 21);
    if (s.hardware_size_count > 1) {
      std::int32_t size = 0;
      if (twelve || model() == 4014 || model() == 4015) size = n + 55;
      else if (model() == 4012 || model() == 4013) size = 36 - n;
      queue({kESC, size});
    }
    const float factor = s.device_factors[static_cast<std::size_t>(n - 1)];
    for (std::size_t i = 0; i < 4; ++i) s.device_cell[i] = factor * s.character_metrics[i];
    return;
  }
  if (type == 6) {
    const bool sets = twelve ? model() == 4015 : (model() == 4013 || model() == 4015);
    if (!sets) return refuse(f, 22);
    if (n > s.highest_device_font) return refuse(f, 23);
    queue({kESC, 15 - n});
    return;
  }
  const float kept_x = s.positions[0], kept_y = s.positions[2];
  if (type == 2) kernel_move(twelve, 0.0f, t.text_line);
  if (wsfields.pen_moved != 0) {
    if (twelve) XY014(s.positions[0], s.positions[2], 1);
    else XY010(s.positions[0], s.positions[2], 1);
    wsfields.pen_moved = 0;
    wsfields.graph_mode = 1;
  }
  if (wsfields.graph_mode != 0) {
    DDELAY(twelve ? 0.00325f : 0.0035f, 1);
    queue({kUS});
    wsfields.graph_mode = 0;
  }
  queue(bytes.first(std::min<std::size_t>(static_cast<std::size_t>(n), bytes.size())));
  if (type == 2) {
    kernel_move(twelve, kept_x, kept_y);
    text_line_down();
  }
}

// The bytes of an address: 4014 form with the extra byte, or the 4010 form.
void address(bool twelve, float x, float y, int move) {
  TerminalFields& t = tekfields;
  int X = static_cast<int>(t.page_side * x / 100.0f + 0.5f);
  int Y = static_cast<int>(t.page_side * y / 100.0f + 0.5f);
  std::int32_t extra = t.last[1];
  if (twelve) {
    extra = 96 + (Y % 4) * 4 + (X % 4);
    X /= 4;
    Y /= 4;
  }
  const std::array<std::int32_t, 5> b{32 + Y / 32, extra, 96 + Y % 32, 32 + X / 32, 64 + X % 32};
  std::vector<std::int32_t> out;
  if (move != 0) {
    out.push_back(kGS);
    out.push_back(b[0]);
    if (twelve) out.push_back(b[1]);
    out.insert(out.end(), {b[2], b[3], b[4]});
  } else {
    if (b[0] != t.last[0]) out.push_back(b[0]);
    if (twelve && b[1] != t.last[1]) out.push_back(b[1]);
    const bool same = b[2] == t.last[2] && b[3] == t.last[3] && (!twelve || b[1] == t.last[1]);
    if (!same) out.push_back(b[2]);
    if (b[3] != t.last[3]) out.push_back(b[3]);
    out.push_back(b[4]);
  }
  float delay = 0.00325f;
  if (!twelve) delay = model() == 4006 ? 0.0038f : model() == 4010 ? 0.0035f : 0.0026f;
  DDELAY(delay, static_cast<int>(out.size()));
  queue(out);
  t.last = b;
}

// Reads one answer to SEQUENCE (step 5 of the input entries): true with the
// key and the point (per cent) when a valid answer came within three tries.
bool answer(bool twelve, std::vector<std::int32_t> sequence, int& key, float& x, float& y) {
  TerminalFields& t = tekfields;
  if (wsfields.graphic_input == 0 || t.input_kind == 0) return false;
  const bool wide = twelve && t.input_kind == 2;
  const float S = t.page_side > 0.0f ? t.page_side : 1.0f;
  for (int attempt = 0; attempt < 3; ++attempt) {
    DDBUFF(static_cast<int>(sequence.size()), sequence, 1);
    std::array<std::int32_t, 7> a{};
    int got = 0;
    COMMIN(7, a, got);
    got = std::clamp(got, 0, 7);
    auto in_range = [](std::int32_t c) { return c >= 32 && c <= 63; };
    if (!wide) {
      if (got <= 5 && in_range(a[1]) && in_range(a[2]) && in_range(a[3]) && in_range(a[4])) {
        key = a[0];
        if (twelve) {
          x = static_cast<float>(((a[1] * 32 + a[2] % 32) % 1024) * 4) * 100.0f / S;
          y = static_cast<float>(((a[3] * 32 + a[4] % 32) % 1024) * 4) * 100.0f / S;
        } else {
          x = static_cast<float>((a[1] - 32) * 32 + (a[2] - 32)) * 100.0f / S;
          y = static_cast<float>((a[3] - 32) * 32 + (a[4] - 32)) * 100.0f / S;
        }
        return true;
      }
    } else {
      int k = 0;
      if (got > 0 && (a[0] == 'X' || a[0] == 'x')) k = 1;
      const int n = got - k;
      if (n >= 1 && n <= 6) {
        const std::int32_t hy = a[k + 1], ex = a[k + 2], ly = a[k + 3], hx = a[k + 4], lx = a[k + 5];
        if (in_range(hy) && in_range(ex) && in_range(ly) && in_range(hx) && in_range(lx)) {
          const float P = iglsta.device_width;
          key = a[k];
          x = static_cast<float>((hx - 32) * 128 + (lx - 32) * 4 + ex % 4) * P / 4096.0f;
          y = static_cast<float>((hy - 32) * 128 + (ly - 32) * 4 + (ex / 4) % 4) * P / 4096.0f;
          return true;
        }
      }
      // Tell the terminal to leave its input mode before the next try.
      std::vector<std::int32_t> stop = sequence;
      stop.back() = '8';
      DDBUFF(static_cast<int>(stop.size()), stop, 1);
    }
    if (twelve) DC014(3, 0, {});
    else DC010(3, 0, {});
  }
  return false;
}

void input(bool twelve, int type, int n, int& read, std::span<std::int32_t> chars, std::span<float> points,
           int& moved) {
  const int f = twelve ? 271 : 241;
  IglSta& s = iglsta;
  TerminalFields& t = tekfields;
  auto control = [&](int code) { twelve ? DC014(code, 0, {}) : DC010(code, 0, {}); };
  if (type < 1 || type > 9) return refuse(f, 1);
  if (type == 5 || type == 6 || type == 8 || type == 9) return refuse(f, 21);
  if (!twelve && model() == 4006) return;  // the 4006 has no input
  const std::vector<std::int32_t> where{kUS, kESC, 5};
  int key = 0;
  float x = 0, y = 0;
  if (type == 1 || type == 2) {
    if (n < 1) return refuse(f, 22);
    const float kept_x = s.positions[0], kept_y = s.positions[2];
    kernel_move(twelve, 0.0f, t.text_line + (t.extra_line != 0 ? line_advance() : 0.0f));
    control(9);
    DDBUFF(0, {}, 1);
    if (t.reading != 0) {
      const std::size_t room = std::min(chars.size(), static_cast<std::size_t>(n));
      COMMIN(static_cast<int>(room), chars.first(room), read);
    }
    if (answer(twelve, where, key, x, y)) t.text_line = y;
    else text_line_down();
    kernel_move(twelve, kept_x, kept_y);
    return;
  }
  if (type == 3 || type == 7) {
    control(9);
    if (!answer(twelve, where, key, x, y)) return refuse(f, 25);
    if (type == 7)
      for (std::size_t i = 0; i < 5 && i < chars.size(); ++i) chars[i] = (key >> i) & 1;
    if (points.size() >= 2) {
      points[0] = x;
      points[1] = y;
    }
    const float unit = 100.0f / (t.page_side > 0.0f ? t.page_side : 1.0f);
    moved = 0;
    if (std::fabs(x - s.positions[1]) > unit || std::fabs(y - s.positions[3]) > unit) {
      moved = 1;
      s.positions[1] = x;
      s.positions[3] = y;
    }
    read = 1;
    return;
  }
  // type 4: several points until N or the key X.
  if (n < 1) return refuse(f, 23);
  read = 0;
  const bool wide = twelve && t.input_kind == 2;
  const std::vector<std::int32_t> start =
      wide ? std::vector<std::int32_t>{kUS, kESC, '!', '0'} : std::vector<std::int32_t>{kUS, kESC, 26};
  while (read < n) {
    control(9);
    if (!answer(twelve, start, key, x, y)) {
      note(f, 24);
      break;
    }
    const auto at = static_cast<std::size_t>(read);
    if (at < chars.size()) chars[at] = key;
    if (2 * at + 1 < points.size()) {
      points[2 * at] = x;
      points[2 * at + 1] = y;
    }
    ++read;
    if (key == 'X' || key == 'x') break;
  }
  if (wide) {
    const std::int32_t end[4] = {kUS, kESC, '!', '8'};
    DDBUFF(4, end, 0);
  }
}

}  // namespace

void set_terminal_line(const TerminalLine* line) { g_line = line; }

void COMMOT(int n, std::span<const std::int32_t> codes) {
  if (n < 0) {
    kernel_error(203, 1);
    return;
  }
  if (n == 0) return;
  const int count = std::min({n, kDefaultBuffer, static_cast<int>(codes.size())});
  if (g_line != nullptr && g_line->write != nullptr) {
    g_line->write(codes.first(static_cast<std::size_t>(count)), g_line->self);
    return;
  }
  std::string text;
  UIOITS(count, codes, text);
  ASYOUT(count, text);
}

void ASYINP(int n, std::span<std::int32_t> codes, int& count) {
  count = 0;
  if (n <= 0 || g_line == nullptr || g_line->read == nullptr) return;
  const std::size_t room = std::min(codes.size(), static_cast<std::size_t>(n));
  count = std::clamp(g_line->read(codes.first(room), g_line->self), 0, static_cast<int>(room));
}

void COMMIN(int count, std::span<std::int32_t> bytes, int& read) {
  read = 0;
  if (terminal_line_open() == 0) return refuse(202, 21);
  if (count < 0) return refuse(202, 1);
  ASYINP(std::min(count, static_cast<int>(bytes.size())), bytes, read);
}

void DDBUFF(int n, std::span<const std::int32_t> codes, int iflush) {
  TerminalFields& t = tekfields;
  IglSta& s = iglsta;
  const std::size_t count = n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), codes.size()) : 0;
  if (count > 0 && s.output_enabled == 0) {
    const int k = std::clamp(s.buffer_preamble, 0, static_cast<int>(t.prefix.size()));
    t.buffer.insert(t.buffer.end(), t.prefix.begin(), t.prefix.begin() + k);
    s.output_enabled = 1;
  }
  const auto cap = static_cast<std::size_t>(capacity());
  if (count > 0 && cap - std::min(cap, t.buffer.size()) < count) send_buffer();
  if (count > 0 && t.buffer.size() + count <= cap) {
    t.buffer.insert(t.buffer.end(), codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(count));
  } else {
    // More than the whole buffer holds: sent in pieces of what fits.
    std::size_t at = 0;
    while (at < count) {
      if (t.buffer.size() >= cap) send_buffer();
      std::size_t take = cap > t.buffer.size() ? cap - t.buffer.size() : 1;
      take = std::min(take, count - at);
      t.buffer.insert(t.buffer.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                      codes.begin() + static_cast<std::ptrdiff_t>(at + take));
      at += take;
    }
  }
  if (iflush != 0) send_buffer();
}

void DS014() { send(true); }
void DS010() { send(false); }

void DO014(int type, int count, std::span<const std::int32_t> ints, std::span<const float>) {
  output(true, type, count, ints);
}
void DO010(int type, int count, std::span<const std::int32_t> ints, std::span<const float>) {
  output(false, type, count, ints);
}

void XY014(float x, float y, int move) { address(true, x, y, move); }
void XY010(float x, float y, int move) { address(false, x, y, move); }

void DI014(int type, int count, int& read, std::span<std::int32_t> characters, std::span<float> points, int& moved) {
  input(true, type, count, read, characters, points, moved);
}
void DI010(int type, int count, int& read, std::span<std::int32_t> characters, std::span<float> points, int& moved) {
  input(false, type, count, read, characters, points, moved);
}

void DDELAY(float seconds, int queued) {
  if (seconds < 0.0f) return refuse(230, 1);
  if (queued < 0) note(230, 2);
  float left = static_cast<float>(iglsta.terminal_rate) * seconds - static_cast<float>(queued);
  // A fill byte a step; bounded so that a huge rate or time cannot stall.
  for (int guard = 0; left > 0.0f && guard < 1000000; ++guard, left -= 1.0f) {
    const std::int32_t syn[1] = {kSYN};
    DDBUFF(1, syn, 0);
  }
}

}  // namespace vp
