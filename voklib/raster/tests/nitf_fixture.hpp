// Hand-made NITF 2.0 files for the tests: a file header and image
// subheaders built field by field.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace nitf_fixture {

// Fixed-width fields: texts left-aligned and blank-padded, numbers
// zero-padded.
struct Fields {
  std::string s;
  Fields& t(const std::string& v, std::size_t width) {
    std::string x = v.substr(0, width);
    x.resize(width, ' ');
    s += x;
    return *this;
  }
  Fields& n(long long v, int width) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", width, v);
    s += b;
    return *this;
  }
  Fields& raw(const std::string& v) {
    s += v;
    return *this;
  }
};

struct HeaderParts {
  std::string version = "NITF02.00";
  std::string fsdwng = "";
  std::string fsdevt = "";
  std::vector<std::pair<long long, long long>> images;  // subheader and data lengths
  std::vector<std::pair<long long, long long>> texts;
  std::vector<std::pair<long long, long long>> des;
  std::string udhd = "";    // "" for UDHDL 0, else the UDHOFL digits and the data
  std::string xhd = "";     // XHDLOFL and data
  std::string image_count;  // when set, the NUMI field as written
};

// A file header and the length it gives itself in HL.
inline std::string file_header(const HeaderParts& p) {
  Fields f;
  f.t(p.version, 9).n(3, 2).t("BF01", 4).t("STATION", 10).t("20261227101500", 14).t("A title", 80).t("U", 1);
  f.t("", 40).t("", 40).t("", 40).t("", 20).t("", 20).t(p.fsdwng, 6);
  if (p.fsdwng == "999998") f.t(p.fsdevt, 40);
  f.n(0, 5).n(0, 5).t("0", 1).t("Originator", 27).t("555 0100", 18);
  Fields tables;
  if (!p.image_count.empty()) {
    tables.raw(p.image_count);
  } else {
    tables.n(long(p.images.size()), 3);
  }
  for (auto [a, b] : p.images) tables.n(a, 6).n(b, 10);
  tables.n(0, 3).n(0, 3).n(long(p.texts.size()), 3);
  for (auto [a, b] : p.texts) tables.n(a, 4).n(b, 5);
  tables.n(long(p.des.size()), 3);
  for (auto [a, b] : p.des) tables.n(a, 4).n(b, 9);
  tables.n(0, 3);
  tables.n(p.udhd.empty() ? 0 : long(p.udhd.size()), 5).raw(p.udhd);
  tables.n(long(p.xhd.size()), 5).raw(p.xhd);
  const long hl = long(f.s.size() + 12 + 6 + tables.s.size());
  long long fl = hl;
  for (auto [a, b] : p.images) fl += a + b;
  for (auto [a, b] : p.texts) fl += a + b;
  for (auto [a, b] : p.des) fl += a + b;
  f.n(fl, 12).n(hl, 6).raw(tables.s);
  return f.s;
}

struct SubheaderParts {
  char icords = 'G';
  std::string ic = "NC";
  std::string comrat = "";
  std::string nbands = "1";
  std::string nluts = "0";
  std::string nelut = "";
  std::string luts = "";
  char imode = 'B';
  int nbpr = 1, nbpc = 1;
  int rows = 8, columns = 16, nbpp = 8;
  int nppbh = 0, nppbv = 0;  // 0: the image's size over the blocks
  std::string irep = "MONO";
  std::string iid = "CIB";
  std::string igeolo = "495942N0100018E495942N0100918E495530N0100918E495530N0100018E";
  std::string udid = "";   // "" for UDIDL 0, else UDOFL and data
  std::string udidl = "";  // when set, the UDIDL field as written
  std::string isdwng = "";
};

inline std::string image_subheader(const SubheaderParts& p) {
  Fields f;
  f.t("IM", 2).t(p.iid, 10).t("20261227101500", 14).t("", 17).t("An image", 80).t("U", 1);
  f.t("", 40).t("", 40).t("", 40).t("", 20).t("", 20).t(p.isdwng, 6);
  if (p.isdwng == "999998") f.t("downgrade event", 40);
  f.t("0", 1).t("Source", 42).n(p.rows, 8).n(p.columns, 8).t("INT", 3).t(p.irep, 8).t("VIS", 8).n(p.nbpp, 2);
  f.t("R", 1);
  f.raw(std::string(1, p.icords));
  if (p.icords != 'N' && p.icords != 'n') f.t(p.igeolo, 60);
  f.n(1, 1).t("A comment", 80).t(p.ic, 2).raw(p.comrat).raw(p.nbands);
  const int bands = p.nbands[0] >= '1' && p.nbands[0] <= '9' ? p.nbands[0] - '0' : 0;
  for (int b = 0; b < bands; ++b) f.t("M", 2).t("", 6).t("N", 1).t("", 3).raw(p.nluts).raw(p.nelut).raw(p.luts);
  const int nppbh = p.nppbh ? p.nppbh : p.columns / p.nbpr, nppbv = p.nppbv ? p.nppbv : p.rows / p.nbpc;
  f.n(0, 1).raw(std::string(1, p.imode)).n(p.nbpr, 4).n(p.nbpc, 4).n(nppbh, 4).n(nppbv, 4).n(p.nbpp, 2);
  f.n(1, 3).n(0, 3).t("0000000000", 10).t("1.0", 4);
  if (!p.udidl.empty()) {
    f.raw(p.udidl);
  } else {
    f.n(p.udid.empty() ? 0 : long(p.udid.size()), 5).raw(p.udid);
  }
  f.n(0, 5);
  return f.s;
}

}  // namespace nitf_fixture
