// The device colour switch and the colour module of device 1041.
#include "mapcomp/device_colours.hpp"

#include <algorithm>
#include <cstdint>

#include "driver/colour.hpp"
#include "vplib/symbols/colour.hpp"

namespace mc {

namespace {

constexpr int kDisplay = 9999, kHardcopy = 1041;
constexpr int kFixedColours = 8;  // the colour map allocator's fixed colours

// Palette and monochrome values are slots of the colour map; true colour values are packed CMYK
// words and need no table.
enum Mode { kClosed = 0, kPalette = 1, kTrueColour = 2, kMonochrome = 3 };

struct DeviceColours {
  int device = -1;
  float image_factor = 0.75f;
  // the 1041 module
  int mode = kClosed;
  int device_colours = 0;
  // The two exclude each other: once opened the module refuses to be disabled, and once disabled
  // COLOR1041OPEN does nothing. device_colours_reset clears both.
  bool opened = false, disabled = false;
  std::function<void(int, const vp::Colour&)> sink;
};

DeviceColours& dc() {
  static DeviceColours d;
  return d;
}

// Without a sink the entry is dropped; the colour map itself is kept either way.
void send(int index, const vp::Colour& colour) {
  if (dc().sink) dc().sink(index, colour);
}

// Slots A to B - 1 of the colour map to the device colour table, each as the
// RGB colour word of the slot with tint 0.
void send_slots(int a, int b) {
  // True colour has no colour table to fill.
  if (dc().mode == kTrueColour) return;
  const vp::ColourMapLayout& m = vp::colour_map();
  for (int i = std::max(a, 0); i < b && i < m.total; ++i) {
    const auto k = static_cast<std::size_t>(i);
    vp::Colour word{};
    int err = 0;
    vp::RGBCLR(static_cast<float>(m.r[k]), static_cast<float>(m.g[k]), static_cast<float>(m.b[k]), 0.0f, word, err);
    if (err == 0) send(i, word);
  }
}

int packed_cmyk(int c, int m, int y, int k) {
  // Cyan takes the top byte and black the lowest, each held to 0 to 255: 255, 0, 128, 0 gives
  // FF008000 in hex. The shifts are done unsigned because cyan reaches the sign bit.
  const auto byte = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return static_cast<std::int32_t>((byte(c) << 24) | (byte(m) << 16) | (byte(y) << 8) | byte(k));
}

// Weighted brightness against the middle of the range: pure red gives 76.5 and is dark, pure green
// gives 150.45 and is not. Callers turn dark into slot 1, black, and the rest into slot 0, white.
bool dark(int r, int g, int b) { return 0.30 * r + 0.59 * g + 0.11 * b <= 127.0; }

// The first halfword and the four components of a colour word, negative
// components counted as 0.
struct Components {
  // Negative when the components describe the colour; otherwise it is itself the colour's index,
  // as COLOR1041FIND takes it.
  int h1;
  int c, m, y, k;
};
Components components(const vp::Colour& colour) {
  const auto v = vp::colour_word_values(colour);
  const auto pos = [](std::int16_t h) { return std::max<int>(h, 0); };
  return {v[0], pos(v[1]), pos(v[2]), pos(v[3]), pos(v[4])};
}

// A new slot for R, G, B, sent to the device colour table as WORD; when no
// slot is free the nearest one; -1 when there is none.
int new_or_nearest(int r, int g, int b, const vp::Colour& word) {
  // A slot that was merely matched is not sent, since its entry isn't changed.
  const int slot = vp::clrm_alloc(r, g, b);
  if (slot >= 0) {
    send(slot, word);
    return slot;
  }
  float distance = 0.0f;
  return vp::clrm_match_rgb(r, g, b, distance);
}

void mark_in_use(int slot) {
  vp::ColourMapLayout& m = vp::colour_map();
  // The slot may be -1 when neither a free nor a near one was found.
  if (slot >= 0 && slot < m.total && static_cast<std::size_t>(slot) < m.in_use.size())
    m.in_use[static_cast<std::size_t>(slot)] = 1;
}

}  // namespace

// ---- the switch ----

int device_colors_ready() { return 0; }

// Any code is accepted. With one other than 1041 or 9999 the device routines below answer -1.
int set_color_device(int code) {
  dc().device = code;
  return 0;
}

int current_color_device() { return dc().device; }

int get_device_color_model(int& kind, int& levels, int& cube, int& count) {
  switch (dc().device) {
    case kHardcopy:
      color1041_model(kind, cube, count);
      levels = 0;
      return 1;
    case kDisplay: wsys::get_9999_color_model(kind, levels, cube, count); return 1;
    default: return -1;
  }
}

int set_image_color_factor(const float* factor) {
  // A null or negative factor is ignored, and the result is 0 all the same.
  if (factor && *factor >= 0.0f) dc().image_factor = *factor;
  return 0;
}

int get_image_color_factor(float* factor) {
  if (factor) *factor = dc().image_factor;
  return 0;
}

int allocate_device_image_colors(int count, std::int32_t* values, const std::uint8_t* red, const std::uint8_t* green,
                                 const std::uint8_t* blue, int keep) {
  const int device = dc().device;
  if (device != kHardcopy && device != kDisplay) return -1;
  // Done before the allocation, so that the slots given up can serve the new colours.
  if (device == kDisplay && keep == 0) vp::clrm_release_unused();
  if (device == kHardcopy) color1041_image_colors(count, values, red, green, blue);
  else wsys::allocate_9999_image_colors(count, values, red, green, blue);
  return 1;
}

int map_device_palette_indices(int count, std::int32_t* values) {
  switch (dc().device) {
    // Values from color1041_image_colors need no further mapping.
    case kHardcopy: return 1;
    case kDisplay: wsys::map_9999_palette_indices(count, values); return 1;
    default: return -1;
  }
}

int strip_device_color_flags(int count, std::int32_t* values) {
  switch (dc().device) {
    case kHardcopy:
      for (int i = 0; values && i < count; ++i) {
        const auto v = static_cast<std::uint32_t>(values[i]);
        // The value holds red in its lowest byte, then green, then blue. Each becomes its
        // complement with black 0: pure red, 000000FF in hex, turns into 00FFFF00, full magenta
        // and yellow.
        const int r = static_cast<int>(v & 255), g = static_cast<int>((v >> 8) & 255),
                  b = static_cast<int>((v >> 16) & 255);
        values[i] = packed_cmyk(255 - r, 255 - g, 255 - b, 0);
      }
      return 1;
    case kDisplay: wsys::strip_9999_color_flags(count, values); return 1;
    default: return -1;
  }
}

// ---- the 1041 module ----

int COLOR1041OPEN(int mode, int colours, int cube, int free, int& status) {
  // The result is 0 on every path; failure is told by status alone. When disabled, status is 0 too
  // though nothing is opened.
  DeviceColours& d = dc();
  status = 0;
  if (d.disabled) return 0;
  if (mode != 1 && mode != 2) {
    status = -1;
    return 0;
  }
  d.mode = mode == 1 ? kPalette : kTrueColour;
  d.device_colours = colours;
  if (colours == 2) {
    // Two colours override the mode asked for. White in slot 0 and black in slot 1 match what
    // dark() selects.
    d.mode = kMonochrome;
    if (vp::clrm_init(0, 0, 2, 0, 2) < 0) {
      status = -1;
      return 0;
    }
    vp::clrm_define(0, 255, 255, 255);
    vp::clrm_define(1, 0, 0, 0);
    send_slots(0, 2);
  } else if (d.mode == kPalette) {
    // The map's size is what was asked for plus the fixed colours, unless the device has fewer: a
    // cube of 125 and 50 free make 183, which stands with 256 colours but becomes 128 with 128.
    int total = cube + free + kFixedColours;
    if (total < 1 || total > colours) total = colours;
    if (vp::clrm_init(kFixedColours, cube, total, 0, colours) < 0) {
      status = -1;
      return 0;
    }
    vp::clrm_define(0, 255, 255, 255);
    vp::clrm_define(1, 0, 0, 0);
    const vp::ColourMapLayout& m = vp::colour_map();
    // Free slots are not sent here; each goes out when new_or_nearest allocates it.
    send_slots(0, m.fixed);
    send_slots(m.cube_start, m.cube_start + m.cube);
  }
  // Reached after success alone, so a failed open doesn't make 1041 the current device.
  d.opened = true;
  d.device = kHardcopy;
  return 0;
}

int COLOR1041DEFINE(int n, vp::Colour colour) {
  const DeviceColours& d = dc();
  if (d.disabled) return 0;
  const vp::ColourMapLayout& m = vp::colour_map();
  // Slots out of range are passed over without an error, as are index words and modes other than
  // the palette.
  if (n < 0 || n >= m.fixed + m.free || n >= m.total) return 0;
  const Components k = components(colour);
  if (d.mode == kPalette && k.h1 < 0) {
    int r = 0, g = 0, b = 0;
    vp::cmyk_to_rgb(k.c, k.m, k.y, k.k, r, g, b);
    vp::clrm_define(n, r, g, b);
    send(n, colour);
  }
  return 0;
}

int COLOR1041FIND(vp::Colour colour, int& value) {
  const DeviceColours& d = dc();
  const Components k = components(colour);
  // An index word passes through, even when disabled. With a colour map an index past its end
  // becomes 1: of 256 slots, 300 gives 1.
  if (k.h1 >= 0) {
    if (d.mode == kPalette || d.mode == kMonochrome) value = k.h1 < vp::colour_map().total ? k.h1 : 1;
    else value = k.h1;
    return 0;
  }
  if (d.disabled) {
    value = 1;
    return 0;
  }
  // A module not yet opened takes this way too. Components run to 32000 and are cut, not rounded:
  // 16000 gives 127.5 and so 127.
  if (d.mode != kPalette && d.mode != kMonochrome) {
    const auto byte = [](int h) { return static_cast<int>(static_cast<double>(h) / 32000.0 * 255.0); };
    value = packed_cmyk(byte(k.c), byte(k.m), byte(k.y), byte(k.k));
    return 0;
  }
  int r = 0, g = 0, b = 0;
  vp::cmyk_to_rgb(k.c, k.m, k.y, k.k, r, g, b);
  if (d.mode == kMonochrome) {
    value = dark(r, g, b) ? 1 : 0;
    return 0;
  }
  float distance = 0.0f;
  int slot = vp::clrm_match_rgb(r, g, b, distance);
  // The match is the nearest slot, so it is taken as it is just when practically exact. Otherwise
  // a new slot is tried first, and the nearest serves once the map is full.
  if (slot < 0 || distance > 0.001f) {
    // Negative components go to the device colour table as 0.
    const auto v = vp::colour_word_values(colour);
    const auto pos = [](std::int16_t h) { return static_cast<std::int16_t>(std::max<std::int16_t>(h, 0)); };
    const vp::Colour clean = vp::colour_word_pack({v[0], pos(v[1]), pos(v[2]), pos(v[3]), pos(v[4]), v[5]});
    slot = new_or_nearest(r, g, b, clean);
  }
  mark_in_use(slot);
  value = slot;
  return 0;
}

int COLOR1041RGB(int value, float& c, float& m, float& y, float& k) {
  // Takes apart the packed CMYK word and scales each byte back to 32000. The way there and back
  // loses a little: 16000 was packed as 127 and returns as about 15937.
  const auto v = static_cast<std::uint32_t>(value);
  const auto unpack = [](std::uint32_t b) { return std::min(static_cast<float>(b) / 255.0f * 32000.0f, 32000.0f); };
  c = unpack((v >> 24) & 255);
  m = unpack((v >> 16) & 255);
  y = unpack((v >> 8) & 255);
  k = unpack(v & 255);
  return 0;
}

int COLOR1041DISABLE(int& status) {
  DeviceColours& d = dc();
  if (d.opened) {
    status = -1;
    return 0;
  }
  d.disabled = true;
  status = 0;
  return 0;
}

void color1041_model(int& kind, int& cube, int& count) {
  switch (dc().mode) {
    case kTrueColour: kind = 1, cube = 0, count = 16777216; break;
    case kMonochrome: kind = 0, cube = 0, count = 2; break;
    // Also the answer while the module is closed.
    default: kind = 0, cube = vp::clrm_cube_count(), count = vp::clrm_free_count(); break;
  }
}

void color1041_image_colors(int count, std::int32_t* values, const std::uint8_t* red, const std::uint8_t* green,
                            const std::uint8_t* blue) {
  // If any array is missing, no value is written.
  if (!values || !red || !green || !blue) return;
  const int mode = dc().mode;
  for (int i = 0; i < count; ++i) {
    const int r = red[i], g = green[i], b = blue[i];
    if (mode == kMonochrome) {
      values[i] = dark(r, g, b) ? 1 : 0;
    } else if (mode == kPalette) {
      vp::Colour word{};
      int err = 0;
      vp::RGBCLR(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 0.0f, word, err);
      // Allocates from the colour map and may send a table entry for each colour; with no slot to
      // give the value is -1.
      values[i] = new_or_nearest(r, g, b, word);
    } else {
      values[i] = packed_cmyk(255 - r, 255 - g, 255 - b, 0);
    }
  }
}

void set_colour_table_sink(std::function<void(int, const vp::Colour&)> sink) { dc().sink = std::move(sink); }

// Drops the sink and the current device as well, and lets a disabled module be opened again. The
// kernel's colour map is not touched.
void device_colours_reset() { dc() = DeviceColours{}; }

}  // namespace mc
