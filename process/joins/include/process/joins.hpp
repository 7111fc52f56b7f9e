// Where the libraries above the frame meet it and each other: the graphics
// kernel's start-up and the routines one subsystem reaches in another
// through a hook, put in place once so that every program of the system
// draws, lists and waits with the same routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "process/startup.hpp"

namespace vok {

// Fills the frame's subsystem slots (process/startup.hpp) with the routines
// below. Every main program calls it before AENTER.
void link_subsystems();

// The graphics kernel's constants and file units, and its view of the saved
// display size: words 25 and 26 of the display record its width and height,
// word 27 its units per inch, and the record's two colour values.
void start_subsystems();
// Joins the subsystems the program links where one reaches another through
// a hook (the outline text engine, the map libraries, the symbol windows of
// the forms, the item channels' text context, the dataset units of
// projection files, and with the macro language its graphics device and
// layer choosers). AENTER runs it last; a program that does not start
// through AENTER runs it itself.
void join_subsystems(StartUp kind);
// The forms' symbol controls on a canvas: the symbol made current and boxed
// (SYWBOX) and the picked symbol of a pick list set (SYWSEL); status 0 on
// success.
void zw_draw_symbol(std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status);
void zw_draw_symbol_set(std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status);
// Releases what the joins hold (the map libraries' scratch index).
void leave_subsystems();

// Every entry of the tables of hooks and callbacks as the program has them,
// one "TABLE ENTRY STATE" a line, STATE "joined" (the routine of the code
// that owns it), "stand-in" or "empty": the base and feature call tables
// (their filled slots by number), the window system's callbacks and its
// widgets' bridge, the graphics kernel's and map composition's installed
// routines.
std::vector<std::string> hook_listing();
// With VOK_LIST_HOOKS set to 1, writes hook_listing() on standard error
// under a line "hooks of PROGRAM" ("hooks" when the program has not named
// itself yet) and before a line "end of hooks".
void list_hooks_when_asked(std::string_view program);

}  // namespace vok
