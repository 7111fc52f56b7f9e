// Fonts and text through FreeType, with a fixed table of faces drawn with
// the DejaVu fonts. Sizes and advances come from the fonts' design units
// (never from hinting), so extents are the same on every machine that has
// the same font files; glyphs are drawn as one-bit images.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstring>
#include <map>

#include "gdi_internal.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"

namespace win32::detail {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

struct FaceEntry {
  const char* name;
  const char* regular;
  const char* bold;
};
constexpr FaceEntry kFaces[] = {
    {"MS Sans Serif", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"Arial", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"Courier", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"},
    {"Courier New", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"},
    {"Times New Roman", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"},
    {"System", "DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
};
constexpr const char* kSubstitute = "MS Sans Serif";

const FaceEntry* entry_of(const std::string& face) {
  for (const auto& e : kFaces)
    if (face == e.name) return &e;
  return &kFaces[0];
}

struct TextState {
  FT_Library lib = nullptr;
  std::map<std::string, FT_Face> faces;
  ~TextState() {
    for (auto& [file, face] : faces)
      if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

std::unique_ptr<TextState>& text_slot() {
  static std::unique_ptr<TextState> s;
  return s;
}

FT_Face load_face(const std::string& file) {
  auto& slot = text_slot();
  if (!slot) {
    slot = std::make_unique<TextState>();
    if (FT_Init_FreeType(&slot->lib) != 0) slot->lib = nullptr;
  }
  if (!slot->lib) return nullptr;
  auto it = slot->faces.find(file);
  if (it != slot->faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(slot->lib, (std::string(kFontDir) + file).c_str(), 0, &face) != 0) face = nullptr;
  slot->faces[file] = face;
  return face;
}

// A font made ready for measuring and drawing.
struct Sized {
  FT_Face face = nullptr;
  int ppem = 0, ascent = 0, descent = 0;
  bool bold = false;
  int advance(unsigned char c) const {
    const FT_UInt g = FT_Get_Char_Index(face, c);
    FT_Fixed units = 0;
    if (FT_Get_Advance(face, g, FT_LOAD_NO_SCALE, &units) != 0) return 0;
    const long upem = face->units_per_EM;
    return static_cast<int>((2 * static_cast<long>(units) * ppem + upem) / (2 * upem));
  }
};

bool sized_of(const Dc& dc, Sized& out) {
  Font* f = handles().get<Font>(dc.font, Kind::Font);
  if (!f) return false;
  const FaceEntry* e = entry_of(f->face);
  out.bold = f->log.lfWeight >= 600 || f->face == "System";
  out.face = load_face(out.bold ? e->bold : e->regular);
  if (!out.face || out.face->units_per_EM == 0) return false;
  const long upem = out.face->units_per_EM;
  const long asc = out.face->ascender, desc = -out.face->descender;
  const long h = f->log.lfHeight;
  if (h < 0) out.ppem = static_cast<int>(-h);
  else if (h > 0) out.ppem = static_cast<int>(std::max(1L, (2 * h * upem + (asc + desc)) / (2 * (asc + desc))));
  else out.ppem = 12;
  out.ppem = std::min(out.ppem, 2000);
  out.ascent = static_cast<int>((asc * out.ppem + upem - 1) / upem);
  out.descent = static_cast<int>((desc * out.ppem + upem - 1) / upem);
  return true;
}

int text_width(const Sized& s, const char* text, int n, const int* dx) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += dx ? dx[i] : s.advance(static_cast<unsigned char>(text[i]));
  return w;
}

}  // namespace

void reset_text() { text_slot().reset(); }

}  // namespace win32::detail

namespace win32 {
using namespace detail;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (kernel::injected_failure("CreateFontIndirect")) return nullptr;
  if (!lf) return fail<HFONT>(ERROR_INVALID_PARAMETER, nullptr);
  auto f = std::make_unique<Font>();
  f->log = *lf;
  f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
  const std::string asked(f->log.lfFaceName);
  f->face = kSubstitute;
  for (const auto& e : kFaces)
    if (asked == e.name) f->face = e.name;
  return static_cast<HFONT>(handles().add(std::move(f)));
}

int GetTextFaceA(HDC h, int size, LPSTR name) {
  Dc* dc = dc_of(h);
  Font* f = dc ? handles().get<Font>(dc->font, Kind::Font) : nullptr;
  if (!f) return fail<int>(ERROR_INVALID_HANDLE, 0);
  const int len = static_cast<int>(f->face.size());
  if (!name) return len + 1;
  if (size <= 0) return fail<int>(ERROR_INVALID_PARAMETER, 0);
  const int n = std::min(len, size - 1);
  std::memcpy(name, f->face.data(), static_cast<std::size_t>(n));
  name[n] = '\0';
  return n;
}

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* tm) {
  Dc* dc = dc_of(h);
  if (!dc || !tm) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  Sized s;
  if (!sized_of(*dc, s)) return fail<BOOL>(ERROR_FILE_NOT_FOUND, FALSE);
  Font* f = handles().get<Font>(dc->font, Kind::Font);
  *tm = {};
  tm->tmAscent = s.ascent;
  tm->tmDescent = s.descent;
  tm->tmHeight = s.ascent + s.descent;
  tm->tmInternalLeading = std::max(0, tm->tmHeight - s.ppem);
  tm->tmAveCharWidth = s.advance('x');
  int widest = 0;
  for (int c = 32; c < 256; ++c) widest = std::max(widest, s.advance(static_cast<unsigned char>(c)));
  tm->tmMaxCharWidth = widest;
  tm->tmWeight = s.bold ? FW_BOLD : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 32;
  tm->tmLastChar = 255;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = f->log.lfItalic;
  tm->tmUnderlined = f->log.lfUnderline;
  tm->tmStruckOut = f->log.lfStrikeOut;
  const bool fixed = s.advance('i') == s.advance('W');
  // The pitch bit is set for a variable-pitch font, as the interface has it.
  tm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE);
  tm->tmCharSet = f->log.lfCharSet;
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int length, SIZE* size) {
  if (kernel::injected_failure("GetTextExtentPoint32")) return FALSE;
  Dc* dc = dc_of(h);
  if (!dc || !size || length < 0 || (length > 0 && !text)) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  Sized s;
  if (!sized_of(*dc, s)) return fail<BOOL>(ERROR_FILE_NOT_FOUND, FALSE);
  size->cx = text_width(s, text, length, nullptr);
  size->cy = s.ascent + s.descent;
  return TRUE;
}

BOOL GetTextExtentPointA(HDC h, LPCSTR text, int length, SIZE* size) {
  if (kernel::injected_failure("GetTextExtentPoint")) return FALSE;
  return GetTextExtentPoint32A(h, text, length, size);
}

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int* dx) {
  if (kernel::injected_failure("ExtTextOut")) return FALSE;
  Dc* dc = dc_of(h);
  if (!dc || (length > 0 && !text) || length > 0x7FFFFFFF) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const int n = static_cast<int>(length);
  Raster base{*dc->target, target_clip(*dc), dc->origin, {}};
  base.paint.rop2 = R2_COPYPEN;
  if (rect && (options & ETO_OPAQUE)) {
    Raster r = base;
    r.paint.value = device_pixel(*dc, dc->bk);
    const auto [lo, hi] = r.rows();
    for (int yy = std::max<int>(rect->top, lo); yy < std::min<int>(rect->bottom, hi); ++yy)
      r.span(yy, rect->left, rect->right);
  }
  if (n == 0) return TRUE;
  Sized s;
  if (!sized_of(*dc, s)) return fail<BOOL>(ERROR_FILE_NOT_FOUND, FALSE);
  const int width = text_width(s, text, n, dx);
  const UINT halign = dc->text_align & TA_CENTER, valign = dc->text_align & TA_BASELINE;
  int left = x;
  if (halign == TA_CENTER) left = x - width / 2;
  else if (halign == TA_RIGHT) left = x - width;
  int top = y;
  if (valign == TA_BASELINE) top = y - s.ascent;
  else if (valign == TA_BOTTOM) top = y - s.ascent - s.descent;
  Raster r = base;
  if (rect && (options & ETO_CLIPPED)) {
    const RECT c{rect->left + dc->origin.x, rect->top + dc->origin.y, rect->right + dc->origin.x,
                 rect->bottom + dc->origin.y};
    std::vector<RECT> kept;
    for (const RECT& k : r.clip) {
      RECT i;
      if (IntersectRect(&i, &k, &c)) kept.push_back(i);
    }
    r.clip = std::move(kept);
  }
  if (dc->bk_mode == OPAQUE) {
    Raster b = r;
    b.paint.value = device_pixel(*dc, dc->bk);
    for (int yy = top; yy < top + s.ascent + s.descent; ++yy) b.span(yy, left, left + width);
  }
  r.paint.value = device_pixel(*dc, dc->text);
  if (FT_Set_Pixel_Sizes(s.face, 0, static_cast<FT_UInt>(s.ppem)) != 0)
    return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const int baseline = top + s.ascent;
  int pen = left;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (FT_Load_Char(s.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
      const FT_GlyphSlot g = s.face->glyph;
      const FT_Bitmap& bm = g->bitmap;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (unsigned row = 0; row < bm.rows; ++row) {
          const unsigned char* bits = bm.buffer + static_cast<long>(row) * bm.pitch;
          for (unsigned col = 0; col < bm.width; ++col)
            if (bits[col >> 3] & (0x80 >> (col & 7)))
              r.pixel(pen + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row));
        }
      }
    }
    pen += dx ? dx[i] : s.advance(c);
  }
  return TRUE;
}

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int length) {
  if (kernel::injected_failure("TextOut")) return FALSE;
  if (length < 0) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  return ExtTextOutA(h, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

}  // namespace win32
