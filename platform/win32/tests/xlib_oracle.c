/* The Xlib oracle of the drawing scripts: draws a script into a 24-bit
 * pixmap of the X server named by DISPLAY and writes it as a binary PPM.
 *
 *   win32_xlib_oracle SCRIPT OUT.ppm
 *
 * Raster modes become GC functions, pattern brushes opaque stipples (set
 * bits in the background colour, clear bits in the text colour), monochrome
 * copies XCopyPlane with the same colours, thin lines CapNotLast. It prints
 * "time_ms T": the time from the first call to the end of XSync. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static unsigned long colour(long r, long g, long b) { return (unsigned long)((r << 16) | (g << 8) | b); }

/* The X function whose truth table is t(src, dst). */
static int xfunc(int t11, int t10, int t01, int t00) { return (t11 << 0) | (t10 << 1) | (t01 << 2) | (t00 << 3); }
static int xfunc_rop2(int mode) {
  int f = (mode - 1) & 15;
  return xfunc((f >> 3) & 1, (f >> 2) & 1, (f >> 1) & 1, f & 1);
}
/* Pattern and destination of a ternary operation without source. */
static int xfunc_pat(unsigned long rop) {
  int f = (int)((rop >> 16) & 0xFF);
  return xfunc((f >> 5) & 1, (f >> 4) & 1, (f >> 1) & 1, f & 1);
}
/* Source and destination of a ternary operation without pattern. */
static int xfunc_src(unsigned long rop) {
  int f = (int)((rop >> 16) & 0xFF);
  return xfunc((f >> 3) & 1, (f >> 2) & 1, (f >> 1) & 1, f & 1);
}

static unsigned char reverse_bits(unsigned v) {
  unsigned r = 0;
  int i;
  for (i = 0; i < 8; ++i) r |= ((v >> i) & 1u) << (7 - i);
  return (unsigned char)r;
}

static int split(char* line, char** words, int most) {
  int n = 0;
  char* save = NULL;
  char* w = strtok_r(line, " \t\r\n", &save);
  while (w && n < most) {
    words[n++] = w;
    w = strtok_r(NULL, " \t\r\n", &save);
  }
  return n;
}

int main(int argc, char** argv) {
  FILE* in;
  Display* d;
  Window root;
  Pixmap pm = 0, stipple = 0;
  GC gc = 0;
  int width = 0, height = 0;
  int rop2 = 13, pen_null = 0, pen_width = 0, cap = CapRound, join = JoinRound, fill_rule = EvenOddRule;
  int brush_kind = 1; /* 0 null, 1 solid, 2 pattern */
  unsigned long pen_colour = 0, brush_colour = 0xFFFFFF, text = 0, bk = 0xFFFFFF;
  static char line[1 << 22];
  static char* words[1 << 19];
  static XPoint pts[1 << 18];
  struct timespec t0, t1;
  long lineno = 0;

  if (argc != 3) {
    fprintf(stderr, "usage: win32_xlib_oracle SCRIPT OUT.ppm\n");
    return 2;
  }
  in = fopen(argv[1], "r");
  if (!in) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "cannot open the display\n");
    return 3;
  }
  if (DefaultDepth(d, DefaultScreen(d)) != 24) {
    fprintf(stderr, "the screen is not 24 bits deep\n");
    return 3;
  }
  root = DefaultRootWindow(d);
  clock_gettime(CLOCK_MONOTONIC, &t0);
  while (fgets(line, sizeof line, in)) {
    int n = split(line, words, (int)(sizeof words / sizeof words[0]));
    const char* c;
    ++lineno;
    if (n == 0 || words[0][0] == '#') continue;
    c = words[0];
    if (!strcmp(c, "size") && n == 3) {
      width = atoi(words[1]);
      height = atoi(words[2]);
      pm = XCreatePixmap(d, root, (unsigned)width, (unsigned)height, 24);
      gc = XCreateGC(d, pm, 0, NULL);
      XSetForeground(d, gc, 0);
      XFillRectangle(d, pm, gc, 0, 0, (unsigned)width, (unsigned)height);
      continue;
    }
    if (!pm) {
      fprintf(stderr, "line %ld: no size line first\n", lineno);
      return 1;
    }
    if (!strcmp(c, "rop2") && n == 2) {
      rop2 = atoi(words[1]);
    } else if (!strcmp(c, "pen")) {
      pen_null = n == 2;
      if (!pen_null) {
        pen_colour = colour(atol(words[1]), atol(words[2]), atol(words[3]));
        pen_width = n >= 5 ? atoi(words[4]) : 0;
        cap = CapRound;
        join = JoinRound;
        if (n >= 7) {
          cap = !strcmp(words[5], "square") ? CapProjecting : !strcmp(words[5], "flat") ? CapButt : CapRound;
          join = !strcmp(words[6], "bevel") ? JoinBevel : !strcmp(words[6], "miter") ? JoinMiter : JoinRound;
        }
      }
    } else if (!strcmp(c, "brush")) {
      if (n == 2) {
        brush_kind = 0;
      } else if (!strcmp(words[1], "pattern") && n == 10) {
        char bits[8];
        int i;
        for (i = 0; i < 8; ++i) bits[i] = (char)reverse_bits((unsigned)strtoul(words[2 + i], NULL, 16));
        if (stipple) XFreePixmap(d, stipple);
        stipple = XCreateBitmapFromData(d, root, bits, 8, 8);
        brush_kind = 2;
      } else {
        brush_kind = 1;
        brush_colour = colour(atol(words[1]), atol(words[2]), atol(words[3]));
      }
    } else if (!strcmp(c, "textcolor") && n == 4) {
      text = colour(atol(words[1]), atol(words[2]), atol(words[3]));
    } else if (!strcmp(c, "bkcolor") && n == 4) {
      bk = colour(atol(words[1]), atol(words[2]), atol(words[3]));
    } else if (!strcmp(c, "fillmode") && n == 2) {
      fill_rule = atoi(words[1]) == 2 ? WindingRule : EvenOddRule;
    } else if ((!strcmp(c, "polyline") || !strcmp(c, "polygon") || !strcmp(c, "rectangle") || !strcmp(c, "ellipse") ||
                !strcmp(c, "patblt"))) {
      int np = 0, i, closed = !strcmp(c, "polygon") || !strcmp(c, "rectangle");
      XGCValues v;
      if (!strcmp(c, "polyline") || !strcmp(c, "polygon")) {
        for (i = 1; i + 1 < n && np < (int)(sizeof pts / sizeof pts[0]) - 1; i += 2) {
          pts[np].x = (short)atoi(words[i]);
          pts[np].y = (short)atoi(words[i + 1]);
          ++np;
        }
      } else if (n == 5 || n == 6) {
        int l = atoi(words[1]), t = atoi(words[2]), r = atoi(words[3]), b = atoi(words[4]);
        if (!strcmp(c, "patblt")) {
          v.function = xfunc_pat(strtoul(words[5], NULL, 16));
          v.foreground = brush_kind == 2 ? bk : brush_colour;
          v.background = text;
          v.fill_style = brush_kind == 2 ? FillOpaqueStippled : FillSolid;
          v.ts_x_origin = v.ts_y_origin = 0;
          XChangeGC(d, gc,
                    GCFunction | GCForeground | GCBackground | GCFillStyle | GCTileStipXOrigin | GCTileStipYOrigin, &v);
          if (brush_kind == 2) XSetStipple(d, gc, stipple);
          if (r < 0) {
            l += r;
            r = -r;
          }
          if (b < 0) {
            t += b;
            b = -b;
          }
          XFillRectangle(d, pm, gc, l, t, (unsigned)r, (unsigned)b);
          continue;
        }
        pts[0].x = (short)l;
        pts[0].y = (short)t;
        pts[1].x = (short)(r - 1);
        pts[1].y = (short)t;
        pts[2].x = (short)(r - 1);
        pts[2].y = (short)(b - 1);
        pts[3].x = (short)l;
        pts[3].y = (short)(b - 1);
        np = 4;
        if (!strcmp(c, "ellipse")) {
          v.function = xfunc_rop2(rop2);
          if (brush_kind) {
            v.foreground = brush_kind == 2 ? bk : brush_colour;
            v.background = text;
            v.fill_style = brush_kind == 2 ? FillOpaqueStippled : FillSolid;
            XChangeGC(d, gc, GCFunction | GCForeground | GCBackground | GCFillStyle, &v);
            if (brush_kind == 2) XSetStipple(d, gc, stipple);
            XFillArc(d, pm, gc, l, t, (unsigned)(r - l - 1), (unsigned)(b - t - 1), 0, 360 * 64);
          }
          if (!pen_null) {
            v.foreground = pen_colour;
            v.fill_style = FillSolid;
            v.line_width = pen_width <= 1 ? 0 : pen_width;
            v.cap_style = pen_width <= 1 ? CapNotLast : cap;
            v.join_style = join;
            XChangeGC(d, gc, GCFunction | GCForeground | GCFillStyle | GCLineWidth | GCCapStyle | GCJoinStyle, &v);
            XDrawArc(d, pm, gc, l, t, (unsigned)(r - l - 1), (unsigned)(b - t - 1), 0, 360 * 64);
          }
          continue;
        }
      }
      if (np < 2) {
        fprintf(stderr, "line %ld: too few points\n", lineno);
        return 1;
      }
      v.function = xfunc_rop2(rop2);
      if (closed && brush_kind) {
        v.foreground = brush_kind == 2 ? bk : brush_colour;
        v.background = text;
        v.fill_style = brush_kind == 2 ? FillOpaqueStippled : FillSolid;
        v.fill_rule = fill_rule;
        v.ts_x_origin = v.ts_y_origin = 0;
        XChangeGC(
            d, gc,
            GCFunction | GCForeground | GCBackground | GCFillStyle | GCFillRule | GCTileStipXOrigin | GCTileStipYOrigin,
            &v);
        if (brush_kind == 2) XSetStipple(d, gc, stipple);
        if (!strcmp(c, "rectangle")) {
          /* The inside of a thin frame, or the whole less its right column
           * and bottom row. */
          int inset = (!pen_null && pen_width <= 1) ? 1 : 0;
          int w = pts[1].x - pts[0].x - inset, h = pts[2].y - pts[1].y - inset;
          if (w > 0 && h > 0) XFillRectangle(d, pm, gc, pts[0].x + inset, pts[0].y + inset, (unsigned)w, (unsigned)h);
        } else {
          XFillPolygon(d, pm, gc, pts, np, Complex, CoordModeOrigin);
        }
      }
      if (!pen_null) {
        v.foreground = pen_colour;
        v.fill_style = FillSolid;
        v.line_width = pen_width <= 1 ? 0 : pen_width;
        v.cap_style = pen_width <= 1 ? CapNotLast : cap;
        v.join_style = join;
        XChangeGC(d, gc, GCFunction | GCForeground | GCFillStyle | GCLineWidth | GCCapStyle | GCJoinStyle, &v);
        if (closed) pts[np++] = pts[0];
        XDrawLines(d, pm, gc, pts, np, CoordModeOrigin);
      }
    } else if (!strcmp(c, "mono") && n >= 6) {
      int w = atoi(words[1]), h = atoi(words[2]), x = atoi(words[3]), y = atoi(words[4]);
      int stride = ((w + 15) / 16) * 2, xstride = (w + 7) / 8, row, col;
      char* bits = calloc((size_t)(xstride * h), 1);
      Pixmap bm;
      XGCValues v;
      if (!bits || n != 6 + stride * h) {
        fprintf(stderr, "line %ld: bad mono\n", lineno);
        return 1;
      }
      for (row = 0; row < h; ++row)
        for (col = 0; col < xstride; ++col)
          bits[row * xstride + col] = (char)reverse_bits((unsigned)strtoul(words[6 + row * stride + col], NULL, 16));
      bm = XCreateBitmapFromData(d, root, bits, (unsigned)w, (unsigned)h);
      free(bits);
      v.function = xfunc_src(strtoul(words[5], NULL, 16));
      v.foreground = bk;
      v.background = text;
      v.fill_style = FillSolid;
      XChangeGC(d, gc, GCFunction | GCForeground | GCBackground | GCFillStyle, &v);
      XCopyPlane(d, bm, pm, gc, 0, 0, (unsigned)w, (unsigned)h, x, y, 1);
      XFreePixmap(d, bm);
    } else {
      fprintf(stderr, "line %ld: unknown call %s\n", lineno, c);
      return 1;
    }
  }
  XSync(d, False);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  printf("time_ms %.3f\n", (double)(t1.tv_sec - t0.tv_sec) * 1e3 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6);
  {
    XImage* img = XGetImage(d, pm, 0, 0, (unsigned)width, (unsigned)height, 0xFFFFFF, ZPixmap);
    FILE* out = fopen(argv[2], "wb");
    int x, y;
    if (!img || !out) {
      fprintf(stderr, "cannot read back or write %s\n", argv[2]);
      return 1;
    }
    fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (y = 0; y < height; ++y)
      for (x = 0; x < width; ++x) {
        unsigned long p = XGetPixel(img, x, y);
        fputc((int)((p >> 16) & 0xFF), out);
        fputc((int)((p >> 8) & 0xFF), out);
        fputc((int)(p & 0xFF), out);
      }
    fclose(out);
    XDestroyImage(img);
  }
  if (stipple) XFreePixmap(d, stipple);
  XFreeGC(d, gc);
  XFreePixmap(d, pm);
  XCloseDisplay(d);
  fclose(in);
  return 0;
}
