// Mode, unit and attribute commands: each journals itself, checks its
// argument and sets a field of the kernel state; none of them draws.
#include <cmath>

#include "vplib/kernel.hpp"

namespace vp {

namespace {

// Journals OPCODE and clears the owner when the command ends.
struct Command {
  JournalScope scope;
  Command(int opcode, std::span<const std::int32_t> ivals = {}, std::span<const float> rvals = {}) : scope(opcode) {
    journal(opcode, ivals, rvals);
  }
};

int g_graphic_input = 0;

void simple(int opcode, void (*set)(IglSta&)) {
  Command c(opcode);
  set(iglsta);
}

}  // namespace

void PENTYP(int type, float value) {
  const std::int32_t iv[1] = {type};
  const float rv[1] = {value};
  Command c(147, iv, rv);
  if (!(value >= 1.0f && value <= 100.0f)) return kernel_error(147, 2);
  if (type < 1 || type > 2) return kernel_error(147, 1);
  iglsta.pen_type = type;
  iglsta.pen_type_value = value;
}

void ATXESC(int code) {
  const std::int32_t iv[1] = {code};
  Command c(562, iv);
  if (code < 0 || code > 127) return kernel_error(562, 1);
  iglsta.text_escape = code;
}

void TXESC(std::string_view character) {
  const int code = character.empty() ? 0 : static_cast<unsigned char>(character[0]);
  const std::int32_t iv[1] = {code};
  Command c(145, iv);
  if (code < 0 || code > 127) return kernel_error(145, 1);
  ATXESC(code);
}

void TXSCRN() {
  Command c(143);
  if (iglsta.transform_changed != 0) NEWTRN();
  iglsta.text_transformed = 0;
}

void TXWORL() {
  Command c(142);
  if (iglsta.transform_changed != 0) NEWTRN();
  iglsta.text_transformed = 1;
}

void TXFCUR(int value) {
  const std::int32_t iv[1] = {value};
  Command c(135, iv);
  if (value < 1 || value > 3) return kernel_error(135, 1);
  iglsta.text_font_cursor = value;
}

void TXQUAL(int quality) {
  const std::int32_t iv[1] = {quality};
  Command c(130, iv);
  if (quality < 1 || quality > 4) return kernel_error(130, 1);
  iglsta.text_quality = iglsta.text_quality_words[static_cast<std::size_t>(quality - 1)];
  iglsta.text_changed = 1;
}

void PNQUAL(int quality) {
  const std::int32_t iv[1] = {quality};
  Command c(361, iv);
  if (quality == 1 && iglsta.device_fills == 0) return kernel_error(361, 1);
  iglsta.device_panels = quality;
  iglsta.fill_pattern = quality != 0 ? iglsta.device_pattern : 0;
}

void PATERN(int pattern, float angle, float spacing) {
  const std::int32_t iv[1] = {pattern};
  const float rv[2] = {angle, spacing};
  Command c(288, iv, rv);
  if (pattern < 0 || pattern > 24) return kernel_error(288, 1);
  if (!(spacing > 0.0f)) return kernel_error(288, 3);
  iglsta.hatch_spacing[static_cast<std::size_t>(pattern)] = spacing * iglsta.page_units;
  iglsta.hatch_angle[static_cast<std::size_t>(pattern)] = angle * iglsta.angle_factor;
}

void VECABS() {
  simple(95, [](IglSta& s) { s.relative_mode = 0; });
}
void VECREL() {
  simple(96, [](IglSta& s) { s.relative_mode = 1; });
}
void GDUNIT() {
  simple(91, [](IglSta& s) {
    s.page_units = 1.0f;
    s.transform_changed = 1;
  });
}
void MILLIM() {
  Command c(94);
  IGLPGU(25.4f);
  iglsta.page_units = 100.0f / (iglsta.device_cm * 10.0f);
  iglsta.transform_changed = 1;
}
void DAZ_RASTER() {
  simple(92, [](IglSta& s) {
    s.page_units = 100.0f / s.device_resolution;
    s.transform_changed = 1;
  });
}
void RADIAN() {
  simple(75, [](IglSta& s) { s.angle_factor = 1.0f; });
}
void DEGREE() {
  simple(74, [](IglSta& s) { s.angle_factor = s.pi / 180.0f; });
}
void GRADS() {
  simple(87, [](IglSta& s) { s.angle_factor = s.pi * 2.0f / 400.0f; });
}
void PIRAD() {
  simple(76, [](IglSta& s) { s.angle_factor = s.pi; });
}
void VIEWT() {
  simple(69, [](IglSta& s) { s.post_multiply = 0; });
}

void SETGIN(int value) {
  if (value < 0) return kernel_error(48, 1);
  const std::int32_t iv[1] = {value};
  Command c(48, iv);
  g_graphic_input = value;
}
int graphic_input_setting() { return g_graphic_input; }

void HOSTVW() { Command c(117); }
void ASPECT() {
  Command c(113);
  IGLERR(113, 21);
  iglsta.error_origin = 0;
}

}  // namespace vp
