// The text plotting that the text symbols' call table gets in place of the
// least CTXPLT of this library: a library above this one sets its own,
// which every later filling of the table (install_text_hooks) keeps;
// nullptr goes back to the least form.
#pragma once

#include <string_view>

namespace mc {

using TextPlotRoutine = void (*)(int count, std::string_view text);
void set_text_plotting(TextPlotRoutine routine);
// The routine installed (nullptr: none, the library's own plotting).
TextPlotRoutine text_plotting_routine();

}  // namespace mc
