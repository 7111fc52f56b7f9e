#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "general/arcpal.hpp"
#include "polrtn.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/workspaces.hpp"

namespace gen {

namespace {

struct RecCommon {
  int in_labels = 0, out_labels = 0, second_labels = 0;
  int pal = 0, centroids = 0;
  int attributes = 0;  // unit, or -2 for WRTPAT
  int reclen = 0;
  int label_mode = 0, kxref = 0, precision_words = 0, id_rule = 1, label_rule = 1;
  int tables[2] = {-1, -1};
  int id_items[2][4] = {};
  std::string output;
  // WRTPAT's table
  int source_table = -1, source_reclen = 0, pat_unit = 0;
  int pat_def[4][4] = {};  // AREA, PERIMETER, COV#, COV-ID in the source table
} reccmn;

[[noreturn]] void fatal(const char* routine, const char* text) {
  vm::MESRTN(std::string_view(routine));
  vm::FATAL(std::string_view(text));
}

bool switch16() { return vm::MERINF(0, 16) == 1; }

void open_pat(vm::CFStr cov, int which) {
  int ch = -1, n = 0, L = 0;
  vm::MEROAT(cov, 3, " ", 1, ch, n, L);
  if (ch < 1) fatal("RECINI", "CANNOT OPEN PAT FILE (RECINI)");
  reccmn.tables[which] = ch;
  std::string stem = vm::base::upper(std::string(cov.trimmed()));
  const std::size_t slash = stem.find_last_of('/');
  if (slash != std::string::npos) stem = stem.substr(slash + 1);
  int ans = 0;
  vm::MEREXI(ch, stem + "-ID", reccmn.id_items[which], ans);
}

// 4-byte words in the file's byte order (big-endian).
void put_int(std::vector<char>& rec, std::size_t at, int v) {
  vm::SWI4NB(&v, 1);
  std::memcpy(rec.data() + at, &v, 4);
}
void put_real(std::vector<char>& rec, std::size_t at, double v, int words) {
  if (words == 2) {
    vm::SWD8NB(&v, 1);
    std::memcpy(rec.data() + at, &v, 8);
  } else {
    float f = static_cast<float>(v);
    vm::SWR4NB(&f, 1);
    std::memcpy(rec.data() + at, &f, 4);
  }
}

bool read_label(int number, vm::LabRecord& lab) {
  const int unit = number < 0 ? reccmn.second_labels : reccmn.in_labels;
  if (unit < 1) return false;
  int st = 0;
  vm::LABRDR(unit, number < 0 ? -number : number, lab, st);
  return st == 0;
}

int recorded_polygon(const vm::LabRecord& lab, int number) { return lab.poly > 0 ? lab.poly : -number; }

}  // namespace

void PATCRE(vm::CFStr first, vm::CFStr output, const int& precision, int& status) {
  int ch = -1, n = 0, L = 0;
  vm::MEROAT(first, 3, " ", 1, ch, n, L);
  reccmn.source_table = ch;
  if (ch > 0) {
    reccmn.source_reclen = L;
    const char* names[2] = {"AREA", "PERIMETER"};
    for (int k = 0; k < 2; ++k) {
      int ans = 0;
      vm::MEREXI(ch, std::string_view(names[k]), reccmn.pat_def[k], ans);
    }
  } else {
    reccmn.source_reclen = 8 + 8 * precision;
  }
  const std::string data = vm::base::aname(output.trimmed(), 18);
  int st = -1;
  if (!data.empty()) vm::ICREAT(reccmn.pat_unit, data, reccmn.source_reclen, st);
  status = st == 0 ? 0 : -2;
}

void WRTPAT(const double& area, const double& perimeter, const int& polygon, const int& user_id, const int& source,
            const int& mode) {
  std::vector<char> rec(static_cast<std::size_t>(std::max(reccmn.source_reclen, 24)), ' ');
  bool taken = false;
  if (reccmn.source_table > 0) {
    int st = -1;
    if (source != 0) vm::MERGET(reccmn.source_table, source, rec.data(), st);
    taken = source != 0 && st == 0;
    if (!taken) vm::MERIBF(reccmn.source_table, rec.data(), reccmn.source_reclen);
  } else {
    std::fill(rec.begin(), rec.end(), '\0');
  }
  if (!(taken && switch16())) {
    const int w = mode == 2 ? 2 : 1;
    put_real(rec, 0, area, w);
    put_real(rec, 4 * static_cast<std::size_t>(w), perimeter, w);
    put_int(rec, 8 * static_cast<std::size_t>(w), polygon);
    put_int(rec, 8 * static_cast<std::size_t>(w) + 4, user_id);
  }
  int st = 0;
  vm::IWRITE(reccmn.pat_unit, rec.data(), reccmn.source_reclen, polygon, st);
  if (st != 0) fatal("WRTPAT", "Unable to write to PAT.");
}

void PATCLS() {
  if (reccmn.source_table > 0) vm::MERCLS(reccmn.source_table);
  reccmn.source_table = -1;
  if (reccmn.pat_unit > 0) vm::ICLOSE(reccmn.pat_unit);
  reccmn.pat_unit = 0;
}

void RECINI(vm::CFStr first, vm::CFStr second, vm::CFStr output, const int& label_mode, const int& kxref,
            const int& id_rule, const int& label_rule) {
  reccmn = RecCommon{};
  reccmn.label_mode = label_mode;
  reccmn.kxref = kxref;
  reccmn.id_rule = id_rule;
  reccmn.label_rule = label_rule;
  reccmn.output = std::string(output.trimmed());
  reccmn.precision_words = vm::CTYPE(output) == 1 ? 0 : 2;
  int st = 0;
  if (label_mode != 0) {
    vm::LABOPN(reccmn.in_labels, first, 1, 1, st);
    if (st != 0) reccmn.in_labels = 0;
    if (label_mode == 3) {
      vm::LABOPN(reccmn.second_labels, second, 1, 1, st);
      if (st != 0) reccmn.second_labels = 0;
    }
    vm::LABCRE(reccmn.out_labels, output, st);
    if (st != 0) fatal("RECINI", "CANNOT CREATE LABELS (RECINI)");
  }
  vm::CNTCRE(reccmn.centroids, output, st);
  if (st != 0) fatal("RECINI", "CANNOT CREATE CENTROID FILE (RECINI)");
  if (kxref == 1) {
    PATCRE(first, output, reccmn.precision_words / 2 + 1, st);
    reccmn.attributes = -2;
  } else {
    const int pw = reccmn.precision_words;
    reccmn.reclen = kxref == 3 || kxref == 7 ? pw * 4 + 24 : kxref == 4 ? 4 : pw * 4 + 20;
    const std::string prf = vm::base::aname(output.trimmed(), 12);
    st = -1;
    if (!prf.empty()) {
      int dst = 0;
      vm::IDELET(prf, dst);
      vm::ICREAT(reccmn.attributes, prf, reccmn.reclen, st);
      // The polygon records go out one after the other and are read only
      // once the file is closed (RECEND): they are gathered in the unit.
      if (st == 0) vm::base::indexed_unit(reccmn.attributes)->set_buffered(true);
    }
  }
  if (st != 0) fatal("RECINI", "CANNOT CREATE PRF FILE (RECINI)");
  vm::PALCRE(reccmn.pal, output, st);
  if (st != 0) fatal("RECINI", "CANNOT CREATE PAL FILE (RECINI)");
  if (kxref == 5 || kxref == 7) open_pat(first, 0);
  if (kxref == 7 || kxref == 8) open_pat(second, 1);
}

void RECKEY(const int& polygon, const int* entries, const int& count, int& key_a, int& key_b) {
  key_a = key_b = 0;
  if (count < 1) return;
  auto A = [&](int i) { return entries[4 * i]; };
  auto B = [&](int i) { return entries[4 * i + 1]; };
  auto V = [&](int i) {
    double v;
    std::memcpy(&v, &entries[4 * i + 2], sizeof v);
    return v;
  };
  double best_a = -1.0, best_b = -1.0;
  switch (reccmn.id_rule) {
    case 2: {
      bool one = polygon == 1;
      for (int i = 0; i < count; ++i) one = one || A(i) == 1;
      key_a = one ? 1 : 100;
      return;
    }
    case 3: {
      bool fixed_b = false;
      for (int i = 0; i < count; ++i) {
        if (A(i) != 0 && V(i) >= best_a) best_a = V(i), key_a = A(i);
        if (B(i) == 0) continue;
        if (!fixed_b && B(i) > 1) {
          key_b = B(i);
          best_b = V(i);
          fixed_b = true;
        } else if (fixed_b && B(i) == 1) {
          continue;
        } else if (V(i) >= best_b) {
          best_b = V(i);
          key_b = B(i);
        }
      }
      return;
    }
    case 4: {
      int last_big = 0, last_any = 0;
      for (int i = 0; i < count; ++i) {
        if (A(i) > 1) last_big = A(i);
        if (A(i) != 0) last_any = A(i);
        if (B(i) != 0 && V(i) > best_b) best_b = V(i), key_b = B(i);
      }
      key_a = last_big != 0 ? last_big : last_any;
      return;
    }
    default:
      for (int i = 0; i < count; ++i) {
        if (A(i) != 0 && V(i) >= best_a) best_a = V(i), key_a = A(i);
        if (B(i) != 0 && V(i) >= best_b) best_b = V(i), key_b = B(i);
      }
  }
}

void RECUID(const int& key, const int& which, int& user_id) {
  if (reccmn.kxref != 5 && reccmn.kxref != 7 && reccmn.kxref != 8)
    fatal("RECUID", "User-ID lookup not allowed with this XREF (RECUID)");
  user_id = 0;
  const int ch = reccmn.tables[which == 2 ? 1 : 0];
  if (ch < 1) return;
  std::vector<char> buf(4096);
  int st = 0;
  vm::MERGET(ch, key, buf.data(), st);
  if (st != 0) return;
  const int* d = reccmn.id_items[which == 2 ? 1 : 0];
  double v = 0;
  std::string txt;
  vm::MERDEC(buf.data(), static_cast<int>(buf.size()), d[0], d[1], d[2], d[3], v, vm::FStr(txt, 320), st);
  user_id = static_cast<int>(std::trunc(v));
}

namespace {
void write_label(const int& polygon, vm::LabRecord& lab, double (&box)[4], std::vector<int>& list) {
  lab.poly = polygon;
  if (reccmn.label_rule == 2) lab.id = polygon - 1;
  int n = 0;
  vm::LABWT(reccmn.out_labels, n, lab);
  list.push_back(n);
  vm::feat::box_add(box, lab.d[0], lab.d[1]);
}
}  // namespace

void RECLAB(const int& polygon, const double& cx, const double& cy, const int* labels, const int& count,
            const int& key_a, const int& key_b, int& user_id, int& source, double (&label_box)[4]) {
  if (polygon > 1 && count == 0 && switch16()) {
    vm::MESDBL(cx, 7);
    vm::MESDBL(cy, 7);
    vm::ERROR("Unlabeled inside polygon with a centroid at %1%,%2% found.");
  }
  user_id = source = 0;
  const int k = reccmn.kxref;
  if (k == 5) RECUID(key_a, 1, user_id);
  if (k == 7) RECUID(key_b == 1 ? key_a : key_b, key_b == 1 ? 1 : 2, user_id);
  if (k == 8) RECUID(key_a, 2, user_id);
  auto cnt = std::make_unique<vm::CntRecord>();
  cnt->x = cx;
  cnt->y = cy;
  std::vector<int> list;
  const int first_n = std::min(count, vm::kCntMaxLabels);
  if (count == 0) {
  } else if (reccmn.label_mode == 0) {
    list.assign(labels, labels + first_n);
  } else if (count <= 1 || reccmn.label_rule < 2) {
    for (int i = 0; i < first_n; ++i) {
      vm::LabRecord lab{};
      if (!read_label(labels[i], lab)) fatal("RECLAB", "CANNOT READ LABEL (RECLAB)");
      const int rec_poly = recorded_polygon(lab, labels[i]);
      // Filtered by the key, every label read gives the source polygon.
      if (reccmn.label_mode >= 2) {
        source = rec_poly;
        if (rec_poly != (labels[i] < 0 ? key_b : key_a)) continue;
      }
      const int own_id = lab.id;
      write_label(polygon, lab, label_box, list);
      // The first label of the list, when it is written, gives the user id.
      if (i == 0) {
        user_id = reccmn.label_rule == 2 ? key_a : own_id;
        source = rec_poly;
      }
    }
  } else {
    int nearest = 0;
    double best = 0;
    for (int i = 0; i < count; ++i) {
      vm::LabRecord lab{};
      if (!read_label(labels[i], lab)) fatal("RECLAB", "CANNOT READ LABEL (RECLAB)");
      if (reccmn.label_rule == 3 && vok::LABTST(&lab)) {
        const bool first = list.empty();
        const int rec_poly = recorded_polygon(lab, labels[i]), own_id = lab.id;
        write_label(polygon, lab, label_box, list);
        if (first) user_id = own_id, source = rec_poly;
        continue;
      }
      const double d = (lab.d[0] - cx) * (lab.d[0] - cx) + (lab.d[1] - cy) * (lab.d[1] - cy);
      if (nearest == 0 || d <= best) best = d, nearest = labels[i];
    }
    if (list.empty() && nearest != 0) {
      vm::LabRecord lab{};
      if (!read_label(nearest, lab)) fatal("RECLAB", "CANNOT READ LABEL (RECLAB)");
      const int rec_poly = recorded_polygon(lab, nearest), own_id = lab.id;
      write_label(polygon, lab, label_box, list);
      user_id = reccmn.label_rule == 3 ? own_id : key_a;
      source = rec_poly;
    }
  }
  cnt->n = static_cast<int>(std::min<std::size_t>(list.size(), vm::kCntMaxLabels));
  std::copy_n(list.begin(), cnt->n, cnt->labels);
  int n = 0;
  vm::CNTWT(reccmn.centroids, n, *cnt);
}

void RECLABX(const int& polygon, const int& label, const int& key_a, const int& key_b, double (&label_box)[4]) {
  if (reccmn.label_mode == 0 || (reccmn.label_rule != 1 && reccmn.label_rule != 3)) return;
  vm::LabRecord lab{};
  if (!read_label(label, lab)) {
    vm::MESINT(label < 0 ? -label : label);
    vm::MESRTN("RECLABX");
    vm::FATAL("Cannot read label %1%.");
  }
  if (reccmn.label_rule == 3 && !vok::LABTST(&lab)) return;
  const int rec_poly = lab.poly > 0 ? lab.poly : label;
  if (reccmn.label_mode >= 2 && rec_poly != (label < 0 ? key_b : key_a)) return;
  std::vector<int> unused;
  write_label(polygon, lab, label_box, unused);
}

void PALWTX(const int& unit, const int& /*mode*/, const int& polygon, const double (&box)[4], const int& count,
            const int& channel) {
  // Only the entries of one block are ever handed on: those start cleared
  // (an entry the channel lacks stays 0), the rest of the record is not.
  auto rec = std::make_unique_for_overwrite<vm::PalRecord>();
  std::fill_n(rec->e, 3 * std::clamp(count, 0, vm::kPalBlock), 0);
  std::copy_n(box, 4, rec->box);
  int done = 0, st = 0;
  bool first = true;
  vm::MemChannel* ch = vm::MEMCHN(channel);
  do {
    const int k = std::min(vm::kPalBlock, count - done);
    // An entry of a channel that is not open stays as it was (MEMGET's
    // failure); one past the channel's end reads as 0.
    if (ch != nullptr)
      for (int i = 0; i < k; ++i) vm::MEM_Get(ch, done + i + 1, &rec->e[3 * i]);
    done += k;
    if (first) {
      rec->n = k;
      vm::PALWTR(unit, polygon, *rec, st);
      first = false;
    } else {
      rec->n = done;
      vm::PALWTM(unit, *rec, st);
    }
  } while (done < count);
}

void RECPAL(const int& polygon, const double (&box)[4], const int& arc_channel, const int& arc_count) {
  int triples = 0;
  if (arc_count != 0) ARCPAL(1, polygon, arc_count, arc_channel, triples, kanals.pal_work);
  PALWTX(reccmn.pal, 1, polygon, box, triples, kanals.pal_work);
}

void RECREP(const int& polygon, const int& key_a, const int& key_b, const double& area, const double& perimeter,
            const int& user_id, const int& source) {
  const int k = reccmn.kxref;
  if (k < 1 || k > 9) fatal("RECREP", "Bad KXREF (RECREP)");
  if (k == 1) {
    WRTPAT(area, perimeter, polygon, user_id, source, reccmn.precision_words / 2 + 1);
    return;
  }
  std::vector<char> rec(static_cast<std::size_t>(reccmn.reclen), '\0');
  if (k == 4) {
    std::memcpy(rec.data(), &key_a, 4);
  } else {
    const int w = reccmn.precision_words == 2 ? 2 : 1;
    std::size_t at = 0;
    put_real(rec, at, area, w);
    at += 4 * static_cast<std::size_t>(w);
    put_real(rec, at, perimeter, w);
    at += 4 * static_cast<std::size_t>(w);
    std::vector<int> fields{polygon};
    switch (k) {
      case 2: fields.insert(fields.end(), {polygon - 1, key_a == 99999 ? 0 : key_a}); break;
      case 3: fields.insert(fields.end(), {polygon - 1, key_a, key_b}); break;
      case 5:
      case 8: fields.insert(fields.end(), {user_id, key_a}); break;
      case 6: fields.insert(fields.end(), {user_id, source}); break;
      case 7: fields.insert(fields.end(), {user_id, key_a, key_b}); break;
      case 9: fields.insert(fields.end(), {polygon - 1, key_a == 2147483646 ? 0 : key_a}); break;
      default: break;
    }
    for (int f : fields) {
      put_int(rec, at, f);
      at += 4;
    }
  }
  int st = 0;
  vm::IWRITE(reccmn.attributes, rec.data(), reccmn.reclen, polygon, st);
  if (st != 0) fatal("RECREP", k == 4 ? "Cannot write dissolve table (RECREP)" : "Cannot write MERO file (RECREP)");
}

void RECEND() {
  for (int* u : {&reccmn.in_labels, &reccmn.out_labels, &reccmn.second_labels}) {
    if (*u > 0) vm::LABCLS(*u);
    *u = 0;
  }
  if (reccmn.centroids > 0) vm::CNTCLS(reccmn.centroids);
  if (reccmn.attributes == -2) PATCLS();
  else if (reccmn.attributes > 0) {
    // The records the unit gathered, written as RECREP would have.
    const vm::base::IndexedFile* f = vm::base::indexed_unit(reccmn.attributes);
    if (f && !f->flush())
      fatal("RECREP", reccmn.kxref == 4 ? "Cannot write dissolve table (RECREP)" : "Cannot write MERO file (RECREP)");
    vm::ICLOSE(reccmn.attributes);
  }
  if (reccmn.pal > 0) vm::PALCLS(reccmn.pal);
  for (int& t : reccmn.tables) {
    if (t > 0) vm::MERCLS(t);
    t = -1;
  }
  reccmn.centroids = reccmn.attributes = reccmn.pal = 0;
}

}  // namespace gen
