// The routines the drawing libraries reach through hooks that the libraries
// above them install: vokdev links all of them, and every command draws with
// the full routines.
#include "drawing_hooks.hpp"

#include "imgdisp/drawing.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/ctxann/annotation.hpp"
#include "vplib/ctxplot/text_plot.hpp"
#include "vplib/displaylist/window_capture.hpp"
#include "vplib/ldrsys/leader.hpp"
#include "vplib/ntlsys/neatline.hpp"

namespace vokdev {

void install_drawing_hooks() {
  // Leaders of map composition's text and symbols.
  vp::install_leader_drawing();
  // Text symbols plotted in full: overflow text, text along lines.
  vp::install_text_plotting();
  // Images in journals and captures replayed.
  vp::install_image_replay();
  // Grids and ADRG images opened through the image library (types 10, 13).
  vp::install_grid_images();
  // Annotation selected by area with its outline; the overposting template
  // leaves the neatline polygon free.
  vp::install_annotation_outline();
  vp::install_neatline_polygon();
  // The window system's drawing commands captured per feature while its
  // capture mode is on.
  vp::install_window_capture();
}

}  // namespace vokdev
