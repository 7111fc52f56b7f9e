/*
 * Gathers the properties of an image into one ImageDescription and prints such a description as a
 * text report. The query identifies the image first, then passes the found name and type number to
 * every later question. Printing works from the filled description alone and asks nothing about
 * the image again. Yes-or-no properties are held as 1 for yes, 2 for no and 0 for unknown, so that
 * a failed question stays apart from a no.
 */
#include "voklib/image_describe.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "voklib/image_access.hpp"
#include "voklib/imginf.hpp"

namespace vok {
namespace {

// An informational message with one text value.
void inform(const char* tmpl, const std::string& value) {
  vm::meschrC(value.c_str());
  vm::informC(tmpl);
}

const char* flag_text(int v) { return v == 1 ? "TRUE" : v == 2 ? "FALSE" : "UNKNOWN"; }

}  // namespace

const char* image_class_name(int c) {
  switch (c) {
    case 1: return "MONOCHROME";
    case 2: return "GRAYSCALE";
    case 3: return "PSEUDOCOLOR";
    case 4: return "MULTIBAND";
    case 5: return "TRUECOLOR";
    default: return "UNKNOWN";
  }
}

// The outputs are preset, so wherever IMAGE_IDENTIFY_F leaves one alone the caller finds status 0,
// type -1 and a blank name.
void IMGIDN(int& type, vm::CFStr name, vm::FStr found, int& status) {
  status = 0;
  type = -1;
  found.blank();
  IMAGE_IDENTIFY_F(name, vm::LENCHR(name), found, type, status);
}

int img_query(const char* name, ImageDescription& d) {
  // Every failure below returns at once, so after -1 the description holds what was read up to
  // then and defaults for the rest.
  d = ImageDescription{};
  const std::string given(name ? name : "");
  std::string found;
  int type = -1;
  if (img_identify(given.c_str(), found, type) < 0) {
    inform("Unable to identify image %1%", given);
    return -1;
  }
  // A type without a name is no failure; the query goes on with an empty type name.
  if (img_type_name(d.type_name, type) != 1) d.type_name.clear();
  double transform[6];
  if (img_transform(type, found.c_str(), transform) != 1) {
    vm::informC("Unable to get image to map transformation");
    return -1;
  }
  d.rotated = imgisrC(transform) ? 1 : 2;
  if (imgcelC(type, found.c_str(), d.cell[0], d.cell[1]) != 1) {
    inform("Unable to get image cell size for %1%", found);
    return -1;
  }
  if (imgboxC(type, found.c_str(), d.box) != 1) {
    inform("Unable to get image extent for %1%", found);
    return -1;
  }
  int rows = 0, columns = 0;
  if (img_size(type, found.c_str(), rows, columns) != 1) {
    vm::informC("Unable to get image extent");
    return -1;
  }
  d.size[0] = columns;
  d.size[1] = rows;
  if (img_bands(type, found.c_str(), d.bands) != 1) {
    vm::informC("Unable to get image band number");
    return -1;
  }
  if (img_depth(type, found.c_str(), d.depth) != 1) {
    vm::informC("Unable to get image depth");
    return -1;
  }
  float stats[4];
  // Missing statistics do not fail the query; d.stats then keeps its defaults.
  if (img_statistics(type, found.c_str(), stats) == 1) std::copy(stats, stats + 4, d.stats);
  // Turns an answer of 1 into 1, 0 into 2 and anything else, such as -1, into 0.
  auto flag = [](int answer) { return answer == 1 ? 1 : answer == 0 ? 2 : 0; };
  std::string method;
  d.compressed = flag(img_compression(type, found.c_str(), method));
  d.colormap = flag(img_has_colormap(type, found.c_str()));
  // The band count decides first: three bands give class 4 even with a colormap. For fewer than
  // two bands a colormap gives 3. Without one, depth 1 gives 1, type 100 or a type 2 image of 24
  // bits or more gives 5, and the rest give 2. An unknown colormap leaves the class at its
  // default.
  if (d.bands >= 2) d.image_class = 4;
  else if (d.colormap == 1) d.image_class = 3;
  else if (d.colormap == 2) d.image_class = d.depth == 1 ? 1 : (type == 100 || (type == 2 && d.depth >= 24)) ? 5 : 2;
  return 1;
}

void IMGQRY(vm::CFStr name, ImageDescription& d, int& status) {
  status = img_query(std::string(name.trimmed()).c_str(), d) == 1 ? 0 : -1;
}

void PRTIMG(vm::CFStr name, const ImageDescription& d, int& status) {
  status = 0;
  // Once P23WRT reports a stop, status becomes 1 and the remaining lines are formatted but no
  // longer written.
  auto write = [&](vm::CFStr text) {
    if (status != 0) return;
    int stop = 0;
    vm::P23WRT(text, vm::LENCHR(text), stop);
    if (stop != 0) status = 1;
  };
  // MESSUB fills %1 and %2 from the values queued by the MESCHR, MESINT, MESRL and MESDBL calls
  // just before, so those calls must come in the order of the placeholders.
  auto line = [&](const char* tmpl) {
    char buf[79];
    vm::MESSUB(std::string_view(tmpl), vm::FStr(buf, sizeof buf));
    write(vm::CFStr(buf, sizeof buf));
  };
  char title[79];
  vm::FStr t(title, sizeof title);
  t.assign(std::string("Description of Image ") + std::string(name.trimmed()).substr(0, 79));
  vm::CHRJST(t, 0);
  write(vm::CFStr(title, sizeof title));
  line("");
  vm::MESCHR(d.type_name);
  vm::MESINT(d.depth);
  line("Image Format :%1,-18%            Image Depth =  %2, -20%");
  vm::MESCHR(std::string_view(image_class_name(d.image_class)));
  vm::MESINT(d.bands);
  line("Image Type :%1,-20%            Image Bands =  %2, -20%");
  vm::MESCHR(std::string_view(flag_text(d.colormap)));
  vm::MESINT(d.size[0]);
  line("Image Colormap :%1, -16%            Number of Columns =  %2, -14%");
  vm::MESCHR(std::string_view(flag_text(d.compressed)));
  vm::MESINT(d.size[1]);
  line("Image Compressed :%1,-14%            Number of Rows =  %2,-17%");
  vm::MESCHR(std::string_view(flag_text(d.rotated)));
  vm::MESDBL(d.cell[0], 3);
  line("Image Rotated :%1,-17%            Pixel Size DX = %2,-19%");
  vm::MESCHR(" ");
  vm::MESDBL(d.cell[1], 3);
  line("%1,-44%Pixel Size DY = %2, -19%");
  line("");
  // The statistics count as missing when all four lie within 1 of -9999. Four zeros differ from it
  // by 9999 and are therefore printed.
  const bool stats = std::any_of(d.stats, d.stats + 4, [](float s) { return std::fabs(s + 9999.0f) >= 1.0f; });
  const int order[4] = {0, 1, 2, 3};  // xmin, ymin, xmax, ymax
  if (stats) {
    line(d.bands >= 2 ? "          BOUNDARY                                 STATISTICS (1st band)"
                      : "          BOUNDARY                                 STATISTICS");
    line("");
    static const char* const kRows[4] = {
        "Xmin =%1,-26%            Minimum Value = %2,-19%", "Ymin =%1,-26%            Maximum Value = %2,-19%",
        "Xmax =%1,-26%            Mean          = %2,-19%", "Ymax =%1,-26%            Standard Deviation = %2,-14%"};
    // Row i pairs box[i] with stats[i], so row 1 shows ymin beside the maximum; both arrays must
    // keep the order of kRows.
    for (int i : order) {
      vm::MESDBL(d.box[i], 3);
      vm::MESRL(d.stats[i], 3);
      line(kRows[i]);
    }
  } else {
    line("          BOUNDARY                                 STATISTICS");
    line("");
    static const char* const kRows[4] = {"Xmin =%1,-26%         No statistic information available", "Ymin =%1,-26%",
                                         "Xmax =%1,-26%", "Ymax =%1,-26%"};
    for (int i : order) {
      vm::MESDBL(d.box[i], 3);
      line(kRows[i]);
    }
  }
}

}  // namespace vok
