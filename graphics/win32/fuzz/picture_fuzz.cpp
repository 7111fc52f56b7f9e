// The picture-file readers over outside bytes: the first byte picks the
// reader (.bmp, X bitmap or Sun icon text), the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "win32/gdi.hpp"
#include "xlib/bitmap.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string path = "/tmp/winsys_picture_fuzz_" + std::to_string(::getpid());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  } else {
    return 0;
  }
  win32::HBITMAP bitmap = nullptr;
  std::int32_t w = 0, h = 0;
  win32::HDC screen = win32::GetDC(nullptr);
  switch (data[0] % 3) {
    case 0: wsys::LoadBmpFile(screen, path.c_str(), bitmap, w, h); break;
    case 1: wsys::LoadBitmapTextFile(path.c_str(), bitmap, w, h); break;
    default: wsys::LoadSunIconFile(path.c_str(), bitmap, w, h); break;
  }
  if (bitmap) win32::DeleteObject(bitmap);
  win32::ReleaseDC(nullptr, screen);
  std::remove(path.c_str());
  return 0;
}
