// Display colours: colour words of the graphics code to device colours,
// the fixed colours of the colour indices, and the display palette of a
// palette screen with its animatable free entries.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

using win32::HPALETTE;

struct DisplayPalette {
  int trueColour = 0;
  int hasPalette = 0;
  HPALETTE palette = nullptr;
  win32::LOGPALETTE* entries = nullptr;  // the entry block
  int depth = 24;
  int size = 0;
  int cubeEntries = 0;
  int otherEntries = 0;
  int reserved = 0;
};
DisplayPalette& display_palette();

// A colour word: three 32-bit integers, each with two 16-bit fields, the
// first in its high half.
void SwapColorWordHalves(std::int32_t word[3]);
COLORREF ConvertColorWord(const std::int16_t fields[6], COLORREF& device);
COLORREF ColorWordToDevice(std::int32_t word[3]);
int get_9999_index_rgb(int index, int& red, int& green, int& blue);
void RESETCMAP(const int& index, std::int32_t colour[3]);
void SetupDisplayPalette(HWND window);
// The palette of a palette device of the display's size and depth: the
// colour map laid out, the free slots animatable. Called by the set-up,
// after the previous palette was freed.
void CreateDisplayPalette();
int RealizeDisplayPalette(HWND window, int background);
Status SelectDisplayPalette(HDC dc, HPALETTE& previous);
Status RestoreDisplayPalette(HDC dc, HPALETTE previous);
void FreeDisplayPalette();
int NoDisplayPalette();
int NearestPaletteIndex(COLORREF colour);
int GetPaletteTables(int& flag, int& size, const int*& red, const int*& green, const int*& blue);
int AnimatePaletteEntry(int index, int red, int green, int blue);
int map_9999_palette_indices(int count, std::int32_t* values);
int strip_9999_color_flags(int count, std::int32_t* values);
int allocate_9999_image_colors(int count, std::int32_t* values, const std::uint8_t* red, const std::uint8_t* green,
                               const std::uint8_t* blue);
int get_9999_color_model(int& kind, int& a, int& b, int& c);
int GetDeviceDepth(HDC dc, int& depth);
int CubeSide(int n);
void ConvertCmykToRgb(int c, int m, int y, int k, int& red, int& green, int& blue);

// Back to the state at program start (for tests).
void ColourResetForTest();

}  // namespace wsys
