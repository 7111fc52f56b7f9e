// libjpeg's errors for every JPEG decoder and encoder of the image code: the
// library's message through the message layer, then a jump back to the point
// that the running operation saved in `back`, which then fails.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vok {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf back;
  // The library's own routine for its warnings and traces.
  void (*library_emit)(j_common_ptr, int) = nullptr;
  // Set when the data ended early (the library's warning JWRN_JPEG_EOF).
  bool cut = false;
};

// The standard error manager with our exit and message routines.
void jpeg_install_errors(JpegErrorManager& e);

// The exit routine that jpeg_install_errors puts in: the library's message,
// then a jump back to `back` of the JpegErrorManager that the object's
// error manager is.
extern "C" void jfif_error_exit(j_common_ptr info);

}  // namespace vok
