// What map composition calls of the window system and of its other
// neighbours: canvas_window.cpp passes the canvas calls to the window
// system, neighbours_least.cpp answers the rest. Draping and the image
// processor are add-ons this system does not have: their routines answer
// for none.
#pragma once

#include <array>
#include <string_view>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp/symbol_windows.hpp"
#include "vmbase/ftext.hpp"

namespace mc {

// ---- window system ----
void CREATECANVAS(std::string_view title, int reserved, const CanvasPlace& place, int cls, int interface_type,
                  EventRoutine event, int& window_id, int& status);
void SELECTCANVAS(int window_id, int& status);
void GETDYNPAN(int& flag);
void SETCALLBACK(int window_id, int cls, EventRoutine event, int& status);
void WINDOWUNITS(int cls, int interface_type);
void MAPTRANS(const std::array<double, 12>& matrices);
void IGLTRANS(const std::array<float, 6>& forward, const std::array<float, 6>& inverse);
void REDRAWCANVAS(int window_id);
void GETFRAME4LABEL(std::string_view title, int& window_id);
void MARKDISPLAYLISTS();

// ---- other neighbours ----
// DRPVAL and DRPPGE are mapcomp/symbol_drawing.hpp's.
int VXQDLS();
void UPDFLG(int flag);
int update_flag();
// IMPGEO and IMPBOX are voklib/addons.hpp's.
void OFSRES(int x, int y, int& status);
// The font loader of the outline font engine.
void OFLDFN(int font, vm::CFStr name, int& status);
// CSHTCL is mapcomp/current_symbols.hpp's.

}  // namespace mc
