// A TrueType scaler with memory blocks of its own, and an interpreter
// machine of its own.
#include "vplib/rasterizer/tt_session.hpp"

#include "tt_interp.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace vp::fr {

TtSession::~TtSession() {
  fs_tt_free_image(file);
  if (font.fd >= 0) ::close(font.fd);
}

bool TtSession::read(const char* path) {
  fr_pool_init();
  font.kind_data = &file;
  font.fd = ::open(path, O_RDONLY);
  return font.fd >= 0 && fs_tt_read_image(font.fd, file) == 0;
}

void* TtSession::block(int i, std::uint32_t size) {
  blocks[i].assign(size / 8 + 1, 0);
  return client.blocks[i] = blocks[i].data();
}

int TtSession::open(int platform, int encoding) {
  if (int st = fs_tt_open_scaler(&client, &report)) return st;
  block(0, report.sizes[0]);
  block(1, report.sizes[1]);
  if (int st = fs_tt_init_scaler(&client, &report)) return st;
  client.table_access = fs_tt_table_access;
  client.table_release = fs_tt_table_release;
  client.read_glyph_data = fs_tt_read_glyph_data;
  client.release_glyph_data = fs_tt_release_glyph_data;
  client.user = &font;
  client.platform = static_cast<std::uint16_t>(platform);
  client.encoding = static_cast<std::uint16_t>(encoding);
  if (int st = fs_tt_new_font(&client, &report)) return st;
  block(3, report.sizes[3]);
  block(4, report.sizes[4]);
  return 0;
}

int TtSession::size(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  matrix[0] = a, matrix[1] = b, matrix[3] = c, matrix[4] = d;
  client.transform = matrix;
  return fs_tt_new_transform(&client, &report);
}

int TtSession::build(std::uint32_t code, bool hinting) {
  client.code = static_cast<std::uint16_t>(code);
  if (int st = fs_tt_map_char(&client, &report)) return st;
  if (report.glyph == 0) return 64;
  return fs_tt_build_glyph(&client, &report, hinting);
}

std::string TtSession::points(std::uint32_t code, bool hinting) {
  return build(code, hinting) == 0 ? text(code) : std::string();
}

std::string TtSession::text(std::uint32_t code) {
  const std::uint32_t n = key().glyph_points;
  std::string out = "glyph " + std::to_string(code) + " adv " + std::to_string(report.x[n + 1] - report.x[n]) +
                    " contours " + std::to_string(report.contours) + "\n";
  for (int c = 0; c < report.contours; ++c) {
    out += "c";
    for (int p = report.starts[c]; p <= report.ends[c]; ++p)
      out += " " + std::to_string(report.x[p]) + "," + std::to_string(report.y[p]) + "," +
             std::to_string(report.on_curve[p] & 1);
    out += "\n";
  }
  return out;
}

TtMachine::TtMachine() {
  fs_tt_init_interpreter(interp.data());
  gs.stack = stack.data(), gs.stack_size = 64;
  gs.storage = storage.data(), gs.storage_size = 8;
  gs.cvt = cvt.data(), gs.cvt_size = 8;
  gs.functions = functions, gs.function_count = 4;
  gs.instructions = instructions, gs.instruction_capacity = 2;
  gs.interp_block = interp.data();
  gs.ppem = 12, gs.point_size = 12, gs.ppem16 = 12 << 16;
  // 64 units per em at 1 pixel: font units are 26.6 values.
  gs.scaling = fs_tt_choose_scaling(1 << 16, 64);
  fs_tt_default_graphics_state(gs.default_gs);
  gs.gs = gs.default_gs;
  twilight.ends[0] = 3;
}

int TtMachine::run(const std::vector<std::uint8_t>& code, bool font_program) {
  zones[0] = twilight.el, zones[1] = glyph.el;
  if (font_program) {
    fpgm = code;
    gs.programs[1] = fpgm;
    gs.context = 1;
    const int st = fs_tt_execute(zones, fpgm.data(), fpgm.data() + fpgm.size(), gs);
    gs.context = 0;
    return st;
  }
  gs.context = 0;
  return fs_tt_execute(zones, code.data(), code.data() + code.size(), gs);
}

}  // namespace vp::fr
