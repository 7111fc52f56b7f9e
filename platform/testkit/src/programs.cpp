#include "testkit/programs.hpp"

#include <sstream>
#include <utility>

#include "testkit/run_program.hpp"

namespace testkit {

std::string built(std::string_view program) {
  std::string path = VOK_BIN_DIR;
  path += '/';
  path += program;
  return path;
}

std::string vokdev() { return built("vokdev"); }

std::string found(std::string_view program) {
  const Outcome r = run_shell("command -v " + std::string(program) + " 2>/dev/null");
  std::string path = r.code == 0 ? r.out : std::string();
  while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
  return path;
}

bool have(std::string_view program) { return !found(program).empty(); }

bool succeeds(std::string_view check) { return run_shell(std::string(check) + " >/dev/null 2>&1").code == 0; }

bool have_gdal() { return have("ogr2ogr") && have("ogrinfo") && have("gdal_translate") && have("gdalinfo"); }

bool have_gdal_python() { return succeeds("/usr/bin/python3 -c 'from osgeo import ogr'"); }

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> lines_without(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> lines;
  for (std::string& l : lines_of(text)) {
    bool kept = true;
    for (std::string_view p : prefixes) kept = kept && std::string_view(l).substr(0, p.size()) != p;
    if (kept) lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace testkit
