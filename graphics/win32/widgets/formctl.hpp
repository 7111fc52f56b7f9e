// Form fields: the values of the controls of a form and the operations on
// its dialog by dialog id, and the radio buttons of choice fields (each
// further button of a choice, and each text beside a slider, is recorded
// under its field with its index from 2).
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

constexpr std::int16_t kChoiceButtonMarker = 94;

struct ChoiceButtonRecord {
  std::int32_t dialogId = 0;
  std::int16_t field = 0;
  std::int16_t button = 0;
  std::int16_t index = 0;
  std::int16_t marker = kChoiceButtonMarker;
};

// 601, 602 ... 31999, then 600, 601 ...
std::int16_t NextChoiceButtonId();
void ResetChoiceButtonIds();
// Records a further button of a field and gives its new id.
Status ChoiceButtonAdd(std::int32_t dialog, std::int16_t field, std::int16_t index, std::int16_t& button);
Status ChoiceGroupOfButton(std::int32_t dialog, std::int16_t button, std::int16_t& field);
Status ChoiceButtonsRelease(std::int32_t dialog);
// The first and last recorded button ids of a field.
Status ChoiceButtonRange(std::int32_t dialog, std::int16_t field, std::int16_t& first, std::int16_t& last);

// Fields made at (row, column) of the form's cells, widths in characters,
// and registered for fitting.
Status FormCreateInput(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t maximum,
                       std::int16_t row, std::int16_t column, std::int16_t width);
Status FormCreatePasswordInput(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t maximum,
                               std::int16_t row, std::int16_t column, std::int16_t width);
Status FormCreateDisplay(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t row,
                         std::int16_t column, std::int16_t width);
Status FormCreateButton(std::int32_t dialog, std::int16_t control, const char* label, std::int16_t row,
                        std::int16_t column, std::int16_t width);
// Labels are lines 1 to n of the show buffer, which is freed afterwards.
Status FormCreateChoice(std::int32_t dialog, std::int16_t control, std::int16_t count, std::int16_t row,
                        std::int16_t column);
Status FormCreateList(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t row,
                      std::int16_t column, std::int16_t width, std::int16_t height);
Status FormFillList(std::int32_t dialog, std::int16_t control, std::int16_t count);
Status FormCreateCheckBox(std::int32_t dialog, std::int16_t control, std::int16_t row, std::int16_t column);
// VM_MULTIBYTEWIDTH on ("on" in any case at its start).
bool MultibyteWidthOn();

// A button showing an X bitmap, at least the picture's size.
Status FormCreatePictureButton(std::int32_t dialog, std::int16_t control, const char* file, std::int16_t row,
                               std::int16_t column, std::int16_t width, std::int16_t height);
// A scroll bar between its minimum and maximum texts, `width` characters
// in all; integer 1 for an integer slider.
Status FormCreateSlider(std::int32_t dialog, std::int16_t control, float minimum, float maximum, float step,
                        std::int32_t integer, std::int16_t width, std::int16_t row, std::int16_t column);
Status FormSetSlider(std::int32_t dialog, std::int16_t control, float value);
Status FormGetSlider(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size);
// A picture from an X bitmap file painted over an owner-drawn button.
Status FormCreateIconButton(std::int32_t dialog, std::int16_t control, const char* file, std::int16_t row,
                            std::int16_t column, std::int16_t width, std::int16_t height);
Status FormSetIconButton(std::int32_t dialog, std::int16_t control, const char* file);
// Symbol windows of a kind (1 line, 2 marker, 3 shade, 4 text): a scrolling
// list of the symbols `text` names, or a pick list.
Status FormCreateSymbolList(std::int32_t dialog, std::int16_t control, const char* text, std::int32_t kind,
                            std::int16_t row, std::int16_t column, std::int16_t width, std::int16_t height);
Status FormCreateSymbolPick(std::int32_t dialog, std::int16_t control, const char* text, std::int32_t kind,
                            std::int16_t row, std::int16_t column, std::int16_t width);
Status FormGetSymbolList(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size);
Status FormSetSymbolList(std::int32_t dialog, std::int16_t control, std::int32_t symbol);
Status FormSetSymbolPick(std::int32_t dialog, std::int16_t control, std::int32_t symbol);
Status FormCreateStatusLine(std::int32_t dialog, std::int16_t control, const char* text);
Status FormSetStatusText(std::int32_t dialog, const char* text);
// The choice numbered `number` in the pulldowns of the dialog's bar, and the
// bar entry at a position (from 0): enabled with flag 1, else grayed.
Status FormEnableMenuItem(std::int32_t dialog, std::int32_t number, std::int32_t flag);
Status FormEnableMenuBarItem(std::int32_t dialog, std::int32_t position, std::int32_t flag);

Status FormSetChoice(std::int32_t dialog, std::int16_t field, std::int16_t index);
Status FormGetChoice(std::int32_t dialog, std::int16_t field, std::int16_t& index);

Status FormSetInputText(std::int32_t dialog, std::int16_t control, const char* text);
Status FormSetDisplayText(std::int32_t dialog, std::int16_t control, const char* text);
Status FormGetInputText(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size);
Status FormGetDisplayText(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size);
Status FormSetCheckBox(std::int32_t dialog, std::int16_t control, std::int32_t state);
Status FormGetCheckBox(std::int32_t dialog, std::int16_t control, std::int32_t& state);
Status FormSetList(std::int32_t dialog, std::int16_t control, const char* text);
Status FormGetList(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size);
Status FormListCount(std::int32_t dialog, std::int16_t control, std::int16_t& index);

Status FormSetFocus(std::int32_t dialog, std::int16_t control);
Status FormCloseWindow(std::int32_t dialog);
Status FormShowWindow(std::int32_t dialog, std::int32_t flag);
Status FormSetWindowFocus(std::int32_t dialog);
Status FormEnableWindow(std::int32_t dialog, std::int32_t flag);
Status FormEnableAllWindows(std::int32_t flag);
Status FormGetWindowRect(std::int32_t dialog, RECT& rect);
Status FormScreenRect(RECT& rect);
Status FormClientSize(std::int32_t dialog, RECT& rect);
Status FormEnableControls(std::int32_t dialog, std::int16_t control, std::int32_t flag);

}  // namespace wsys
