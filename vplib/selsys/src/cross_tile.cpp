#include "selsys/cross_tile.hpp"

#include <array>
#include <cstring>
#include <string>

#include "selsys/map_libraries.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/memory.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/map_libraries.hpp"

namespace sel {
namespace {

struct CrossTileChannel {
  int open = 0;
  int slot = 0;
  std::string layer;
  int cls = -1;
  std::string subclass;
  std::string item;
  int def[4] = {};
  int access = 0;
  int index = 0;    // the cross-tile index
  int records = 0;  // tiling-scheme libraries: INDEX record -> tile number
  int lock = 0;
  int section = 0;  // the mapsection index, 0 none
  std::string section_name;
  int section_records = 0;
  int forced = 0;
  std::string forced_name;
};

std::array<CrossTileChannel, kCrossTileChannels>& ctisys() {
  static std::array<CrossTileChannel, kCrossTileChannels> c;
  return c;
}

CrossTileChannel& channel_of(int ch, const char* routine) {
  if (ch < 1 || ch > kCrossTileChannels) {
    vm::MESRTN(std::string_view(routine));
    vm::FATAL("Invalid channel number.");
  }
  return ctisys()[static_cast<std::size_t>(ch - 1)];
}

bool open_or_report(const CrossTileChannel& c, const char* routine) {
  if (c.open) return true;
  vm::MESRTN(std::string_view(routine));
  vm::NONFTL("CTI channel not open.");
  return false;
}

// The template coverage of the layer and the item's index file. Status 0,
// or the failure as CTIOPN gives it (CTIEXI maps it to its own).
struct Template {
  int slot = 0;
  std::string full;
  std::string file;
  int def[4] = {};
  bool index_layer = false;
};

bool item_of(int table, vm::CFStr item, int (&def)[4], int& status) {
  int ans = 0;
  vm::MEREXI(table, item, def, ans);
  if (ans <= 0) {
    vm::MESCHR(item.trimmed());
    vm::NONFTL("Item %1% not found.");
    status = -4;
    return false;
  }
  // Every item type the sorted indexes hold may be indexed.
  if (def[2] < vm::feat::kDate || def[2] > vm::feat::kFloat) {
    vm::NONFTL("Illegal index item!");
    status = -5;
    return false;
  }
  return true;
}

void open_class_table(const std::string& cov, int cls, vm::CFStr subclass, int& table, int& records) {
  int reclen = 0;
  table = 0;
  records = 0;
  vm::MEROAT(cov, cls, subclass, 1, table, records, reclen);
}

void cannot_open(const std::string& cov, int cls, vm::CFStr subclass, const char* tmpl) {
  char name[128];
  int st = 0;
  vm::MERCOV(cov, cls, subclass, name, st);
  vm::MESCHR(vm::FStr(name).str());
  char who[32];
  vm::MESWHO(who);
  if (vm::FStr(who).str() == "VOKEDIT") vm::INFORM(std::string_view(tmpl));
  else vm::NONFTL(std::string_view(tmpl));
}

int find_template(vm::CFStr reference, int cls, vm::CFStr subclass, vm::CFStr item, Template& t) {
  char db[32], lib[32], layer[32];
  int st = 0;
  LIBPRS(reference, t.slot, db, lib, layer, 1, st);
  if (st == 1) {
    vm::MESCHR(reference.trimmed());
    vm::NONFTL("Layer %1% not found.");
    return -2;
  }
  if (st == 2) return -7;  // a dataset-server layer
  if (st != 0) return -2;
  if (vm::FStr(layer).str() == "INDEX") {
    t.index_layer = true;
    return -1;
  }
  char full[128];
  LIBFUL(reference, full, st);
  t.full = vm::FStr(full).str();
  const std::string d = vm::FStr(db).str(), l = vm::FStr(lib).str();
  char loc[128];
  LIBLOC(d.empty() ? l : d + "." + l, loc, st);
  if (st != 0) {
    vm::MESCHR(l);
    vm::NONFTL("Library %1% not found.");
    return -2;
  }
  const std::string location = vm::FStr(loc).str();
  const std::string lay = vm::FStr(layer).str();
  const vm::CFStr names[1] = {vm::CFStr(lay)};
  vok::MLLSTA(location, names, st);
  if (st != 0) {
    vok::MLLEND();
    vm::NONFTL("Unable to open LAYERS file.");
    return -2;
  }
  char lname[16], cov[128];
  int code = 0;
  vok::MLLNXT(lname, cov, code, st);
  vok::MLLEND();
  if (st != 0) {
    vm::MESCHR(reference.trimmed());
    vm::NONFTL("Layer %1% not found.");
    return -2;
  }
  char path[256];
  vm::MLNAME(location, vm::FStr(cov).str(), 0, path, st);
  const std::string tmpl = vm::FStr(path).str();
  int table = 0, records = 0;
  open_class_table(tmpl, cls, subclass, table, records);
  if (table <= 0) {
    cannot_open(tmpl, cls, subclass, "Unable to open %1% for template coverage.");
    return -3;
  }
  int status = 0;
  if (!item_of(table, item, t.def, status)) {
    vm::MERCLS(table);
    return status;
  }
  char file[256];
  vm::MERCNM(table, vm::MERORD(table, item), file, st);
  t.file = vm::FStr(file).str();
  vm::MERCLS(table);
  return 0;
}

void close_section(CrossTileChannel& c) {
  if (c.section > 0) vm::MTCLS(c.section);
  c.section = 0;
}

}  // namespace

void CTIINI() {
  for (auto& c : ctisys()) c = CrossTileChannel{};
}

void CTIFIN() {
  for (int ch = 1; ch <= kCrossTileChannels; ++ch) CTICLS(ch);
}

void CTIEXI(vm::CFStr reference, const int& cls, vm::CFStr subclass, vm::CFStr item, int& status) {
  Template t;
  const int r = find_template(reference, cls, subclass, item, t);
  if (t.index_layer || r == -7) {
    status = 0;
    return;
  }
  if (r != 0) {
    status = -1;
    return;
  }
  int st = 0;
  vm::MEXIST(t.file, st);
  status = st == 0 ? 1 : 0;
}

void CTITIM(vm::CFStr reference, const int& cls, vm::CFStr subclass, vm::CFStr item, long long& time) {
  time = 0;
  vm::MESOFF(1);
  Template t;
  const int r = find_template(reference, cls, subclass, item, t);
  vm::MESON();
  if (r != 0) return;
  std::array<int, vm::kStatWords> info{};
  int st = 0;
  vm::STATF(t.file, info, st);
  if (st == 0) time = static_cast<unsigned int>(info[vm::kStatModified - 1]);
}

void CTIOPN(vm::CFStr reference, const int& cls, vm::CFStr subclass, vm::CFStr item, const int& access, const int& lock,
            int& channel, int& status) {
  channel = 0;
  if (access < 1 || access > 4) {
    vm::MESRTN("CTIOPN");
    vm::FATAL("Invalid access code.");
  }
  int ch = 1;
  while (ch <= kCrossTileChannels && ctisys()[static_cast<std::size_t>(ch - 1)].open) ++ch;
  if (ch > kCrossTileChannels) {
    vm::MESRTN("CTIOPN");
    vm::FATAL("No more free channels.");
  }
  Template t;
  const int r = find_template(reference, cls, subclass, item, t);
  if (t.index_layer || r == -7) {
    status = -1;
    return;
  }
  if (r != 0) {
    status = r;
    return;
  }
  const bool writing = access == 2 || access == 4;
  int lk = 0, st = 0;
  if (writing) {
    vok::LOCK_LAYER(reference, 2, lock, lk, st);
    if (st == -2) {
      status = -6;
      return;
    }
    if (st != 0) {
      vm::MESCHR("WRITE");
      vm::MESCHR(t.full);
      vm::NONFTL("Unable to %1% lock Cross-tile index for layer %2%.");
      status = -1;
      return;
    }
  }
  int index = 0;
  for (int attempt = 0; attempt < (writing ? 1 : 60); ++attempt) {
    if (attempt) vm::SLEEPF(1.0);
    vm::MTOPEN(t.file, writing ? 2 : 1, index, st);
    if (st == 0) break;
  }
  auto release = [&] {
    if (writing) vok::UNLOCK_LAYER(lk);
  };
  if (st != 0) {
    release();
    vm::MESCHR(t.full);
    vm::NONFTL("Unable to open Cross-tile index for layer %1%.");
    status = -1;
    return;
  }
  const LibrarySlot& s = *library_slot(t.slot);
  int records = 0;
  if (s.tiled) {
    vm::ARRAYCREINT(0, records, st);
    for (int tile = 1; st == 0 && tile <= s.count; ++tile) {
      int rec = 0, got = 0;
      vm::ARRAYGETINT(s.records, tile, rec, got);
      if (got == 0 && rec > 0) vm::ARRAYPUTINT(records, rec, tile, st);
    }
    if (st != 0) {
      if (records > 0) vm::ARRAYCLOSEINT(records);
      vm::MTCLS(index);
      release();
      vm::MESCHR(s.name);
      vm::NONFTL("Unable to allocate memory for library %1%.");
      status = -1;
      return;
    }
  }
  CrossTileChannel& c = ctisys()[static_cast<std::size_t>(ch - 1)];
  c = CrossTileChannel{};
  c.open = 1;
  c.slot = t.slot;
  c.layer = vm::base::upper(t.full);
  c.cls = cls;
  c.subclass = vm::base::upper(subclass.trimmed());
  c.item = vm::base::upper(item.trimmed());
  std::memcpy(c.def, t.def, sizeof c.def);
  c.access = writing ? 2 : 1;
  c.index = index;
  c.records = records;
  c.lock = lk;
  channel = ch;
  status = 0;
}

void CTICLS(const int& channel) {
  CrossTileChannel& c = channel_of(channel, "CTICLS");
  if (!c.open) return;
  if (c.records > 0) vm::ARRAYCLOSEINT(c.records);
  if (c.index > 0) vm::MTCLS(c.index);
  close_section(c);
  if (c.lock) vok::UNLOCK_LAYER(c.lock);
  c = CrossTileChannel{};
}

void CTITOP(const int& channel, int& status) {
  CrossTileChannel& c = channel_of(channel, "CTITOP");
  if (!open_or_report(c, "CTITOP")) {
    status = -1;
    return;
  }
  vm::MTTOP(c.index, status);
}

void CTISEEK(const int& channel, const double& value, vm::CFStr text, const int& op, int& status) {
  CrossTileChannel& c = channel_of(channel, "CTITOP");
  if (!c.open) {
    status = -1;
    return;
  }
  vm::MTSEEK(c.index, value, text, op, status);
}

void CTINEXT(const int& channel, double& value, vm::FStr text, int& record, int& status) {
  CrossTileChannel& c = channel_of(channel, "CTINEXT");
  value = 0;
  text.blank();
  record = 0;
  if (!c.open) {
    status = -2;
    return;
  }
  int st = 0;
  vm::MTNEXT(c.index, value, text, record, st);
  if (st != 1) {
    status = -2;  // the end of the index
    value = 0;
    return;
  }
  if (c.records > 0) {
    int tile = 0, got = 0;
    vm::ARRAYGETINT(c.records, record, tile, got);
    record = got == 0 ? tile : 0;
  }
  status = 0;
}

void S_CTICHECKMS(const int& channel, int& status) {
  CrossTileChannel& c = channel_of(channel, "S_CTICHECKMS");
  if (!open_or_report(c, "S_CTICHECKMS")) {
    status = -1;
    return;
  }
  std::string section;
  if (c.forced) {
    section = c.forced_name;
  } else {
    int scanning = 0;
    char text[256];
    LIBVAL(1, scanning, text);
    if (!scanning) {
      vm::NONFTL("Layer mapsection scan is not active.");
      status = -2;
      return;
    }
    const LibrarySlot* s = library_slot(libenv.lib);
    char full[128];
    int st = 0;
    LIBFUL(s ? (s->tiled ? s->db + "." + s->name : s->name) + "." + libenv.layer : std::string(), full, st);
    if (libenv.lib != c.slot || vm::base::upper(vm::FStr(full).str()) != c.layer) {
      vm::NONFTL("CTI references a different layer than active layer scan.");
      status = -2;
      return;
    }
    int unused = 0;
    vm::FStr(text).blank();
    LIBVAL(3, unused, text);
    section = vm::FStr(text).str();
    if (section.empty()) {
      vm::NONFTL("End of layer mapsection scan.");
      status = -2;
      return;
    }
  }
  if (section == c.section_name) {
    status = 0;
    return;
  }
  close_section(c);
  c.section_name = section;
  int table = 0, records = 0;
  open_class_table(section, c.cls, c.subclass, table, records);
  if (table <= 0) {
    cannot_open(section, c.cls, c.subclass, "Unable to open %1% for mapsection coverage.");
    status = -3;
    return;
  }
  c.section_records = vm::MERINF(table, 6);
  if (c.section_records <= 0) {
    vm::MERCLS(table);
    status = 2;
    return;
  }
  int def[4] = {};
  if (!item_of(table, c.item, def, status)) {
    vm::MERCLS(table);
    return;
  }
  char file[256];
  int st = 0;
  vm::MERXNM(table, vm::MERORD(table, c.item), file, st);
  vm::MERCLS(table);
  vm::MTOPEN(vm::FStr(file).str(), c.access, c.section, st);
  if (st != 0) {
    c.section = 0;
    if (c.cls == 3 && c.section_records == 1) {
      status = 2;
      return;
    }
    vm::MESCHR(section);
    vm::NONFTL("Unable to open Cross-tile index for mapsection %1%.");
    status = -6;
    return;
  }
  status = 1;
}

void CTITOPMS(const int& channel, int& status) {
  S_CTICHECKMS(channel, status);
  if (status < 0) return;
  CrossTileChannel& c = channel_of(channel, "CTITOPMS");
  if (c.section > 0) vm::MTTOP(c.section, status);
  status = 0;
}

void CTISEEKMS(const int& channel, const double& value, vm::CFStr text, const int& op, int& status) {
  S_CTICHECKMS(channel, status);
  if (status < 0) return;
  CrossTileChannel& c = channel_of(channel, "CTISEEKMS");
  if (c.section <= 0) {
    status = -1;
    return;
  }
  vm::MTSEEK(c.section, value, text, op, status);
}

void CTINEXTMS(const int& channel, double& value, vm::FStr text, int& record, int& status) {
  CrossTileChannel& c = channel_of(channel, "CTINEXTMS");
  value = 0;
  text.blank();
  record = 0;
  if (!c.open || c.section <= 0) {
    status = -2;
    return;
  }
  int st = 0;
  vm::MTNEXT(c.section, value, text, record, st);
  if (st != 1) {
    value = 0;
    status = -2;
    return;
  }
  status = 0;
}

void CTIFORCEMS(const int& channel, vm::CFStr mapsection, int& status) {
  CrossTileChannel& c = channel_of(channel, "CTIFORCEMS");
  if (!open_or_report(c, "CTIFORCEMS")) {
    status = -1;
    return;
  }
  if (mapsection.trimmed().empty()) {
    c.forced = 0;
    c.forced_name.clear();
    status = 0;
    return;
  }
  c.forced_name = vm::base::aname(mapsection.trimmed(), 0);
  c.forced = 1;
  S_CTICHECKMS(channel, status);
  if (status < 0) {
    c.forced = 0;
    c.forced_name.clear();
    return;
  }
  status = 0;
}

void CTINRECSMS(const int& channel, int& count) {
  CrossTileChannel& c = channel_of(channel, "CTINRECSMS");
  if (!open_or_report(c, "CTINRECSMS")) {
    count = -1;
    return;
  }
  count = c.section_records;
}

void ctiiniC() { CTIINI(); }
void ctifinC() { CTIFIN(); }

int ctiexiC(const char* layer, int cls, const char* subclass, const char* item) {
  int st = 0;
  CTIEXI(std::string_view(layer ? layer : ""), cls, std::string_view(subclass ? subclass : ""),
         std::string_view(item ? item : ""), st);
  return st;
}

int ctiopnC(const char* layer, int cls, const char* subclass, const char* item, int access, int lock) {
  int ch = 0, st = 0;
  CTIOPN(std::string_view(layer ? layer : ""), cls, std::string_view(subclass ? subclass : ""),
         std::string_view(item ? item : ""), access, lock, ch, st);
  return st < 0 ? st : ch;
}

void cticlsC(int channel) { CTICLS(channel); }

int ctitopC(int channel) {
  int st = 0;
  CTITOP(channel, st);
  return st;
}

int ctitopmsC(int channel) {
  int st = 0;
  CTITOPMS(channel, st);
  return st;
}

int ctiseekC(int channel, double value, const char* text, int op) {
  int st = 0;
  CTISEEK(channel, value, std::string_view(text ? text : ""), op, st);
  return st;
}

int ctiseekmsC(int channel, double value, const char* text, int op) {
  int st = 0;
  CTISEEKMS(channel, value, std::string_view(text ? text : ""), op, st);
  return st;
}

namespace {
int next_entry(void (*next)(const int&, double&, vm::FStr, int&, int&), int channel, double* value, char* text,
               int* record) {
  char field[128];
  double v = 0;
  int r = 0, st = 0;
  next(channel, v, vm::FStr(field), r, st);
  if (value) *value = v;
  if (record) *record = r;
  if (text) {
    const std::string t = vm::FStr(field).str();
    std::memcpy(text, t.c_str(), t.size() + 1);
  }
  return st == 0 ? 1 : (st < -1 ? 0 : st);
}
}  // namespace

int ctinextC(int channel, double* value, char* text, int* record) {
  return next_entry(&CTINEXT, channel, value, text, record);
}

int ctinextmsC(int channel, double* value, char* text, int* record) {
  return next_entry(&CTINEXTMS, channel, value, text, record);
}

int ctiforcemsC(int channel, const char* name) {
  int st = 0;
  CTIFORCEMS(channel, std::string_view(name ? name : ""), st);
  return st;
}

int ctinrecsmsC(int channel) {
  int n = 0;
  CTINRECSMS(channel, n);
  return n;
}

}  // namespace sel
