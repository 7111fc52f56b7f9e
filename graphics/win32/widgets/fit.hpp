// Fitting forms to their text: character cells of a form (row, column,
// width in characters, height in rows) turned into pixel rectangles with the
// dialog font's character width cw and height ch, and the finished form
// tidied: companions lined up, empty rows closed, lines of text drawn
// together, overlaps pushed apart, and the bounds returned.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kFitEntryMarker = 107;

struct FitEntry {
  HWND window = nullptr;
  std::int32_t kind = 0;
  std::int16_t control = 0;
  std::int16_t group = 0;
  std::int16_t marker = kFitEntryMarker;
};

// Row height R, row gap G and half character H.
Status FitMetrics(std::int16_t cw, std::int16_t ch, std::int16_t& row, std::int16_t& gap, std::int16_t& half);
Status FitCellRect(std::int16_t cw, std::int16_t ch, std::int16_t row, std::int16_t column, std::int16_t rows,
                   std::int16_t columns, RECT& rect);
Status FitCellOrigin(std::int16_t cw, std::int16_t ch, std::int16_t row, std::int16_t column, std::int16_t& left,
                     std::int16_t& top);
Status FitWindowToCells(std::int16_t cw, std::int16_t ch, HWND window, std::int16_t& row, std::int16_t& column,
                        std::int16_t& width, std::int16_t& height);
// The height converted into lines, with or without a list's 17 pixels.
Status FitWindowToCells(std::int16_t cw, std::int16_t ch, HWND window, int list, std::int16_t& row,
                        std::int16_t& column, std::int16_t& width, std::int16_t& lines);

Status MeasureControlText(HWND control, const char* text, std::int16_t& width, std::int16_t& height);

Status FitTextControl(std::int16_t row, std::int16_t column, std::int16_t width, const char* text, HWND control,
                      std::int16_t cw, std::int16_t ch);
Status FitInputControl(std::int16_t row, std::int16_t column, std::int16_t width, HWND control, std::int16_t cw,
                       std::int16_t ch);
Status FitButtonControl(std::int16_t row, std::int16_t column, std::int16_t width, const char* text, HWND control,
                        std::int16_t cw, std::int16_t ch);
Status FitChoiceControl(std::int16_t row, std::int16_t column, std::int16_t width, const char* text, HWND control,
                        std::int16_t cw, std::int16_t ch);
Status FitCheckBox(std::int16_t row, std::int16_t column, HWND control, std::int16_t cw, std::int16_t ch);
Status FitSliderBar(std::int16_t row, std::int16_t column, std::int16_t width, HWND control, std::int16_t cw,
                    std::int16_t ch);
Status FitListControl(std::int16_t row, std::int16_t column, std::int16_t width, std::int16_t lines, HWND control,
                      std::int16_t cw, std::int16_t ch);
Status FitBlockControl(std::int16_t row, std::int16_t column, std::int16_t width, std::int16_t rows, HWND control,
                       std::int16_t cw, std::int16_t ch);
Status FitRowControl(std::int16_t row, std::int16_t column, std::int16_t width, HWND control, std::int16_t cw,
                     std::int16_t ch);

Status FitRegister(HWND window, std::int32_t kind, std::int16_t control, std::int16_t group);
// Both empty the fit list whatever the outcome.
Status FitFormLayout(std::int16_t cw, std::int16_t ch, int compact, RECT& bounds);
Status FitFormArrange(std::int16_t cw, std::int16_t ch);
// Empties the fit list.
void FitClear();

}  // namespace wsys
