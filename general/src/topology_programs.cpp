// The work of the topology sub-programs. A program that changes a file of
// its coverage in place writes the new file under a temporary name beside it
// and renames it over the old one, so a failure leaves the old file whole.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "topology_programs.hpp"
#include "polrtn.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/components.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace fs = std::filesystem;

namespace gen {
namespace {

std::string stem_of(const std::string& cov) { return vm::base::upper(fs::path(cov).filename().string()); }

// A new file beside `target`, created exclusively; empty on failure.
std::string temporary_beside(const fs::path& target) {
  std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  // It takes the table's place: its permissions follow the umask.
  vm::base::give_made_mode(fd);
  ::close(fd);
  return name;
}

// One attribute table rewritten record by record into a temporary file.
class TableRewrite {
 public:
  TableRewrite(const std::string& cov, int kind, const std::string& sub) {
    int n = 0;
    vm::MEROAT(cov, kind, sub.empty() ? " " : sub, 1, ch_, n, reclen_);
    if (ch_ < 1) {
      int st = 0;
      vm::MERCAT(cov, kind, sub.empty() ? " " : sub, 0, ch_, st);
      if (st != 0 || ch_ < 1) vm::ERROR("Cannot create the attribute table");
      reclen_ = vm::feat::table_reclen(ch_);
    }
    data_ = vm::feat::table_data_path(ch_);
    temp_ = temporary_beside(data_);
    if (temp_.empty() || !out_.create(temp_, reclen_)) vm::ERROR("Cannot create a temporary attribute file");
    // Only this handle writes the file, and nothing reads it before commit():
    // the records are gathered and written in runs.
    out_.set_buffered(true);
    buf_.resize(static_cast<std::size_t>(reclen_));
  }
  ~TableRewrite() {
    if (!temp_.empty()) {
      std::error_code ec;
      fs::remove(temp_, ec);
    }
    if (ch_ > 0) vm::MERCLS(ch_);
  }
  // Record n as it is, or blank when the table has none.
  void start(int n) {
    int st = -1;
    if (n <= vm::feat::table_count(ch_)) vm::MERGET(ch_, n, buf_.data(), st);
    if (st != 0) vm::MERIBF(ch_, buf_.data(), reclen_);
  }
  bool has(const char* item) {
    int def[4], ans = 0;
    vm::MEREXI(ch_, std::string_view(item), def, ans);
    return ans != 0;
  }
  void set(const std::string& item, double value) {
    // An item's place is looked up the first time it is set, then kept.
    const std::array<int, 4>* place = nullptr;
    for (const auto& [name, def] : places_)
      if (name == item) place = &def;
    if (place == nullptr) {
      int def[4], ans = 0;
      vm::MEREXI(ch_, item, def, ans);
      if (ans == 0) {
        vm::MESCHR(item);
        vm::ERROR("Item %1% is missing from the attribute table");
      }
      places_.emplace_back(item, std::array<int, 4>{def[0], def[1], def[2], def[3]});
      place = &places_.back().second;
    }
    const std::array<int, 4>& d = *place;
    int st = 0;
    vm::MERENC(d[0], d[1], d[2], d[3], value, " ", reclen_, buf_.data(), st);
  }
  void write(int n) {
    if (out_.write(n, std::span<const char>(buf_.data(), buf_.size())) != 0) vm::ERROR("Cannot write attributes");
  }
  void commit() {
    // The records gathered last, written out (as write() would have).
    if (!out_.flush()) vm::ERROR("Cannot write attributes");
    out_.close();
    vm::MERCLS(ch_);
    ch_ = 0;
    std::error_code ec;
    fs::rename(temp_, data_, ec);
    if (ec) vm::ERROR("Cannot replace the attribute file");
    temp_.clear();
  }

 private:
  int ch_ = 0, reclen_ = 0;
  fs::path data_;
  std::string temp_;
  vm::base::IndexedFile out_;
  std::vector<char> buf_;
  std::vector<std::pair<std::string, std::array<int, 4>>> places_;
};

// Files a polygon build makes anew, or that describe what it replaces.
bool rebuilt(const std::string& name) {
  static const std::set<std::string> kMade{"pal.adf",     "cnt.adf",     "pat.adf",  "prf.adf",
                                           "lbn.adf",     "abn.adf",     "pbn.adf",  "polwork.adf",
                                           "arcwork.adf", "labwork.adf", "build.adf"};
  const std::string ext = fs::path(name).extension().string();
  return kMade.count(name) != 0 || ext == ".tbn" || ext == ".rbn" || name.rfind("pit", 0) == 0;
}

double read_real(const char* p, int words) {
  if (words == 2) {
    double d;
    std::memcpy(&d, p, 8);
    vm::SWD8BN(&d, 1);
    return d;
  }
  float f;
  std::memcpy(&f, p, 4);
  vm::SWR4BN(&f, 1);
  return f;
}
int read_int(const char* p) {
  int v;
  std::memcpy(&v, p, 4);
  vm::SWI4BN(&v, 1);
  return v;
}

// An arc's length as MEASUR sums it (segment by segment, in order), without
// the area, moments and box it sums beside.
double arc_length(int npnts, const double* p) {
  double length = 0.0;
  for (int i = 0; i + 1 < npnts; ++i) {
    const double dx = p[2 * i + 2] - p[2 * i], dy = p[2 * i + 3] - p[2 * i + 1];
    length += std::sqrt(dy * dy + dx * dx);
  }
  return length;
}

// The polygon records of IN written to OUT with each boundary entry's node
// renumbered; a node the arcs do not name keeps its number.
void renumber_polygons(int in, int out, const std::map<int, int>& dense) {
  int count = 0;
  vm::PALREC(in, count);
  auto rec = std::make_unique<vm::PalRecord>();
  for (int n = 1; n <= count; ++n) {
    int st = 0;
    vm::PALRDR(in, n, *rec, st);
    if (st != 0) vm::ERROR("Cannot read the polygons");
    const int total = rec->n;
    int done = 0;
    do {
      if (done > 0) {
        vm::PALRDM(in, done + 1, *rec, st);
        if (st != 0) vm::ERROR("Cannot read the polygons");
      }
      const int k = std::clamp(total - done, 0, vm::kPalBlock);
      for (int i = 0; i < k; ++i) {
        if (rec->e[3 * i] == 0) continue;
        const auto it = dense.find(rec->e[3 * i + 1]);
        if (it != dense.end()) rec->e[3 * i + 1] = it->second;
      }
      if (done == 0) {
        rec->n = k;
        vm::PALWTR(out, n, *rec, st);
      } else {
        rec->n = done + k;
        vm::PALWTM(out, *rec, st);
      }
      if (st != 0) vm::ERROR("Cannot write the polygons");
      done += k;
    } while (done < total);
  }
}

}  // namespace

void topology_build_polygons(const std::string& p, const std::string& t) {
  // What the copy steps left: arcs, labels, attribute tables, regions.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(p, ec)) {
    const std::string name = e.path().filename().string();
    // A symbolic link is not followed out of the coverage.
    if (e.is_symlink(ec) || !e.is_regular_file(ec) || rebuilt(name) || fs::exists(fs::path(t) / name, ec)) continue;
    int st = 0;
    errno = 0;
    vm::VCOPY(e.path().string(), (fs::path(t) / name).string(), st);
    if (st != 0) {
      // The copy and the system's reason are named.
      const int why = errno;
      vm::MESCHR(std::string_view(why != 0 ? std::strerror(why) : "cannot write"));
      vm::MESCHR((fs::path(t) / name).string());
      vm::ERROR("Cannot copy the coverage's files: %1%: %2%");
    }
  }
  // The polygon report writes each word of its work array before it reads
  // it: the room is not cleared (only the pages it uses are touched).
  constexpr int kWork = 1 << 20;
  const auto work = std::make_unique_for_overwrite<int[]>(kWork);
  COVPAL(t, work.get(), kWork);

  // The polygon attribute table of T, in the layout of P's (or the
  // standard one under P's name): AREA, PERIMETER and the polygon number
  // from the polygon record file, the other items as P had them.
  const int prec = vm::CTYPE(t);
  const int words = prec == 2 ? 2 : 1;
  const std::string stem = stem_of(p);
  std::vector<vm::feat::ItemDef> items;
  int pch = -1, pn = 0, pl = 0;
  vm::MEROAT(p, 3, " ", 1, pch, pn, pl);
  if (pch > 0) items = vm::feat::table_items(pch);
  auto ensure = [&](const std::string& name, int type, int width, int outw, int dec) {
    for (const auto& d : items)
      if (vm::base::upper(d.name) == name) return;
    vm::feat::ItemDef d;
    d.name = name;
    d.type = type;
    d.width = width;
    d.outwidth = outw;
    d.dec = dec;
    int pos = 1;
    for (const auto& e : items) pos = std::max(pos, e.position + e.width);
    d.position = pos;
    items.push_back(d);
  };
  const int fw = 4 * words;
  ensure("AREA", vm::feat::kFloat, fw, 3 * fw, 3);
  ensure("PERIMETER", vm::feat::kFloat, fw, 3 * fw, 3);
  ensure(stem + "#", vm::feat::kBin, 4, 12, -1);
  ensure(stem + "-ID", vm::feat::kBin, 4, 12, -1);
  const fs::path ws = fs::path(t).parent_path();
  int tch = 0;
  const std::string tname = vm::feat::attribute_table_name(t, 3, "");
  vm::feat::table_erase(ws.string(), "VOK", tname, false);
  if (vm::feat::table_create_external(ws.string(), "VOK", tname, items, vm::feat::attribute_data_file(t, 3, ""), tch) !=
      0)
    vm::ERROR("Cannot create the polygon attribute table");
  const int reclen = vm::feat::table_reclen(tch);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 1)));
  const std::string prf = vm::base::aname(t, 12);
  int unit = 0, st = 0;
  const int prf_len = 4 * words * 2 + 12;
  vm::IOPEN(unit, prf, prf_len, 1, st);
  if (st != 0) vm::ERROR("Cannot read the polygon records");
  // Read in order, and not written while it is read here.
  vm::base::indexed_unit(unit)->set_buffered(true);
  std::vector<char> pr(static_cast<std::size_t>(prf_len));
  // The four items' places in the record, found once for all records.
  enum { kArea, kPerimeter, kNumber, kId };
  int defs[4][4] = {};
  {
    const std::string names[4] = {"AREA", "PERIMETER", stem + "#", stem + "-ID"};
    for (int i = 0; i < 4; ++i) {
      int ans = 0;
      vm::MEREXI(tch, names[i], defs[i], ans);
    }
  }
  auto enc = [&](int item, double v) {
    const int(&def)[4] = defs[item];
    int s = 0;
    vm::MERENC(def[0], def[1], def[2], def[3], v, " ", reclen, rec.data(), s);
  };
  const int npoly = vm::IRECS(unit, prf_len);
  for (int k = 1; k <= npoly; ++k) {
    vm::IREAD(unit, pr.data(), prf_len, k, st);
    if (st != 0) vm::ERROR("Cannot read the polygon records");
    int got = -1;
    if (pch > 0) vm::MERGET(pch, k, rec.data(), got);
    if (got != 0) vm::MERIBF(tch, rec.data(), reclen);
    enc(kArea, read_real(pr.data(), words));
    enc(kPerimeter, read_real(pr.data() + 4 * words, words));
    enc(kNumber, k);
    if (got != 0) enc(kId, read_int(pr.data() + 8 * words + 8));
    vm::MERPUT(tch, k, rec.data(), st);
    if (st != 0) vm::ERROR("Cannot write the polygon attribute table");
  }
  vm::ICLOSE(unit);
  vm::MERCLS(tch);
  if (pch > 0) vm::MERCLS(pch);
  fs::remove(prf, ec);
}

void topology_arcs(const std::string& cov, int /*mode*/) {
  const std::string stem = stem_of(cov), number = stem + "#", id = stem + "-ID";
  TableRewrite aat(cov, 2, "");
  int unit = 0, st = 0, n = 0;
  vm::ARCOPN(unit, cov, 1, 1, st);
  if (st != 0) vm::ERROR("Cannot open the arcs");
  auto arc = std::make_unique<vm::ArcRecord>();
  for (;;) {
    vm::ARCRD(unit, n, *arc, st);
    if (st != 0) break;
    const double length = arc_length(arc->n, arc->xy);
    aat.start(n);
    aat.set("FNODE#", arc->fnode);
    aat.set("TNODE#", arc->tnode);
    aat.set("LPOLY#", arc->lpoly);
    aat.set("RPOLY#", arc->rpoly);
    aat.set("LENGTH", length);
    aat.set(number, n);
    aat.set(id, arc->id);
    aat.write(n);
  }
  vm::ARCCLS(unit);
  aat.commit();
}

void topology_points(const std::string& cov) {
  const std::string stem = stem_of(cov), number = stem + "#", id = stem + "-ID";
  TableRewrite pat(cov, 1, "");
  int unit = 0, st = 0, n = 0;
  vm::LABOPN(unit, cov, 1, 1, st);
  if (st == 0) {
    vm::LabRecord lab{};
    for (;;) {
      vm::LABRD(unit, n, lab, st);
      if (st != 0) break;
      pat.start(n);
      pat.set("AREA", 0.0);
      pat.set("PERIMETER", 0.0);
      pat.set(number, n);
      pat.set(id, lab.id);
      pat.write(n);
    }
    vm::LABCLS(unit);
  }
  pat.commit();
}

void topology_nodes(const std::string& cov) {
  // Dense node numbers in the order of the old ones.
  int unit = 0, st = 0, n = 0;
  vm::ARCOPN(unit, cov, 1, 1, st);
  if (st != 0) vm::ERROR("Cannot open the arcs");
  auto arc = std::make_unique<vm::ArcRecord>();
  std::map<int, int> dense;
  for (;;) {
    vm::ARCRD(unit, n, *arc, st);
    if (st != 0) break;
    dense[arc->fnode] = 0;
    dense[arc->tnode] = 0;
  }
  int next = 0;
  for (auto& [old, now] : dense) now = ++next;
  // The renumbered arcs go into a scratch coverage beside, whose ARC file
  // then takes the place of the coverage's.
  const fs::path ws = fs::path(cov).parent_path();
  std::string scratch;
  for (int i = 0; i < 100 && scratch.empty(); ++i) {
    const std::string name = (ws / ("xxrn" + std::to_string(::getpid() % 100000) + "n" + std::to_string(i))).string();
    int c = 0;
    vm::CCREAT(name, vm::CTYPE(cov), c);
    if (c == 0) scratch = name;
  }
  if (scratch.empty()) vm::ERROR("Cannot create a scratch coverage");
  int out = 0;
  vm::ARCCRE(out, scratch, st);
  vm::ARCREW(unit);
  for (;;) {
    vm::ARCRD(unit, n, *arc, st);
    if (st != 0) break;
    arc->fnode = dense[arc->fnode];
    arc->tnode = dense[arc->tnode];
    int k = 0;
    vm::ARCWTR(out, n, *arc, st);
    (void)k;
  }
  vm::ARCCLS(unit);
  vm::ARCCLS(out);
  // The files that name nodes besides the arcs: the polygon file, the
  // polygon files of the region subclasses and the arc attribute table.
  std::vector<std::string> subclasses{""};
  int ch = 0;
  vm::COPEN(cov, 11, ch, st);
  if (st == 0) {
    for (;;) {
      int cls = 0, attr = 0;
      char sub[33];
      vm::CENTRY(ch, cls, sub, attr);
      if (cls == 0) break;
      if (cls == 11) subclasses.emplace_back(vm::CFStr(sub).trimmed());
    }
    vm::CCLOSE(ch);
  }
  std::vector<std::string> renumbered{vm::feat::feature_file(cov, vm::feat::kArcClass, "").filename().string()};
  for (const std::string& sub : subclasses) {
    std::error_code ec;
    const fs::path file = vm::feat::feature_file(cov, vm::feat::kPolyClass, sub);
    if (!fs::is_regular_file(file, ec)) continue;
    int in = 0, pal = 0;
    if (sub.empty()) vm::PALOPN(in, cov, 1, 1, st);
    else vm::PALOPN3(in, cov, sub, 1, st);
    if (st != 0) vm::ERROR("Cannot read the polygons");
    if (sub.empty()) vm::PALCRE(pal, scratch, st);
    else vm::PALCRE3(pal, scratch, sub, st);
    if (st != 0) vm::ERROR("Cannot write the polygons");
    renumber_polygons(in, pal, dense);
    vm::PALCLS(in);
    vm::PALCLS(pal);
    renumbered.push_back(file.filename().string());
  }
  int aat = -1, nrec = 0, reclen = 0;
  vm::MEROAT(cov, 2, " ", 1, aat, nrec, reclen);
  std::unique_ptr<TableRewrite> table;
  if (aat > 0) {
    vm::MERCLS(aat);
    table = std::make_unique<TableRewrite>(cov, 2, "");
    if (table->has("FNODE#") && table->has("TNODE#")) {
      vm::ARCOPN(unit, cov, 1, 1, st);
      if (st != 0) vm::ERROR("Cannot open the arcs");
      int last = 0;
      for (;;) {
        vm::ARCRD(unit, n, *arc, st);
        if (st != 0) break;
        if (n > nrec) continue;
        for (; last + 1 < n; ++last) {
          table->start(last + 1);
          table->write(last + 1);
        }
        table->start(n);
        table->set("FNODE#", dense[arc->fnode]);
        table->set("TNODE#", dense[arc->tnode]);
        table->write(n);
        last = n;
      }
      vm::ARCCLS(unit);
      for (; last < nrec; ++last) {
        table->start(last + 1);
        table->write(last + 1);
      }
    } else {
      table.reset();
    }
  }
  std::error_code ec;
  for (const std::string& f : renumbered) {
    fs::rename(fs::path(scratch) / f, fs::path(cov) / f, ec);
    if (ec) break;
  }
  int dst = 0;
  vm::CDELET(scratch, dst);
  if (ec) vm::ERROR("Cannot replace the arcs");
  if (table) table->commit();
}

void topology_annotation(const std::string& cov, const std::string& sub) {
  const std::string stem = vm::base::upper(sub), number = stem + "#", id = stem + "-ID";
  TableRewrite tat(cov, 6, sub);
  int unit = 0, st = 0, n = 0;
  vm::ANNOPN(unit, cov, sub, 1, 1, st);
  if (st != 0) vm::ERROR("Cannot open the annotation");
  auto anno = std::make_unique<vm::AnnoRecord>();
  for (;;) {
    vm::ANNRD(unit, n, *anno, st);
    if (st != 0) break;
    tat.start(n);
    tat.set(number, n);
    tat.set(id, anno->id);
    tat.write(n);
  }
  vm::ANNCLS(unit);
  tat.commit();
}

void topology_region_errors(const std::string& cov) {
  // Polygons are those the arcs name.
  int unit = 0, st = 0, n = 0, npoly = 0;
  vm::ARCOPN(unit, cov, 1, 1, st);
  if (st == 0) {
    auto arc = std::make_unique<vm::ArcRecord>();
    for (;;) {
      vm::ARCRD(unit, n, *arc, st);
      if (st != 0) break;
      npoly = std::max({npoly, arc->lpoly, arc->rpoly});
    }
    vm::ARCCLS(unit);
  }
  int ch = 0;
  vm::COPEN(cov, 11, ch, st);
  if (st != 0) vm::ERROR("Cannot list the region subclasses");
  bool bad = false;
  for (;;) {
    int cls = 0, attr = 0;
    char sub[33];
    vm::CENTRY(ch, cls, sub, attr);
    if (cls == 0) break;
    if (cls != 11) continue;
    int ru = 0;
    vm::RXPOPN(ru, cov, sub, 1, 1, st);
    if (st != 0) continue;
    std::set<std::pair<int, int>> seen;
    vm::RxpRecord r{};
    for (int k = 0;;) {
      vm::RXPRD(ru, k, r, st);
      if (st != 0) break;
      if (r.poly < 1 || r.poly > npoly) {
        vm::MESINT(r.poly);
        vm::MESINT(r.region);
        vm::MESCHR(vm::CFStr(sub).trimmed());
        vm::NONFTL("Polygon %1% of region %2% in subclass %3% does not exist");
        bad = true;
      } else if (!seen.insert({r.region, r.poly}).second) {
        vm::MESINT(r.poly);
        vm::MESINT(r.region);
        vm::MESCHR(vm::CFStr(sub).trimmed());
        vm::NONFTL("Polygon %1% appears twice in region %2% of subclass %3%");
        bad = true;
      }
    }
    vm::RXPCLS(ru);
  }
  vm::CCLOSE(ch);
  if (bad) vm::ERROR("Region errors found");
}

}  // namespace gen
