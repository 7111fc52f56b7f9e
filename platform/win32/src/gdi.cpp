// Device contexts, the graphics objects and their attributes, colours,
// palettes and regions.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi_internal.hpp"
#include "metafile_internal.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"

namespace win32::detail {

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024, kDpi = 96;

// The 20 colours a palette device keeps for itself: 10 at the start, 10 at
// the end of the system palette.
constexpr PALETTEENTRY kStatic[20] = {{0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
                                      {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
                                      {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
                                      {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
                                      {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

int static_slot(int i) { return i < 10 ? i : 236 + i; }

std::unique_ptr<GdiState>& gdi_slot() {
  static std::unique_ptr<GdiState> s;
  return s;
}

HGDIOBJ add_stock(std::unique_ptr<Object> o) {
  o->stock = true;
  return handles().add(std::move(o));
}

HGDIOBJ make_pen(int style, int width, COLORREF color) {
  auto p = std::make_unique<Pen>();
  p->style = style;
  p->width = width;
  p->color = color;
  return add_stock(std::move(p));
}

HGDIOBJ make_brush(UINT style, COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->style = style;
  b->color = color;
  return add_stock(std::move(b));
}

void init_gdi(GdiState& g) {
  const char* depth = std::getenv("VMW32_DEPTH");
  g.screen.width = kScreenWidth;
  g.screen.height = kScreenHeight;
  g.screen.bpp = depth && std::strcmp(depth, "8") == 0 ? 8 : 32;
  g.screen.px.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  for (int i = 0; i < 20; ++i) g.system[static_cast<std::size_t>(static_slot(i))] = kStatic[i];
  g.stock[WHITE_BRUSH] = make_brush(BS_SOLID, RGB(255, 255, 255));
  g.stock[LTGRAY_BRUSH] = make_brush(BS_SOLID, RGB(192, 192, 192));
  g.stock[GRAY_BRUSH] = make_brush(BS_SOLID, RGB(128, 128, 128));
  g.stock[DKGRAY_BRUSH] = make_brush(BS_SOLID, RGB(64, 64, 64));
  g.stock[BLACK_BRUSH] = make_brush(BS_SOLID, RGB(0, 0, 0));
  g.stock[NULL_BRUSH] = make_brush(BS_NULL, 0);
  g.stock[WHITE_PEN] = make_pen(PS_SOLID, 0, RGB(255, 255, 255));
  g.stock[BLACK_PEN] = make_pen(PS_SOLID, 0, RGB(0, 0, 0));
  g.stock[NULL_PEN] = make_pen(PS_NULL, 0, 0);
  auto font = std::make_unique<Font>();
  font->log.lfHeight = 16;
  font->log.lfWeight = FW_BOLD;
  std::strcpy(font->log.lfFaceName, "System");
  font->face = "System";
  g.stock[SYSTEM_FONT] = add_stock(std::move(font));
  auto pal = std::make_unique<Palette>();
  for (int i = 0; i < 20; ++i) {
    pal->entries.push_back(kStatic[i]);
    pal->to_system.push_back(static_slot(i));
  }
  g.stock[DEFAULT_PALETTE] = add_stock(std::move(pal));
  auto bm = std::make_unique<Bitmap>();
  bm->surface = {1, 1, 1, {0}};
  bm->stock = true;
  g.default_bitmap = static_cast<HBITMAP>(handles().add(std::move(bm)));
}

}  // namespace

GdiState& gdi() {
  auto& s = gdi_slot();
  if (!s) {
    s = std::make_unique<GdiState>();
    init_gdi(*s);
  }
  return *s;
}

void reset_gdi() {
  reset_text();
  gdi_slot().reset();
}

namespace {

int nearest_of(const PALETTEENTRY* entries, std::size_t n, int r, int g, int b, bool skip_free = false) {
  int best = 0;
  long best_d = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if (skip_free && i >= 10 && i < 246) continue;
    const long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

Palette* dc_palette(const Dc& dc) {
  return handles().get<Palette>(dc.palette ? static_cast<HGDIOBJ>(dc.palette) : gdi().stock[DEFAULT_PALETTE],
                                Kind::Palette);
}

// A colour reference resolved to red, green and blue, and (for a palette
// device) to a system palette index.
struct Resolved {
  int r, g, b;
  int index;  // -1: none chosen
};

Resolved resolve(const Dc& dc, COLORREF c) {
  const unsigned flags = c >> 24;
  Palette* pal = dc_palette(dc);
  if (flags == 1 && pal) {
    const std::size_t i = c & 0xFFFF;
    if (i < pal->entries.size()) {
      const PALETTEENTRY& e = pal->entries[i];
      const int sys = i < pal->to_system.size() ? pal->to_system[i] : -1;
      return {e.peRed, e.peGreen, e.peBlue, sys};
    }
    return {0, 0, 0, 0};
  }
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  // A palette-relative colour takes the nearest entry of the selected
  // palette only on a palette device; elsewhere it is its own RGB.
  const bool palette_device = dc.target && dc.target->bpp == 8;
  if (flags == 2 && palette_device && pal && !pal->entries.empty()) {
    const int i = nearest_of(pal->entries.data(), pal->entries.size(), r, g, b);
    const PALETTEENTRY& e = pal->entries[static_cast<std::size_t>(i)];
    const int sys =
        static_cast<std::size_t>(i) < pal->to_system.size() ? pal->to_system[static_cast<std::size_t>(i)] : -1;
    return {e.peRed, e.peGreen, e.peBlue, sys};
  }
  return {r, g, b, -1};
}

}  // namespace

std::uint32_t device_pixel(const Dc& dc, COLORREF c) {
  const Resolved v = resolve(dc, c);
  const int bpp = dc.target ? dc.target->bpp : 32;
  if (bpp == 32) return static_cast<std::uint32_t>((v.r << 16) | (v.g << 8) | v.b);
  if (bpp == 1) return (v.r * 30 + v.g * 59 + v.b * 11) >= 12800 ? 1u : 0u;
  if (v.index >= 0) return static_cast<std::uint32_t>(v.index);
  // A plain colour on the palette device takes the nearest reserved colour.
  return static_cast<std::uint32_t>(nearest_of(gdi().system.data(), 256, v.r, v.g, v.b, true));
}

COLORREF pixel_colour(const Surface& s, std::uint32_t p) {
  if (s.bpp == 32) return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  if (s.bpp == 1) return p ? RGB(255, 255, 255) : RGB(0, 0, 0);
  const PALETTEENTRY& e = gdi().system[p & 0xFF];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

bool paint_of_brush(const Dc& dc, HBRUSH handle, Paint& out) {
  Brush* b = handles().get<Brush>(handle, Kind::Brush);
  if (!b || b->style == BS_NULL) return false;
  out.rop2 = dc.rop2;
  if (b->style != BS_PATTERN || !b->pattern) {
    out.tiled = false;
    out.value = device_pixel(dc, b->color);
    return true;
  }
  out.tiled = true;
  Surface& p = *b->pattern;
  const std::uint32_t fg = device_pixel(dc, dc.text), bg = device_pixel(dc, dc.bk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t v = p.at(x % p.width, y % p.height);
      std::uint32_t d;
      if (p.bpp == 1) d = v ? bg : fg;  // 0 bits take the text colour, 1 bits the background
      else d = device_pixel(dc, pixel_colour(p, v));
      out.tile[static_cast<std::size_t>(y) * 8 + x] = d;
    }
  return true;
}

std::vector<RECT> target_clip(const Dc& dc) {
  std::vector<RECT> out;
  if (!dc.target) return out;
  RECT area{std::max<LONG>(dc.bounds.left, 0), std::max<LONG>(dc.bounds.top, 0),
            std::min<LONG>(dc.bounds.right, dc.target->width), std::min<LONG>(dc.bounds.bottom, dc.target->height)};
  if (area.left >= area.right || area.top >= area.bottom) return out;
  if (!dc.clip) {
    out.push_back(area);
  } else {
    for (const RECT& c : *dc.clip) {
      RECT t{c.left + dc.origin.x, c.top + dc.origin.y, c.right + dc.origin.x, c.bottom + dc.origin.y};
      RECT i;
      if (IntersectRect(&i, &t, &area)) out.push_back(i);
    }
  }
  if (!dc.visible) return out;
  // A window's DC draws only where the window shows.
  std::vector<RECT> shown;
  for (const RECT& a : out)
    for (const RECT& v : *dc.visible) {
      RECT i;
      if (IntersectRect(&i, &a, &v)) shown.push_back(i);
    }
  return shown;
}

Dc* dc_of(HDC h) { return handles().get<Dc>(h, Kind::Dc); }

namespace {

void select_into(HGDIOBJ h) {
  if (Object* o = handles().find(h)) ++o->uses;
}
void release_from(HGDIOBJ h) {
  if (Object* o = handles().find(h)) --o->uses;
}

std::unique_ptr<Dc> new_dc() {
  auto& g = gdi();
  auto dc = std::make_unique<Dc>();
  dc->pen = static_cast<HPEN>(g.stock[BLACK_PEN]);
  dc->brush = static_cast<HBRUSH>(g.stock[WHITE_BRUSH]);
  dc->font = static_cast<HFONT>(g.stock[SYSTEM_FONT]);
  dc->palette = static_cast<HPALETTE>(g.stock[DEFAULT_PALETTE]);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(dc->pen), static_cast<HGDIOBJ>(dc->brush), static_cast<HGDIOBJ>(dc->font),
                    static_cast<HGDIOBJ>(dc->palette)})
    select_into(o);
  return dc;
}

void put_bitmap(Dc& dc, HBITMAP h) {
  Bitmap* b = handles().get<Bitmap>(h, Kind::Bitmap);
  dc.bitmap = b;
  dc.bitmap_handle = h;
  dc.target = &b->surface;
  dc.bounds = {0, 0, b->surface.width, b->surface.height};
  ++b->selected;
  ++b->uses;
}

// Region arithmetic over lists of disjoint rectangles.
void subtract(const RECT& a, const RECT& b, std::vector<RECT>& out) {
  RECT i;
  if (!IntersectRect(&i, &a, &b)) {
    out.push_back(a);
    return;
  }
  if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

std::vector<RECT> minus(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> cur = a;
  for (const RECT& r : b) {
    std::vector<RECT> next;
    for (const RECT& c : cur) subtract(c, r, next);
    cur.swap(next);
  }
  return cur;
}

int region_type(const std::vector<RECT>& r) {
  return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

std::vector<RECT> rects_minus(const std::vector<RECT>& a, const std::vector<RECT>& b) { return minus(a, b); }

HDC make_window_dc(HWND window, POINT origin, RECT bounds, std::vector<RECT> visible) {
  auto dc = new_dc();
  auto& g = gdi();
  dc->target = &g.screen;
  dc->window = window;
  dc->origin = origin;
  dc->bounds = bounds;
  dc->visible = std::move(visible);
  ++g.screen_dcs;
  return static_cast<HDC>(handles().add(std::move(dc)));
}

}  // namespace win32::detail

namespace win32 {
using namespace detail;

HDC GetDC(HWND window) {
  if (kernel::injected_failure("GetDC")) return nullptr;
  if (window) return window_dc(window, true);
  auto dc = new_dc();
  auto& g = gdi();
  ++g.screen_dcs;
  dc->target = &g.screen;
  dc->bounds = {0, 0, g.screen.width, g.screen.height};
  return static_cast<HDC>(handles().add(std::move(dc)));
}

BOOL DeleteDC(HDC h) {
  if (kernel::injected_failure("DeleteDC")) return FALSE;
  Dc* dc = dc_of(h);
  if (!dc) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(dc->pen), static_cast<HGDIOBJ>(dc->brush), static_cast<HGDIOBJ>(dc->font),
                    static_cast<HGDIOBJ>(dc->palette)})
    release_from(o);
  if (dc->bitmap) {
    --dc->bitmap->selected;
    --dc->bitmap->uses;
  }
  handles().remove(h);
  return TRUE;
}

int ReleaseDC(HWND window, HDC dc) {
  Dc* d = dc_of(dc);
  if (!d || d->memory || d->window != window) return 0;
  return DeleteDC(dc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC h) {
  if (kernel::injected_failure("CreateCompatibleDC")) return nullptr;
  if (h && !dc_of(h)) return fail<HDC>(ERROR_INVALID_HANDLE, nullptr);
  auto dc = new_dc();
  dc->memory = true;
  put_bitmap(*dc, gdi().default_bitmap);
  return static_cast<HDC>(handles().add(std::move(dc)));
}

int GetDeviceCaps(HDC h, int index) {
  if (!dc_of(h)) return fail<int>(ERROR_INVALID_HANDLE, 0);
  const bool palette = gdi().screen.bpp == 8;
  switch (index) {
    case HORZRES: return 1280;
    case VERTRES: return 1024;
    case HORZSIZE: return MulDiv(1280, 254, 96 * 10);
    case VERTSIZE: return MulDiv(1024, 254, 96 * 10);
    case BITSPIXEL: return gdi().screen.bpp;
    case PLANES: return 1;
    case NUMCOLORS: return palette ? 20 : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : 24;
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
  if (kernel::injected_failure("SelectObject")) return nullptr;
  Dc* dc = dc_of(h);
  Object* o = handles().find(object);
  if (!dc || !o) return fail<HGDIOBJ>(ERROR_INVALID_HANDLE, nullptr);
  auto swap = [&](auto& slot) -> HGDIOBJ {
    HGDIOBJ old = slot;
    release_from(old);
    slot = static_cast<std::remove_reference_t<decltype(slot)>>(object);
    select_into(object);
    return old;
  };
  if (dc->meta) meta_select(*dc, object, *o);
  switch (o->kind) {
    case Kind::Pen: return swap(dc->pen);
    case Kind::Brush: return swap(dc->brush);
    case Kind::Font: return swap(dc->font);
    case Kind::Region: {
      const int type = SelectClipRgn(h, static_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(type));
    }
    case Kind::Bitmap: {
      auto* b = static_cast<Bitmap*>(o);
      if (!dc->memory) return fail<HGDIOBJ>(ERROR_INVALID_PARAMETER, nullptr);
      if (b == dc->bitmap) return object;
      // A bitmap lives in one DC at a time, and only of the screen's depth or mono.
      if ((b->selected > 0 && !b->stock) || (b->surface.bpp != 1 && b->surface.bpp != gdi().screen.bpp))
        return fail<HGDIOBJ>(ERROR_INVALID_PARAMETER, nullptr);
      HGDIOBJ old = dc->bitmap_handle;
      --dc->bitmap->selected;
      --dc->bitmap->uses;
      put_bitmap(*dc, static_cast<HBITMAP>(object));
      return old;
    }
    default: return fail<HGDIOBJ>(ERROR_INVALID_PARAMETER, nullptr);
  }
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  Dc* dc = dc_of(h);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_PAL: return dc->palette;
    case OBJ_BITMAP: return dc->bitmap_handle;
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  if (kernel::injected_failure("DeleteObject")) return FALSE;
  Object* o = handles().find(object);
  if (!o || o->kind == Kind::Dc || o->kind == Kind::File || o->kind == Kind::Memory || o->kind == Kind::Module ||
      o->kind == Kind::Window)
    return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (o->stock) return TRUE;
  // An object still selected into a device context stays.
  if (o->uses > 0) return fail<BOOL>(ERROR_BUSY, FALSE);
  meta_forget(object);
  handles().remove(object);
  return TRUE;
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= static_cast<int>(gdi().stock.size())) return nullptr;
  return gdi().stock[static_cast<std::size_t>(index)];
}

DWORD GetObjectType(HGDIOBJ object) {
  Object* o = handles().find(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return static_cast<Pen*>(o)->extended ? OBJ_EXTPEN : OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Dc: return static_cast<Dc*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    default: return 0;
  }
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
  Object* o = handles().find(object);
  if (!o) return fail<int>(ERROR_INVALID_HANDLE, 0);
  auto give = [&](const auto& value) -> int {
    const int n = static_cast<int>(sizeof(value));
    if (!out) return n;
    if (size < n) return fail<int>(ERROR_INSUFFICIENT_BUFFER, 0);
    std::memcpy(out, &value, sizeof(value));
    return n;
  };
  switch (o->kind) {
    case Kind::Bitmap: {
      const Surface& s = static_cast<Bitmap*>(o)->surface;
      BITMAP bm;
      bm.bmWidth = s.width;
      bm.bmHeight = s.height;
      bm.bmBitsPixel = static_cast<WORD>(s.bpp);
      bm.bmPlanes = 1;
      bm.bmWidthBytes = ((s.width * s.bpp + 15) / 16) * 2;
      return give(bm);
    }
    case Kind::Pen: {
      auto* p = static_cast<Pen*>(o);
      LOGPEN lp;
      lp.lopnStyle = static_cast<UINT>(p->style);
      lp.lopnWidth = {p->width, 0};
      lp.lopnColor = p->color;
      return give(lp);
    }
    case Kind::Brush: {
      auto* b = static_cast<Brush*>(o);
      LOGBRUSH lb;
      lb.lbStyle = b->style;
      lb.lbColor = b->color;
      return give(lb);
    }
    case Kind::Palette: return give(static_cast<WORD>(static_cast<Palette*>(o)->entries.size()));
    case Kind::Font: return give(static_cast<Font*>(o)->log);
    default: return fail<int>(ERROR_INVALID_HANDLE, 0);
  }
}

BOOL GdiFlush() { return TRUE; }
DWORD GdiSetBatchLimit(DWORD limit) {
  const DWORD old = gdi().batch_limit;
  if (limit != 0) gdi().batch_limit = limit;
  return old;
}

// ---- attributes ----
// Sets one attribute of a device context and answers its previous value; a bad
// handle or a value out of range sets `error` and answers `failed`.
template <class T>
T set_attribute(HDC h, T Dc::*field, T value, bool in_range, T failed, unsigned long error) {
  Dc* dc = dc_of(h);
  if (!dc || !in_range) return fail<T>(error, failed);
  const T old = dc->*field;
  dc->*field = value;
  return old;
}
int SetROP2(HDC h, int mode) {
  const int old = set_attribute(h, &Dc::rop2, mode, mode >= R2_BLACK && mode <= R2_WHITE, 0, ERROR_INVALID_PARAMETER);
  if (Dc* dc = dc_of(h); old != 0 && dc && dc->meta) meta_rop2(*dc, mode);
  return old;
}
int GetROP2(HDC h) {
  Dc* dc = dc_of(h);
  return dc ? dc->rop2 : 0;
}
COLORREF SetTextColor(HDC h, COLORREF c) {
  const COLORREF old = set_attribute(h, &Dc::text, c, true, CLR_INVALID, ERROR_INVALID_HANDLE);
  if (Dc* dc = dc_of(h); dc && dc->meta) meta_colour(*dc, true, c);
  return old;
}
COLORREF GetTextColor(HDC h) {
  Dc* dc = dc_of(h);
  return dc ? dc->text : CLR_INVALID;
}
COLORREF SetBkColor(HDC h, COLORREF c) {
  const COLORREF old = set_attribute(h, &Dc::bk, c, true, CLR_INVALID, ERROR_INVALID_HANDLE);
  if (Dc* dc = dc_of(h); dc && dc->meta) meta_colour(*dc, false, c);
  return old;
}
COLORREF GetBkColor(HDC h) {
  Dc* dc = dc_of(h);
  return dc ? dc->bk : CLR_INVALID;
}
int SetBkMode(HDC h, int mode) {
  return set_attribute(h, &Dc::bk_mode, mode, mode == OPAQUE || mode == TRANSPARENT, 0, ERROR_INVALID_PARAMETER);
}
int GetBkMode(HDC h) {
  Dc* dc = dc_of(h);
  return dc ? dc->bk_mode : 0;
}
int SetPolyFillMode(HDC h, int mode) {
  return set_attribute(h, &Dc::fill_mode, mode, mode == ALTERNATE || mode == WINDING, 0, ERROR_INVALID_PARAMETER);
}
int GetPolyFillMode(HDC h) {
  Dc* dc = dc_of(h);
  return dc ? dc->fill_mode : 0;
}
UINT SetTextAlign(HDC h, UINT align) {
  return set_attribute(h, &Dc::text_align, align, true, GDI_ERROR, ERROR_INVALID_HANDLE);
}
UINT GetTextAlign(HDC h) {
  Dc* dc = dc_of(h);
  return dc ? dc->text_align : GDI_ERROR;
}

// ---- pens and brushes ----
HPEN CreatePen(int style, int width, COLORREF color) {
  if (kernel::injected_failure("CreatePen")) return nullptr;
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return fail<HPEN>(ERROR_INVALID_PARAMETER, nullptr);
  auto p = std::make_unique<Pen>();
  p->style = style;
  p->width = std::max(width, 0);
  p->color = color;
  // Wider pens have round ends and joins.
  p->geometric = p->width > 1;
  return static_cast<HPEN>(handles().add(std::move(p)));
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count, const DWORD* styles) {
  (void)styles;
  if (kernel::injected_failure("ExtCreatePen")) return nullptr;
  if (!brush || style_count != 0) return fail<HPEN>(ERROR_INVALID_PARAMETER, nullptr);
  const int type = static_cast<int>(style) & PS_TYPE_MASK;
  const int cap = static_cast<int>(style) & PS_ENDCAP_MASK, join = static_cast<int>(style) & PS_JOIN_MASK;
  const int line = static_cast<int>(style) & PS_STYLE_MASK;
  if ((type != PS_GEOMETRIC && type != PS_COSMETIC) || cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER ||
      line > PS_INSIDEFRAME || (type == PS_COSMETIC && width != 1) || width > 0x7FFF)
    return fail<HPEN>(ERROR_INVALID_PARAMETER, nullptr);
  auto p = std::make_unique<Pen>();
  p->extended = true;
  p->style = brush->lbStyle == BS_NULL ? PS_NULL : line;
  p->width = static_cast<int>(width);
  p->color = brush->lbColor;
  p->geometric = type == PS_GEOMETRIC;
  p->cap = cap;
  p->join = join;
  return static_cast<HPEN>(handles().add(std::move(p)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  if (kernel::injected_failure("CreateSolidBrush")) return nullptr;
  auto b = std::make_unique<Brush>();
  b->color = color;
  return static_cast<HBRUSH>(handles().add(std::move(b)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  if (kernel::injected_failure("CreatePatternBrush")) return nullptr;
  Bitmap* bm = handles().get<Bitmap>(bitmap, Kind::Bitmap);
  if (!bm) return fail<HBRUSH>(ERROR_INVALID_HANDLE, nullptr);
  auto b = std::make_unique<Brush>();
  b->style = BS_PATTERN;
  b->pattern = bm->surface;
  return static_cast<HBRUSH>(handles().add(std::move(b)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return fail<HBRUSH>(ERROR_INVALID_PARAMETER, nullptr);
  if (lb->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
  if (lb->lbStyle == BS_NULL) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  return CreateSolidBrush(lb->lbColor);
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.left >= r.right || r.top >= r.bottom) {
    *out = {};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

// ---- regions ----
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  if (kernel::injected_failure("CreateRectRgn")) return nullptr;
  auto r = std::make_unique<Region>();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left < right && top < bottom) r->rects.push_back({left, top, right, bottom});
  return static_cast<HRGN>(handles().add(std::move(r)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (kernel::injected_failure("CreateRectRgnIndirect")) return nullptr;
  if (!rect) return fail<HRGN>(ERROR_INVALID_PARAMETER, nullptr);
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  Region* d = handles().get<Region>(dest, Kind::Region);
  Region* ra = handles().get<Region>(a, Kind::Region);
  Region* rb = mode == RGN_COPY ? ra : handles().get<Region>(b, Kind::Region);
  if (!d || !ra || !rb) return fail<int>(ERROR_INVALID_HANDLE, ERROR);
  std::vector<RECT> out;
  switch (mode) {
    case RGN_COPY: out = ra->rects; break;
    case RGN_AND:
      for (const RECT& p : ra->rects)
        for (const RECT& q : rb->rects) {
          RECT i;
          if (IntersectRect(&i, &p, &q)) out.push_back(i);
        }
      break;
    case RGN_OR:
      out = ra->rects;
      for (const RECT& r : minus(rb->rects, ra->rects)) out.push_back(r);
      break;
    case RGN_DIFF: out = minus(ra->rects, rb->rects); break;
    case RGN_XOR:
      out = minus(ra->rects, rb->rects);
      for (const RECT& r : minus(rb->rects, ra->rects)) out.push_back(r);
      break;
    default: return fail<int>(ERROR_INVALID_PARAMETER, ERROR);
  }
  d->rects = std::move(out);
  return region_type(d->rects);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  Region* r = handles().get<Region>(region, Kind::Region);
  if (!r) return FALSE;
  for (const RECT& c : r->rects)
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return TRUE;
  return FALSE;
}

int SelectClipRgn(HDC h, HRGN region) {
  if (kernel::injected_failure("SelectClipRgn")) return ERROR;
  Dc* dc = dc_of(h);
  if (!dc) return fail<int>(ERROR_INVALID_HANDLE, ERROR);
  if (!region) {
    dc->clip.reset();
    return SIMPLEREGION;
  }
  Region* r = handles().get<Region>(region, Kind::Region);
  if (!r) return fail<int>(ERROR_INVALID_HANDLE, ERROR);
  dc->clip = r->rects;
  return region_type(r->rects);
}

int GetClipBox(HDC h, RECT* box) {
  Dc* dc = dc_of(h);
  if (!dc || !box) return fail<int>(ERROR_INVALID_PARAMETER, ERROR);
  const std::vector<RECT> rects = target_clip(*dc);
  if (rects.empty()) {
    *box = {};
    return NULLREGION;
  }
  RECT b = rects.front();
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  *box = {b.left - dc->origin.x, b.top - dc->origin.y, b.right - dc->origin.x, b.bottom - dc->origin.y};
  return region_type(rects);
}

// ---- palettes ----
HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (kernel::injected_failure("CreatePalette")) return nullptr;
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0 || lp->palNumEntries > 256)
    return fail<HPALETTE>(ERROR_INVALID_PARAMETER, nullptr);
  // The entries follow the header; for a block of ours, all of them must lie in it.
  const std::size_t need = offsetof(LOGPALETTE, palPalEntry) + lp->palNumEntries * sizeof(PALETTEENTRY);
  if (auto have = kernel::bytes_from(lp); have && *have < need) return fail<HPALETTE>(ERROR_INVALID_PARAMETER, nullptr);
  auto p = std::make_unique<Palette>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(handles().add(std::move(p)));
}

HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL background) {
  (void)background;
  if (kernel::injected_failure("SelectPalette")) return nullptr;
  Dc* dc = dc_of(h);
  if (!dc || !handles().get<Palette>(palette, Kind::Palette)) return fail<HPALETTE>(ERROR_INVALID_HANDLE, nullptr);
  HPALETTE old = dc->palette;
  release_from(old);
  dc->palette = palette;
  select_into(palette);
  return old;
}

UINT RealizePalette(HDC h) {
  if (kernel::injected_failure("RealizePalette")) return GDI_ERROR;
  Dc* dc = dc_of(h);
  if (!dc) return fail<UINT>(ERROR_INVALID_HANDLE, GDI_ERROR);
  Palette* p = dc_palette(*dc);
  auto& g = gdi();
  p->to_system.assign(p->entries.size(), 0);
  if (dc->palette == g.stock[DEFAULT_PALETTE] || g.screen.bpp != 8) {
    // A true-colour device maps nothing; the default palette is the reserved colours.
    for (std::size_t i = 0; i < p->entries.size(); ++i)
      p->to_system[i] =
          dc->palette == g.stock[DEFAULT_PALETTE] ? static_cast<int>(i < 10 ? i : 236 + i) : static_cast<int>(i);
    return 0;
  }
  // The palette takes the free middle of the system palette in order; an
  // entry matching a reserved colour exactly collapses onto it unless it is
  // reserved for animation or asks not to.
  UINT mapped = 0;
  int next = 10;
  for (std::size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    int slot = -1;
    if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
      for (int k = 0; k < 20 && slot < 0; ++k) {
        const PALETTEENTRY& s = kStatic[k];
        if (s.peRed == e.peRed && s.peGreen == e.peGreen && s.peBlue == e.peBlue) slot = static_slot(k);
      }
    }
    if (e.peFlags & PC_EXPLICIT) slot = (e.peRed | (e.peGreen << 8)) & 0xFF;
    if (slot < 0 && next < 246) {
      slot = next++;
      g.system[static_cast<std::size_t>(slot)] = {e.peRed, e.peGreen, e.peBlue, e.peFlags};
      ++mapped;
    }
    if (slot < 0) slot = nearest_of(g.system.data(), 256, e.peRed, e.peGreen, e.peBlue);
    p->to_system[i] = slot;
  }
  return mapped;
}

BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  if (kernel::injected_failure("AnimatePalette")) return FALSE;
  Palette* p = handles().get<Palette>(palette, Kind::Palette);
  if (!p || !entries) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  if (start >= p->entries.size()) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  count = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  auto& g = gdi();
  // Only entries reserved for animation change, in the logical palette and,
  // once realized, at once on the device.
  for (UINT i = 0; i < count; ++i) {
    PALETTEENTRY& e = p->entries[start + i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = entries[i].peRed;
    e.peGreen = entries[i].peGreen;
    e.peBlue = entries[i].peBlue;
    if (start + i < p->to_system.size() && g.screen.bpp == 8) {
      PALETTEENTRY& s = g.system[static_cast<std::size_t>(p->to_system[start + i])];
      if (s.peFlags & PC_RESERVED) s = {e.peRed, e.peGreen, e.peBlue, s.peFlags};
    }
  }
  return TRUE;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  if (kernel::injected_failure("GetPaletteEntries")) return 0;
  Palette* p = handles().get<Palette>(palette, Kind::Palette);
  if (!p) return fail<UINT>(ERROR_INVALID_HANDLE, 0);
  if (!entries) return static_cast<UINT>(p->entries.size());
  if (start >= p->entries.size()) return 0;
  count = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  std::copy_n(p->entries.begin() + start, count, entries);
  return count;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  Palette* p = handles().get<Palette>(palette, Kind::Palette);
  if (!p || !entries || start >= p->entries.size()) return fail<UINT>(ERROR_INVALID_PARAMETER, 0);
  count = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  std::copy_n(entries, count, p->entries.begin() + start);
  return count;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF c) {
  Palette* p = handles().get<Palette>(palette, Kind::Palette);
  if (!p || p->entries.empty()) return fail<UINT>(ERROR_INVALID_HANDLE, CLR_INVALID);
  return static_cast<UINT>(nearest_of(p->entries.data(), p->entries.size(), GetRValue(c), GetGValue(c), GetBValue(c)));
}

UINT GetSystemPaletteEntries(HDC h, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!dc_of(h) || gdi().screen.bpp != 8) return 0;
  if (!entries) return 256;
  if (start >= 256) return 0;
  count = std::min<UINT>(count, 256 - start);
  for (UINT i = 0; i < count; ++i) {
    entries[i] = gdi().system[start + i];
    entries[i].peFlags = 0;
  }
  return count;
}

}  // namespace win32
