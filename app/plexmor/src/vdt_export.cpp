// Value description tables of a VPF coverage (char.vdt, int.vdt) from MERO
// lookup tables of codes and their meanings.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "feature_export.hpp"
#include "vdt_hash.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"

namespace plx {

// ------------------------------------------------------------- value hash

vdt_hash_table hash_table_init(int buckets, int kind) {
  vdt_hash_table t;
  t.kind = kind;
  t.buckets.resize(static_cast<std::size_t>(buckets > 0 ? buckets : 1));
  return t;
}

namespace {

// The bucket of a text key is the sum of its character codes as written;
// keys are compared without regard to case only within a bucket, so ab and
// AB (sums 195 and 131) are two codes, Ba and bA (both 163) one.
std::size_t bucket_of(const vdt_hash_table& t, std::int32_t ikey, std::string_view skey) {
  const long n = static_cast<long>(t.buckets.size());
  long h = 0;
  if (t.kind == 0)
    for (unsigned char c : skey) h += c;
  else h = ikey;
  h %= n;
  if (h < 0) h += n;
  return static_cast<std::size_t>(h);
}

bool same_key(const vdt_hash_table& t, const vdt_hash_entry& e, std::int32_t ikey, std::string_view skey) {
  return t.kind == 0 ? xp::iequal(e.text_key, skey) : e.int_key == ikey;
}

}  // namespace

void hash_table_enter(vdt_hash_table& t, std::int32_t ikey, std::string_view skey, std::string_view description) {
  if (t.kind != 0 && t.kind != 1) xp::fatal("Internal error in hash_table_enter: invalid table type\n");
  auto& chain = t.buckets[bucket_of(t, ikey, skey)];
  chain.insert(chain.begin(), vdt_hash_entry{ikey, std::string(skey), std::string(description)});
}

const std::string* hash_table_lookup(const vdt_hash_table& t, std::int32_t ikey, std::string_view skey) {
  for (const vdt_hash_entry& e : t.buckets[bucket_of(t, ikey, skey)])
    if (same_key(t, e, ikey, skey)) return &e.description;
  return nullptr;
}

void hash_table_free(vdt_hash_table& t) { t.buckets.clear(); }

// ------------------------------------------------------------------ setvdt

namespace {

struct lookup_table {
  int ch = 0, nrec = 0, reclen = 0;
  int value[5] = {}, descr[5] = {};
  ~lookup_table() {
    if (ch > 0) vm::merclsC(ch);
  }
};

std::string cell(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int col) {
  std::int32_t count = 0;
  char one[32] = {};  // a single element comes back here
  const std::vector<unsigned char> v = vpf::get_table_element(col, row, t, one, count);
  std::string s = v.empty() ? std::string(one, t.header[static_cast<std::size_t>(col)].type == 'T' ? 1 : 0)
                            : std::string(v.begin(), v.end());
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return xp::rtrim(s);
}

struct vdt_cols {
  int id, table, attribute, value, description;
  explicit vdt_cols(const vpf::vpf_table_rec& t)
      : id(vpf::find_column("ID", t)),
        table(vpf::find_column("TABLE", t)),
        attribute(vpf::find_column("ATTRIBUTE", t)),
        value(vpf::find_column("VALUE", t)),
        description(vpf::find_column("DESCRIPTION", t)) {}
  bool complete() const { return id >= 0 && table >= 0 && attribute >= 0 && value >= 0 && description >= 0; }
};

}  // namespace

int setvdt(std::string_view coverage_directory, std::string_view feature_table, std::string_view column,
           std::string_view lookup_directory, std::string_view lookup_table_name, const ConvCtrl* cc) {
  const std::string table = xp::lower(feature_table).substr(0, 12), col = xp::lower(column).substr(0, 16);
  const std::string ldir(lookup_directory), lname(lookup_table_name);
  lookup_table lk;
  vm::meropnC(lname.c_str(), ldir.c_str(), "VOK", 1, &lk.ch, &lk.nrec, &lk.reclen);
  if (lk.ch < 1) {
    xp::inform("setvdt:mer_init: Error opening <%1%/%2%>", ldir, lname);
    return -3;
  }
  if (vm::merexiC(lk.ch, "VALUE", lk.value) <= 0) {
    vm::informC("setvdt:mer_init: VALUE not found in mero table");
    return -4;
  }
  const int vtype = lk.value[2];
  if (vtype != 2 && vtype != 3 && vtype != 5) {
    vm::informC("setvdt:mer_init: Invalid field name type");
    return -5;
  }
  if (vm::merexiC(lk.ch, "DESCRIPTION", lk.descr) <= 0) {
    vm::informC("setvdt:mer_init: DESCRIPTION not found in mero table");
    return -6;
  }
  if (lk.descr[2] != 2) {
    vm::informC("setvdt:mer_init: Invalid description mero item type");
    return -7;
  }
  const bool text = vtype == 2;
  const std::string cov(coverage_directory);
  if (!vm::base::is_dir(cov)) {
    xp::inform("setvdt:vpf_init: not able to access directory %1%", cov);
    return -1;
  }
  const std::string file = text ? "char.vdt" : "int.vdt";
  const std::string path = xp::joined(cov, file);
  vdt_hash_table hash = hash_table_init(50, text ? 0 : 1);
  const bool existed = vpf::vpfexist(path);
  xp::inform(
      existed
          ? (text ? " Updating char.vdt for Table %1% Column %2%..." : " Updating int.vdt for Table %1% Column %2%...")
          : (text ? " Creating char.vdt for Table %1% Column %2%..." : " Creating int.vdt for Table %1% Column %2%.."),
      table, col);
  vpf::table_handle vdt;
  if (existed) {
    vdt = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
    const vdt_cols c(vdt);
    if (vdt.status != 1 || !c.complete()) {
      vm::informC("setvdt:record_vdt_values: incomplete vpf table");
      return -2;
    }
    const vpf::vpf_column_def& vd = vdt.header[static_cast<std::size_t>(c.value)];
    if (text && vd.count > 0 && vd.count < lk.value[1]) {
      vm::informC("setvdt:record_vdt_values: WARNING");
      vm::meschrC("VALUE");
      vm::mesintC(lk.value[1]);
      vm::informC("  the mero table's field %1% has length %2% ");
      xp::inform_n("  but the vpf VDT table has a value field of length %1%.", vd.count);
      vm::informC("  Some fields may be truncated.");
    }
    for (std::int32_t r = 1; r <= vdt.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, vdt);
      if (!row) continue;
      if (!xp::iequal(cell(vdt, row.get(), c.table), table) || !xp::iequal(cell(vdt, row.get(), c.attribute), col))
        continue;
      const std::string d = cell(vdt, row.get(), c.description);
      if (text) {
        std::string key = cell(vdt, row.get(), c.value);
        if (vd.count == 1 && key.empty()) key = std::string(1, ' ');
        hash_table_enter(hash, 0, key, d);
      } else if (vd.type == 'I' || vd.type == 'S') {
        hash_table_enter(hash, vpf::table_element_as_int(c.value, row.get(), vdt, 0), {}, d);
      } else {
        vm::informC("setvdt:record_vdt_values: illegal vpf VALUE type");
      }
    }
  } else {
    std::string def =
        xp::header_start(file, text ? "Character Value Description Table" : "Integer Value Description Table", cc);
    def +=
        "id=I,1,P,Row id,-,-,-,:table=T,12,N,Name of the feature table,-,-,-,:"
        "attribute=T,16,N,Column name,-,-,-,:";
    def += text ? "value=T," + std::to_string(lk.value[1]) + ",N,Unique value of attribute,-,-,-,:"
                : std::string("value=I,1,N,Unique value of attribute,-,-,-,:");
    def += "description=T,*,N,Description of attribute,-,-,-,:;";
    vdt = vpf::vpf_open_table(path, vpf::DISK, "w+b", def);
    if (vdt.status != 1 || !vdt_cols(vdt).complete()) {
      vm::informC("setvdt:create_vdt: Error creating vpf table");
      return -2;
    }
  }
  const vdt_cols c(vdt);
  const vpf::vpf_column_def& vd = vdt.header[static_cast<std::size_t>(c.value)];
  std::vector<char> buf(static_cast<std::size_t>(lk.reclen) + 5);
  int result = 0;
  for (int n = 1; n <= lk.nrec; ++n) {
    const int st = vm::mergetC(lk.ch, n, buf.data());
    if (st == -2) continue;  // a deleted record
    if (st != 0) {
      vm::informC("setvdt:read_mero_rec: Mero read error");
      result = -9;
      break;
    }
    char txt[322] = {};
    double v = 0;
    if (vm::merdecC(buf.data(), lk.reclen, lk.descr[0], lk.descr[1], lk.descr[2], lk.descr[3], &v, txt) != 0) {
      vm::informC("setvdt:read_mero_rec: Mero decode error");
      result = -9;
      break;
    }
    const std::string description = xp::rtrim(std::string(txt, strnlen(txt, sizeof txt)));
    if (vm::merdecC(buf.data(), lk.reclen, lk.value[0], lk.value[1], lk.value[2], lk.value[3], &v, txt) != 0) {
      vm::informC("setvdt:read_mero_rec: Mero decode error");
      result = -9;
      break;
    }
    const std::string skey = text ? xp::rtrim(std::string(txt, strnlen(txt, sizeof txt))) : std::string();
    const std::int32_t ikey = text ? 0 : static_cast<std::int32_t>(std::trunc(v));
    if (const std::string* had = hash_table_lookup(hash, ikey, skey)) {
      if (!xp::iequal(*had, description)) {
        const std::string code = text ? skey : std::to_string(ikey);
        xp::inform(text ? "WARNING: Value <%1%> has two descriptions: <%2%> and <%3%> for CHAR.VDT"
                        : "WARNING: Value <%1%> has two descriptions: <%2%> and <%3%> for INT.VDT",
                   code, *had, description);
        vm::informC(" -- Recording the first one only.");
      }
      continue;
    }
    hash_table_enter(hash, ikey, skey, description);
    if (!text && vd.type != 'I' && vd.type != 'S') {
      vm::informC("setvdt:write_vpf_entry: Illegal VALUE field type for integer VDT");
      continue;
    }
    vpf::row_type row = vpf::row_malloc_init(vdt);
    xp::null_row(vdt, row.get());
    xp::put_int(vdt, row.get(), c.id, vdt.nrows + 1);
    xp::put_text(vdt, row.get(), c.table, table);
    xp::put_text(vdt, row.get(), c.attribute, col);
    if (text) {
      std::string k = skey;
      if (vd.count > 0) k.resize(static_cast<std::size_t>(vd.count), ' ');
      xp::put_text(vdt, row.get(), c.value, k);
    } else if (vd.type == 'S') {
      xp::put_short(vdt, row.get(), c.value, static_cast<std::int16_t>(ikey));
    } else {
      xp::put_int(vdt, row.get(), c.value, ikey);
    }
    xp::put_text(vdt, row.get(), c.description, description);
    if (vpf::write_next_row(row.get(), vdt) < 0) {
      result = -1;
      break;
    }
  }
  hash_table_free(hash);
  // Rows that did not reach the disk fail as a row that could not be
  // written does (the close reported why).
  if (!vdt.close() && result == 0) result = -1;
  return result;
}

}  // namespace plx
