// The grid, grid stack, TIN and image reports and their blocks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "report_lines.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmgridio/grid_describe.hpp"
#include "voklib/image_describe.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"
#include "zep/reports.hpp"

namespace zep {

RptCov rptcov{};
RptCovText rptcovc{};
RptGrd rptgrd{};
RptStk rptstk{};
RptTin rpttin{};
RptImg rptimg{};
RptPrj rptprj{};

namespace {

void blank_names(char (&n)[2][128]) { std::memset(n, ' ', sizeof n); }

// The full path (code 0), lower case, and its last component.
void set_names(char (&n)[2][128], const std::string& path) {
  char file[128];
  vm::EFILE(vm::CFStr(path), vm::FStr(file, sizeof file));
  vm::FStr(n[0], 128).assign(vm::base::lower(vm::FStr(file, sizeof file).str()));
  vm::FStr(n[1], 128).assign(path);
}

std::string full_lower(std::string_view given) { return vm::base::lower(vm::base::aname(given, 0)); }

void report_failure(bool report, const char* tmpl, const std::string& given) {
  if (!report) return;
  vm::MESCHR(given);
  vm::NONFTL(std::string_view(tmpl));
}

const char* flag_word(int v) { return v == 1 ? ".TRUE." : v == 2 ? ".FALSE." : "UNKNOWN"; }

}  // namespace

void reports_reset() {
  rptcov = RptCov{};
  std::memset(&rptcovc, ' ', sizeof rptcovc);
  rptgrd = RptGrd{};
  blank_names(rptgrd.name);
  rptstk = RptStk{};
  blank_names(rptstk.name);
  rpttin = RptTin{};
  blank_names(rpttin.name);
  rptimg = RptImg{};
  std::memset(rptimg.text, ' ', sizeof rptimg.text);
  rptprj = RptPrj{};
  std::memset(rptprj.czunit, ' ', sizeof rptprj.czunit);
  std::memset(rptprj.format, ' ', sizeof rptprj.format);
  rptprj.sys = -1;
}

namespace {
struct ResetAtStart {
  ResetAtStart() { reports_reset(); }
} reset_at_start;
}  // namespace

void RPTGRD(vm::CFStr name, const int& flag, int& status) {
  const bool report = flag == 1;
  const std::string given(name.trimmed());
  rptgrd.described = 0;
  const std::string path = full_lower(given);
  double cell[2], box[4], zmin = 0, zmax = 0, mean = 0, stdv = 0;
  int size[2], type = 0, classes = 0, vat = 0, st = 0;
  vm::GRDDSD(vm::CFStr(given), cell, size, box, zmin, zmax, mean, stdv, type, classes, vat, st);
  if (st != 0) {
    report_failure(report, "Unable to describe grid %1%", given);
    status = -1;
    return;
  }
  rptgrd.described = 1;
  set_names(rptgrd.name, path);
  const double reals[10] = {cell[0], cell[1], box[0], box[1], box[2], box[3], zmin, zmax, mean, stdv};
  std::copy(reals, reals + 10, rptgrd.real);
  const int ints[5] = {size[1], size[0], classes, type, vat};
  std::copy(ints, ints + 5, rptgrd.code);
  status = 0;
  if (report) vm::PRTGRD(vm::CFStr(given), cell, size, box, zmin, zmax, mean, stdv, type, classes, vat, status);
}

int stack_describe(const std::string& given, int& type, double (&cell)[2], int (&rc)[2], double (&box)[4], int& layers,
                   int& bytes) {
  const std::string full = vm::base::aname(given, 0);
  if (!vm::StackExists(full)) {
    vm::MESCHR(full);
    vm::NONFTL("Stack %1% not found");
    return -1;
  }
  const int b = vm::StackBnd(full, box);
  if (b == -2) {
    vm::MESCHR(full);
    vm::NONFTL("The layers in the stack %1% have no common area.");
    return -1;
  }
  if (b < 0) return -1;
  int depth = 0;
  if (vm::StackCellSize(full, cell) < 0 || vm::StackDtypeDepth(full, type, depth) < 0) return -1;
  rc[0] = static_cast<int>((box[3] - box[1]) / cell[1] + 0.5);
  rc[1] = static_cast<int>((box[2] - box[0]) / cell[0] + 0.5);
  layers = vm::StackNumLyr(full);
  int h = 0;
  if (vm::StakOpen(full, "INDEX", 1, h) != 0) return -1;
  bytes = vm::MeroNbytes(h);
  vm::StakClose(h);
  return 0;
}

void PRTSTK(const std::string& given, int type, const double (&cell)[2], const int (&rc)[2], const double (&box)[4],
            int layers, int bytes, int& status) {
  report::Writer w;
  w.centred("Description of Stack " + given);
  w.blank();
  vm::MESINT(layers);
  w.line("Number of Layers =%1,-13%                     BOUNDARY");
  vm::MESCHR(std::string_view(type == 1 ? "Integer" : type == 2 ? "Floating Point" : " "));
  w.line("Data Type:   %1,-18%");
  vm::MESDBL(cell[0], 6);
  vm::MESDBL(box[0], 3);
  w.line("Cell Size =%1,-20%          Xmin =%2,-24%");
  vm::MESINT(bytes);
  vm::MESDBL(box[2], 3);
  w.line("Attribute Data (bytes)=%1,-8%          Xmax =%2,-24%");
  vm::MESINT(rc[0]);
  vm::MESDBL(box[1], 3);
  w.line("Number of Rows =%1,-15%          Ymin =%2,-24%");
  vm::MESINT(rc[1]);
  vm::MESDBL(box[3], 3);
  w.line("Number of Columns =%1,-12%          Ymax =%2,-24%");
  status = w.status();
}

void STKDSD(vm::CFStr name, int& type, double (&cell)[2], int (&rc)[2], double (&box)[4], int& layers, int& bytes,
            int& status) {
  status = stack_describe(std::string(name.trimmed()), type, cell, rc, box, layers, bytes);
}

void RPTSTK(vm::CFStr name, const int& flag, int& status) {
  const bool report = flag == 1;
  const std::string given(name.trimmed());
  rptstk.described = 0;
  const std::string path = full_lower(given);
  int type = 0, rc[2] = {0, 0}, layers = 0, bytes = 0;
  double cell[2] = {0, 0}, box[4] = {0, 0, 0, 0};
  int described = 0;
  STKDSD(given, type, cell, rc, box, layers, bytes, described);
  if (described != 0) {
    report_failure(report, "Unable to describe stack %1%", given);
    status = -1;
    return;
  }
  rptstk.described = 1;
  set_names(rptstk.name, path);
  const double reals[6] = {cell[0], cell[1], box[0], box[1], box[2], box[3]};
  std::copy(reals, reals + 6, rptstk.real);
  const int ints[5] = {rc[1], rc[0], layers, type, bytes};
  std::copy(ints, ints + 5, rptstk.code);
  status = 0;
  if (report) PRTSTK(given, type, cell, rc, box, layers, bytes, status);
}

void RPTTIN(vm::CFStr name, const int& flag, int& status) {
  const bool report = flag == 1;
  const std::string given(name.trimmed());
  const std::string path = full_lower(given);
  vok::TINCLR();
  int st = 0;
  vok::TINOPN(vm::CFStr(given), 5, st);
  if (st != 0) {
    vm::MESCHR(given);
    vm::NONFTL("Unable to load environment for %1%");
    status = -1;
    return;
  }
  int triangles = 0, nodes = 0;
  double box[4] = {0, 0, 0, 0};
  float zmin = 0, zmax = 0, version = 0;
  vok::GetTinParam(13, &triangles);
  vok::GetTinParam(14, &nodes);
  vok::GetTinParam(6, box);
  vok::GetTinParam(9, &zmin);
  vok::GetTinParam(10, &zmax);
  vok::GetTinParam(12, &version);
  int cst = 0;
  vok::TINCLS(cst);
  rpttin.described = 1;
  set_names(rpttin.name, path);
  std::copy(box, box + 4, rpttin.real);
  rpttin.single[0] = zmin;
  rpttin.single[1] = zmax;
  rpttin.code[0] = nodes;
  rpttin.code[1] = triangles;
  status = 0;
  if (!report) return;
  report::Writer w;
  const double v = static_cast<double>(version) + 0.0001;
  const int major = static_cast<int>(v);
  const int minor = static_cast<int>((v - major) * 10);
  vm::MESINT(major);
  vm::MESINT(minor);
  vm::MESCHR(given);
  char title[report::kWidth];
  vm::MESSUB("Description of %1%.%2% TIN %3%", vm::FStr(title, sizeof title));
  w.centred(vm::FStr(title, sizeof title).str());
  w.blank();
  w.centred("TIN Topology");
  w.blank();
  vm::MESINT(nodes);
  vm::MESINT(triangles);
  w.line("                Nodes = %1,20%Triangles = %2%");
  w.blank();
  w.centred("Surface value range");
  w.blank();
  vm::MESRL(zmin, 4);
  vm::MESRL(zmax, 4);
  w.line("                Min Z = %1,20%Max Z = %2%");
  w.blank();
  w.centred("TIN Boundary");
  w.blank();
  vm::MESDBL(box[0], 4);
  vm::MESDBL(box[1], 4);
  w.line("                Min X = %1,20%Min Y = %2%");
  vm::MESDBL(box[2], 4);
  vm::MESDBL(box[3], 4);
  w.line("                Max X = %1,20%Max Y = %2%");
  status = w.status();
}

void RPTIMG(vm::CFStr name, const int& flag, int& status) {
  const bool report = flag == 1;
  const std::string given(name.trimmed());
  rptimg.described = 0;
  int type = -1, st = 0;
  char found[128];
  vok::IMGIDN(type, vm::CFStr(given), vm::FStr(found, sizeof found), st);
  vok::ImageDescription d;
  vok::IMGQRY(vm::CFStr(given), d, st);
  if (st != 0) {
    report_failure(report, "Unable to describe image %1%", given);
    status = -1;
    return;
  }
  rptimg.described = 1;
  const std::string file = vm::FStr(found, sizeof found).str();
  char last[128];
  vm::EFILE(vm::CFStr(file), vm::FStr(last, sizeof last));
  const std::string texts[7] = {vm::FStr(last, sizeof last).str(),
                                file,
                                d.type_name,
                                vok::image_class_name(d.image_class),
                                flag_word(d.compressed),
                                flag_word(d.colormap),
                                flag_word(d.rotated)};
  for (int i = 0; i < 7; ++i) vm::FStr(rptimg.text[i], 128).assign(texts[i]);
  for (int i = 0; i < 4; ++i) rptimg.real[i] = d.stats[i];
  std::copy(d.box, d.box + 4, rptimg.real + 4);
  std::copy(d.cell, d.cell + 2, rptimg.real + 8);
  const int ints[4] = {d.depth, d.size[0], d.size[1], d.bands};
  std::copy(ints, ints + 4, rptimg.code);
  status = 0;
  if (report) vok::PRTIMG(vm::CFStr(given), d, status);
}

int RPGINT(const int& code) {
  if (code < 1 || code > 5) report::invalid_code("RPGINT");
  return rptgrd.code[code - 1];
}
double RPGDBL(const int& code) {
  if (code < 1 || code > 10) report::invalid_code("RPGDBL");
  return rptgrd.real[code - 1];
}
void RPGCHR(vm::FStr text, const int& code) {
  if (code < 1 || code > 2) report::invalid_code("RPGCHR");
  text.assign(vm::FStr(rptgrd.name[code - 1], 128).str());
}
int RPGDSC() { return rptgrd.described; }

int RPKINT(const int& code) {
  if (code < 1 || code > 5) report::invalid_code("RPKINT");
  return rptstk.code[code - 1];
}
double RPKDBL(const int& code) {
  if (code < 1 || code > 6) report::invalid_code("RPKDBL");
  return rptstk.real[code - 1];
}
void RPKCHR(vm::FStr text, const int& code) {
  if (code < 1 || code > 2) report::invalid_code("RPKCHR");
  text.assign(vm::FStr(rptstk.name[code - 1], 128).str());
}
int RPKDSC() { return rptstk.described; }

int RTIINT(const int& code) {
  if (code < 1 || code > 2) report::invalid_code("RTIINT");
  return rpttin.code[code - 1];
}
double RTIDBL(const int& code) {
  if (code < 1 || code > 4) report::invalid_code("RTIDBL");
  return rpttin.real[code - 1];
}
float RTIRL(const int& code) {
  if (code < 1 || code > 2) report::invalid_code("RTIRL");
  return rpttin.single[code - 1];
}
void RTICHR(vm::FStr text, const int& code) {
  if (code < 1 || code > 2) report::invalid_code("RTICHR");
  text.assign(vm::FStr(rpttin.name[code - 1], 128).str());
}
int RTIDSC() { return rpttin.described; }

int RPIINT(const int& code) {
  if (code < 1 || code > 4) report::invalid_code("RPIINT");
  return rptimg.code[code - 1];
}
double RPIDBL(const int& code) {
  if (code < 1 || code > 10) report::invalid_code("RPIDBL");
  return rptimg.real[code - 1];
}
void RPICHR(vm::FStr text, const int& code) {
  if (code < 1 || code > 7) report::invalid_code("RPICHR");
  text.assign(vm::FStr(rptimg.text[code - 1], 128).str());
}
int RPIDSC() { return rptimg.described; }

}  // namespace zep
