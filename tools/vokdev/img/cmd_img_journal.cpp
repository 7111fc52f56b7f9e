// vokdev img journal OUT FILE [--type T] [--class 0|1|2] [--packed]
//                    [--transform A B C D E F] [--drape] [--rgb B1 B2 B3]
//   Opens the capture file OUT and writes one image record group of the
//   decoded image: the image-begins record through the kernel's writer,
//   then the transformation (or the draped-image marker), the box, the size,
//   the colour class with its maps, one row record a row and the end record.
//   T maps column x and row y to x' = A x + C y + E, y' = B x + D y + F
//   (default: the identity). Class 0 rows hold each pixel's colour packed
//   as red | green << 8 | blue << 16; classes 1 and 2 carry the colour map
//   (the image's own, else the grey ramp the display gives it) and packed
//   rows of the pixel values. --packed only names what classes 1 and 2
//   always write: the journal reader takes plain rows with class 0.
//   --rgb opens the bands B1, B2 and B3 of a multi-band image as red, green
//   and blue, which class 0 packs into each pixel (values of more than eight
//   bits by their top eight).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vmgridio/packed_rows.hpp"
#include "vplib/images.hpp"
#include "vplib/kernel.hpp"
#include "voklib/image_access.hpp"

namespace vokdev_img {

namespace {

int journal_usage() {
  std::fprintf(stderr,
               "usage: vokdev img journal OUT FILE [--type T] [--class 0|1|2] [--packed] "
               "[--transform A B C D E F] [--drape] [--rgb B1 B2 B3]\n");
  return 2;
}

bool whole(const std::string& s, int& v) {
  char* end = nullptr;
  const long x = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end) return false;
  v = static_cast<int>(x);
  return true;
}

bool real(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end != s.c_str() && !*end && std::isfinite(v);
}

}  // namespace

int img_journal(const std::vector<std::string>& a) {
  int type = 0, colour_class = 0;
  bool packed = false, drape = false, rgb = false;
  int bands[3] = {1, 2, 3};
  double t[6] = {1, 0, 0, 1, 0, 0};
  std::vector<std::string> plain;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::string& w = a[i];
    const auto need = [&](std::size_t n) { return i + n < a.size(); };
    bool ok = true;
    if (w == "--type" && need(1)) ok = whole(a[++i], type);
    else if (w == "--class" && need(1)) ok = whole(a[++i], colour_class) && colour_class >= 0 && colour_class <= 2;
    else if (w == "--packed") packed = true;
    else if (w == "--drape") drape = true;
    else if (w == "--rgb" && need(3)) {
      rgb = true;
      for (int& b : bands) ok = ok && whole(a[++i], b);
    } else if (w == "--transform" && need(6)) {
      for (double& v : t) ok = ok && real(a[++i], v);
    } else if (w.rfind("--", 0) == 0) ok = false;
    else plain.push_back(w);
    if (!ok) return journal_usage();
  }
  if (plain.size() != 2) return journal_usage();
  // The journal reader takes packed rows with the colour classes 1 and 2
  // and plain rows with class 0.
  if (packed && colour_class == 0) {
    std::fprintf(stderr, "Packed rows go with the colour classes 1 and 2\n");
    return 2;
  }
  if (rgb && colour_class != 0) {
    std::fprintf(stderr, "Three bands go with colour class 0\n");
    return 2;
  }
  packed = colour_class != 0;
  const std::string out = plain[0];
  std::string file = plain[1];
  if (type == 0) {
    std::string full;
    if (vok::img_identify(file.c_str(), full, type) != 1) {
      std::fprintf(stderr, "%s is not an image\n", file.c_str());
      return 1;
    }
    file = full;
  }
  vp::ImageContext ctx;
  const int opened =
      rgb ? vp::img_open_bands(ctx, file.c_str(), type, bands[0], bands[1], bands[2], 0, nullptr, nullptr)
          : vp::img_open(ctx, file.c_str(), type, 0, 0, nullptr, nullptr);
  auto close = [&] { rgb ? vp::img_close_bands(ctx) : vp::img_close(ctx); };
  if (opened != 1) {
    close();
    std::fprintf(stderr, "%s cannot be opened\n", file.c_str());
    return 1;
  }
  ctx.first_col = ctx.first_row = 0;
  ctx.win_cols = ctx.out_cols = ctx.cols;
  ctx.win_rows = ctx.out_rows = ctx.rows;
  ctx.last_col = ctx.cols - 1;
  ctx.last_row = ctx.rows - 1;
  const std::int64_t bits = ctx.bits > 0 ? ctx.bits : 8;
  ctx.first_col_byte = ctx.first_col_bit = 0;
  ctx.last_col_byte = static_cast<int>((ctx.cols * bits - 1) / 8);
  ctx.last_col_bit = static_cast<int>(ctx.last_col * bits % 8);
  ctx.win_row_bytes = ctx.last_col_byte + 1;
  ctx.win_row_words = (ctx.win_row_bytes + 3) / 4;
  if ((rgb ? vp::img_alloc_band_rows(ctx) : vp::img_alloc_pixel_row(ctx)) != 1) {
    close();
    return 1;
  }
  vp::reset_row_fetch(ctx);
  if (vp::capture_create(out) != 0) {
    close();
    std::fprintf(stderr, "cannot create capture file %s\n", out.c_str());
    return 1;
  }
  // The box: the image's corners through the transformation.
  double box[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    const double x = (k & 1) ? ctx.cols : 0, y = (k & 2) ? ctx.rows : 0;
    const double px = t[0] * x + t[2] * y + t[4], py = t[1] * x + t[3] * y + t[5];
    box[0] = k ? std::min(box[0], px) : px;
    box[1] = k ? std::min(box[1], py) : py;
    box[2] = k ? std::max(box[2], px) : px;
    box[3] = k ? std::max(box[3], py) : py;
  }
  // The colours the display gives the values: the image's map, else a grey
  // ramp over the values of its depth (white and black for one bit).
  std::vector<unsigned char> red, green, blue;
  if (rgb) {
    // the bands are the colours
  } else if (ctx.cmap.count > 0 && ctx.cmap.red && ctx.cmap.green && ctx.cmap.blue) {
    const auto n = static_cast<std::size_t>(ctx.cmap.count);
    red.assign(ctx.cmap.red.get(), ctx.cmap.red.get() + n);
    green.assign(ctx.cmap.green.get(), ctx.cmap.green.get() + n);
    blue.assign(ctx.cmap.blue.get(), ctx.cmap.blue.get() + n);
  } else if (bits <= 16) {
    const int n = 1 << bits;
    const int step = n > 1 ? 255 / (n - 1) : 0;
    for (int i = 0; i < n; ++i)
      red.push_back(static_cast<unsigned char>(n == 2 ? 255 * (1 - i) : std::min(255, step * i)));
    green = blue = red;
  }
  const int count = colour_class != 0 ? static_cast<int>(red.size()) : 0;
  if (colour_class != 0 && count == 0) {
    close();
    vp::capture_close();
    std::fprintf(stderr, "The image has no colour map for class %d\n", colour_class);
    return 1;
  }
  int ok = 1;
  vp::PSCAP(930, 0, {}, 0, {});
  ok &= drape ? vp::img_write_drape_marker() : vp::img_write_transform(t);
  ok &= vp::img_write_box(box);
  ok &= vp::img_write_size(ctx.rows, ctx.cols);
  ok &= vp::img_write_colour(colour_class, count);
  if (colour_class != 0) ok &= vp::img_write_maps(count, red.data(), green.data(), blue.data());
  std::vector<std::uint32_t> values(static_cast<std::size_t>(ctx.cols));
  int status = 0;
  for (int r = 0; r < ctx.rows && ok == 1; ++r) {
    if (ctx.read_row(ctx, r) == -1) {
      std::fprintf(stderr, "Row %d cannot be read\n", r);
      status = 1;
      break;
    }
    if (rgb) {
      const int shift = ctx.bits > 8 ? ctx.bits - 8 : 0;
      for (int c = 0; c < ctx.cols; ++c) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
          const std::uint32_t b = ctx.bits <= 8    ? ctx.cur_band8[k][c]
                                  : ctx.bits <= 16 ? ctx.cur_band16[k][c]
                                                   : ctx.cur_band32[k][c];
          v |= ((b >> shift) & 0xffu) << (8 * k);
        }
        values[std::size_t(c)] = v;
      }
    } else {
      for (int c = 0; c < ctx.cols; ++c)
        values[std::size_t(c)] = ctx.bits <= 8    ? ctx.cur_pixel8[c]
                                 : ctx.bits <= 16 ? ctx.cur_pixel16[c]
                                                  : ctx.cur_pixel32[c];
    }
    if (colour_class == 0 && !red.empty())
      for (std::uint32_t& v : values) {
        const std::size_t i = v < red.size() ? v : red.size() - 1;
        v = red[i] | std::uint32_t{green[i]} << 8 | std::uint32_t{blue[i]} << 16;
      }
    if (packed) {
      const std::vector<std::uint32_t> words = vm::CompressRow(values);
      std::vector<std::int32_t> w(words.begin(), words.end());
      ok &= vp::img_write_row(w);
    } else {
      std::vector<std::int32_t> w(values.begin(), values.end());
      ok &= vp::img_write_row(w);
    }
    if (drape) {
      const float xy[2] = {0, float(r)};
      ok &= vp::img_write_drape(-1, 1, xy);
    }
  }
  ok &= vp::img_write_end();
  vp::capture_close();
  const int rows = ctx.rows, cols = ctx.cols;
  close();
  if (ok != 1) {
    std::fprintf(stderr, "The image records were not written\n");
    return 1;
  }
  std::printf("rows %d cols %d class %d\n", rows, cols, colour_class);
  return status;
}

}  // namespace vokdev_img

// vokdev img replay CAPTURE --device 9999|1040|1041|108 [--journal OUT]
//                   [OUT.png|OUT.ppm]
//   Replays the capture file through the kernel ("gk run" with REPLAY) with
//   the image replay installed. For each image group it prints the window
//   the drawing derives ("window SX SY SC SR X Y W H") and the replay's
//   "status N"; device 108 also prints "visible 0|1". Device 9999 draws on
//   the canvas (OUT.png its snapshot; with --journal a journal is written
//   meanwhile), 1040 copies the groups into --journal. Device 1041 plots
//   through the PostScript driver (its file is not kept) with the image
//   output recorded as "img plot" records it (UPDIMB and UPDIMG lines,
//   OUT.ppm the part of the page the images cover, one pixel a device
//   pixel). Device 108 is
//   the drawing-detection workstation (model 1042) with the device number
//   of the picture system, 108.
#include <unistd.h>

#include <fstream>
#include <functional>

#include "img_plot_page.hpp"
#include "imgdisp/drawing.hpp"
#include "mapcomp/device_colours.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "mapcomp/mapcomp.hpp"
#include "voklib/capture_files.hpp"
#include "vplib/workstations.hpp"

int gk_run_args(const std::vector<std::string>& args, const std::function<void()>& device_opened);

namespace vokdev_img {

namespace {

int replay_usage() {
  std::fprintf(stderr,
               "usage: vokdev img replay CAPTURE --device 9999|1040|1041|108 [--journal OUT] [OUT.png|OUT.ppm]\n");
  return 2;
}

// The hardcopy driver's base row of the last image group.
int g_base_row = 0;

// The part of the hardcopy page that the plotted images cover, at one pixel
// per device pixel: a plotter's page is far larger than its images.
bool write_page(std::vector<PlotImage> images, const std::string& file) {
  int left = 0, top = 0, right = 1, bottom = 1;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const PlotImage& im = images[i];
    const int t = g_base_row - im.y - im.height;
    left = i ? std::min(left, im.x) : im.x;
    top = i ? std::min(top, t) : t;
    right = i ? std::max(right, im.x + im.width) : im.x + im.width;
    bottom = i ? std::max(bottom, t + im.height) : t + im.height;
  }
  const int w = std::max(right - left, 1), h = std::max(bottom - top, 1);
  if (w > 8192 || h > 8192) {
    std::fprintf(stderr, "The plotted images cover more than 8192 x 8192 device pixels\n");
    return false;
  }
  for (PlotImage& im : images) {
    const int t = g_base_row - im.y - im.height - top;
    im.x -= left;
    im.y = h - im.height - t;
  }
  return write_plot_page(images, w, h, 1, h, file);
}

// Prints the window of the group at the channel, then replays it.
void report_and_replay(const int& mode, const int& channel, const double* r, const int& fill, int& status) {
  int pos = 0;
  if (mode != 0 && mode != 2 && vok::cpposC(channel, &pos) == 0) {
    double w[6] = {0, 0, 0, 0, 0, 0}, box[4] = {0, 0, 0, 0};
    int st = 0;
    vp::IMGTRN(channel, w, st);
    if (st == 0) vp::IMGBOX(channel, box, st);
    if (st == 0) {
      mc::Matrix kernel{}, p{}, d{}, t{};
      int base_row = 0;
      std::array<int, 4> window{};
      mc::TRNRS2(kernel, p, base_row, window);
      g_base_row = base_row;
      const mc::Matrix wm{w[0], w[1], w[2], w[3], w[4], w[5]}, rm{r[0], r[1], r[2], r[3], r[4], r[5]};
      mc::MMULT(wm, rm, d);
      mc::MMULT(d, p, t);
      float sx = 0, sy = 0, sc = 0, sr = 0;
      int x = 0, y = 0, width = 0, height = 0, ws = 0;
      vp::IMGWIN(t.data(), window.data(), sx, sy, sc, sr, x, y, width, height, ws);
      if (ws == 0) std::printf("window %.9g %.9g %.9g %.9g %d %d %d %d\n", sx, sy, sc, sr, x, y, width, height);
    }
    vok::cprewC(channel, pos);
  }
  // The device the image's colours are made for: the display, or the
  // colour module of device 1041 that the hardcopy device opened.
  if (mode == 1 || mode == 3) mc::set_color_device(9999);
  if (mode == 4) mc::set_color_device(1041);
  if (mode == 5) vp::PICMCH(0);
  vp::IMGRPL(mode, channel, r, fill, status);
  std::fflush(stdout);
  std::printf("status %d\n", status);
  if (mode == 5) std::printf("visible %d\n", vp::VALPIC(7) ? 1 : 0);
}

}  // namespace

int img_replay(const std::vector<std::string>& a) {
  std::string capture, device, journal, out;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::string& w = a[i];
    if (w == "--device" && i + 1 < a.size()) device = a[++i];
    else if (w == "--journal" && i + 1 < a.size()) journal = a[++i];
    else if (w.rfind("--", 0) == 0) return replay_usage();
    else if (capture.empty()) capture = w;
    else if (out.empty()) out = w;
    else return replay_usage();
  }
  const bool png = out.size() > 4 && out.substr(out.size() - 4) == ".png";
  const bool ppm = out.size() > 4 && out.substr(out.size() - 4) == ".ppm";
  if (capture.empty() || (device != "9999" && device != "1040" && device != "1041" && device != "108") ||
      (device == "1040" && journal.empty()) || (!journal.empty() && device != "9999" && device != "1040") ||
      (!out.empty() && !(device == "9999" && png) && !(device == "1041" && ppm)))
    return replay_usage();
  for (char ch : capture)
    if (ch == '"' || ch == '\n') return replay_usage();
  char script[] = "/tmp/vokdev-img-replay-XXXXXX";
  const int fd = ::mkstemp(script);
  if (fd < 0) {
    std::fprintf(stderr, "No script file\n");
    return 1;
  }
  const std::string line = "REPLAY \"" + capture + "\" 1 0 0 0\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  vp::set_image_replay(report_and_replay);
  std::vector<std::string> args = {"--device", device};
  std::function<void()> opened;
  char plot_file[] = "/tmp/vokdev-img-replay-ps-XXXXXX";
  int plot_fd = -1;
  if (device == "108") {
    // The picture system draws on the detection workstation and reports
    // its own device number.
    args = {"--device", "1042,1"};
    opened = [] { vp::iglsta.device_number = 108; };
  } else if (device == "1041") {
    plot_fd = ::mkstemp(plot_file);
    if (plot_fd < 0) {
      ::unlink(script);
      std::fprintf(stderr, "No plot file\n");
      return 1;
    }
    ::close(plot_fd);
    args = {"--device", "1041,1", "--hardcopy", "2", plot_file};
  }
  if (!journal.empty()) args.insert(args.end(), {"--capture", journal});
  if (png) args.insert(args.end(), {"--snap", out});
  args.push_back(script);
  std::vector<PlotImage> images;
  if (device == "1041") record_plot_images(&images);
  int rc = written ? gk_run_args(args, opened) : 1;
  if (device == "1041") {
    record_plot_images(nullptr);
    ::unlink(plot_file);
    std::fflush(stdout);
    if (ppm && rc == 0 && !write_page(images, out)) rc = 1;
  }
  ::unlink(script);
  return rc;
}

}  // namespace vokdev_img
