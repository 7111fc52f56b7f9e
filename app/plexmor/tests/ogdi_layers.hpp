// A VPF library as GDAL's VPF reader (the OGDI driver of ogrinfo) sees it:
// its layers with their counts, geometry types, extents and fields, and the
// attribute values of a layer's features. For the tests that hold exported
// libraries against an independent reader.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "testkit/run_program.hpp"

namespace ogditest {

struct Layer {
  int count = -1;
  std::string geometry;
  double extent[4] = {0, 0, 0, 0};  // xmin, ymin, xmax, ymax
  bool has_extent = false;
  std::set<std::string> fields;
};

inline std::string url_of(const std::string& library) {
  return "gltp:/vrf" + std::filesystem::absolute(library).lexically_normal().string();
}

// Every layer of the library, or empty with the reason when ogrinfo or its
// OGDI driver is not there. `spat` ("xmin ymin xmax ymax") limits the
// counts to the features that meet the box.
inline std::map<std::string, Layer> layers(const std::string& library, std::string& why, const std::string& spat = "") {
  std::map<std::string, Layer> out;
  const std::string opt = spat.empty() ? "" : " -spat " + spat;
  const testkit::Outcome r = testkit::run_shell("ogrinfo -ro -so -al" + opt + " '" + url_of(library) + "' 2>/dev/null");
  if (r.code != 0 || r.out.find("Layer name: ") == std::string::npos) {
    why = "ogrinfo with the OGDI driver is not available";
    return out;
  }
  std::istringstream in(r.out);
  std::string line;
  Layer* layer = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("Layer name: ", 0) == 0) {
      layer = &out[line.substr(12)];
    } else if (!layer) {
      continue;
    } else if (line.rfind("Geometry: ", 0) == 0) {
      layer->geometry = line.substr(10);
    } else if (line.rfind("Feature Count: ", 0) == 0) {
      layer->count = std::stoi(line.substr(15));
    } else if (line.rfind("Extent: ", 0) == 0) {
      double* e = layer->extent;
      layer->has_extent = std::sscanf(line.c_str(), "Extent: (%lf, %lf) - (%lf, %lf)", &e[0], &e[1], &e[2], &e[3]) == 4;
    } else if (!line.empty() && line[0] != ' ') {
      const std::size_t colon = line.find(": ");
      const std::string type = colon == std::string::npos ? "" : line.substr(colon + 2);
      for (const char* t : {"Integer", "String", "Real", "Date"})
        if (type.rfind(t, 0) == 0) layer->fields.insert(line.substr(0, colon));
    }
  }
  return out;
}

// The values of each attribute over the features of one layer, as
// multisets: field name to (value text, how often).
using Values = std::map<std::string, std::map<std::string, int>>;

inline Values values(const std::string& library, const std::string& layer) {
  Values v;
  const testkit::Outcome r =
      testkit::run_shell("ogrinfo -ro -q -geom=NO '" + url_of(library) + "' '" + layer + "' 2>/dev/null");
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find(" = "), paren = line.find(" (");
    if (line.rfind("  ", 0) != 0 || eq == std::string::npos || paren == std::string::npos || paren > eq) continue;
    std::string value = line.substr(eq + 3);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    ++v[line.substr(2, paren - 2)][value];
  }
  return v;
}

}  // namespace ogditest
