// What the macro language asks of the program's graphics kernel: the model
// of the current graphics device (9999 the window display), which decides
// where menus go and how forms show symbols.
#pragma once

namespace zep {

using GraphicsDeviceFn = int (*)();
// The program's start-up installs the kernel's inquiry; without it there is
// no graphics device (0).
void set_graphics_device_query(GraphicsDeviceFn fn);
int graphics_device();

}  // namespace zep
