// Sliders: a horizontal scroll bar of a form between two texts that show
// its minimum and maximum, with an integer or a real value. A real slider
// scrolls over positions 0 .. (maximum - minimum) / step; an integer slider
// over its range itself.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kSliderMarker = 89;

struct SliderRecord {
  std::int16_t barId = 0;
  std::int32_t dialogId = 0;
  HWND bar = nullptr;
  std::int32_t integer = 0;
  float value = 0, minimum = 0, maximum = 0, step = 0;
  std::int32_t position = 0;
  std::int32_t scrollMinimum = 0, scrollMaximum = 0, scrollStep = 0;
  std::int16_t minimumLabel = 0, maximumLabel = 0;
  std::int16_t marker = kSliderMarker;
};

// The position a value takes: (v - minimum) / step (v itself when the step
// is 0), rounded half away from zero by the sign of v.
std::int32_t SliderValueToPosition(const SliderRecord& slider, float value);
float SliderPositionValue(const SliderRecord& slider, std::int32_t position);

Status SliderCreate(std::int32_t dialog, std::int16_t bar, std::int32_t integer, float minimum, float maximum,
                    float step, float value);
// Makes the two texts and lays the three controls out on the form's cells.
Status SliderAddLabels(std::int32_t dialog, std::int16_t minimum_label, std::int16_t maximum_label, std::int16_t bar,
                       std::int16_t row, std::int16_t column, std::int16_t width);
// A scroll message of the bar: the new position set and posted to the
// dialog as a command of the bar; 0 for another window or a code above 7.
Status SliderScroll(HWND bar, int code, int thumb);
Status SliderSetValue(std::int32_t dialog, std::int16_t bar, float value);
// "%d" of the position, or "%.3f" of its value.
Status SliderGetText(std::int32_t dialog, std::int16_t bar, char* text, std::size_t size);
Status SliderGetValue(std::int32_t dialog, std::int16_t bar, float& value);
Status SliderFind(std::int32_t dialog, std::int16_t bar, SliderRecord*& record);
Status SliderDestroyAll(std::int32_t dialog);
// 1 when no slider exists at all or the id is one of a slider's controls
// (or its minimum text).
Status SliderOwnsControl(std::int16_t control);
Status SliderIsMinLabel(std::int16_t control);

}  // namespace wsys
