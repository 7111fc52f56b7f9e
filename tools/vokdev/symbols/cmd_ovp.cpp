// Occupancy grids:
//   vokdev ovp SCRIPT
// runs one grid call a line of SCRIPT ("-" for the standard input):
//   create NAME XMIN YMIN XMAX YMAX CELL | mark NAME X Y ... | unmark NAME X Y ...
//   test NAME DX DY X Y ... | search NAME MAX STEP X Y ... | place NAME MAX STEP X Y ...
//   flag 0|1 | clear NAME | delete NAME
// or a grid routine by its name with its arguments in order, ? for each
// output and lists of coordinates as X,Y,... words:
//   ovpgrid_init | ovpgrid_create NAME XMIN YMIN XMAX YMAX CELL ? LENGTH
//   ovpgrid_delete|ovpgrid_clear NAME ? LENGTH | ovpgrid_delete_all|ovpgrid_clear_all ?
//   ovpgrid_mark|ovpgrid_unmark NAME N XS YS ? LENGTH | ovpgrid_test NAME N XS YS DX DY ? LENGTH
//   ovpgrid_test_box|ovpgrid_place_box NAME MAX STEP N XS YS ? ? ? LENGTH | ovpgrid_set_flag ON
// (any other ovpgrid_ name is an unknown routine) and prints "status S" for each (and "offset DX DY" after a search or a
// placement that found a place). Blank lines and lines starting with '#' are
// passed over.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "vplib/symbols/occupancy_grid.hpp"

namespace {

bool points(std::istringstream& in, std::vector<float>& xs, std::vector<float>& ys) {
  float x = 0, y = 0;
  while (in >> x) {
    if (!(in >> y)) return false;
    xs.push_back(x);
    ys.push_back(y);
  }
  return in.eof();
}

// X,Y,... as numbers; false on a word that is not a number.
bool number_list(const std::string& word, std::vector<float>& out) {
  std::istringstream in(word);
  for (std::string item; std::getline(in, item, ',');) {
    char* end = nullptr;
    const float v = std::strtof(item.c_str(), &end);
    if (item.empty() || *end) return false;
    out.push_back(v);
  }
  return true;
}

// A grid routine by its name; false when the line cannot be read. The
// name's LENGTH is kept within the name given, N within the lists given.
bool run_routine(const std::string& op, std::istringstream& in) {
  int status = 99;
  std::string name, out;
  auto length = [&](int& len) {
    if (!(in >> len) || len < 0) return false;
    len = std::min<int>(len, static_cast<int>(name.size()));
    return true;
  };
  auto polygon = [&](int& n, std::vector<float>& xs, std::vector<float>& ys) {
    std::string wx, wy;
    return in >> n >> wx >> wy && number_list(wx, xs) && number_list(wy, ys) && n >= 0 &&
           n <= static_cast<int>(std::min(xs.size(), ys.size()));
  };
  if (op == "ovpgrid_init") {
    vp::ovpgrid_init();
    std::printf("status 0\n");
    return true;
  }
  if (op == "ovpgrid_set_flag") {
    int on = 0;
    if (!(in >> on)) return false;
    vp::ovpgrid_set_flag(on);
    std::printf("status 0\n");
    return true;
  }
  if (op == "ovpgrid_delete_all" || op == "ovpgrid_clear_all") {
    if (!(in >> out)) return false;
    (op == "ovpgrid_delete_all" ? vp::ovpgrid_delete_all : vp::ovpgrid_clear_all)(status);
    std::printf("status %d\n", status);
    return true;
  }
  if (!(in >> name)) return false;
  int len = 0, n = 0;
  std::vector<float> xs, ys;
  if (op == "ovpgrid_create") {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, cell = 0;
    if (!(in >> x0 >> y0 >> x1 >> y1 >> cell >> out) || !length(len)) return false;
    vp::ovpgrid_create(name, x0, y0, x1, y1, cell, status, len);
  } else if (op == "ovpgrid_delete" || op == "ovpgrid_clear") {
    if (!(in >> out) || !length(len)) return false;
    (op == "ovpgrid_delete" ? vp::ovpgrid_delete : vp::ovpgrid_clear)(name, status, len);
  } else if (op == "ovpgrid_mark" || op == "ovpgrid_unmark") {
    if (!polygon(n, xs, ys) || !(in >> out) || !length(len)) return false;
    (op == "ovpgrid_mark" ? vp::ovpgrid_mark : vp::ovpgrid_unmark)(name, n, xs, ys, status, len);
  } else if (op == "ovpgrid_test") {
    float dx = 0, dy = 0;
    if (!polygon(n, xs, ys) || !(in >> dx >> dy >> out) || !length(len)) return false;
    vp::ovpgrid_test(name, n, xs, ys, dx, dy, status, len);
  } else if (op == "ovpgrid_test_box" || op == "ovpgrid_place_box") {
    float max = 0, step = 0, dx = 0, dy = 0;
    std::string out_dx, out_dy;
    if (!(in >> max >> step) || !polygon(n, xs, ys) || !(in >> out_dx >> out_dy >> out) || !length(len)) return false;
    (op == "ovpgrid_test_box" ? vp::ovpgrid_test_box : vp::ovpgrid_place_box)(name, max, step, n, xs, ys, dx, dy,
                                                                              status, len);
    std::printf("status %d\n", status);
    if (status == 0) std::printf("offset %.6g %.6g\n", dx, dy);
    return true;
  } else {
    return false;
  }
  std::printf("status %d\n", status);
  return true;
}

// The grid routines a line can name.
bool grid_routine(const std::string& op) {
  static const char* const kNames[] = {
      "ovpgrid_init", "ovpgrid_create", "ovpgrid_delete", "ovpgrid_clear",    "ovpgrid_delete_all", "ovpgrid_clear_all",
      "ovpgrid_mark", "ovpgrid_unmark", "ovpgrid_test",   "ovpgrid_test_box", "ovpgrid_place_box",  "ovpgrid_set_flag"};
  return std::find(std::begin(kNames), std::end(kNames), op) != std::end(kNames);
}

// One line; false when it cannot be read.
bool run_line(const std::string& line) {
  std::istringstream in(line);
  std::string op, name;
  if (!(in >> op)) return true;
  if (op[0] == '#') return true;
  if (op.rfind("ovpgrid_", 0) == 0) return run_routine(op, in);
  int status = 99;
  const auto len = [&] { return static_cast<int>(name.size()); };
  std::vector<float> xs, ys;
  if (op == "flag") {
    int on = 0;
    if (!(in >> on)) return false;
    vp::ovpgrid_set_flag(on);
    std::printf("status 0\n");
    return true;
  }
  if (!(in >> name)) return false;
  if (op == "create") {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, cell = 0;
    if (!(in >> x0 >> y0 >> x1 >> y1 >> cell)) return false;
    vp::ovpgrid_create(name, x0, y0, x1, y1, cell, status, len());
  } else if (op == "mark" || op == "unmark") {
    if (!points(in, xs, ys)) return false;
    (op == "mark" ? vp::ovpgrid_mark : vp::ovpgrid_unmark)(name, static_cast<int>(xs.size()), xs, ys, status, len());
  } else if (op == "test") {
    float dx = 0, dy = 0;
    if (!(in >> dx >> dy) || !points(in, xs, ys)) return false;
    vp::ovpgrid_test(name, static_cast<int>(xs.size()), xs, ys, dx, dy, status, len());
  } else if (op == "search" || op == "place") {
    float max = 0, step = 0, dx = 0, dy = 0;
    if (!(in >> max >> step) || !points(in, xs, ys)) return false;
    (op == "search" ? vp::ovpgrid_test_box : vp::ovpgrid_place_box)(name, max, step, static_cast<int>(xs.size()), xs,
                                                                    ys, dx, dy, status, len());
    std::printf("status %d\n", status);
    if (status == 0) std::printf("offset %.6g %.6g\n", dx, dy);
    return true;
  } else if (op == "clear") {
    vp::ovpgrid_clear(name, status, len());
  } else if (op == "delete") {
    vp::ovpgrid_delete(name, status, len());
  } else {
    return false;
  }
  std::printf("status %d\n", status);
  return true;
}

int ovp(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vokdev ovp SCRIPT\n");
    return 1;
  }
  std::ifstream file;
  if (args[0] != "-") {
    file.open(args[0]);
    if (!file) {
      std::fprintf(stderr, "vokdev ovp: cannot open %s\n", args[0].c_str());
      return 1;
    }
  }
  std::istream& in = args[0] == "-" ? std::cin : file;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string op;
    if (words >> op && op.rfind("ovpgrid_", 0) == 0 && !grid_routine(op)) {
      std::fprintf(stderr, "vokdev ovp: line %d: unknown routine %s\n", number, op.c_str());
      return 1;
    }
    if (!run_line(line)) {
      std::fprintf(stderr, "vokdev ovp: line %d is not understood: %s\n", number, line.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

VOKDEV_COMMAND("ovp", ovp, "SCRIPT (create, mark, unmark, test, search, place, flag, clear, delete a line)");
