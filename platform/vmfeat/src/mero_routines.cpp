// The MERO table routines over the directory, item files, data files and
// channels of mero_table.cpp.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <sstream>

#include "mero_internal.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/vfile.hpp"
#include <functional>

namespace fs = std::filesystem;

// ================================================================ the routines

namespace vm {

using namespace vm::feat;
using namespace vm::feat::detail;

int WRKEXI(CFStr path, int& flag) {
  flag = is_workspace(fs::path(std::string(path.trimmed()))) ? 1 : 0;
  return flag;
}
int wrkexiC(const char* path) { return is_workspace(fs::path(cstr(path))) ? 1 : 0; }

// The name is a path inside the workspace, so its parent directory is the workspace that gets the
// MERO directory. That parent must already exist. With "ws/roads" the directory is made under ws.
void CREIFT(CFStr name, int& st) {
  const std::string n = trim(name.view());
  if (n.empty() || n.size() > kPathWidth) {
    st = -1;
    return;
  }
  fs::path ws = fs::path(n).parent_path();
  // A bare name such as "roads" has an empty parent path, which is_directory would reject, so it
  // stands for the working directory.
  if (ws.empty()) ws = ".";
  std::error_code ec;
  st = fs::is_directory(ws, ec) && create_mero_dir(ws) ? 0 : -1;
}
int creiftC(const char* name) {
  int st = 0;
  CREIFT(CFStr(cstr(name)), st);
  return st;
}

// The outputs are assigned only after all three parts are known to fit. A part that is too long
// blanks all of them and gives -1, so a caller gets no half-filled or truncated path.
void MERPTH(CFStr name, FStr dir, FStr user, FStr table, int& st) {
  TablePath p;
  st = split_table_path(name.view(), p);
  if (st != 0 || static_cast<int>(p.dir.size()) > dir.n || static_cast<int>(p.user.size()) > user.n ||
      static_cast<int>(p.table.size()) > table.n) {
    st = -1;
    dir.blank();
    user.blank();
    table.blank();
    return;
  }
  dir.assign(p.dir);
  user.assign(p.user);
  table.assign(p.table);
}
// Each buffer must hold its full width plus a terminator: kPathWidth + 1, kUserWidth + 1 and
// kTableWidth + 1. On -1 the buffers are left as they were, where MERPTH blanks its outputs.
int merpthC(const char* name, char* dir, char* user, char* table) {
  TablePath p;
  if (split_table_path(cstr(name), p) != 0) return -1;
  copy_out(dir, kPathWidth + 1, p.dir);
  copy_out(user, kUserWidth + 1, p.user);
  copy_out(table, kTableWidth + 1, p.table);
  return 0;
}
int VS_MERPTH_F(CFStr name, FStr dir, FStr user, FStr table) {
  int st = 0;
  MERPTH(name, dir, user, table, st);
  return st;
}

// Joins the parts with "!", capitalising the table name but not the directory or the user: "ws",
// "vok" and "roads.aat" give "ws!vok!ROADS.AAT". A result longer than `full` is not cut but
// blanked, with -1.
void MERFUL(CFStr dir, CFStr user, CFStr table, FStr full, int& st) {
  const std::string s = trim(dir.view()) + "!" + trim(user.view()) + "!" + upper(trim(table.view()));
  st = static_cast<int>(s.size()) <= full.n ? 0 : -1;
  if (st == 0) full.assign(s);
  else full.blank();
}

// Splits a coverage path into the place and stem of its tables: "ws/roads" gives "ws", "VOK" and
// "ROADS", and "roads" alone gives "." as the directory. A path ending in a slash has no file name
// and gives -1. On failure the outputs are not touched.
void MERARC(CFStr cov, FStr dir, FStr user, FStr stem, int& st) {
  const fs::path p(trim(cov.view()));
  std::string d = p.parent_path().string();
  if (d.empty()) d = ".";
  const std::string s = upper(p.filename().string());
  st = (!s.empty() && static_cast<int>(d.size()) <= dir.n && static_cast<int>(s.size()) <= stem.n && user.n >= 3) ? 0
                                                                                                                  : -1;
  if (st != 0) return;
  dir.assign(d);
  user.assign("VOK");
  stem.assign(s);
}
// Works in fixed-width local fields and copies them out with a terminator only after MERARC
// succeeds, so the caller's buffers need one byte more than each width.
int merarcC(const char* cov, char* dir, char* user, char* stem) {
  char d[kPathWidth], u[kUserWidth], s[kTableWidth];
  int st = 0;
  MERARC(CFStr(cstr(cov)), FStr(d), FStr(u), FStr(s), st);
  if (st != 0) return st;
  copy_out(dir, kPathWidth + 1, FStr(d).str());
  copy_out(user, kUserWidth + 1, FStr(u).str());
  copy_out(stem, kTableWidth + 1, FStr(s).str());
  return 0;
}

namespace {
// A null pointer marks a code without a suffix, and MERNAM turns it into a failure.
const char* nam_suffix(int code) {
  switch (code) {
    case 1: return "PAT";
    case 2: return "AAT";
    case 4: return "NAT";
    case 5: return "TIC";
    case 10: return "TRN";
    case 11: return "ADD";
    case 12: return "BND";
    case 17: return "VAT";
    default: return nullptr;
  }
}
}  // namespace

// Builds the table name from the stem and the suffix of the code: "roads" with code 2 gives
// "ROADS.AAT". The limit is the smaller of the caller's field and kTableWidth, so a wide field
// does not let through a name too long for a table.
void MERNAM(CFStr stem, const int& code, FStr table, int& st) {
  const char* suf = nam_suffix(code);
  // An unknown code adds nothing here, because a null pointer must not be appended. The status
  // below rejects the name then.
  const std::string s = upper(trim(stem.view())) + "." + (suf ? suf : "");
  st = (suf && static_cast<int>(s.size()) <= std::min(table.n, kTableWidth)) ? 0 : -1;
  if (st == 0) table.assign(s);
  else table.blank();
}
int mernamC(const char* stem, int code, char* table) {
  char t[kTableWidth];
  int st = 0;
  MERNAM(CFStr(cstr(stem)), code, FStr(t), st);
  if (st == 0) copy_out(table, kTableWidth + 1, FStr(t).str());
  return st;
}

// An empty user stands for "vok". The status tells only whether the path fits in `dirfile`, not
// whether there is such a file.
void MERBD0(CFStr dir, CFStr user, FStr dirfile, int& st) {
  const std::string u = trim(user.view());
  const fs::path f = dir_file(resolve_mero_dir(trim(dir.view())), u.empty() ? "vok" : u);
  st = static_cast<int>(f.string().size()) <= dirfile.n ? 0 : -1;
  if (st == 0) dirfile.assign(f.string());
  else dirfile.blank();
}
int merbd0C(const char* dir, const char* user, char* dirfile) {
  const std::string u = cstr(user);
  const fs::path f = dir_file(resolve_mero_dir(cstr(dir)), u.empty() ? "vok" : u);
  if (f.string().size() > kPathWidth) return -1;
  copy_out(dirfile, kPathWidth + 1, f.string());
  return 0;
}

// Takes the first number whose name no entry in use has: with TMP1 and TMP2 present, prefix "tmp"
// gives TMP3. Nothing is reserved, so a second call before the table is created returns the same
// name. The names checked are those in VOK's directory.
void MERTMP(CFStr dir, CFStr prefix, FStr name, int& st) {
  const std::string pre = upper(trim(prefix.view()));
  const fs::path md = resolve_mero_dir(trim(dir.view()));
  std::vector<DirEntry> all;
  read_directory(dir_file(md, "vok"), all);
  for (int k = 1; k < 100000; ++k) {
    const std::string cand = pre + std::to_string(k);
    // Higher numbers are never shorter, so once a candidate is too long no later one can fit.
    if (cand.size() > static_cast<std::size_t>(std::min(name.n, kTableWidth))) break;
    bool used = false;
    for (const DirEntry& e : all) used = used || (!e.free && e.name == cand);
    if (!used) {
      name.assign(cand);
      st = 0;
      return;
    }
  }
  name.blank();
  st = -1;
}
int mertmpC(const char* dir, const char* prefix, char* name) {
  char n[kTableWidth];
  int st = 0;
  MERTMP(CFStr(cstr(dir)), CFStr(cstr(prefix)), FStr(n), st);
  if (st == 0) copy_out(name, kTableWidth + 1, FStr(n).str());
  return st;
}

// Finds the data path by opening the table for a moment in mode 1 and asking the channel, so a
// table that cannot be opened gives -1 and a blank path.
void MERLOC(CFStr table, CFStr dir, CFStr user, FStr datafile, int& st) {
  int ch = 0, n = 0, l = 0;
  st = table_open(trim(dir.view()), trim(user.view()), trim(table.view()), 1, ch, n, l);
  if (st != 0) {
    datafile.blank();
    st = -1;
    return;
  }
  // The path is taken as a string while the channel is still open, since it is looked up by
  // channel number.
  const std::string p = table_data_path(ch).string();
  table_close(ch);
  st = static_cast<int>(p.size()) <= datafile.n ? 0 : -1;
  if (st == 0) datafile.assign(p);
}

// Returns 0 when there is no such table or no directory file, 1 for a table with its own data, 2
// for an external one, and -1 when the directory file exists but cannot be read. An empty user
// means VOK.
int MEREXF(CFStr table, CFStr dir, CFStr user) {
  const std::string u = trim(user.view());
  bool has_vok_dir = false;
  const fs::path md = resolve_mero_dir(trim(dir.view()), has_vok_dir);
  std::error_code ec;
  const fs::path df = dir_file(md, u.empty() ? "VOK" : u);
  // VOK's directory file was found a regular file by the location above.
  const bool vok = df == dir_file(md, "VOK");
  if (!(vok && has_vok_dir) && !fs::exists(df, ec)) return 0;
  // Asked many times a run (each feature class, each subclass): the entry
  // is found in the records as read, none of them decoded.
  DirRecords recs;
  if (!recs.load(df)) return -1;
  const int at = recs.find(trim(table.view()));
  if (at < 0) return 0;
  const char* r = recs[static_cast<std::size_t>(at)];
  return dir_record_external(r) ? 2 : 1;
}
int merexfC(const char* table, const char* dir, const char* user) {
  return MEREXF(CFStr(cstr(table)), CFStr(cstr(dir)), CFStr(cstr(user)));
}

// There is no status argument here, so the caller learns the outcome from what table_open puts in
// ch, nrec and reclen.
void MEROPN(CFStr table, CFStr dir, CFStr user, const int& mode, int& ch, int& nrec, int& reclen) {
  table_open(trim(dir.view()), trim(user.view()), trim(table.view()), mode, ch, nrec, reclen);
}
// Returns the channel, which starts as 0 before the open. Each of the three output pointers may be
// null when the caller does not want that value.
int meropnC(const char* table, const char* dir, const char* user, int mode, int* ch, int* nrec, int* reclen) {
  int c = 0, n = 0, l = 0;
  table_open(cstr(dir), cstr(user), cstr(table), mode, c, n, l);
  if (ch) *ch = c;
  if (nrec) *nrec = n;
  if (reclen) *reclen = l;
  return c;
}
void MERCLS(const int& ch) { table_close(ch); }
int merclsC(int ch) { return table_close(ch) == 0 ? 0 : -1; }

// Creates a table with the same items as the one open on channel `model`, or with no items when
// model is 0 or less. No records are copied. Items can then be added with MERADI.
int MERDEF(CFStr table, CFStr dir, CFStr user, const int& model, int& ch) {
  std::vector<ItemDef> items;
  if (model > 0) {
    Table* m = table_of(model);
    if (!m) return -1;
    items = m->items;
  }
  const int st = table_create(trim(dir.view()), trim(user.view()), trim(table.view()), items, ch);
  if (st != 0) ch = 0;
  return st;
}
int merdefC(const char* table, const char* dir, const char* user, int model, int* ch) {
  int c = 0;
  const int st = MERDEF(CFStr(cstr(table)), CFStr(cstr(dir)), CFStr(cstr(user)), model, c);
  if (ch) *ch = c;
  return st;
}

// Adds one item to a table open in mode 2. If it fits within the present record it becomes a
// redefined item over existing columns; otherwise it is an ordinary item, and existing records are
// rewritten when the record length grows. The arguments without a name in the signature are
// ignored. Returns 0 or -1.
int MERADI(const int& ch, const int& pos, CFStr name, CFStr altname, CFStr /*txt*/, const int& type, const int& width,
           const int& outwidth, const int& dec, const int& prot, const int& access, const int& keylvl,
           const int& keytype, const int& /*index*/, const int& occ, const int& /*position*/) {
  Table* t = table_of(ch);
  const std::string n = trim(name.view());
  const std::string alt = trim(altname.view());
  // Everything is checked before anything changes, so a refused item leaves the table as it was.
  // An item name already in the table counts as an error, as does a full item list.
  if (!t || t->mode != 2 || n.empty() || n.size() > kItemWidth || alt.size() > 32 || !width_ok(type, width) ||
      !decimals_ok(dec) || find_item(*t, n) || t->items.size() >= static_cast<std::size_t>(kMaxItems)) {
    MESCHR(CFStr(n));
    MESRTN("MERADI");
    NONFTL("Cannot add item %1%");
    return -1;
  }
  ItemDef d;
  d.name = n;
  d.altname = alt;
  d.type = type;
  d.width = width;
  // Without an output width, binary and float items get three times their storage width, so 4
  // bytes give 12 columns; other types print in their own width.
  d.outwidth = outwidth > 0 ? outwidth : (type == kBin || type == kFloat ? 3 * width : width);
  d.dec = dec;
  d.protect = prot;
  d.access = access;
  d.keylvl = keylvl;
  d.keytype = keytype;
  d.index = 0;  // an index exists only once INXITM has built it
  d.occ = occ;
  std::vector<ItemDef> items = t->items;
  const int L = t->reclen;
  // Positions count from 1, so the item's last column is pos + width - 1. In a record of 20,
  // position 5 with width 4 covers columns 5 to 8 and redefines them, while position 18 with width
  // 4 would end at 21 and does not.
  if (pos > 0 && pos + width - 1 <= L) {
    d.position = pos;
    d.redefined = true;
    items.push_back(d);
  } else {
    // Position 0 or less means the first column after the record, 21 in a record of 20. A positive
    // position that did not fit above is kept as given.
    d.position = pos > 0 ? pos : L + 1;
    // Item positions and widths are stored in 16-bit fields by encode_item, so the last column is
    // held to the largest signed 16-bit value.
    if (d.position + width - 1 > 32767) return -1;
    // Ordinary items must stay ahead of the redefined ones in the list. nitems counts the ordinary
    // items, so this is the place just after the last of them.
    items.insert(items.begin() + t->nitems, d);
  }
  const int newlen = record_length(items);
  const int count = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  // With the length unchanged or no records present, the item list is all that has to change.
  // define_items may then hold the write back until the end of an item batch; the rewrite below is
  // not put off that way.
  if (newlen == L || count == 0) return define_items(*t, items) == 0 ? 0 : -1;
  // The records grow: every record is rewritten with the new item blank.
  const int oldlen = L;
  base::IndexedFile& src = t->file;
  // The callback reads the old records through the table's own handle while `out` is the new data
  // file. Returning false reports that the new file could not be filled.
  const int st = replace_table(*t, items, t->external, t->data, [&](base::IndexedFile& out, int len) {
    std::string block;
    std::vector<char> rec(static_cast<std::size_t>(std::max(oldlen, 1)));
    std::vector<char> nb(static_cast<std::size_t>(len));
    // One blank record is prepared once and used as the start of each new record, so the added
    // columns get the blank value of their type and not just zero bytes.
    blank_record(items, nb.data(), len);
    for (int r = 1; r <= count; ++r) {
      if (src.read(r, rec) != 0) return false;
      std::vector<char> o = nb;
      std::memcpy(o.data(), rec.data(), static_cast<std::size_t>(oldlen));
      block.append(o.data(), o.size());
      // Records are gathered into blocks of about 1 MiB to keep the number of writes low. The test
      // on the last record writes what is left over.
      if (block.size() > (1u << 20) || r == count) {
        // The block ends with record r, so it starts at r * len less its own size. With len 24, r
        // 100 and 60 records gathered, that is 2400 - 1440 = 960, the start of record 41. The
        // 64-bit arithmetic keeps large files from overflowing int.
        if (::pwrite(out.fd(), block.data(), block.size(),
                     static_cast<off_t>(static_cast<std::int64_t>(r) * len -
                                        static_cast<std::int64_t>(block.size()))) != static_cast<ssize_t>(block.size()))
          return false;
        block.clear();
      }
    }
    return true;
  });
  return st == 0 ? 0 : -1;
}
int meradiC(int ch, int pos, const char* name, const char* altname, const char* txt, int type, int width, int outwidth,
            int dec, int prot, int access, int keylvl, int keytype, int index, int occ, int position) {
  return MERADI(ch, pos, CFStr(cstr(name)), CFStr(cstr(altname)), CFStr(cstr(txt)), type, width, outwidth, dec, prot,
                access, keylvl, keytype, index, occ, position);
}

void MERERS(CFStr table, CFStr dir, CFStr user, int& st) {
  st = table_erase(trim(dir.view()), trim(user.view()), trim(table.view()), false);
}
int merersC(const char* table, const char* dir, const char* user) {
  return table_erase(cstr(dir), cstr(user), cstr(table), false);
}

// Renames the directory entry and nothing else: the table's files are named by its number, which
// stays. Gives -2 when the directory cannot be read, and -1 for a bad new name, a missing table, a
// new name already in use or a failed save.
void MERRNF(CFStr oldname, CFStr newname, CFStr dir, CFStr user, int& st) {
  const std::string u = trim(user.view()).empty() ? "VOK" : upper(trim(user.view()));
  const std::string nn = upper(trim(newname.view()));
  const fs::path md = resolve_mero_dir(trim(dir.view()));
  if (!valid_name(nn, kTableWidth)) {
    st = -1;
    return;
  }
  // An open table's entry is rewritten whole when its items are written.
  commit_all_pending_items();
  // Held until the return, so that no other holder of the lock can take the new name between the
  // check and the save.
  DirLock lock(md, u, true);
  DirRecords recs;
  const fs::path df = dir_file(md, u);
  if (!recs.load(df)) {
    st = -2;
    return;
  }
  const int i = recs.find(trim(oldname.view()));
  // The new name must not exist, which also makes renaming a table to its own name fail.
  if (i < 0 || recs.find(nn) >= 0) {
    st = -1;
    return;
  }
  RawRec r;
  // The whole record is copied first, so the number, counts and other fields survive and only the
  // name field is replaced.
  std::memcpy(r.data(), recs[static_cast<std::size_t>(i)], kDirRecord);
  std::memcpy(r.data() + dir_field::kName, padded(nn, dir_field::kNameWidth).data(), dir_field::kNameWidth);
  recs.put(static_cast<std::size_t>(i), r);
  st = recs.save() ? 0 : -1;
}

// Copies a table with its record numbers intact, for the same user in both directories. A status
// of -2 passes on the 1 that table_create returned; other failures give -1. The loop stops at the
// first record that fails.
void CPYMER(CFStr from, CFStr fromdir, CFStr to, CFStr todir, CFStr user, int& st) {
  int src = 0, n = 0, L = 0;
  const std::string u = trim(user.view());
  if (table_open(trim(fromdir.view()), u, trim(from.view()), 1, src, n, L) != 0) {
    st = -1;
    return;
  }
  int dst = 0;
  const int c = table_create(trim(todir.view()), u, trim(to.view()), table_of(src)->items, dst);
  if (c != 0) {
    table_close(src);
    st = c == 1 ? -2 : -1;
    return;
  }
  // At least one byte, so that data() is a usable pointer even for a table without columns.
  std::vector<char> rec(static_cast<std::size_t>(std::max(L, 1)));
  st = 0;
  for (int r = 1; r <= n && st == 0; ++r) {
    const int g = table_get(src, r, rec.data());
    // A deleted record is recreated as a blank one and deleted again, so later records keep their
    // numbers: with record 2 of 3 deleted, record 3 is still 3 in the copy. The put must come
    // before the delete, because MERDEL refuses a number beyond the record count.
    if (g == -2) {
      MERIBF(dst, rec.data(), L);
      MERPUT(dst, r, rec.data(), st);
      MERDEL(dst, r, st);
      continue;
    }
    if (g != 0) st = -1;
    else MERPUT(dst, r, rec.data(), st);
  }
  table_close(src);
  table_close(dst);
}

// Appends the live records of one open table to another, matching items by name. Target items
// without a source keep their blank value, and source items without a target are dropped. On a
// failure part way st is -1 and the records appended so far remain.
void MERCPY(const int& from, const int& to, int& st) {
  Table* a = table_of(from);
  Table* b = table_of(to);
  st = -1;
  if (!a || !b || b->mode != 2) return;
  // Points into the item lists of the two tables, so neither list may change while the map is in
  // use.
  struct Map {
    const ItemDef* s;
    const ItemDef* d;
  };
  std::vector<Map> maps;
  for (const ItemDef& d : b->items) {
    // A redefined item shares its columns with others, so filling it as well could overwrite what
    // an ordinary item has just received.
    if (d.redefined) continue;
    if (const ItemDef* s = find_item(*a, d.name)) maps.push_back({s, &d});
  }
  std::vector<char> in(static_cast<std::size_t>(std::max(a->reclen, 1))),
      out(static_cast<std::size_t>(std::max(b->reclen, 1)));
  int next = static_cast<int>(b->file.count());
  // The source count is taken once before the loop. When both channels name the same table, the
  // records being appended are therefore not copied in turn.
  const int n = static_cast<int>(a->file.count());
  std::string txt;
  double v = 0;
  for (int r = 1; r <= n; ++r) {
    const int g = get_record(*a, r, in.data());
    // Deleted records are left out, so the appended records close up and do not keep the source's
    // numbering.
    if (g == -2) continue;
    if (g != 0) return;
    blank_record(b->items, out.data(), b->reclen);
    for (const Map& m : maps) {
      // Items of the same type and width are copied byte for byte, with no loss from converting.
      // All others go through their decoded value and text.
      if (m.s->type == m.d->type && m.s->width == m.d->width) {
        std::memcpy(out.data() + m.d->position - 1, in.data() + m.s->position - 1,
                    static_cast<std::size_t>(m.s->width));
      } else {
        decode_value(in.data(), a->reclen, m.s->position, m.s->width, m.s->type, m.s->dec, v, txt);
        // Text going into a numeric item has to be parsed first. strtod reads the leading number,
        // so "12 km" gives 12 and text without a number gives 0.
        if (m.s->type == kChar && m.d->type != kChar) v = std::strtod(txt.c_str(), nullptr);
        encode_value(out.data(), b->reclen, m.d->position, m.d->width, m.d->type, m.d->dec, v, txt);
      }
    }
    if (put_record(*b, ++next, out.data()) != 0) return;
  }
  st = 0;
}
int mercpyC(int from, int to) {
  int st = 0;
  MERCPY(from, to, st);
  return st;
}

namespace {
// The sort compares `text` for character items and `num` for all other types; recno leads back to
// the record.
struct SortKey {
  double num;
  std::string text;
  int recno;
};

// The record numbers of `a` in ascending order of item `k` (numbers by
// value, texts byte by byte, records of one key in record order), deleted
// records left out; with `all`, the records read as well, record r at
// (r - 1) * reclen. False when a record cannot be read.
bool sort_records(Table& a, const ItemDef& k, std::vector<SortKey>& keys, std::vector<char>* all) {
  const int n = static_cast<int>(a.reclen > 0 ? a.file.count() : 0);
  const std::size_t len = static_cast<std::size_t>(std::max(a.reclen, 1));
  std::vector<char> one;
  // Each record has its slot, deleted ones included, so a record number is enough to find its
  // bytes later. Without `all`, a single buffer is reused.
  if (all) all->assign(static_cast<std::size_t>(n) * len, '\0');
  else one.assign(len, '\0');
  keys.clear();
  keys.reserve(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) {
    char* rec = all ? all->data() + static_cast<std::size_t>(r - 1) * len : one.data();
    const int g = get_record(a, r, rec);
    if (g == -2) continue;
    if (g != 0) return false;
    SortKey sk{0, {}, r};
    decode_value(rec, a.reclen, k.position, k.width, k.type, k.dec, sk.num, sk.text);
    // Only character items sort by text, so for other types it need not be kept.
    if (k.type != kChar) sk.text.clear();
    keys.push_back(std::move(sk));
  }
  const bool chr = k.type == kChar;
  // The stable sort is what keeps records with equal keys in record order.
  std::stable_sort(keys.begin(), keys.end(),
                   [chr](const SortKey& x, const SortKey& y) { return chr ? x.text < y.text : x.num < y.num; });
  return true;
}
}  // namespace

namespace feat {
// Gives the order without writing a table: keys 30, 10 and 20 in records 1 to 3 give 2, 3, 1.
// Returns -1 when the channel is not open or has no such item, and -3 when a record cannot be
// read; the list is empty in both cases.
int table_sorted_order(int ch, std::string_view key, std::vector<int>& recnos) {
  recnos.clear();
  Table* a = table_of(ch);
  if (!a) return -1;
  const ItemDef* k = find_item(*a, key);
  if (!k) return -1;
  std::vector<SortKey> keys;
  if (!sort_records(*a, *k, keys, nullptr)) return -3;
  recnos.reserve(keys.size());
  for (const SortKey& sk : keys) recnos.push_back(sk.recno);
  return 0;
}
}  // namespace feat

// Writes a sorted copy of an open table as a new table. All records are read into memory before
// the target is created, so an unreadable source leaves no new table behind. Deleted records are
// left out and the copy is numbered afresh from 1. A status of -2 passes on the 1 from
// table_create.
void MERSRT(const int& from, CFStr to, CFStr todir, CFStr user, CFStr key, int& st) {
  Table* a = table_of(from);
  st = -1;
  if (!a) return;
  const ItemDef* k = find_item(*a, key.view());
  if (!k) return;
  std::vector<char> all;
  std::vector<SortKey> keys;
  if (!sort_records(*a, *k, keys, &all)) return;
  int dst = 0;
  const int c = table_create(trim(todir.view()), trim(user.view()), trim(to.view()), a->items, dst);
  if (c != 0) {
    st = c == 1 ? -2 : -1;
    return;
  }
  Table* b = table_of(dst);
  std::string block;
  for (const SortKey& sk : keys)
    block.append(all.data() + static_cast<std::size_t>(sk.recno - 1) * static_cast<std::size_t>(a->reclen),
                 static_cast<std::size_t>(a->reclen));
  st = 0;
  // The records are written straight to the descriptor, past put_record, so the channel has to be
  // marked by hand for the flush at its close.
  b->wrote = true;
  if (!block.empty() && ::pwrite(b->file.fd(), block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()))
    st = -1;
  // The handle did not see the direct write, so it is told how many bytes the file now has before
  // the table is closed.
  b->file.grown(static_cast<std::int64_t>(block.size()));
  table_close(dst);
}
int mersrtC(int from, const char* to, const char* todir, const char* user, const char* key) {
  int st = 0;
  MERSRT(from, CFStr(cstr(to)), CFStr(cstr(todir)), CFStr(cstr(user)), CFStr(cstr(key)), st);
  return st;
}

// Moves the table's records into a data file of the caller's choice and makes the table external.
// The items stay the same. The table must be open in mode 2.
void MERXTN(const int& ch, CFStr path, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || t->mode != 2) return;
  fs::path p(trim(path.view()));
  // A relative path counts from the table's workspace, not from the process's working directory.
  if (p.is_relative()) p = t->workspace / p;
  if (p.string().size() > kPathWidth || !inside(t->workspace, p)) {
    report_file("MERXTN", "External data outside the workspace", p);
    return;
  }
  const int count = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  const int L = t->reclen;
  base::IndexedFile& src = t->file;
  // The item list is unchanged, so records are copied as they are, number for number. Deleted ones
  // are copied too, because the file is read directly and not through get_record.
  st = replace_table(*t, t->items, true, p, [&](base::IndexedFile& out, int len) {
    std::vector<char> rec(static_cast<std::size_t>(std::max(L, 1)));
    for (int r = 1; r <= count; ++r)
      if (src.read(r, rec) != 0 || out.write(r, {rec.data(), static_cast<std::size_t>(len)}) != 0) return false;
    return true;
  });
}
int merxtnC(int ch, const char* path) {
  int st = 0;
  MERXTN(ch, CFStr(cstr(path)), st);
  return st;
}

// The same lookup as MEREX2, for callers whose array has no room for the fifth value, the output
// width.
void MEREXI(const int& ch, CFStr name, int (&def)[4], int& ans) {
  int d5[5] = {};
  MEREX2(ch, name, d5, ans);
  for (int i = 0; i < 4; ++i) def[i] = d5[i];
}
// Fills def with position, width, type, decimals and output width. ans is 0 for no such item, 1
// for an ordinary and 2 for a redefined one, plus 100 when it has an index, so 102 is an indexed
// redefined item. def is all zero when nothing is found.
void MEREX2(const int& ch, CFStr name, int (&def)[5], int& ans) {
  Table* t = table_of(ch);
  ans = 0;
  for (int& d : def) d = 0;
  if (!t || name.trimmed().size() > 42) return;
  int k = 0;
  const ItemDef* d = find_item(*t, name.view(), &k);
  if (!d) return;
  def[0] = d->position;
  def[1] = d->width;
  def[2] = d->type;
  def[3] = d->dec;
  def[4] = d->outwidth;
  ans = d->redefined ? 2 : 1;
  std::error_code ec;
  // The index mark in the item is not enough: the index file may be gone, so its presence is
  // checked too.
  if (d->index > 0 && fs::exists(index_file(*t, k), ec)) ans += 100;
}
// Writes five values, so def5 must have room for five ints even though MEREXI itself returns four.
// It may be null when only the answer is wanted.
int merexiC(int ch, const char* name, int* def5) {
  int d[5] = {}, ans = 0;
  MEREX2(ch, CFStr(cstr(name)), d, ans);
  if (def5) std::memcpy(def5, d, sizeof d);
  return ans;
}
int merex2C(int ch, const char* name, int* def5) { return merexiC(ch, name, def5); }

// The order number counts from 1 over the whole item list, redefined items included, and is the k
// that MERCNM takes. It is 0 when the channel is not open.
int MERORD(const int& ch, CFStr item) {
  Table* t = table_of(ch);
  int k = 0;
  if (t) find_item(*t, item.view(), &k);
  return k;
}
int merordC(int ch, const char* item) { return MERORD(ch, CFStr(cstr(item))); }

// Code 2 gives the record length, 4 the number of ordinary items and 6 the number of records,
// deleted ones included. Code 16 gives 0 for an open channel and also for channel 0. Anything else
// is -1.
int MERINF(const int& ch, const int& code) {
  Table* t = table_of(ch);
  if (!t) return ch == 0 && code == 16 ? 0 : -1;
  switch (code) {
    case 2: return t->reclen;
    case 4: return t->nitems;
    case 6: return t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
    case 16: return 0;
    default: return -1;
  }
}

// Opens the table's item file on a unit of its own, which the caller then has to close. reclen is
// the length of an item record, not of the table's records, and nitems leaves out redefined items.
void MERFTI(const int& ch, int& unit, int& nitems, int& reclen, int& st) {
  Table* t = table_of(ch);
  unit = nitems = reclen = 0;
  st = -1;
  if (!t) return;
  unit = iopenC(table_file(t->merodir, t->user, t->number, "nit").c_str(), kItemRecord, 1);
  if (unit < 1) return;
  nitems = t->nitems;
  reclen = kItemRecord;
  st = 0;
}
}  // namespace vm

namespace vm::feat {

// Returns the item file's bytes in one string. A read that stops early still gives true with the
// records that came, so the caller should go by the size of `records`; nitems comes from the open
// table and counts ordinary items only.
bool table_item_file(int ch, std::string& records, int& nitems) {
  records.clear();
  nitems = 0;
  Table* t = table_of(ch);
  if (!t) return false;
  const fs::path nit = table_file(t->merodir, t->user, t->number, "nit");
  base::safe::Walk in = base::safe::open_input(nit.string());
  if (!in) return false;
  // A regular file (open_input takes no other), as it was opened.
  const struct stat sb = in.st;
  // After the release nothing closes the descriptor automatically, so each way out from here has
  // to do it.
  const int fd = in.fd.release();
  nitems = t->nitems;
  // The whole records of the size found, in as few reads as the system
  // allows; a read that fails ends them.
  const std::size_t want = static_cast<std::size_t>(sb.st_size) / kItemRecord * kItemRecord;
  // The size comes from the file on disk, so a huge one may fail to allocate. The exception is
  // caught here because the descriptor must still be closed.
  try {
    records.resize(want);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    records.clear();
    return false;
  }
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd, records.data() + got, want - got, static_cast<off_t>(got));
    // A signal may interrupt the read before any byte has come; that is no failure, so the same
    // range is read again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Reading may have ended inside a record, and that partial record is cut off.
  records.resize(got / kItemRecord * kItemRecord);
  return true;
}

}  // namespace vm::feat

namespace vm {

int merftiC(int ch, int* unit, int* nitems, int* reclen) {
  int u = 0, n = 0, l = 0, st = 0;
  MERFTI(ch, u, n, l, st);
  if (unit) *unit = u;
  if (nitems) *nitems = n;
  if (reclen) *reclen = l;
  return st;
}
// Encodes the item from the open table's list instead of reading the item file, so items an item
// batch has not yet written are seen too. i counts from 1 and may name a redefined item; rec144
// must hold kItemRecord bytes.
void IRDITM(const int& ch, const int& i, char* rec144, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || i < 1 || i > static_cast<int>(t->items.size())) return;
  const auto r = encode_item(t->items[static_cast<std::size_t>(i - 1)]);
  std::memcpy(rec144, r.data(), r.size());
  st = 0;
}
int irditmC(int ch, int i, char* rec144) {
  int st = 0;
  IRDITM(ch, i, rec144, st);
  return st;
}

// Builds the name of the index file for item k, counted from 1. The file need not exist; merxxfC
// tells that.
void MERCNM(const int& ch, const int& k, FStr idxname, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || k < 1 || k > static_cast<int>(t->items.size())) return;
  const std::string p = index_file(*t, k).string();
  st = static_cast<int>(p.size()) <= idxname.n ? 0 : -1;
  if (st == 0) idxname.assign(p);
}
void MERXNM(const int& ch, const int& k, FStr idxname, int& st) { MERCNM(ch, k, idxname, st); }
int merxnmC(int ch, int k, char* idxname) {
  char n[kPathWidth];
  int st = 0;
  MERCNM(ch, k, FStr(n), st);
  if (st == 0) copy_out(idxname, kPathWidth + 1, FStr(n).str());
  return st;
}
// The error code overload keeps a missing or unreachable path from throwing; it simply counts as
// no index.
int merxxfC(const char* idxname) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(cstr(idxname)), ec) ? 1 : 0;
}

// A status of -3 means the channel is not open. Otherwise it is get_record's own: 0 for a record
// read and -2 for a deleted one.
void MERGET(const int& ch, const int& n, char* buf, int& st) {
  Table* t = table_of(ch);
  st = t ? get_record(*t, n, buf) : -3;
}
int mergetC(int ch, int n, char* buf) {
  int st = 0;
  MERGET(ch, n, buf, st);
  return st;
}
void MERPUT(const int& ch, const int& n, const char* buf, int& st) {
  Table* t = table_of(ch);
  st = t ? put_record(*t, n, buf) : -3;
}
int merputC(int ch, int n, const char* buf) {
  int st = 0;
  MERPUT(ch, n, buf, st);
  return st;
}
// Deleting only notes the number in the table's list; the record's bytes and the numbers of other
// records stay. It works in modes 2 and 12, and in mode 12 MERRBK can undo it. Deleting a record
// twice succeeds.
void MERDEL(const int& ch, const int& n, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || (t->mode != 2 && t->mode != 12) || n < 1 || t->reclen <= 0 || n > t->file.count()) return;
  // The list is kept sorted and free of duplicates, which this search relies on. With 3, 7, 9 in
  // it, 5 goes in before 7, while 7 changes nothing and does not mark the list as changed.
  auto it = std::lower_bound(t->deleted.begin(), t->deleted.end(), n);
  if (it == t->deleted.end() || *it != n) {
    t->deleted.insert(it, n);
    t->deleted_dirty = true;
  }
  st = 0;
}
void MERIBF(const int& ch, char* buf, const int& len) {
  Table* t = table_of(ch);
  if (!t || len <= 0) return;
  // The whole buffer is filled with spaces first, because blank_record below covers no more than
  // the table's record and a longer buffer would keep old bytes at its end.
  std::memset(buf, ' ', static_cast<std::size_t>(len));
  blank_record(t->items, buf, std::min(len, t->reclen));
}
void meribfC(int ch, char* buf, int len) { MERIBF(ch, buf, len); }

void MERENC(const int& start, const int& width, const int& type, const int& dec, const double& value, CFStr txt,
            const int& reclen, char* buf, int& st) {
  st = encode_value(buf, reclen, start, width, type, dec, value, txt.view());
}
int merencC(int start, int width, int type, int dec, double value, const char* txt, int reclen, char* buf) {
  // A null text is passed on as an empty one, because a string_view must not be built from a null
  // pointer.
  return encode_value(buf, reclen, start, width, type, dec, value, txt ? std::string_view(txt) : std::string_view());
}
void MERDEC(const char* buf, const int& reclen, const int& start, const int& width, const int& type, const int& dec,
            double& value, FStr txt320, int& st) {
  std::string t;
  if (start <= 0) {
    // A related item without a record to come from.
    value = 0;
    txt320.blank();
    st = -3;
    return;
  }
  st = decode_value(buf, reclen, start, width, type, dec, value, t);
  txt320.assign(t);
}
// When no text buffer is given the number alone is decoded, which spares building the text. A
// buffer that is given needs 321 bytes. A start of 0 or less gives -3 and the value 0, as in
// MERDEC.
int merdecC(const char* buf, int reclen, int start, int width, int type, int dec, double* value, char* txt321) {
  double v = 0;
  std::string t;
  const int st = start <= 0 ? -3
                 : txt321   ? decode_value(buf, reclen, start, width, type, dec, v, t)
                            : decode_number(buf, reclen, start, width, type, dec, v);
  if (value) *value = v;
  copy_out(txt321, 321, t);
  return st;
}

// A binary search over the records themselves, so they must already be in ascending order of the
// key. keydef holds position, width, type and decimals, as MEREXI returns them. Among equal keys
// it may stop at any one, not necessarily the first. A record that cannot be read ends the search
// with found and recno 0.
void MERBIN(const int& ch, const int (&keydef)[4], const int& n, const double& value, CFStr text, int& found,
            int& recno) {
  Table* t = table_of(ch);
  found = 0;
  recno = 0;
  if (!t || t->reclen <= 0) return;
  // n limits the search to the first n records. 0 or less means all of them, and a number above
  // the record count is brought down to it.
  const int count = std::min<int>(n > 0 ? n : static_cast<int>(t->file.count()), static_cast<int>(t->file.count()));
  std::vector<char> rec(static_cast<std::size_t>(t->reclen));
  const bool chr = keydef[2] == kChar;
  const std::string want = trim(text.view());
  int lo = 1, hi = count;
  std::string txt;
  double v = 0;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    // Read from the file directly, since get_record gives no key for a deleted record and the
    // search needs one at every step.
    if (t->file.read(mid, rec) != 0) return;
    decode_value(rec.data(), t->reclen, keydef[0], keydef[1], keydef[2], keydef[3], v, txt);
    const int cmp = chr ? txt.compare(want) : (v < value ? -1 : (v > value ? 1 : 0));
    if (cmp == 0) {
      found = 1;
      recno = mid;
      return;
    }
    if (cmp < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  // Without a match this is the place where the key would belong. For 25 among 10, 20, 30 the
  // search looks at 20, then 30, and ends with 3; for 35 it gives 4, one past the end.
  recno = lo;
}

// Builds the index file MERSIX searches: a header record with type and width, then one entry for
// each indexed record, holding the key's raw bytes and the record number. It is a snapshot that
// later changes to records do not update. def returns position, width, type and decimals.
void INXITM(CFStr name, const int& ch, int (&def)[4], int& st) {
  Table* t = table_of(ch);
  st = -1;
  int k = 0;
  if (!t) return;
  const ItemDef* d = find_item(*t, name.view(), &k);
  if (!d) return;
  def[0] = d->position;
  def[1] = d->width;
  def[2] = d->type;
  def[3] = d->dec;
  const int n = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  std::vector<char> rec(static_cast<std::size_t>(std::max(t->reclen, 1)));
  struct E {
    std::string key;
    double num;
    int recno;
  };
  std::vector<E> es;
  es.reserve(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) {
    // Deleted records get no entry, so the number of entries equals the live records at this
    // moment, which MERSIX compares later.
    if (get_record(*t, r, rec.data()) != 0) continue;
    E e{std::string(rec.data() + d->position - 1, static_cast<std::size_t>(d->width)), 0, r};
    std::string tx;
    decode_value(rec.data(), t->reclen, d->position, d->width, d->type, d->dec, e.num, tx);
    es.push_back(std::move(e));
  }
  const bool chr = d->type == kChar || d->type == kDate;
  // Texts and dates sort by their raw bytes and other types by value; MERSIX compares in the same
  // way, so the two must change together. Equal keys stay in record order, so the search meets the
  // lowest record number first.
  std::stable_sort(es.begin(), es.end(), [chr](const E& a, const E& b) { return chr ? a.key < b.key : a.num < b.num; });
  base::RecordFile f;
  if (!f.create(index_file(*t, k), 120, {d->type, d->width, d->position, d->dec})) return;
  unsigned char hdr[8];
  base::put_be32(hdr, d->type);
  base::put_be32(hdr + 4, d->width);
  f.append({reinterpret_cast<const char*>(hdr), 8});
  for (const E& e : es) {
    std::string p = e.key;
    // The key is padded with spaces to a multiple of 4 bytes: width 6 becomes 8, and with the
    // 4-byte record number the entry is 12 bytes long. MERSIX computes the same length and rejects
    // entries of any other.
    p.resize((p.size() + 3) / 4 * 4, ' ');
    unsigned char rn[4];
    base::put_be32(rn, e.recno);
    p.append(reinterpret_cast<const char*>(rn), 4);
    f.append({p.data(), p.size()});
  }
  // The item is marked as indexed only after the file has been closed without error, so a failed
  // build does not newly set the mark.
  if (!f.close()) return;
  std::vector<ItemDef> items = t->items;
  // The mark goes into a copy of the list, and update_items writes the item file at once, even
  // within an item batch. MEREX2 reports the index from this mark and the file.
  items[static_cast<std::size_t>(k - 1)].index = 1;
  st = update_items(*t, items);
}
int inxitmC(const char* name, int ch, int* def) {
  int d[4] = {}, st = 0;
  INXITM(CFStr(cstr(name)), ch, d, st);
  if (def) std::memcpy(def, d, sizeof d);
  return st;
}

void MEROD0(CFStr dirfile, const int& mode, int& unit, int& st) {
  unit = iopenC(std::string(dirfile.trimmed()).c_str(), kDirRecord, mode);
  st = unit > 0 ? 0 : -1;
}
int merod0C(const char* dirfile, int mode) { return iopenC(cstr(dirfile).c_str(), kDirRecord, mode); }
void IRDDIR(const int& unit, const int& n, char* rec380, int& st) { IREAD(unit, rec380, kDirRecord, n, st); }
int irddirC(int unit, int n, char* rec380) { return ireadC(unit, rec380, kDirRecord, n); }

// Points the external tables named after a coverage at the data files in the directory `path`. If
// ROADS.AAT names "old/aat.dat" and path is "ws/roads", it then names ws/roads/aat.dat. The
// directory entries are read but not changed. Without a VOK directory file st is -1.
void EXMERO(CFStr path, int& st) {
  const fs::path cov(trim(path.view()));
  const fs::path ws = cov.parent_path().empty() ? fs::path(".") : cov.parent_path();
  const fs::path md = mero_dir_of(ws);
  // The dot belongs to the prefix, so for ROADS the table ROADS2.AAT does not match.
  const std::string stem = upper(cov.filename().string()) + ".";
  st = -1;
  std::error_code ec;
  if (!fs::is_regular_file(md / "vok.dir", ec)) return;
  st = 0;
  DirLock lock(md, "vok", true);
  DirRecords recs;
  if (!recs.load(md / "vok.dir")) {
    st = -1;
    return;
  }
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const DirEntry e = decode_dir(recs[i], static_cast<int>(i));
    if (e.free || !e.external || e.name.compare(0, stem.size(), stem) != 0) continue;
    const fs::path dat = table_file(md, "vok", static_cast<int>(i), "dat");
    std::string s;
    base::safe::read_input(dat.string(), s, 4096);
    // Only the file name survives from the old text; the directory is replaced by the coverage's.
    const fs::path now = cov / fs::path(trim(s)).filename();
    // One table that cannot be rewritten sets the status, but the remaining ones are still done.
    if (now.string().size() > kPathWidth || !base::commit_file(dat, external_text(md, now))) st = -1;
  }
}

namespace {

// Erases the coverage `c`'s tables: those named after it and those whose
// data lies in its directory, or (`by_name` false) only the latter.
int erase_coverage_tables(const fs::path& c, bool keep_external, bool by_name) {
  // A coverage given as a bare name lies in the working directory, so that is its workspace.
  const fs::path ws = c.parent_path().empty() ? fs::path(".") : c.parent_path();
  // The MERO directory is located once for all the tables (erasing one
  // leaves it where it was).
  bool has_vok_dir = false;
  const fs::path md = resolve_mero_dir(ws.string(), has_vok_dir);
  // Its own tables too, whatever their names: their data goes with the
  // coverage directory.
  const std::vector<DirEntry> tables =
      by_name ? coverage_tables(mero_dir_of(ws), "vok", c) : tables_kept_in(mero_dir_of(ws), "vok", c);
  if (tables.empty()) return 0;
  // The directory's files listed once for the index files of all of them.
  std::vector<std::string> listing;
  std::error_code ec;
  for (const auto& de : fs::directory_iterator(md, ec)) listing.push_back(de.path().filename().string());
  int st = 0;
  // A table that cannot be erased does not stop the others; the status is -1 if any failed.
  for (const DirEntry& e : tables)
    if (erase_in(md, has_vok_dir, "VOK", e.name, keep_external, &listing) != 0) st = -1;
  return st;
}

}  // namespace

// Code 2 asks for the external data to be kept; every other code leaves keep_external false.
void KLMERO(CFStr cov, const int& code, int& st) {
  st = erase_coverage_tables(fs::path(trim(cov.view())), code == 2, true);
}

int feat::erase_tables_kept_in(const fs::path& dir) { return erase_coverage_tables(dir, false, false); }

// Drops an ordinary item of a table open in mode 2: the later items move
// up and every record is rewritten without the item's columns. Redefined
// items inside the dropped columns go with it. 0, or -1.
int DROPIT(const int& ch, CFStr name) {
  Table* t = table_of(ch);
  const std::string n = upper(trim(name.view()));
  if (!t || t->mode != 2 || n.empty()) return -1;
  // Names are compared without regard to case, and redefined items are passed over, so naming one
  // gives -1 unless an ordinary item has the same name.
  const auto it = std::find_if(t->items.begin(), t->items.end(),
                               [&](const ItemDef& d) { return !d.redefined && upper(d.name) == n; });
  if (it == t->items.end()) return -1;
  const int from = it->position, width = it->width;
  const int to = from + width - 1;
  std::vector<ItemDef> items;
  for (const ItemDef& d : t->items) {
    // The item is recognised by its address, so no other item is dropped because of a similar
    // name.
    if (&d == &*it) continue;
    // With columns 5 to 8 dropped, a redefined item on 6 to 7 goes with them, while one on 8 to 10
    // would lose part of its columns and makes the whole call fail below. Nothing has been changed
    // by then.
    if (d.redefined && d.position >= from && d.position + d.width - 1 <= to) continue;
    if (d.redefined && d.position <= to && d.position + d.width - 1 >= from) return -1;
    ItemDef e = d;
    // Items after the gap move left by the dropped width: with columns 5 to 8 gone, an item at 9
    // starts at 5.
    if (e.position > to) e.position -= width;
    items.push_back(e);
  }
  const int oldlen = t->reclen;
  const int count = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  // Without records there is no data file to rewrite, and the new item list is enough.
  if (count == 0) return update_items(*t, items) == 0 ? 0 : -1;
  base::IndexedFile& src = t->file;
  const int st = replace_table(*t, items, t->external, t->data, [&](base::IndexedFile& out, int len) {
    std::string block;
    std::vector<char> rec(static_cast<std::size_t>(std::max(oldlen, 1)));
    for (int r = 1; r <= count; ++r) {
      if (src.read(r, rec) != 0) return false;
      // Keeps the bytes before the item and those after it. With a record of 20 and columns 5 to 8
      // dropped, that is 4 + 12 = 16 bytes. `to` counts from 1, so as an offset it is already the
      // first byte after the item.
      std::string o(rec.data(), static_cast<std::size_t>(from - 1));
      o.append(rec.data() + to, static_cast<std::size_t>(oldlen - to));
      // The length follows from the new item list; fitting each record to exactly that length
      // keeps every later record at its proper offset.
      o.resize(static_cast<std::size_t>(len), ' ');
      block += o;
      // Gathered and written in blocks as in MERADI, each block's offset worked back from its last
      // record.
      if (block.size() > (1u << 20) || r == count) {
        if (::pwrite(out.fd(), block.data(), block.size(),
                     static_cast<off_t>(static_cast<std::int64_t>(r) * len -
                                        static_cast<std::int64_t>(block.size()))) != static_cast<ssize_t>(block.size()))
          return false;
        block.clear();
      }
    }
    return true;
  });
  return st == 0 ? 0 : -1;
}

}  // namespace vm

// ---------------------------------------------------------------- roll-back and key searches

namespace vm {

using namespace vm::feat;

// Takes back the deletions made since a table was opened in mode 12 by restoring the list saved at
// the open. It does not touch the records' own bytes. The changed mark is cleared because the list
// is again the one the open found.
void MERRBK(const int& ch, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || t->mode != 12) return;
  t->deleted = t->deleted_at_open;
  t->deleted_dirty = false;
  st = 0;
}

namespace {

// Texts and dates match on the trimmed text, so `want` must come in trimmed; other types must have
// exactly the same value. A field that cannot be decoded matches nothing.
bool key_matches(const Table& t, const char* rec, const int (&d)[4], double value, const std::string& want) {
  double v = 0;
  std::string txt;
  if (decode_value(rec, t.reclen, d[0], d[1], d[2], d[3], v, txt) != 0) return false;
  if (d[2] == kChar || d[2] == kDate) return trim(txt) == want;
  return v == value;
}

// The key's columns must lie within the record. With a length of 20, start 18 and width 3 end at
// 20 and pass, while start 19 would end at 21 and fails.
bool key_def_ok(const Table& t, const int (&d)[4]) { return d[0] >= 1 && d[1] >= 1 && d[0] - 1 + d[1] <= t.reclen; }

}  // namespace

// Looks through the records one by one from `from`, or from 1 when that is lower, and needs no
// order or index. Calling again with recno + 1 finds the next match. Deleted records are skipped.
void MERLIN(const int& ch, const int (&keydef)[4], const int& from, const double& value, CFStr text, int& found,
            int& recno) {
  Table* t = table_of(ch);
  found = 0;
  recno = 0;
  if (!t || t->reclen <= 0 || !key_def_ok(*t, keydef)) return;
  const std::string want = trim(text.view());
  std::vector<char> rec(static_cast<std::size_t>(t->reclen));
  const int n = static_cast<int>(t->file.count());
  for (int r = std::max(from, 1); r <= n; ++r) {
    if (get_record(*t, r, rec.data()) != 0) continue;
    if (key_matches(*t, rec.data(), keydef, value, want)) {
      found = 1;
      recno = r;
      return;
    }
  }
}

// Searches through the index INXITM built and falls back to MERLIN when the index is missing,
// damaged or out of step with the table. A hit is checked against the record itself before it is
// returned, so an outdated entry does not give a wrong record.
void MERSIX(const int& ch, const int (&keydef)[4], const double& value, CFStr text, int& found, int& recno) {
  Table* t = table_of(ch);
  found = 0;
  recno = 0;
  if (!t || t->reclen <= 0 || !key_def_ok(*t, keydef)) return;
  // The index of the item that starts where the key does.
  int k = 0;
  // The first item with the key's start and width decides which index file is used; k is its order
  // number from 1, and 0 means there is none.
  for (std::size_t i = 0; i < t->items.size(); ++i)
    if (t->items[i].position == keydef[0] && t->items[i].width == keydef[1]) {
      k = static_cast<int>(i) + 1;
      break;
    }
  base::RecordFile f;
  std::error_code ec;
  const bool chr = keydef[2] == kChar || keydef[2] == kDate;
  const std::string want = trim(text.view());
  if (k == 0 || !fs::exists(index_file(*t, k), ec) || !f.open(index_file(*t, k), 1) || f.count() < 1) {
    MERLIN(ch, keydef, 1, value, text, found, recno);
    return;
  }
  // The key length rounded up to a multiple of 4, as INXITM pads it.
  const std::size_t keylen = (static_cast<std::size_t>(keydef[1]) + 3) / 4 * 4;
  std::vector<char> entry;
  // Entry e (1 based, after the header record): its key and record number;
  // false when the entry is damaged.
  auto read_entry = [&](std::int64_t e, int& cmp, int& rn) {
    // Record 1 of the index file is the header, so entry e is record e + 1.
    if (f.read(e + 1, entry) != 0 || entry.size() != keylen + 4) return false;
    rn = base::get_be32(reinterpret_cast<const unsigned char*>(entry.data() + keylen));
    // The key's bytes are treated as a record with a single field at position 1, so decode_value
    // can read them as it would in the table.
    std::vector<char> fake(static_cast<std::size_t>(keydef[1]));
    std::memcpy(fake.data(), entry.data(), fake.size());
    double v = 0;
    std::string txt;
    if (decode_value(fake.data(), keydef[1], 1, keydef[1], keydef[2], keydef[3], v, txt) != 0) return false;
    if (chr) {
      // The index holds the raw text of the field, sorted as bytes.
      std::string raw(fake.data(), fake.size());
      std::string w = want;
      // The text is padded, or cut, to the field's width so both sides compare at equal length. A
      // text longer than the field may then compare equal here, but key_matches still refuses it
      // by the full text.
      w.resize(raw.size(), ' ');
      cmp = raw.compare(w);
    } else {
      cmp = v < value ? -1 : (v > value ? 1 : 0);
    }
    return true;
  };
  const std::int64_t entries = f.count() - 1;
  std::int64_t lo = 1, hi = entries;
  int cmp = 0, rn = 0;
  // The first entry not below the key.
  while (lo <= hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (!read_entry(mid, cmp, rn)) {
      MERLIN(ch, keydef, 1, value, text, found, recno);
      return;
    }
    // An equal entry moves the upper end down as well, so lo ends on the first of several equal
    // keys. For 20 among 10, 20, 20, 30 the middle is 2, then 1, and lo ends at 2.
    if (cmp < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  std::vector<char> rec(static_cast<std::size_t>(t->reclen));
  // Several entries may share the key, and the first may point to a deleted or changed record, so
  // the whole run of equal keys is tried until one holds.
  for (std::int64_t e = lo; e <= entries; ++e) {
    if (!read_entry(e, cmp, rn)) break;
    if (cmp != 0) break;
    // An index built before later changes may name a deleted or changed record.
    if (get_record(*t, rn, rec.data()) == 0 && key_matches(*t, rec.data(), keydef, value, want)) {
      found = 1;
      recno = rn;
      return;
    }
  }
  // Nothing current under the key. An index that counts other records than
  // the table now holds is stale, and the records themselves decide.
  const std::int64_t live = t->file.count() - static_cast<std::int64_t>(t->deleted.size());
  // With 100 entries and 5 records added since, there are 105 live records, the counts differ and
  // the table is searched in full.
  if (entries != live) MERLIN(ch, keydef, 1, value, text, found, recno);
}

}  // namespace vm
