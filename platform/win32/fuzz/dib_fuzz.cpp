// Device-independent bitmaps from outside: the input is a header, colour
// table and rows in one memory block of ours, as a bitmap file read into
// memory holds them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win32/gdi.hpp"
#include "win32/kernel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace win32;
  if (size < 1) return 0;
  HGLOBAL mem = GlobalAlloc(GMEM_FIXED, size);
  if (!mem) return 0;
  auto* p = static_cast<unsigned char*>(GlobalLock(mem));
  std::memcpy(p, data, size);
  const UINT usage = data[0] & 1 ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  // The rows start after the header and a colour table the header claims,
  // or at the block's middle.
  std::size_t rows = size / 2;
  if (size >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    const std::size_t table = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << (h.biBitCount & 15))) : 0;
    const std::size_t at = h.biSize + table * (usage == DIB_PAL_COLORS ? 2 : 4);
    if (at < size) rows = at;
  }
  HDC screen = GetDC(nullptr);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
  if (HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, p + rows, info, usage)) DeleteObject(bm);
  HBITMAP target = CreateCompatibleBitmap(screen, 16, 16);
  SetDIBits(screen, target, 0, 16, p + rows, info, usage);
  DeleteObject(target);
  ReleaseDC(nullptr, screen);
  GlobalFree(mem);
  return 0;
}
