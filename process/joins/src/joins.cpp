// Where the subsystems that a program links meet: each routine that one of
// them reaches through a hook or a bridge is put there once, at start-up, so
// that every program of the system draws, lists and waits with the same
// routines.
#include "process/joins.hpp"

#include <array>
#include <string>
#include <string_view>

#include "driver/entry.hpp"
#include "mapcomp/symbol_windows.hpp"
#include "process/display_queries.hpp"
#include "projectsys/prjcall.hpp"
#include "selsys/map_libraries.hpp"
#include "vmbase/ftext.hpp"
#include "voklib/digitizer.hpp"
#include "voklib/item_channels.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/layers/lyrent.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/workstations.hpp"
#include "widgets/bridge.hpp"
#include "zep/choosers.hpp"
#include "zep/host_graphics.hpp"

namespace vok {
namespace {

// The model of the graphics kernel's current device.
int graphics_device() { return static_cast<int>(vp::VALOF(1)); }

// One name of a layer-manager list into NAME, its status as the manager
// gives it.
std::string taken(const char (&field)[129]) { return std::string(vm::CFStr(field, 128).trimmed()); }

void defined_layers(int restart, std::string_view kind, std::string_view cls, std::string& name, int& status) {
  char out[129] = {};
  vp::LYRLST(restart, kind, cls, vm::FStr(out, 128), status);
  name = taken(out);
}
void layer_columns(std::string_view layer, int restart, std::string& column, int& status) {
  char out[129] = {};
  vp::LYRITM(layer, restart, vm::FStr(out, 128), status);
  column = taken(out);
}
void data_layers(std::string_view dataset, int restart, std::string& layer, int& status) {
  char out[129] = {};
  vp::LYRDSC(dataset, restart, vm::FStr(out, 128), status);
  layer = taken(out);
}
int layer_stamp() {
  int stamp = 0;
  return vp::LYRTIM(stamp);
}

// The symbol windows of map composition on the canvases of the forms'
// symbol controls.
std::int32_t symbol_window_open(std::int32_t kind, const char* text, std::int32_t mode, std::int32_t numbering,
                                std::int32_t canvas) {
  int status = 0;
  mc::SYWOPN(kind, text ? std::string_view(text) : std::string_view(), mode, numbering, canvas, status);
  return status;
}
std::int32_t symbol_window_set(std::int32_t kind, const char* text, std::int32_t mode, std::int32_t numbering,
                               std::int32_t canvas) {
  int status = 0;
  mc::SYWSET(kind, text ? std::string_view(text) : std::string_view(), mode, numbering, canvas, status);
  return status;
}
void symbol_current(std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status) {
  int st = 0;
  mc::SYWBOX(canvas, symbol, st);
  status = st;
}
void symbol_picked(std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status) {
  int st = 0;
  mc::SYWSEL(canvas, symbol, st);
  status = st;
}

// The digitizer's positioning feedback on the current canvas.
void position_start(double x, double y) { wsys::STARTPOSITION(x, y); }
void position_update(double x, double y) { wsys::UPDATEPOSITION(x, y); }
void position_end() { wsys::ENDPOSITION(); }

// The saved display size as the graphics kernel asks for it.
void kernel_display_size(int& count, std::array<int, 3>& values) {
  int v[3] = {0, 0, 0};
  DVISIZ(v, count);
  values = {v[0], v[1], v[2]};
}

// The text context's precision, as the item channels read it.
int context_precision() { return static_cast<int>(vp::VALCTX(15)); }
static_assert(kFullContextPrecision == vp::kFullPrecision);

}  // namespace

void link_subsystems() { set_subsystem_slots({&start_subsystems, &join_subsystems, &leave_subsystems}); }

void start_subsystems() {
  vp::UIOINI();
  vp::set_display_size_source(&kernel_display_size);
  vp::set_display_colour_source(&DVICLR);
}

void join_subsystems(StartUp kind) {
  // The kernel's text in the fonts of the font index through the outline
  // font engine.
  vp::install_outline_text();
  // The map libraries' shared record and its layer-name index.
  sel::LIBINI();
  // The forms' symbol controls show the symbol windows.
  wsys::WidgetBridge& b = wsys::bridge();
  b.sywopn = &symbol_window_open;
  b.sywset = &symbol_window_set;
  b.drawSymbol = &symbol_current;
  b.drawSymbolSet = &symbol_picked;
  mc::install_symbol_window_callbacks();
  // The digitizer shows the points it streams on the current canvas.
  vok::set_position_feedback({&position_start, &position_update, &position_end});
  // The item channels write real values at the text context's precision;
  // the libraries below the projection library read dataset units through
  // the projection call table.
  set_text_context_numbers({&context_precision, &vp::CTXPRE, &vp::CTXNUM});
  prj::register_dataset_units();
  if (kind != StartUp::kWithMacroLanguage) return;
  // Menus and forms go where the graphics device is; the layer choosers
  // list the layer manager's layers.
  zep::set_graphics_device_query(&graphics_device);
  zep::LayerManagerHooks layers;
  layers.layers = &defined_layers;
  layers.columns = &layer_columns;
  layers.data_layers = &data_layers;
  layers.stamp = &layer_stamp;
  zep::set_layer_manager_hooks(layers);
}

void leave_subsystems() { sel::LIBFIN(); }

}  // namespace vok
