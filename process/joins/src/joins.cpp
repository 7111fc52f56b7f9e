// Where the subsystems that a program links meet: each routine that one of
// them reaches through a hook or a bridge is put there once, at start-up, so
// that every program of the system draws, lists and waits with the same
// routines.
#include "process/joins.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/callbacks.hpp"
#include "imgdisp/drawing.hpp"
#include "driver/entry.hpp"
#include "mapcomp/capture_environment.hpp"
#include "mapcomp/display_workstation.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_windows.hpp"
#include "process/display_queries.hpp"
#include "projectsys/prjcall.hpp"
#include "mapcomp/overposting.hpp"
#include "mapcomp/text_plotting.hpp"
#include "selsys/box_selection.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/ftext.hpp"
#include "vmbase/msg.hpp"
#include "voklib/addons.hpp"
#include "voklib/digitizer.hpp"
#include "voklib/item_channels.hpp"
#include "voklib/parsers.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/ctxann/annotation.hpp"
#include "vplib/ctxplot/text_plot.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/displaylist/window_capture.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"
#include "vplib/kernel.hpp"
#include "vplib/layers/lyrent.hpp"
#include "vplib/ldrsys/leader.hpp"
#include "vplib/ntlsys/neatline.hpp"
#include "vplib/symbols/leaders.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/workstations.hpp"
#include "widgets/bridge.hpp"
#include "zep/choosers.hpp"
#include "zep/host_graphics.hpp"
#include "zep/reader.hpp"
#include "zep/symbols.hpp"
#include "zep/winbridge.hpp"

namespace vok {
namespace {

// The model of the graphics kernel's current device.
int graphics_device() { return static_cast<int>(vp::VALOF(1)); }

bool symbol_defined(int kind, int symbol) {
  int exists = 0;
  mc::SYWEXI(kind, symbol, exists);
  return exists == 1;
}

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
int layer_class(std::string_view layer) {
  int code = 0;
  return vp::LYRFCL(layer, code);
}
// The selected set of a table (class 0) or feature class made current.
void selected_set(std::string_view name, int cls, std::string_view subclass, int& selected, int& total) {
  sel::SELMEM(vm::CFStr(std::string(name)), cls, vm::CFStr(std::string(subclass)), selected, total);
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

// The command line's point services behind the macro language's point
// directives (the line reader serves their faults with them), and the
// digitizer's type and keypad.
void locate_point(int space, int device, double& x, double& y, int& key, int& status) {
  PRSLOC(space, device, x, y, key, status);
}
void push_point(double x, double y, int key, int& status) { PRSPSH(x, y, key, status); }
void last_point(double& x, double& y, int& key) { PRSLXY(x, y, key); }
int graphics_input() { return VALGIN(1); }
int digitizer_type() { return VALDG(1); }

// The host program's variables of the macro language: the placeholders of
// the host's hooks, which know none.
bool program_variable(std::string_view name) {
  int found = 0;
  zep_progvar_find(std::string(name).c_str(), &found);
  return found != 0;
}
bool program_variable_value(std::string_view name, std::string& value) {
  std::vector<char> text(zep::kValueMax + 1, '\0');
  zep_progvar_value(std::string(name).c_str(), text.data());
  value.assign(text.data());
  return program_variable(name);
}
void set_program_variable(std::string_view name, std::string_view value) {
  zep_progvar_set(std::string(name).c_str(), std::string(value).c_str());
}
void list_program_variables(std::string_view pattern) { zep_progvar_list(std::string(pattern).c_str()); }
void describe_program_variable(std::string_view name) { zep_progvar_describe(std::string(name).c_str()); }

// The joins of a program started through AENTER, listed when asked.
void join_and_list(StartUp kind) {
  join_subsystems(kind);
  list_hooks_when_asked(vm::meswho());
}

// A colour of the colour file by its name, as the window system asks for it
// (the cross-hair's colour): the colour word's fields in the order they lie
// in memory.
int colour_by_name(const char* name, double tint, std::int16_t (&fields)[6]) {
  vp::Colour word{};
  const int status = vp::clrfile_cmyk_by_name(name, tint, word);
  if (status == 0) std::memcpy(fields, word.data(), sizeof fields);
  return status;
}

}  // namespace

void zw_draw_symbol(std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status) {
  int st = 0;
  mc::SYWBOX(canvas, symbol, st);
  status = st;
}
void zw_draw_symbol_set(std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status) {
  int st = 0;
  mc::SYWSEL(canvas, symbol, st);
  status = st;
}

void link_subsystems() { set_subsystem_slots({&start_subsystems, &join_and_list, &leave_subsystems}); }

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
  b.drawSymbol = &zw_draw_symbol;
  b.drawSymbolSet = &zw_draw_symbol_set;
  mc::install_symbol_window_callbacks();
  // The digitizer shows the points it streams on the current canvas.
  vok::set_position_feedback({&position_start, &position_update, &position_end});
  // A canvas that asks for it takes digitized points through its page
  // transformation.
  vok::set_digitizer_canvas({&vp::VALCAN, &mc::TRNPGE});
  // The item channels write real values at the text context's precision;
  // the libraries below the projection library read dataset units through
  // the projection call table.
  set_text_context_numbers({&context_precision, &vp::CTXPRE, &vp::CTXNUM});
  prj::register_dataset_units();
  // What the window system asks of the programs: the saved display's size
  // and place, colours by their names in the colour file, the tile patterns
  // of the display workstation's store, the selected sets its display lists
  // walk, and the capture of drawn features.
  wsys::GraphicsCallbacks& cb = wsys::graphics_callbacks();
  cb.dvisiz = [](int(&size)[3], int& count) { DVISIZ(size, count); };
  cb.dvipos = [](int(&place)[7]) { DVIPOS(place); };
  cb.clrfile_cmyk_by_name = &colour_by_name;
  // Map composition's display workstation, which keeps the tiles the
  // window system asks for. Its canvas routines behind the window system's
  // calls, and those behind the graphics kernel's page and map queries, are
  // put in place by map composition itself when it makes a canvas or starts
  // its records (PGEINI, MAPINI, CANINI): the kernel and the window system
  // draw without map composition until a program starts it.
  mc::install_display_workstation();
  sel::install_display_list_queries();
  vp::install_window_capture();
  mc::install_capture_environment();
  // The drawing libraries' routines where the libraries below reach them:
  // leaders of map composition's text and symbols; text symbols plotted in
  // full (overflow text, text along lines); images in journals and captures
  // replayed; grids and ADRG images opened through the image library (types
  // 10 and 13); annotation selected by area with its outline; the
  // overposting template leaving the neatline polygon free.
  vp::install_leader_drawing();
  vp::install_text_plotting();
  vp::install_image_replay();
  vp::install_grid_images();
  vp::install_annotation_outline();
  vp::install_neatline_polygon();
  if (kind != StartUp::kWithMacroLanguage) return;
  // Menus and forms go where the graphics device is; the layer choosers
  // list the layer manager's layers.
  zep::set_graphics_device_query(&graphics_device);
  zep::set_symbol_exists_query(&symbol_defined);
  zep::set_symbol_windows_redraw(&mc::SYWRDR);
  // &MENU places a menu by a canvas window named by its title.
  zep::set_canvas_find_query([](std::string_view title) {
    int id = -1;
    mc::CANFND(title, id);
    return id;
  });
  zep::LayerManagerHooks layers;
  layers.layers = &defined_layers;
  layers.columns = &layer_columns;
  layers.data_layers = &data_layers;
  layers.stamp = &layer_stamp;
  layers.feature_class = &layer_class;
  zep::set_layer_manager_hooks(layers);
  // LISTUNIQUE and GETUNIQUE read only the selected records of a set that
  // holds some.
  zep::set_selection_hooks({&selected_set, &sel::SELNXT});
  // The line reader serves the point directives' faults with the command
  // line's point services; the symbol code asks the host's hooks about
  // program variables.
  zep::FaultHooks points;
  points.locate = &locate_point;
  points.push = &push_point;
  points.clear = &PRSCLR;
  points.last = &last_point;
  points.graphics_input = &graphics_input;
  points.digitizer = &digitizer_type;
  points.keypad = &DGNUMB;
  zep::set_fault_hooks(points);
  zep::set_progvar_hooks({&program_variable, &program_variable_value, &set_program_variable, &list_program_variables,
                          &describe_program_variable});
  // The window system's menus and forms read the macro language's menu
  // stores.
  zep::zw_install();
}

void leave_subsystems() { sel::LIBFIN(); }

namespace {

const char* state_of(bool joined) { return joined ? "joined" : "empty"; }

// A function pointer of the widgets' bridge against its stand-in.
template <class F>
const char* bridge_state(F now, F stand) {
  return now == nullptr ? "empty" : now == stand ? "stand-in" : "joined";
}

}  // namespace

std::vector<std::string> hook_listing() {
  std::vector<std::string> out;
  auto line = [&](std::string_view table, std::string_view entry, std::string_view state) {
    out.push_back(std::string(table) + ' ' + std::string(entry) + ' ' + std::string(state));
  };
  for (const auto& [name, table] : {std::pair{"base", &vm::BASE_Call()}, std::pair{"feature", &vm::FEAT_Call()}})
    for (int s = 1; s <= vm::CallTable::kSlots; ++s)
      if (table->filled(s)) line(name, std::to_string(s), "joined");
  for (const wsys::CallbackState& c : wsys::GraphicsCallbackStates()) line("window", c.entry, c.state);
  const wsys::WidgetBridge& b = wsys::bridge();
  const wsys::WidgetBridge d = wsys::DefaultWidgetBridge();
  line("widgets", "pdHeaderGet", bridge_state(b.pdHeaderGet, d.pdHeaderGet));
  line("widgets", "pdChoiceGet", bridge_state(b.pdChoiceGet, d.pdChoiceGet));
  line("widgets", "npHeaderGet", bridge_state(b.npHeaderGet, d.npHeaderGet));
  line("widgets", "npChoiceGet", bridge_state(b.npChoiceGet, d.npChoiceGet));
  line("widgets", "sywopn", bridge_state(b.sywopn, d.sywopn));
  line("widgets", "drawSymbol", bridge_state(b.drawSymbol, d.drawSymbol));
  line("widgets", "drawSymbolSet", bridge_state(b.drawSymbolSet, d.drawSymbolSet));
  line("widgets", "sywset", bridge_state(b.sywset, d.sywset));
  const vp::OutlineText* text = vp::outline_text();
  line("kernel", "outline-text", state_of(text != nullptr && text->text != nullptr));
  line("kernel", "display-size", state_of(vp::display_size_source() != nullptr));
  line("kernel", "display-colours", state_of(vp::display_colour_source() != nullptr));
  line("kernel", "marker-window", state_of(vp::marker_window() != nullptr));
  line("kernel", "map-composition", state_of(vp::map_composition() != nullptr));
  line("kernel", "image-replay", state_of(vp::image_replay_routine() != nullptr));
  line("kernel", "workstation-100", state_of(vp::workstation(100) != nullptr));
  line("images", "grid-image-readers", state_of(vp::grid_image_readers() != nullptr));
  line("symbols", "leader-line", state_of(vp::leader_line() != nullptr));
  line("map", "text-plotting", state_of(mc::text_plotting_routine() != nullptr));
  line("map", "neatline-polygon", state_of(mc::neatline_polygon() != nullptr));
  line("selection", "annotation-outline", state_of(sel::annotation_outline() != nullptr));
  line("digitizer", "position-feedback", state_of(position_feedback().start != nullptr));
  line("macro", "point-services", state_of(zep::fault_hooks().locate != nullptr));
  line("macro", "program-variables", state_of(zep::progvar_hooks().find != nullptr));
  return out;
}

void list_hooks_when_asked(std::string_view program) {
  const char* asked = std::getenv("VOK_LIST_HOOKS");
  if (asked == nullptr || std::string_view(asked) != "1") return;
  if (program.empty()) std::fprintf(stderr, "hooks\n");
  else std::fprintf(stderr, "hooks of %.*s\n", static_cast<int>(program.size()), program.data());
  for (const std::string& l : hook_listing()) std::fprintf(stderr, "%s\n", l.c_str());
  std::fprintf(stderr, "end of hooks\n");
  std::fflush(stderr);
}

}  // namespace vok
