#include "voklib/map_libraries.hpp"

#include <cstring>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/workspace_services.hpp"
#include "plain_names.hpp"
#include "voklib/vokstorm.hpp"

namespace vok {

MllCommon mllcom{};

namespace {

using vm::base::lower;
using vm::base::upper;

// Decodes a character item of the record into a string without trailing blanks.
std::string decode_text(const std::vector<char>& rec, const int (&def)[4]) {
  char txt[320];
  double v = 0;
  int st = 0;
  vm::MERDEC(rec.data(), static_cast<int>(rec.size()), def[0], def[1], def[2], def[3], v, vm::FStr(txt), st);
  return st == 0 ? vm::FStr(txt).str() : std::string();
}

std::string fixed(std::string_view s, std::size_t width) { return vm::padded(upper(s), width); }

}  // namespace

void LDREAD(vm::CFStr library, vm::FStr location, int& status) {
  char dir[128];
  int st = 0;
  vm::MLNAME("", "", 101, dir, st);
  int ch = 0, nrec = 0, reclen = 0;
  if (st == 0) vm::MEROPN("LIBRARIES", dir, "VOK", 1, ch, nrec, reclen);
  if (ch < 1) {
    vm::CANTMS("LIBRARIES");
    status = -1;
    return;
  }
  const std::string want = fixed(library.trimmed(), 32);
  int name_def[4] = {}, loc_def[4] = {}, ans = 0;
  vm::MEREXI(ch, "NAME", name_def, ans);
  const bool have_name = ans > 0;
  vm::MEREXI(ch, "LOCATION", loc_def, ans);
  const bool have_loc = ans > 0;
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 1)));
  status = -2;
  for (int r = 1; have_name && have_loc && r <= nrec; ++r) {
    vm::MERGET(ch, r, rec.data(), st);
    if (st != 0) continue;
    if (fixed(decode_text(rec, name_def), 32) != want) continue;
    const std::string loc = decode_text(rec, loc_def);
    vm::UNIX2WIN(vm::CFStr(loc), location);
    status = 0;
    break;
  }
  vm::MERCLS(ch);
}

void MLOPEN(vm::CFStr location, const int& code, int& channel, int& records, int& descriptor, int& status) {
  if (code < 1 || code > 2) {
    vm::MESRTN("MLOPEN");
    vm::FATAL("Illegal code");
  }
  char dir[128], table[32], user[8];
  int st = 0;
  channel = 0;
  records = 0;
  descriptor = 0;
  status = -1;
  if (code == 2) {
    vm::MLNAME(location, "", 1, dir, st);
    if (st != 0) return;
    vm::MEROPN("layers", dir, "vok", 1, channel, records, descriptor);
  } else {
    char index[128], stem[32];
    vm::MLNAME(location, "", 2, index, st);
    if (st == 0) vm::MERARC(index, dir, user, stem, st);
    if (st == 0) vm::MERNAM(stem, 1, table, st);
    if (st != 0) return;
    vm::MEROPN(table, dir, user, 1, channel, records, descriptor);
  }
  status = channel > 0 ? 0 : (channel < 0 ? channel : -1);
}

int mlopenC(const char* location, const int* code, int* channel, int* records, int* descriptor) {
  if (!location || !code) return -1;
  int ch = 0, n = 0, d = 0, st = 0;
  MLOPEN(vm::CFStr(std::string_view(location)), *code, ch, n, d, st);
  if (channel) *channel = ch;
  if (records) *records = n;
  if (descriptor) *descriptor = d;
  return st;
}

void MLLSTA(vm::CFStr location, std::span<const vm::CFStr> names, int& status) {
  mllcom.record = 0;
  int descriptor = 0;
  MLOPEN(location, 2, mllcom.channel, mllcom.records, descriptor, status);
  if (status != 0) {
    status = -1;
    return;
  }
  int ans = 0;
  vm::MEREXI(mllcom.channel, "NAME", mllcom.name_item, ans);
  if (ans <= 0) mllcom.name_item[0] = 0;
  vm::MEREXI(mllcom.channel, "COVERAGE", mllcom.coverage_item, ans);
  if (ans <= 0) mllcom.coverage_item[0] = 0;
  int count = static_cast<int>(names.size());
  if (count > MllCommon::kMaxNames) {
    vm::MESINT(count);
    vm::MESINT(MllCommon::kMaxNames);
    vm::INFORM("%1% layers exceeds the allowed maximum of %2%");
    vm::MESINT(MllCommon::kMaxNames);
    vm::WARN("Only the first %1% will be processed");
    count = MllCommon::kMaxNames;
  }
  for (int i = 0; i < count; ++i) {
    const std::string n = fixed(names[static_cast<std::size_t>(i)].trimmed(), 16);
    std::memcpy(mllcom.names[i], n.data(), 16);
  }
  mllcom.count = count;
  vm::FStr(mllcom.location).assign(location.trimmed());
  status = 0;
}

void MLLNXT(vm::FStr layer, vm::FStr coverage, int& code, int& status) {
  code = 0;
  status = 1;
  if (mllcom.channel < 1 || mllcom.name_item[0] <= 0) return;
  std::vector<char> rec(static_cast<std::size_t>(std::max(vm::MERINF(mllcom.channel, 2), 1)));
  while (mllcom.record < mllcom.records) {
    ++mllcom.record;
    int st = 0;
    vm::MERGET(mllcom.channel, mllcom.record, rec.data(), st);
    if (st != 0) continue;
    const std::string name = decode_text(rec, mllcom.name_item);
    const std::string plain = fixed(name, 16);
    char host[16];
    vm::HSTNAM_F(vm::CFStr(plain), 0, host);
    const std::string converted = fixed(vm::FStr(host).str(), 16);
    bool matched = false, convert = false;
    for (int i = 0; i < mllcom.count && !matched; ++i) {
      const std::string_view entry(mllcom.names[i], 16);
      if (entry == plain) matched = true;
      else if (entry == converted) matched = convert = true;
    }
    if (!matched) continue;
    std::string cov = mllcom.coverage_item[0] > 0 ? decode_text(rec, mllcom.coverage_item) : std::string();
    // The coverage is a member of the library: a plain name, or the record is passed over.
    if (!check_plain(cov)) continue;
    layer.assign(name);
    coverage.assign(cov);
    if (convert) {
      vm::HSTNAM_F(vm::CFStr(layer), 0, layer);
      vm::HSTNAM_F(vm::CFStr(coverage), 0, coverage);
    }
    char path[128];
    int st2 = 0;
    vm::MLNAME(mllcom.location, coverage, 0, path, st2);
    int v = 0;
    if (st2 == 0) {
      if (vm::CFCEXI(path, 1, "") == 2) v += 3;
      if (vm::CFCEXI(path, 2, "") == 2) v += 2;
      if (vm::CFCEXI(path, 3, "") == 2) v = v * 3 / 2 + 1;
    }
    code = v;
    status = 0;
    return;
  }
}

void MLLEND() {
  if (mllcom.channel > 0) vm::MERCLS(mllcom.channel);
  mllcom.channel = 0;
}

int vokstorm_dataset_path(const char* name, std::string& path) {
  if (!name) return -1;
  std::string n = name;
  if (!n.empty() && n.front() == '.') n.erase(0, 1);
  n = lower(n);
  const std::size_t dot = n.find('.');
  if (dot == std::string::npos) return -1;
  const std::string db = n.substr(0, dot), dataset = n.substr(dot + 1);
  if (!check_plain(db)) return -1;
  const VokStormDatabaseDef* def = vokstorm_database_get(db.c_str());
  if (!def) return -2;
  const std::string p = join_under(def->location, {dataset});
  if (p.empty()) return -1;
  path = p;
  return 0;
}

void DATABASE_PATH_F(vm::CFStr name, vm::FStr path, int& status) {
  std::string p;
  status = vokstorm_dataset_path(std::string(name.trimmed()).c_str(), p);
  if (status == 0 && !path.assign(p)) status = -1;
}

}  // namespace vok
