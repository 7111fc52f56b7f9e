// The coverage report: RPTCOV collects a coverage's properties into the
// coverage block and, with report flag 1, writes the description report.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "report_lines.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/feature_counts.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/binsys.hpp"
#include "zep/reports.hpp"

namespace zep {
namespace {

constexpr int kMaxSubclasses = 500;

// A list being built, cut at the list width.
struct List {
  std::string text;
  void add(const std::string& item) {
    text += (text.empty() ? "" : ",") + item;
    if (text.size() > static_cast<std::size_t>(kListWidth)) text.resize(kListWidth);
  }
};

struct Sub {
  std::string name;
  int count = 0, bytes = 0;
};

struct Region {
  std::string name;
  int count = 0, bytes = 0, state = 0;
  bool index = false;
};

struct Anno {
  std::string name;
  int count = 0, bytes = 0;
  bool index = false;
};

// Attribute table of a kind: record count and length, false when it does
// not open.
bool attribute_table(const std::string& cov, int kind, const std::string& sub, int& nrec, int& reclen,
                     int* ch_out = nullptr) {
  int ch = 0;
  vm::MEROAT(vm::CFStr(cov), kind, vm::CFStr(sub), 1, ch, nrec, reclen);
  if (ch < 1) {
    nrec = reclen = 0;
    return false;
  }
  if (ch_out) *ch_out = ch;
  else vm::MERCLS(ch);
  return true;
}

// The subclass names of a class; false when the channel does not open.
bool subclasses(const std::string& cov, int cls, std::vector<std::string>& names) {
  names.clear();
  int ch = 0, st = 0;
  vm::COPEN(vm::CFStr(cov), cls, ch, st);
  if (st != 0) return false;
  for (;;) {
    char sub[33];
    int c = 0, attr = 0;
    vm::CENTRY(ch, c, vm::FStr(sub, sizeof sub), attr);
    if (c == 0) break;
    names.push_back(vm::FStr(sub, sizeof sub).str());
  }
  vm::CCLOSE(ch);
  return true;
}

bool limit(std::vector<std::string>& names, const char* warning, bool warn = true) {
  if (names.size() <= static_cast<std::size_t>(kMaxSubclasses)) return false;
  names.resize(kMaxSubclasses);
  if (warn) {
    vm::MESINT(kMaxSubclasses);
    vm::WARN(std::string_view(warning));
  }
  return true;
}

// A route or section subclass as the lists and the report give it: its
// first 15 characters in lower case, as the coverage's files name it (the
// subclass lister answers upper case).
std::string route_name(const std::string& sub) {
  std::string n = sub.substr(0, 15);
  for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return n;
}

int cov_nonftl(const char* tmpl, const std::string& value) {
  vm::MESCHR(value);
  vm::NONFTL(std::string_view(tmpl));
  return -1;
}

// A table of the coverage's MERO directory by its name kind: count, length.
void mero_table(const std::string& cov, int kind, int& nrec, int& reclen) {
  nrec = reclen = 0;
  char dir[128], user[8], stem[32], table[32];
  int st = 0;
  vm::MERARC(vm::CFStr(cov), vm::FStr(dir, sizeof dir), vm::FStr(user, sizeof user), vm::FStr(stem, sizeof stem), st);
  if (st != 0) return;
  vm::MERNAM(vm::CFStr(stem, sizeof stem), kind, vm::FStr(table, sizeof table), st);
  if (st != 0) return;
  int ch = 0;
  vm::MEROPN(vm::CFStr(table, sizeof table), vm::CFStr(dir, sizeof dir), vm::CFStr(user, sizeof user), 1, ch, nrec,
             reclen);
  if (ch < 1) {
    nrec = reclen = 0;
    return;
  }
  vm::MERCLS(ch);
}

double item_value(int ch, int reclen, const char* item, const std::vector<char>& rec, bool& ok) {
  int def[4] = {0, 0, 0, 0}, ans = 0;
  vm::MEREXI(ch, vm::CFStr(std::string_view(item)), def, ans);
  if (ans == 0) {
    ok = false;
    return 0;
  }
  double v = 0;
  char txt[320];
  int st = 0;
  vm::MERDEC(rec.data(), reclen, def[0], def[1], def[2], def[3], v, vm::FStr(txt, sizeof txt), st);
  if (st != 0) ok = false;
  return v;
}

std::string bytes_field(int bytes) {
  if (bytes == 0) return std::string(10, ' ');
  std::string s = std::to_string(bytes);
  return s.size() >= 10 ? s : std::string(10 - s.size(), ' ') + s;
}

// The bytes column as a message value of its full width: a blank field
// keeps the columns after it in place.
void mes_bytes(int bytes) {
  const std::string f = bytes_field(bytes);
  vm::MESCHR(f, static_cast<int>(f.size()));
}

std::string right(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The index column: "Yes", or three blanks that keep the columns after it.
void mes_yes(bool b) { vm::MESCHR(std::string_view(b ? "Yes" : "   "), 3); }

struct Collected {
  double real[6] = {};
  int code[27] = {};
  std::vector<Sub> routes, sections;
  std::vector<Region> regions;
  std::vector<Anno> annos;
  char fuzzy_flag = 'N', dangle_flag = 'N';
  int percentage = 0;
  int addresses = 0, address_bytes = 0, turns = 0, turn_bytes = 0;
};

void write_report(const std::string& given, const Collected& c, report::Writer& w) {
  const int* k = c.code;
  const int state = k[26];
  w.centred(std::string(k[15] == 1 ? "Description of SINGLE precision coverage "
                                   : "Description of DOUBLE precision coverage ") +
            given);
  w.blank();
  w.centred("FEATURE CLASSES");
  w.blank();
  w.text("                                    Number of  Attribute     Spatial");
  w.text("Feature Class          Subclass     Features   data (bytes)  Index?   Topology?");
  w.text("-------------          --------     ---------  ------------  -------  ---------");
  bool rows = false;
  if (k[0] != 0 || k[8] != 0) {
    rows = true;
    vm::MESINT(k[0]);
    mes_bytes(k[8]);
    mes_yes(k[21]);
    w.line("ARCS                               %1,-10%%2%      %3%");
  }
  if (k[3] != 0 || k[7] != 0) {
    rows = true;
    vm::MESINT(k[3]);
    mes_bytes(k[7]);
    mes_yes(k[22]);
    if (state == 1) {
      vm::MESCHR("Preliminary");
      w.line("POLYGONS                           %1,-10%%2%      %3%    %4,11% ");
    } else {
      vm::MESCHR(std::string_view(state == 2 ? "Yes" : ""));
      w.line("POLYGONS                           %1,-10%%2%      %3%      %4%");
    }
  }
  if (k[1] != 0 || k[19] != 0) {
    rows = true;
    vm::MESINT(k[1]);
    mes_bytes(k[19]);
    vm::MESCHR("");
    w.line("NODES                              %1,-10%%2%      %3%");
  }
  if ((k[5] != 0 || k[9] != 0) && state == 0) {
    rows = true;
    vm::MESINT(k[5]);
    mes_bytes(k[9]);
    mes_yes(k[20]);
    w.line("POINTS                             %1,-10%%2%      %3%");
  }
  for (std::size_t i = 0; i < c.annos.size(); ++i) {
    rows = true;
    const Anno& a = c.annos[i];
    vm::MESCHR(std::string_view(i == 0 ? "ANNOTATIONS" : ""));
    vm::MESCHR(a.name.empty() ? std::string("(blank)") : a.name.substr(0, 15));
    vm::MESINT(a.count);
    mes_bytes(a.bytes);
    mes_yes(a.index);
    w.line("%1,11%     %2,-15%    %3,-10%%4,-10%      %5,3%");
  }
  // Route systems: each route subclass, then the sections of no route.
  bool first = true;
  auto route_row = [&](const std::string& name, int routes, int sections, int rbytes, int sbytes) {
    rows = true;
    vm::MESCHR(std::string_view(first ? "ROUTES/SECTIONS" : ""));
    vm::MESCHR(name);
    vm::MESCHR(right(std::to_string(routes) + "/" + std::to_string(sections), 14));
    vm::MESCHR(right(std::to_string(rbytes) + "/" + std::to_string(sbytes), 10));
    w.line("%1,15% %2,-15%%3,-14%%4,-10% ");
    first = false;
  };
  std::vector<bool> used(c.sections.size(), false);
  for (const Sub& r : c.routes) {
    int sc = 0, sb = 0;
    for (std::size_t j = 0; j < c.sections.size(); ++j)
      if (!used[j] && c.sections[j].name == r.name) {
        sc = c.sections[j].count;
        sb = c.sections[j].bytes;
        used[j] = true;
        break;
      }
    route_row(r.name, r.count, sc, r.bytes, sb);
  }
  for (std::size_t j = 0; j < c.sections.size(); ++j)
    if (!used[j] && c.sections[j].count > 0)
      route_row(c.sections[j].name, 0, c.sections[j].count, 0, c.sections[j].bytes);
  for (std::size_t i = 0; i < c.regions.size(); ++i) {
    rows = true;
    const Region& r = c.regions[i];
    vm::MESCHR(std::string_view(i == 0 ? "REGIONS" : ""));
    vm::MESCHR(r.name);
    vm::MESINT(r.count);
    vm::MESINT(r.bytes);
    if (r.state == 1) {
      vm::MESCHR("Preliminary");
      w.line("%1,7%         %2,-15%    %3,-10%%4,-10%             %5,11%");
    } else if (r.state == 2) {
      mes_yes(r.index);
      vm::MESCHR("Yes");
      w.line("%1,7%         %2,-15%    %3,-10%%4,-10%      %5,3%      %6,3%");
    } else {
      w.line("%1,7%         %2,-15%    %3,-10%%4,-10%");
    }
  }
  if (!rows) w.text("Coverage has no Feature Classes.");

  w.blank();
  w.centred("SECONDARY FEATURES");
  w.blank();
  bool secondary = false;
  auto count_row = [&](int n, const char* tmpl) {
    if (n < 1) return;
    secondary = true;
    vm::MESINT(n);
    w.line(tmpl);
  };
  count_row(k[4], "Tics                               %1,-10%");
  count_row(k[2], "Arc Segments                       %1,-10%");
  if (state != 0 && k[5] >= 1) {
    secondary = true;
    vm::MESINT(k[5]);
    mes_yes(k[20]);
    w.line("Polygon Labels                     %1,-10%                %2%");
  }
  count_row(k[11], "Links                              %1,-10%");
  if (c.addresses >= 1) {
    secondary = true;
    vm::MESINT(c.addresses);
    vm::MESINT(c.address_bytes);
    w.line("Geocoded Addresses                 %1,-10%%2,-10%");
  }
  if (c.turns >= 1) {
    secondary = true;
    vm::MESINT(c.turns);
    vm::MESINT(c.turn_bytes);
    w.line("Network Turntable                  %1,-10%%2,-10%");
  }
  if (!secondary) w.text("Coverage has no Secondary Features.");

  w.blank();
  w.centred("TOLERANCES");
  w.blank();
  vm::MESDBL(c.real[0], 4);
  vm::MESCHR(std::string(1, c.fuzzy_flag));
  vm::MESDBL(c.real[1], 4);
  vm::MESCHR(std::string(1, c.dangle_flag));
  w.line("Fuzzy   =      %1,-16% %2,10% Dangle  =      %3,-16% %4,10%");

  w.blank();
  w.centred("COVERAGE BOUNDARY");
  w.blank();
  vm::MESDBL(c.real[2], 2);
  vm::MESDBL(c.real[4], 2);
  w.line("Xmin = %1,-24%            Xmax = %2,-24%");
  vm::MESDBL(c.real[3], 2);
  vm::MESDBL(c.real[5], 2);
  w.line("Ymin = %1,-24%            Ymax = %2,-24% ");

  w.blank();
  w.centred("STATUS");
  w.blank();
  const bool edited = k[10] != 0;
  const Region* prelim = nullptr;
  for (const Region& r : c.regions)
    if (r.state == 1) {
      prelim = &r;
      break;
    }
  if (edited && c.percentage == 0) {
    w.text("The coverage has edit masks, use BUILD or CLEAN to restore topology");
  } else if (edited) {
    vm::MESINT(c.percentage);
    w.line("Coverage is %1%% covered by edit masks, BUILD or CLEAN to restore topology");
  } else if (prelim) {
    w.text(state == 1 ? "Use BUILD or CLEAN to create Topology from Preliminary POLYGONS or REGIONS."
                      : "Use BUILD or CLEAN to create Topology from Preliminary REGIONS.");
  } else if (state == 1) {
    w.text("Use BUILD or CLEAN to create Topology from Preliminary POLYGONS.");
  } else {
    w.text("The coverage has not been Edited since the last BUILD or CLEAN.");
  }
}

// The record count of the coverage's component file 29, -1 when it does
// not open as a record file.
int edit_polygons(const std::string& path) {
  int ch = 0, type = 0, info[4] = {0, 0, 0, 0}, st = 0;
  vm::VOPEN(vm::CFStr(vm::base::aname(path, 29)), 1, 0, ch, type, info, st);
  if (st != 0 || ch < 1) return -1;
  const int n = vm::VNREC(ch);
  vm::VCLOSE(ch, st);
  return n;
}

void store_list(int code, const std::string& text) {
  vm::FStr(rptcovc.list[code - 1], kListWidth).assign(text.substr(0, kListWidth));
}

}  // namespace

void RPTCOV(vm::CFStr name, const int& flag, int& status) {
  status = 0;
  const bool report = flag == 1;
  const std::string given(name.trimmed());
  // The texts hold the full path in lower case; the files are reached by the
  // path as it is.
  const std::string path = vm::base::aname(given, 0);
  if (path.empty() || vm::CTYPE(vm::CFStr(path)) == 0) {
    if (report) cov_nonftl("Coverage %1% not found", given);
    status = -1;
    return;
  }
  char file[128];
  vm::EFILE(vm::CFStr(path), vm::FStr(file, sizeof file));
  vm::FStr(rptcovc.name[0], 128).assign(vm::base::lower(vm::FStr(file, sizeof file).str()));
  vm::FStr(rptcovc.name[1], 128).assign(vm::base::lower(path));

  Collected c;
  int* k = c.code;
  const vm::CFStr cov(path);
  int st = 0, max_node = 0;
  if (report) vm::CNTARC(cov, k[0], k[2], max_node, st);
  else vm::QKCNTA(cov, k[0], k[2], st);
  vm::CNTLAB(cov, k[5], st);
  double box[4] = {0, 0, 0, 0};
  vm::BOXGET(cov, box, st);
  if (st != 0) {
    // A coverage without its boundary cannot be described.
    status = -1;
    return;
  }
  std::copy(box, box + 4, c.real + 2);
  {
    const int codes[2] = {1, 4};
    int flags[2] = {0, 0};
    double values[2] = {0, 0};
    vm::TOLGET(cov, 2, codes, flags, values, st);
    if (st == 0) {
      c.real[0] = values[0];
      c.real[1] = values[1];
      k[13] = flags[0] == 1;
      k[14] = flags[1] == 1;
    }
    c.fuzzy_flag = k[13] ? 'V' : 'N';
    c.dangle_flag = k[14] ? 'V' : 'N';
  }

  // Attribute tables.
  int nrec = 0, aat_bytes = 0;
  attribute_table(path, 2, "", nrec, aat_bytes);
  int pat_ch = 0, pat_rec = 0, pat_bytes = 0;
  const bool pat_open = attribute_table(path, 1, "", pat_rec, pat_bytes, &pat_ch);
  double area = 0, perimeter = 0;
  if (pat_open) {
    std::vector<char> rec(static_cast<std::size_t>(std::max(pat_bytes, 1)) + 1);
    int gst = 0;
    vm::MERGET(pat_ch, 1, rec.data(), gst);
    bool ok = gst == 0;
    if (ok) {
      area = item_value(pat_ch, pat_bytes, "AREA", rec, ok);
      perimeter = item_value(pat_ch, pat_bytes, "PERIMETER", rec, ok);
    }
    if (!ok) area = perimeter = 0;
    vm::MERCLS(pat_ch);
  }
  int node_rec = 0, nat_bytes = 0;
  if (!attribute_table(path, 4, "", node_rec, nat_bytes)) node_rec = max_node;
  k[1] = node_rec;
  k[19] = nat_bytes;
  mero_table(path, 10, c.turns, c.turn_bytes);
  mero_table(path, 11, c.addresses, c.address_bytes);

  // Routes, then sections.
  std::vector<std::string> names;
  if (!subclasses(path, 8, names)) return void(status = cov_nonftl("COPEN failed on coverage %1%", given));
  const bool warned = limit(
      names, "Maximum number of subclasses for routes/sections exceeded./&Only first %1% subclasses are displayed.");
  for (const std::string& n : names) {
    Sub s{route_name(n)};
    if (!attribute_table(path, 8, n, s.count, s.bytes))
      return void(status = cov_nonftl("Error opening RAT file for subclass %1%.", n));
    c.routes.push_back(s);
  }
  if (!subclasses(path, 7, names)) return void(status = cov_nonftl("COPEN failed on coverage %1%", given));
  limit(names, "Maximum number of subclasses for routes/sections exceeded./&Only first %1% subclasses are displayed.",
        !warned);
  for (const std::string& n : names) {
    Sub s{route_name(n)};
    if (!attribute_table(path, 7, n, s.count, s.bytes))
      return void(status = cov_nonftl("Error opening SEC file for subclass %1%. ", n));
    c.sections.push_back(s);
  }

  // Regions.
  for (int code : {6, 7, 8, 9, 11}) store_list(code, "");
  if (!subclasses(path, 11, names)) return void(status = cov_nonftl("COPEN failed on coverage %1%", given));
  limit(names, "Maximum number of subclasses for regions exceeded./&Only first %1% subclasses are displayed.");
  {
    List l6, l7, l8, l9, l11;
    for (const std::string& n : names) {
      Region r{n};
      int exists = 0, bst = 0;
      vok::BINEX2(cov, vm::CFStr(n), 5, exists, bst);
      r.index = exists != 0;
      if (!attribute_table(path, 11, n, r.count, r.bytes))
        return void(status = cov_nonftl("Error opening Region PAT file for subclass %1%.", n));
      r.state = vm::RXPPRL(cov, vm::CFStr(n));
      l6.add(n);
      l7.add(std::to_string(r.count));
      l8.add(std::to_string(r.bytes));
      l9.add(std::to_string(r.state));
      l11.add(r.index ? ".TRUE." : ".FALSE.");
      c.regions.push_back(r);
      store_list(6, l6.text);
      store_list(7, l7.text);
      store_list(8, l8.text);
      store_list(9, l9.text);
      store_list(11, l11.text);
    }
  }

  // Tics.
  if (const int tic = vm::ticopnC(path.c_str(), 1, 1); tic > 0) {
    k[4] = vm::TICREC(tic);
    vm::TICCLS(tic);
  }

  // Annotation subclasses.
  for (int code : {4, 5, 10}) store_list(code, "");
  if (!subclasses(path, 6, names)) return void(status = cov_nonftl("COPEN failed on coverage %1%", given));
  limit(names, "Maximum number of annotation subclasses exceeded./&Only first %1% subclasses are displayed.");
  {
    List l4, l5, l10;
    for (const std::string& n : names) {
      Anno a{n};
      int exists = 0, bst = 0;
      vok::BINEX2(cov, vm::CFStr(n), 4, exists, bst);
      a.index = exists != 0;
      int unit = 0, ast = 0;
      vm::ANNOPN(unit, cov, vm::CFStr(n), 1, 1, ast);
      if (ast != 0 || unit < 1) return void(status = cov_nonftl("Error opening Annotation file for subclass %1%.", n));
      vm::ANNREC(unit, a.count);
      vm::ANNCLS(unit);
      int trec = 0;
      attribute_table(path, 6, n, trec, a.bytes);
      k[6] += a.count;
      l4.add(n.empty() ? "-" : n);
      l5.add(std::to_string(a.count));
      l10.add(a.index ? ".TRUE." : ".FALSE.");
      c.annos.push_back(a);
      store_list(4, l4.text);
      store_list(5, l5.text);
      store_list(10, l10.text);
    }
  }
  rptcov.code[24] = static_cast<int>(c.annos.size());
  k[24] = static_cast<int>(c.annos.size());

  // Edit masks.
  bool edited = false;
  vm::MSKRD(cov, 21, st);
  if (st == 0) {
    edited = true;
    double ext[4] = {0, 0, 0, 0}, mask = 0;
    vm::BNDGET(cov, ext, st);
    vm::MSKSIZ(mask);
    if (ext[0] > ext[2]) {
      c.percentage = 0;
    } else {
      const double a = (ext[2] - ext[0]) * (ext[3] - ext[1]);
      if (a <= 0) c.percentage = 100;
      else {
        c.percentage = static_cast<int>(mask / a * 100 + 0.5);
        if (c.percentage > 100) c.percentage = 0;
      }
    }
  }

  // Polygons.
  bool topology = true, from_table = false;
  int polygons = 0;
  {
    int unit = 0, pst = 0;
    vm::PALOPN(unit, cov, 1, 1, pst);
    if (pst == 0 && unit > 0) {
      vm::PALREC(unit, polygons);
      vm::PALCLS(unit);
    } else if (const int kept = edit_polygons(path); kept >= 0) {
      // Polygons kept by an edit session: the topology is there, but the
      // coverage counts as edited.
      edited = true;
      polygons = kept;
    } else {
      topology = false;
      if (area != 0 && perimeter != 0) {
        int n3 = 0, l3 = 0;
        attribute_table(path, 3, "", n3, l3);
        polygons = n3;
        from_table = true;
      }
    }
  }
  if (pat_bytes != 0) {
    if (topology || from_table) k[7] = pat_bytes;
    else k[9] = pat_bytes;
  }
  if (polygons == 0) topology = false;
  k[3] = polygons;

  // Links and spatial indexes.
  {
    int unit = 0, lst = 0;
    vm::LNKOPN(unit, cov, 1, lst);
    if (lst == 0 && unit > 0) {
      vm::LNKREC(unit, k[11]);
      vm::LNKCLS(unit);
    }
  }
  for (int cls = 1; cls <= 4; ++cls) {
    int exists = 0, bst = 0;
    vok::BINEXI(cov, cls, exists, bst);
    k[19 + cls] = exists != 0;
  }
  k[8] = aat_bytes;
  k[25] = static_cast<int>(c.regions.size());
  k[10] = edited;
  k[12] = topology;
  k[15] = vm::CTYPE(cov) == 1 ? 1 : 2;
  k[26] = (topology || from_table) ? ((edited || from_table) ? 1 : 2) : 0;
  if (topology && !pat_open) k[26] = 1;

  // Route lists.
  {
    List l1, l2, l3;
    int systems = 0;
    std::vector<bool> used(c.sections.size(), false);
    for (const Sub& r : c.routes) {
      int sc = 0;
      for (std::size_t j = 0; j < c.sections.size(); ++j)
        if (!used[j] && c.sections[j].name == r.name) {
          sc = c.sections[j].count;
          used[j] = true;
          break;
        }
      l1.add(r.name);
      l2.add(std::to_string(r.count));
      l3.add(std::to_string(sc));
      ++systems;
    }
    for (std::size_t j = 0; j < c.sections.size(); ++j)
      if (!used[j] && c.sections[j].count > 0) {
        l1.add(c.sections[j].name);
        l2.add("0");
        l3.add(std::to_string(c.sections[j].count));
        ++systems;
      }
    k[18] = systems;
    store_list(1, l1.text);
    store_list(2, l2.text);
    store_list(3, l3.text);
  }

  // The numeric part, now that nothing can fail.
  std::copy(c.real, c.real + 6, rptcov.real);
  for (int i = 0; i < 27; ++i)
    if (i != 16 && i != 17) rptcov.code[i] = k[i];
  rptcov.code[16] = rptcov.code[17] = 0;
  rptcov.described = 1;
  if (!report) return;
  report::Writer w;
  write_report(given, c, w);
  status = w.status();
}

int RPTINT(const int& code) {
  if (code < 1 || code > 27 || code == 17 || code == 18) report::invalid_code("RPTINT");
  return rptcov.code[code - 1];
}

double RPTDBL(const int& code) {
  if (code < 1 || code > 6) report::invalid_code("RPTDBL");
  return rptcov.real[code - 1];
}

void RPTCHR(vm::FStr text, const int& code) {
  if (code < 1 || code > 2) report::invalid_code("RPTCHR");
  text.assign(vm::FStr(rptcovc.name[code - 1], 128).str());
}

void RPTCH2(vm::FStr text, const int& code) {
  if (code < 1 || code > 11) report::invalid_code("RPTCH2");
  text.assign(vm::FStr(rptcovc.list[code - 1], kListWidth).str());
}

int RPTDSC() { return rptcov.described; }

}  // namespace zep
