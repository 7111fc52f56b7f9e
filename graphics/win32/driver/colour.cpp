#include "driver/colour.hpp"

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/entry.hpp"
#include "vplib/symbols/colour.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/colour";
int g_set_up = 0;

int last_error() { return static_cast<int>(win32::GetLastError()); }

COLORREF packed(int r, int g, int b) {
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}

void fields_of(const std::int32_t word[3], std::int16_t f[6]) {
  for (int i = 0; i < 3; ++i) {
    const auto u = static_cast<std::uint32_t>(word[i]);
    f[2 * i] = static_cast<std::int16_t>(u >> 16);
    f[2 * i + 1] = static_cast<std::int16_t>(u & 0xFFFF);
  }
}

// The 6-step scale of the colour cube of indices 32 to 248.
constexpr int kLevel[6] = {0, 51, 102, 153, 204, 255};

constexpr int kFixedIndex[16][3] = {{0, 0, 0},      {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
                                    {0, 0, 255},    {0, 255, 255},   {255, 0, 255},   {255, 255, 0},
                                    {255, 165, 0},  {152, 251, 152}, {127, 255, 0},   {0, 0, 128},
                                    {160, 32, 240}, {255, 20, 147},  {192, 192, 192}, {105, 105, 105}};

}  // namespace

DisplayPalette& display_palette() {
  static DisplayPalette p;
  return p;
}

void SwapColorWordHalves(std::int32_t word[3]) {
  for (int i = 0; i < 3; ++i) {
    const auto u = static_cast<std::uint32_t>(word[i]);
    word[i] = static_cast<std::int32_t>(u << 16 | u >> 16);
  }
}

void ConvertCmykToRgb(int c, int m, int y, int k, int& red, int& green, int& blue) {
  if (c < 0) c = 0;
  if (m < 0) m = 0;
  if (y < 0) y = 0;
  if (k < 0) k = 0;
  auto channel = [k](int x) {
    const int over = x - k > 0 ? x - k : 0;
    const float v = static_cast<float>(32000 - (k + over)) / 125.4902f + 0.0001f;
    int r = static_cast<int>(v);
    if (r >= 256) r = 255;
    return r;
  };
  red = channel(c);
  green = channel(m);
  blue = channel(y);
}

int get_9999_index_rgb(int index, int& red, int& green, int& blue) {
  const DisplayPalette& p = display_palette();
  if (p.hasPalette) {
    // Indices past the palette give the foreground; a map not laid out
    // (a palette of fewer than 256 entries) black.
    const vp::ColourMapLayout& m = vp::colour_map();
    const auto i = static_cast<std::size_t>(index >= 0 && index < 256 ? index : 1);
    const bool laid_out = i < m.r.size();
    red = laid_out ? m.r[i] : 0;
    green = laid_out ? m.g[i] : 0;
    blue = laid_out ? m.b[i] : 0;
    return 1;
  }
  const bool black = IsCanvasBlack() != 0;
  auto put = [&](int r, int g, int b) {
    red = r;
    green = g;
    blue = b;
  };
  if (index < 0) put(0, 0, 0);
  else if (index == 0) black ? put(0, 0, 0) : put(255, 255, 255);
  else if (index == 1 || index >= 249) black ? put(255, 255, 255) : put(0, 0, 0);
  else if (index < 16) put(kFixedIndex[index][0], kFixedIndex[index][1], kFixedIndex[index][2]);
  else if (index < 32) {
    const int v = (index - 16) * 17;
    put(v, v, v);
  } else {
    const int k = index - 32;  // 0 .. 216
    put(kLevel[(k / 36) % 6], kLevel[(k / 6) % 6], kLevel[k % 6]);
  }
  return 1;
}

COLORREF ConvertColorWord(const std::int16_t f[6], COLORREF& device) {
  int r = 0, g = 0, b = 0;
  if (f[0] < 0) {
    vp::cmyk_to_rgb(f[1], f[2], f[3], f[4], r, g, b);
    if (!display_palette().hasPalette) {
      device = packed(r, g, b);
    } else {
      float distance = 0;
      int index = vp::clrm_match(r, g, b, distance);
      if (index < 0) index = vp::clrm_alloc(r, g, b);
      // A map with neither a match nor a free slot: the foreground.
      if (index < 0) index = 1;
      device = 0x01000000u | (static_cast<COLORREF>(index) & 0xFFFF);
    }
  } else {
    get_9999_index_rgb(f[0], r, g, b);
    device = 0x02000000u | packed(r, g, b);
  }
  return device;
}

COLORREF ColorWordToDevice(std::int32_t word[3]) {
  TraceEntry("ColorWordToDevice", "graphics/win32/driver/colour", __LINE__);
  std::int16_t f[6];
  fields_of(word, f);
  COLORREF device = 0;
  return ConvertColorWord(f, device);
}

int AnimatePaletteEntry(int index, int red, int green, int blue) {
  DisplayPalette& p = display_palette();
  if (!p.hasPalette || !p.palette) return 0;
  vp::ColourMapLayout& m = vp::colour_map();
  if (index < 0 || index >= m.free_start + m.free || index >= m.total) return 0;
  const auto i = static_cast<std::size_t>(index);
  m.r[i] = red;
  m.g[i] = green;
  m.b[i] = blue;
  win32::PALETTEENTRY e{};
  if (win32::GetPaletteEntries(p.palette, static_cast<UINT>(index), 1, &e) != 1)
    ReportWin32Error(kUnit, __LINE__ - 1, "GetPaletteEntries", last_error());
  e.peRed = static_cast<win32::BYTE>(red);
  e.peGreen = static_cast<win32::BYTE>(green);
  e.peBlue = static_cast<win32::BYTE>(blue);
  e.peFlags = win32::PC_RESERVED;
  if (!win32::AnimatePalette(p.palette, static_cast<UINT>(index), 1, &e))
    ReportWin32Error(kUnit, __LINE__ - 1, "AnimatePalette", last_error());
  return 1;
}

void RESETCMAP(const int& index, std::int32_t colour[3]) {
  TraceEntry("RESETCMAP", kUnit, __LINE__);
  if (!display_palette().hasPalette) return;
  SwapColorWordHalves(colour);
  std::int16_t f[6];
  // Once swapped, each first field is in the low half.
  for (int i = 0; i < 3; ++i) {
    const auto u = static_cast<std::uint32_t>(colour[i]);
    f[2 * i] = static_cast<std::int16_t>(u & 0xFFFF);
    f[2 * i + 1] = static_cast<std::int16_t>(u >> 16);
  }
  if (f[0] < 0) {
    int r = 0, g = 0, b = 0;
    ConvertCmykToRgb(f[1], f[2], f[3], f[4], r, g, b);
    if (vp::clrm_define(index, r, g, b) >= 0) AnimatePaletteEntry(index, r, g, b);
  }
  SwapColorWordHalves(colour);
}

int CubeSide(int n) {
  if (n > 8000) return 20;
  int b = 0;
  while ((b + 1) * (b + 1) * (b + 1) <= n) ++b;
  return b;
}

int GetDeviceDepth(HDC dc, int& depth) {
  const int bits = win32::GetDeviceCaps(dc, win32::BITSPIXEL), planes = win32::GetDeviceCaps(dc, win32::PLANES);
  int d = bits > planes ? bits : planes;
  if (d >= 1 && d <= 3) d = 4;
  else if (d >= 5 && d <= 7) d = 8;
  else if (d > 8) d = 24;
  depth = d;
  return 1;
}

void CreateDisplayPalette() {
  DisplayPalette& p = display_palette();
  const int side = CubeSide(p.size);
  p.cubeEntries = side * side * side;
  p.otherEntries = p.size - p.cubeEntries;
  void* block = nullptr;
  const std::size_t bytes = static_cast<std::size_t>(p.size) * 4 + 8;
  if (MemAlloc(&block, bytes) != 1) return;
  std::memset(block, 0, bytes);
  p.entries = static_cast<win32::LOGPALETTE*>(block);
  p.entries->palVersion = 0x300;
  p.entries->palNumEntries = static_cast<win32::WORD>(p.size);
  if (p.size < 256) return;
  int fixed = 8, grey = 8, cube = p.size - 16, total = p.size, reserved = 0;
  if (vp::clrm_layout(fixed, grey, cube, total, reserved, 1 << p.depth) != 1) return;
  vp::ColourMapLayout& m = vp::colour_map();
  // The background and foreground slots follow the option as it reads now.
  const bool black = GetCanvasColorOption() != 0;
  const int bg = black ? 0 : 255, fg = black ? 255 : 0;
  m.r[0] = m.g[0] = m.b[0] = bg;
  m.r[1] = m.g[1] = m.b[1] = fg;
  auto* e = p.entries->palPalEntry;
  for (int i = 0; i < m.total && i < p.size; ++i) {
    const auto k = static_cast<std::size_t>(i);
    e[i].peRed = static_cast<win32::BYTE>(m.r[k]);
    e[i].peGreen = static_cast<win32::BYTE>(m.g[k]);
    e[i].peBlue = static_cast<win32::BYTE>(m.b[k]);
    e[i].peFlags = i >= m.free_start && i < m.free_start + m.free ? win32::PC_RESERVED : 0;
  }
  p.palette = win32::CreatePalette(p.entries);
  if (!p.palette) ReportWin32Error(kUnit, __LINE__ - 1, "CreatePalette", last_error());
}

void SetupDisplayPalette(HWND window) {
  if (g_set_up) FreeDisplayPalette();
  DisplayPalette& p = display_palette();
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  int depth = 24;
  GetDeviceDepth(dc, depth);
  p.depth = depth;
  SetDisplayDepth(depth);
  p.hasPalette = win32::GetDeviceCaps(dc, win32::RASTERCAPS) & win32::RC_PALETTE;
  if (p.hasPalette) {
    p.size = win32::GetDeviceCaps(dc, win32::SIZEPALETTE);
    p.trueColour = 0;
    CreateDisplayPalette();
  } else {
    p.size = 1 << depth;
    p.palette = nullptr;
    p.trueColour = depth == 24 ? 1 : 0;
  }
  if (dc) CheckedReleaseDC(window, dc);
  set_color_device(9999);
  g_set_up = 1;
  InvalidateWindow(window);
}

int RealizeDisplayPalette(HWND window, int background) {
  DisplayPalette& p = display_palette();
  if (!p.hasPalette || !p.palette) return 1;
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 0;
  HPALETTE old = win32::SelectPalette(dc, p.palette, background != 0);
  if (!old) ReportWin32Error(kUnit, __LINE__ - 1, "SelectPalette", last_error());
  const UINT n = win32::RealizePalette(dc);
  if (n == win32::GDI_ERROR) ReportWin32Error(kUnit, __LINE__ - 1, "RealizePalette", last_error());
  win32::InvalidateRect(window, nullptr, TRUE);
  if (old) win32::SelectPalette(dc, old, FALSE);
  CheckedReleaseDC(window, dc);
  return static_cast<int>(n);
}

Status SelectDisplayPalette(HDC dc, HPALETTE& previous) {
  if (!dc) return 0;
  DisplayPalette& p = display_palette();
  if (!p.hasPalette || !p.palette) return 1;
  previous = win32::SelectPalette(dc, p.palette, FALSE);
  if (!previous) ReportWin32Error(kUnit, __LINE__ - 1, "SelectPalette", last_error());
  if (win32::RealizePalette(dc) == win32::GDI_ERROR)
    ReportWin32Error(kUnit, __LINE__ - 1, "RealizePalette", last_error());
  return 1;
}

Status RestoreDisplayPalette(HDC dc, HPALETTE previous) {
  if (!dc) return 0;
  if (display_palette().hasPalette && previous) win32::SelectPalette(dc, previous, FALSE);
  return 1;
}

void FreeDisplayPalette() {
  if (!g_set_up) return;
  DisplayPalette& p = display_palette();
  if (p.palette) win32::DeleteObject(p.palette);
  if (p.entries) MemFree(p.entries);
  p.palette = nullptr;
  p.entries = nullptr;
}

int NoDisplayPalette() { return display_palette().hasPalette ? 0 : 1; }

int NearestPaletteIndex(COLORREF colour) {
  const DisplayPalette& p = display_palette();
  if (!p.palette) return 0;
  return static_cast<int>(win32::GetNearestPaletteIndex(p.palette, colour));
}

int GetPaletteTables(int& flag, int& size, const int*& red, const int*& green, const int*& blue) {
  if (!display_palette().hasPalette) {
    flag = 0;
    size = 0;
    return 0;
  }
  flag = 1;
  size = 256;
  const vp::ColourMapLayout& m = vp::colour_map();
  // A palette of fewer than 256 entries has no map laid out: its tables
  // read as black.
  static const std::array<int, 256> none{};
  const bool laid_out = m.r.size() >= 256;
  red = laid_out ? m.r.data() : none.data();
  green = laid_out ? m.g.data() : none.data();
  blue = laid_out ? m.b.data() : none.data();
  return 1;
}

int map_9999_palette_indices(int count, std::int32_t* values) {
  if (!display_palette().hasPalette || !values) return 1;
  for (int i = 0; i < count; ++i) values[i] = values[i] >= 1 && values[i] <= 255 ? 0x01000000 + values[i] : -1;
  return 1;
}

int strip_9999_color_flags(int count, std::int32_t* values) {
  if (!values) return 1;
  for (int i = 0; i < count; ++i) values[i] &= 0x00FFFFFF;
  return 1;
}

int allocate_9999_image_colors(int count, std::int32_t* values, const std::uint8_t* red, const std::uint8_t* green,
                               const std::uint8_t* blue) {
  TraceEntry("allocate_9999_image_colors", "graphics/win32/driver/colour", __LINE__);
  if (!values || !red || !green || !blue) return 1;
  const bool palette = display_palette().hasPalette != 0;
  for (int i = 0; i < count; ++i) {
    if (!palette) {
      values[i] = static_cast<std::int32_t>(packed(red[i], green[i], blue[i]));
    } else {
      float distance = 0;
      values[i] = vp::clrm_match(red[i], green[i], blue[i], distance);
    }
  }
  return 1;
}

int get_9999_color_model(int& kind, int& a, int& b, int& c) {
  if (GetDisplayDepth() < 24) {
    kind = 0;
    a = vp::clrm_level_count();
    b = vp::clrm_cube_count();
    c = vp::clrm_free_count();
  } else {
    kind = 1;
    a = b = 0;
    c = 0x1000000;
  }
  return 1;
}

void ColourResetForTest() {
  FreeDisplayPalette();
  display_palette() = DisplayPalette{};
  vp::colour_map() = vp::ColourMapLayout{};
  g_set_up = 0;
}

}  // namespace wsys
