// Client units, rectangles, window placement and blank-padded texts.
//
// A canvas window measures its drawing in client units: the shorter side of
// the client area is 100 units, the origin is the bottom-left corner and y
// grows upwards.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

// (x, y) -> (a x + b y + c, d x + e y + f)
struct PageTransform {
  float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};
struct WorldTransform {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};

Status GetClientUnitScale(HWND window, float& scale, std::int16_t& height);
Status GetClientMinSide(HWND window, float& side);
Status PageToPixels(HWND window, float x, float y, const PageTransform& p, std::int16_t& px, std::int16_t& py);
Status WorldToPixels(HWND window, double x, double y, const WorldTransform& w, const PageTransform& p, std::int16_t& px,
                     std::int16_t& py);
Status PixelsToPage(HWND window, std::int16_t px, std::int16_t py, const PageTransform& p, const PageTransform& q,
                    float& x, float& y);
Status PixelsToWorld(HWND window, std::int16_t px, std::int16_t py, const PageTransform& p, const PageTransform& q,
                     const WorldTransform& w, double& x, double& y);
Status ToPixels(HWND window, int mode, double x, double y, const WorldTransform& w, const PageTransform& p,
                std::int16_t& px, std::int16_t& py);
Status FromPixels(HWND window, int mode, std::int16_t px, std::int16_t py, const PageTransform& p,
                  const PageTransform& q, const WorldTransform& w, double& x, double& y);
Status LengthToPixels(HWND window, int mode, float length, const WorldTransform& w, const PageTransform& p,
                      std::int16_t& pixels);
Status PageYToPixels(HWND window, float y, const PageTransform& p, std::int16_t& pixels);

RECT RectFromXYWH(RECT& rect, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);
Status RectToXYWH(const RECT& rect, std::int16_t& x, std::int16_t& y, std::int16_t& width, std::int16_t& height);
POINT MakePoint(std::int16_t x, std::int16_t y);
Status PointToXY(const POINT& point, std::int16_t& x, std::int16_t& y);
int IntersectRectangles(const RECT& a, const RECT& b, RECT& result);
Status ExposedStrips(const RECT& client, const RECT& moved, RECT& vertical, RECT& horizontal);

Status GetWindowRectInParent(HWND window, RECT& rect);
Status SetWindowTopmost(HWND window, int flag);
void CentreWindow(HWND window);

// Texts (unit graphics/win32/xlib/string).
Status FixedToCString(const char* text, char** string, int length);
Status CopyBlankPadded(const char* text, char* field, std::int16_t field_length);
Status CopyTrimmed(const char* text, char* target);
void CopyCheckedString(char* target, const char* text);
Status StrAlloc(char** string, std::int16_t length);
Status StrFree(char** string);
void BlankString(char* buffer, std::int16_t width);
int TrimmedLength(const char* text);
int TrimBlanks(char* text);
// `text` must have room for width + 1 characters.
void JustifyString(char* text, int mode, std::int16_t width);

}  // namespace wsys
