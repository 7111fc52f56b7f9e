// Installs, once at start-up, the drawing libraries' hooks into the libraries
// below them (leaders, text-symbol plotting, image replay).
#pragma once

namespace vokdev {

void install_drawing_hooks();

}  // namespace vokdev
