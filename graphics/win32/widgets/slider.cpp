#include "widgets/slider.hpp"

#include <type_traits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/fit.hpp"
#include "widgets/formloop.hpp"
#include "widgets/listwalk.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {

std::int32_t trunc_half_up(float v) { return static_cast<std::int32_t>(v + 0.5f); }

std::string format_value(bool integer, std::int32_t position, float value) {
  char text[64];
  if (integer) std::snprintf(text, sizeof text, "%d", position);
  else std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  return text;
}

Status find_by_bar(HWND bar, SliderRecord*& record) {
  return ListFind(
      kSliderList, kSliderMarker, [bar](const SliderRecord& r) { return r.bar == bar; }, record);
}

// A text beside the bar, fitted to `width` characters and registered in
// the bar's group.
Status make_label(std::int32_t dialog, std::int16_t id, std::int16_t bar, const std::string& text, std::int16_t row,
                  std::int16_t column, std::int32_t kind) {
  if (const Status st = DlgCreateControl(kTextControl, dialog, id, text.c_str(), 0, RECT{0, 0, 0, 0}); st != 1)
    return st;
  HFONT font = nullptr;
  std::int16_t cw = 0, ch = 0;
  if (const Status st = DlgGetFontUnits(dialog, font, cw, ch); st != 1) return st;
  HWND window = nullptr;
  if (const Status st = DlgControlHwnd(dialog, id, window); st != 1) return st;
  const auto width = static_cast<std::int16_t>(text.size());
  if (const Status st = FitTextControl(row, column, width, text.c_str(), window, cw, ch); st != 1) return st;
  return FitRegister(window, kind, id, bar);
}
}  // namespace

std::int32_t SliderValueToPosition(const SliderRecord& s, float value) {
  const float q = s.step != 0 ? (value - s.minimum) / s.step : value;
  return static_cast<std::int32_t>(value >= 0 ? q + 0.5f : q - 0.5f);
}

float SliderPositionValue(const SliderRecord& s, std::int32_t position) {
  if (s.integer) return static_cast<float>(position);
  return static_cast<float>(position) * s.step + s.minimum;
}

Status SliderFind(std::int32_t dialog, std::int16_t bar, SliderRecord*& record) {
  return ListFind(
      kSliderList, kSliderMarker, [&](const SliderRecord& r) { return r.dialogId == dialog && r.barId == bar; },
      record);
}

Status SliderCreate(std::int32_t dialog, std::int16_t bar, std::int32_t integer, float minimum, float maximum,
                    float step, float value) {
  HWND window = nullptr;
  if (const Status st = DlgControlHwnd(dialog, bar, window); st != 1) return st;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(SliderRecord)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<SliderRecord>, "a record in a memory block is never destroyed");
  auto* s = new (block) SliderRecord();
  s->barId = bar;
  s->dialogId = dialog;
  s->bar = window;
  s->integer = integer == 1 ? 1 : 0;
  if (s->integer) {
    s->scrollMinimum = trunc_half_up(minimum);
    s->scrollMaximum = trunc_half_up(maximum);
    s->scrollStep = trunc_half_up(step);
    s->position = trunc_half_up(value);
  } else {
    s->value = value;
    s->minimum = minimum;
    s->maximum = maximum;
    s->step = step;
    s->scrollMinimum = 0;
    s->scrollMaximum = step != 0 ? trunc_half_up((maximum - minimum) / step) : trunc_half_up(maximum - minimum);
    s->scrollStep = 1;
    s->position = SliderValueToPosition(*s, value);
  }
  if (const Status st = ListAppend(kSliderList, s); st != 1) {
    MemFree(s);
    return st;
  }
  CheckedSetScrollBarRange(window, s->scrollMinimum, s->scrollMaximum);
  SetScrollBarPos(window, s->position);
  return 1;
}

Status SliderAddLabels(std::int32_t dialog, std::int16_t minimum_label, std::int16_t maximum_label, std::int16_t bar,
                       std::int16_t row, std::int16_t column, std::int16_t width) {
  SliderRecord* s = nullptr;
  if (const Status st = SliderFind(dialog, bar, s); st != 1) return st;
  const bool integer = s->integer == 1;
  const std::string low = format_value(integer, s->scrollMinimum, s->minimum);
  const std::string high = format_value(integer, s->scrollMaximum, s->maximum);
  const auto a = static_cast<std::int16_t>(low.size());
  const auto b = static_cast<std::int16_t>(high.size());
  auto bar_width = static_cast<std::int16_t>(width - a - b);
  if (bar_width < 1) bar_width = 1;
  if (const Status st = make_label(dialog, minimum_label, bar, low, row, column, 4); st != 1) return st;
  HFONT font = nullptr;
  std::int16_t cw = 0, ch = 0;
  if (const Status st = DlgGetFontUnits(dialog, font, cw, ch); st != 1) return st;
  if (const Status st = FitSliderBar(row, static_cast<std::int16_t>(column + a), bar_width, s->bar, cw, ch); st != 1)
    return st;
  if (const Status st = FitRegister(s->bar, 3, bar, bar); st != 1) return st;
  if (const Status st =
          make_label(dialog, maximum_label, bar, high, row, static_cast<std::int16_t>(column + a + bar_width), 5);
      st != 1)
    return st;
  s->minimumLabel = minimum_label;
  s->maximumLabel = maximum_label;
  return 1;
}

Status SliderScroll(HWND bar, int code, int thumb) {
  SliderRecord* s = nullptr;
  if (find_by_bar(bar, s) != 1) return 0;
  if (code < 0 || code > 7) return 0;
  std::int32_t p = s->position;
  switch (code) {
    case win32::SB_LINEUP:
    case win32::SB_PAGEUP:
      p -= s->scrollStep;
      if (p < s->scrollMinimum) p = s->scrollMinimum;
      break;
    case win32::SB_LINEDOWN:
    case win32::SB_PAGEDOWN:
      p += s->scrollStep;
      if (p > s->scrollMaximum) p = s->scrollMaximum;
      break;
    case win32::SB_THUMBPOSITION:
    case win32::SB_THUMBTRACK: p = static_cast<std::int16_t>(thumb); break;
    case win32::SB_TOP: p = s->scrollMinimum; break;
    default: p = s->scrollMaximum; break;
  }
  s->position = p;
  SetScrollBarPos(bar, p);
  PostControlCommand(CheckedGetParent(bar), s->barId);
  return 1;
}

Status SliderSetValue(std::int32_t dialog, std::int16_t bar, float value) {
  SliderRecord* s = nullptr;
  if (const Status st = SliderFind(dialog, bar, s); st != 1) return st;
  std::int32_t enabled = 1;
  if (const Status st = DlgControlEnabledFlag(dialog, bar, enabled); st != 1) return st;
  if (!enabled) return 1;
  s->position = SliderValueToPosition(*s, value);
  SetScrollBarPos(s->bar, s->position);
  return 1;
}

Status SliderGetText(std::int32_t dialog, std::int16_t bar, char* text, std::size_t size) {
  SliderRecord* s = nullptr;
  if (const Status st = SliderFind(dialog, bar, s); st != 1) return st;
  const std::string shown = format_value(s->integer == 1, s->position, SliderPositionValue(*s, s->position));
  if (text && size > 0) {
    std::strncpy(text, shown.c_str(), size - 1);
    text[size - 1] = '\0';
  }
  return 1;
}

Status SliderGetValue(std::int32_t dialog, std::int16_t bar, float& value) {
  SliderRecord* s = nullptr;
  if (const Status st = SliderFind(dialog, bar, s); st != 1) return st;
  value = SliderPositionValue(*s, s->position);
  return 1;
}

Status SliderDestroyAll(std::int32_t dialog) {
  for (SliderRecord* s : ListRecords<SliderRecord>(kSliderList)) {
    if (s->marker != kSliderMarker) return kSliderMarker;
    if (s->dialogId != dialog) continue;
    if (const Status st = ListUnlink(kSliderList, s); st != 1) return st;
    s->marker = 0;
    MemFree(s);
  }
  return 1;
}

Status SliderOwnsControl(std::int16_t control) {
  const auto all = ListRecords<SliderRecord>(kSliderList);
  if (all.empty()) return 1;
  for (const SliderRecord* s : all)
    if (s->barId == control || s->minimumLabel == control || s->maximumLabel == control) return 1;
  return 0;
}

Status SliderIsMinLabel(std::int16_t control) {
  const auto all = ListRecords<SliderRecord>(kSliderList);
  if (all.empty()) return 1;
  for (const SliderRecord* s : all)
    if (s->minimumLabel == control) return 1;
  return 0;
}

}  // namespace wsys
