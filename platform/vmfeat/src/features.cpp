// Feature files of a coverage: arcs, labels, polygons, centroids,
// annotation, region cross-references (record files with big-endian
// payloads), tics (the TIC table's records) and sections.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>

#include "mero_internal.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/damage_watch.hpp"

namespace fs = std::filesystem;

namespace vm {
namespace feat {
namespace {

constexpr int kFileType[] = {0, 102, 101, 103, 0, 0, 105, 0, 0, 104, 107, 106};

int file_type(int cls) { return cls >= 0 && cls < 12 ? kFileType[cls] : 0; }

// Writes a payload into a byte buffer that keeps its memory from record to
// record: the buffer is sized ahead and filled in place.
class Writer {
 public:
  explicit Writer(int prec) : prec_(prec), buf_(&own_) {}
  // Writes into `buf`, so that a channel reuses its memory.
  Writer(int prec, std::string& buf) : prec_(prec), buf_(&buf) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  void i32(std::int32_t v) { base::put_be32(room(4), v); }
  void f64(double v) { base::put_bef64(room(8), v); }
  void f32(float v) { base::put_bef32(room(4), v); }
  // A coordinate: 4 or 8 bytes by the coverage's precision.
  void coord(double v) {
    if (prec_ == 2) f64(v);
    else f32(static_cast<float>(v));
  }
  void bytes(const char* p, std::size_t n) {
    const std::size_t padded = n + (4 - n % 4) % 4;
    unsigned char* d = room(padded);
    std::memcpy(d, p, n);
    std::memset(d + n, ' ', padded - n);
  }
  std::string_view data() const { return {buf_->data(), at_}; }
  int prec() const { return prec_; }
  // The next k bytes of the payload, to be filled by the caller.
  [[gnu::always_inline]] unsigned char* room(std::size_t k) {
    if (buf_->size() - at_ < k) buf_->resize(std::max<std::size_t>(2 * buf_->size(), at_ + k + 64));
    unsigned char* p = reinterpret_cast<unsigned char*>(buf_->data()) + at_;
    at_ += k;
    return p;
  }

 private:
  int prec_;
  std::string own_;
  std::string* buf_;
  std::size_t at_ = 0;
};

class Reader {
 public:
  Reader(const std::vector<char>& b, int prec) : p_(b.data()), n_(b.size()), prec_(prec) {}
  bool ok() const { return ok_; }
  bool done() const { return ok_ && at_ == n_; }
  std::int32_t i32() { return take(4) ? base::get_be32(cur()) : 0; }
  double f64() { return take(8) ? base::get_bef64(cur()) : 0; }
  float f32() { return take(4) ? base::get_bef32(cur()) : 0.0f; }
  double coord() { return prec_ == 2 ? f64() : static_cast<double>(f32()); }
  void bytes(char* out, std::size_t n) {
    const std::size_t padded = (n + 3) / 4 * 4;
    if (!take(padded)) return;
    std::memcpy(out, p_ + at_ - padded, n);
  }
  void fail() { ok_ = false; }

 private:
  bool take(std::size_t k) {
    if (!ok_ || n_ - at_ < k) {
      ok_ = false;
      return false;
    }
    at_ += k;
    last_ = k;
    return true;
  }
  const unsigned char* cur() const { return reinterpret_cast<const unsigned char*>(p_ + at_ - last_); }
  const char* p_;
  std::size_t n_;
  std::size_t at_ = 0;
  std::size_t last_ = 0;
  int prec_;
  bool ok_ = true;
};

// ---- codecs: false when the record breaks a limit or its payload is damaged

bool enc(const ArcRecord& r, Writer& w) {
  if (r.n < 1 || r.n > kArcMaxVertices) return false;
  // The whole payload at once: six words and the coordinates.
  const std::size_t cs = w.prec() == 2 ? 8 : 4;
  unsigned char* p = w.room(24 + 2 * static_cast<std::size_t>(r.n) * cs);
  for (std::int32_t v : {r.id, r.fnode, r.tnode, r.lpoly, r.rpoly, r.n}) {
    base::put_be32(p, v);
    p += 4;
  }
  if (cs == 8) {
    for (int i = 0; i < 2 * r.n; ++i, p += 8) base::put_bef64(p, r.xy[i]);
  } else {
    for (int i = 0; i < 2 * r.n; ++i, p += 4) base::put_bef32(p, static_cast<float>(r.xy[i]));
  }
  return true;
}
// The payload of an arc of exactly the size its vertex count gives, read
// without a check per value; false leaves the record to the checked reader.
bool dec_arc_exact(const std::vector<char>& b, int prec, ArcRecord& r) {
  if (b.size() < 24) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  const std::int32_t n = base::get_be32(p + 20);
  const std::size_t cs = prec == 2 ? 8 : 4;
  if (n < 0 || n > kArcMaxVertices || b.size() != 24 + 2 * static_cast<std::size_t>(n) * cs) return false;
  r.id = base::get_be32(p);
  r.fnode = base::get_be32(p + 4);
  r.tnode = base::get_be32(p + 8);
  r.lpoly = base::get_be32(p + 12);
  r.rpoly = base::get_be32(p + 16);
  r.n = n;
  p += 24;
  if (cs == 8) {
    for (int i = 0; i < 2 * n; ++i, p += 8) r.xy[i] = base::get_bef64(p);
  } else {
    for (int i = 0; i < 2 * n; ++i, p += 4) r.xy[i] = static_cast<double>(base::get_bef32(p));
  }
  return true;
}
bool dec(Reader& rd, ArcRecord& r) {
  r.id = rd.i32();
  r.fnode = rd.i32();
  r.tnode = rd.i32();
  r.lpoly = rd.i32();
  r.rpoly = rd.i32();
  r.n = rd.i32();
  if (r.n < 0 || r.n > kArcMaxVertices) return false;
  for (int i = 0; i < 2 * r.n; ++i) r.xy[i] = rd.coord();
  return rd.done();
}

bool enc(const LabRecord& r, Writer& w) {
  w.i32(r.id);
  w.i32(r.poly);
  w.coord(r.d[0]);
  w.coord(r.d[1]);
  for (int i = 2; i < 6; ++i) w.f64(r.d[i]);
  return true;
}
bool dec(Reader& rd, LabRecord& r) {
  r.id = rd.i32();
  r.poly = rd.i32();
  r.d[0] = rd.coord();
  r.d[1] = rd.coord();
  for (int i = 2; i < 6; ++i) r.d[i] = rd.f64();
  return rd.done();
}

bool enc(const CntRecord& r, Writer& w) {
  if (r.n < 0 || r.n > kCntMaxLabels) return false;
  w.coord(r.x);
  w.coord(r.y);
  w.i32(r.n);
  for (int i = 0; i < r.n; ++i) w.i32(r.labels[i]);
  return true;
}
bool dec(Reader& rd, CntRecord& r) {
  r.x = rd.coord();
  r.y = rd.coord();
  r.n = rd.i32();
  if (r.n < 0 || r.n > kCntMaxLabels) return false;
  for (int i = 0; i < r.n; ++i) r.labels[i] = rd.i32();
  return rd.done();
}

bool enc(const AnnoRecord& r, Writer& w) {
  if (r.npts < 0 || r.npts > kAnnoMaxPoints || r.nskip < 0 || r.nskip > kAnnoMaxSkips || r.nchar < 0 ||
      r.nchar > kAnnoMaxChars || r.narrow < 0 || r.narrow > kAnnoMaxArrows)
    return false;
  w.i32(r.id);
  w.i32(r.level);
  w.f32(r.gap);
  for (std::int32_t v : {r.symbol, r.npts, r.nskip, r.nchar, r.narrow}) w.i32(v);
  for (int i = 0; i < kAnnoMaxSkips; i += 2)
    w.i32(static_cast<std::int32_t>((std::uint32_t(std::uint16_t(r.skip[i])) << 16) | std::uint16_t(r.skip[i + 1])));
  for (int i = 0; i < kAnnoMaxSkips; i += 2)
    w.i32(static_cast<std::int32_t>((std::uint32_t(std::uint16_t(r.ppw[i])) << 16) | std::uint16_t(r.ppw[i + 1])));
  w.f64(r.height);
  w.f64(r.offx);
  w.f64(r.offy);
  w.bytes(r.text, static_cast<std::size_t>(r.nchar));
  for (int i = 0; i < 2 * r.narrow; ++i) w.coord(r.arrows[i]);
  w.i32(r.word);
  for (int i = 0; i < 2 * r.npts; ++i) w.coord(r.pts[i]);
  return true;
}
bool dec(Reader& rd, AnnoRecord& r) {
  std::memset(&r, 0, sizeof r);
  r.id = rd.i32();
  r.level = rd.i32();
  r.gap = rd.f32();
  r.symbol = rd.i32();
  r.npts = rd.i32();
  r.nskip = rd.i32();
  r.nchar = rd.i32();
  r.narrow = rd.i32();
  if (r.npts < 0 || r.npts > kAnnoMaxPoints || r.nskip < 0 || r.nskip > kAnnoMaxSkips || r.nchar < 0 ||
      r.nchar > kAnnoMaxChars || r.narrow < 0 || r.narrow > kAnnoMaxArrows)
    return false;
  for (int i = 0; i < kAnnoMaxSkips; i += 2) {
    const auto v = static_cast<std::uint32_t>(rd.i32());
    r.skip[i] = static_cast<std::int16_t>(v >> 16);
    r.skip[i + 1] = static_cast<std::int16_t>(v & 0xffff);
  }
  for (int i = 0; i < kAnnoMaxSkips; i += 2) {
    const auto v = static_cast<std::uint32_t>(rd.i32());
    r.ppw[i] = static_cast<std::int16_t>(v >> 16);
    r.ppw[i + 1] = static_cast<std::int16_t>(v & 0xffff);
  }
  r.height = rd.f64();
  r.offx = rd.f64();
  r.offy = rd.f64();
  std::memset(r.text, ' ', sizeof r.text);
  rd.bytes(r.text, static_cast<std::size_t>(r.nchar));
  for (int i = 0; i < 2 * r.narrow; ++i) r.arrows[i] = rd.coord();
  r.word = rd.i32();
  for (int i = 0; i < 2 * r.npts; ++i) r.pts[i] = rd.coord();
  return rd.done();
}

bool enc(const RxpRecord& r, Writer& w) {
  w.i32(r.region);
  w.i32(r.poly);
  return true;
}
bool dec(Reader& rd, RxpRecord& r) {
  r.region = rd.i32();
  r.poly = rd.i32();
  return rd.done();
}

// PAL payload: box (8-byte reals), the entry count, the entries. The
// payload is encoded in `buf`, which grows to the record's size at once.
std::string_view enc_pal(const double* box, const std::vector<std::int32_t>& e, std::string& buf) {
  const std::size_t size = 36 + 4 * e.size();
  if (buf.size() < size) buf.resize(size);
  Writer w(2, buf);
  for (int i = 0; i < 4; ++i) w.f64(box[i]);
  w.i32(static_cast<std::int32_t>(e.size() / 3));
  // The entries in one block of the payload.
  unsigned char* d = w.room(4 * e.size());
  for (std::int32_t v : e) {
    base::put_be32(d, v);
    d += 4;
  }
  return w.data();
}
bool dec_pal(const std::vector<char>& p, double* box, std::vector<std::int32_t>& e) {
  Reader rd(p, 2);
  for (int i = 0; i < 4; ++i) box[i] = rd.f64();
  const std::int32_t n = rd.i32();
  if (!rd.ok() || n < 0 || static_cast<std::size_t>(n) > (p.size() - 36) / 12) return false;
  // The entries lie within the payload: read as one block, and the record
  // sound when they end it.
  e.resize(static_cast<std::size_t>(n) * 3);
  const auto* u = reinterpret_cast<const unsigned char*>(p.data()) + 36;
  for (auto& v : e) {
    v = base::get_be32(u);
    u += 4;
  }
  return p.size() == 36 + 12 * static_cast<std::size_t>(n);
}

struct Channel {
  int cls = 0;
  int prec = 2;
  int access = 1;
  fs::path path;
  base::RecordFile file;
  std::int64_t cursor = 0;
  // The PAL record being written, kept until the next record starts.
  std::int64_t pal_recno = 0;
  double pal_box[4] = {};
  std::vector<std::int32_t> pal_entries;
  // The PAL record last read, for the blocks after its first.
  double last_box[4] = {};
  std::vector<std::int32_t> last_entries;
  // The payload last read and the one being written, kept for their memory.
  std::vector<char> payload_in;
  std::string payload_out;
};

std::map<int, std::unique_ptr<Channel>>& chans() {
  static std::map<int, std::unique_ptr<Channel>> m;
  return m;
}

Channel* chan(int unit, int cls) {
  auto it = chans().find(unit);
  if (it == chans().end() || (cls && it->second->cls != cls)) return nullptr;
  return it->second.get();
}

bool flush_pal(Channel& c) {
  if (c.pal_recno == 0) return true;
  const std::string_view p = enc_pal(c.pal_box, c.pal_entries, c.payload_out);
  const bool ok = c.file.write(c.pal_recno, {p.data(), p.size()});
  c.pal_recno = 0;
  c.pal_entries.clear();
  return ok;
}

bool valid_sub(std::string_view sub, bool may_be_empty) {
  if (sub.empty()) return may_be_empty;
  if (sub.size() > 32 || sub == "." || sub == "..") return false;
  for (char ch : sub)
    if (ch == '/' || ch == '\\' || ch == ' ' || static_cast<unsigned char>(ch) < 32) return false;
  return true;
}

// Whether a channel of this program has the feature file open for writing.
bool written_here(const fs::path& path) {
  return std::any_of(chans().begin(), chans().end(),
                     [&](const auto& e) { return e.second->access == 2 && e.second->path == path; });
}

int open_channel(int cls, const fs::path& cov, std::string_view sub, int access, bool create, int fcls = 0) {
  const int prec = coverage_precision(cov);
  if (prec < 0) return -1;
  if (!valid_sub(sub, cls != kRegionClass)) return -1;
  auto c = std::make_unique<Channel>();
  c->cls = fcls ? fcls : cls;
  c->prec = prec;
  c->path = feature_file(cov, cls, sub);
  const int type = file_type(cls);
  if (create) {
    if (!c->file.create(c->path, type, {prec, 0, 0, 0})) {
      report_file("feature file", c->file.error().empty() ? std::string("cannot create") : c->file.error(), c->path);
      return -1;
    }
  } else {
    std::error_code ec;
    if (!fs::exists(c->path, ec)) return -1;
    // A file that is there and cannot be read whole is damaged: whoever
    // reads it would go on without what it held.
    const auto damaged = [&](std::string_view why) {
      report_file("feature file", why, c->path);
      damage_found();
      return -2;
    };
    if (!c->file.open(c->path, access == 2 ? 2 : 1)) return damaged(c->file.error());
    if (c->file.type() != type || c->file.info()[0] != prec) return damaged("Wrong kind of file");
    // Read, the file ends where its index ends, unless this program is
    // writing it (its payloads then lie past the index until it commits).
    if (access != 2 && !c->file.whole() && !written_here(c->path))
      return damaged("Damaged file (its size is not the one its header gives)");
  }
  c->access = create || access == 2 ? 2 : 1;
  int u = 3001;
  while (chans().count(u)) ++u;
  chans().emplace(u, std::move(c));
  return u;
}

bool close_channel(int unit) {
  auto it = chans().find(unit);
  if (it == chans().end()) return true;
  // What was written reaches the file only here (the polygon record held
  // back, the buffered payloads, the index): a failure is reported with
  // its cause.
  const bool flushed = flush_pal(*it->second);
  const bool ok = it->second->file.close() && flushed;
  if (!ok) {
    const std::string& why = it->second->file.error();
    report_file("feature file", why.empty() ? std::string_view("cannot write") : std::string_view(why),
                it->second->path);
  }
  chans().erase(it);
  return ok;
}

template <class R>
int read_at(Channel& c, std::int64_t n, R& rec) {
  std::vector<char>& p = c.payload_in;
  const int st = c.file.read(n, p);
  if (st == 1 || st == -1 || st == -2) return -1;
  if (st != 0) {
    report_file("feature file", "Cannot read a record of", c.path);
    damage_found();
    return -3;
  }
  if constexpr (std::is_same_v<R, ArcRecord>) {
    if (dec_arc_exact(p, c.prec, rec)) return 0;
  }
  Reader rd(p, c.prec);
  if (!dec(rd, rec)) {
    MESINT(static_cast<int>(n));
    MESCHR(CFStr(c.path.string()));
    MESRTN("feature file");
    NONFTL("Record %1% of %2% is damaged");
    damage_found();
    return -3;
  }
  return 0;
}

template <class R>
void family_rd(int unit, int cls, int& n, R& rec, int& st) {
  Channel* c = chan(unit, cls);
  st = 1;
  if (!c) {
    st = -3;
    return;
  }
  flush_pal(*c);
  while (c->cursor < c->file.count()) {
    const std::int64_t k = ++c->cursor;
    const int r = read_at(*c, k, rec);
    if (r == 0) {
      n = static_cast<int>(k);
      st = 0;
      return;
    }
    if (r < -1) {
      st = r;
      return;
    }
  }
}

template <class R>
void family_rdr(int unit, int cls, int n, R& rec, int& st) {
  Channel* c = chan(unit, cls);
  if (!c) {
    st = -3;
    return;
  }
  flush_pal(*c);
  st = read_at(*c, n, rec);
  if (st == 0) c->cursor = n;
}

template <class R>
int family_wtr(int unit, int cls, std::int64_t n, const R& rec) {
  Channel* c = chan(unit, cls);
  if (!c) return -1;
  flush_pal(*c);
  Writer w(c->prec, c->payload_out);
  if (!enc(rec, w)) {
    MESCHR(CFStr(c->path.string()));
    MESRTN("feature file");
    NONFTL("A record over the limits was not written to %1%");
    return -1;
  }
  if (n <= 0) n = c->file.count() + 1;
  return c->file.write(n, {w.data().data(), w.data().size()}) ? static_cast<int>(n) : -1;
}

int family_count(int unit, int cls) {
  Channel* c = chan(unit, cls);
  if (!c) return 0;
  flush_pal(*c);
  return static_cast<int>(c->file.count());
}

void family_rew(int unit, int cls) {
  if (Channel* c = chan(unit, cls)) c->cursor = 0;
}

std::string cs(const char* s) { return s ? std::string(s) : std::string(); }
fs::path cp(CFStr c) { return fs::path(trim(c.view())); }

}  // namespace

}  // namespace feat

using namespace vm::feat;

// ---------------------------------------------------------------- the families

namespace feat {
namespace {

// The routines of one fixed-length family of feature files: records of type
// R in the file of feature class K.
template <class R, int K>
struct Family {
  static void OPN(int& unit, CFStr cov, const int& access, const int&, int& st) {
    unit = open_channel(K, cp(cov), "", access, false);
    st = unit > 0 ? 0 : -1;
  }
  static int opnC(const char* cov, int access, int) { return open_channel(K, fs::path(cs(cov)), "", access, false); }
  static void CRE(int& unit, CFStr cov, int& st) {
    unit = open_channel(K, cp(cov), "", 2, true);
    st = unit > 0 ? 0 : -1;
  }
  static int creC(const char* cov, int, int) { return open_channel(K, fs::path(cs(cov)), "", 2, true); }
  static void CLS(const int& unit) { close_channel(unit); }
  static int clsC(int unit) { return close_channel(unit) ? 0 : -1; }
  static void REC(const int& unit, int& count) { count = family_count(unit, K); }
  static int recC(int unit) { return family_count(unit, K); }
  static void RD(const int& unit, int& n, R& rec, int& st) { family_rd(unit, K, n, rec, st); }
  static int rdC(int unit, int* n, R* rec) {
    int k = 0, st = 0;
    family_rd(unit, K, k, *rec, st);
    if (n) *n = k;
    return st;
  }
  static void RDR(const int& unit, const int& n, R& rec, int& st) { family_rdr(unit, K, n, rec, st); }
  static int rdrC(int unit, int n, R* rec) {
    int st = 0;
    family_rdr(unit, K, n, *rec, st);
    return st;
  }
  static void WT(const int& unit, int& n, const R& rec) { n = family_wtr(unit, K, 0, rec); }
  static int wtC(int unit, int* n, const R* rec) {
    const int k = family_wtr(unit, K, 0, *rec);
    if (n) *n = k;
    return k > 0 ? 0 : -1;
  }
  static void WTR(const int& unit, const int& n, const R& rec, int& st) {
    st = n > 0 && family_wtr(unit, K, n, rec) == n ? 0 : -1;
  }
  static int wtrC(int unit, int n, const R* rec) { return n > 0 && family_wtr(unit, K, n, *rec) == n ? 0 : -1; }
  static void REW(const int& unit) { family_rew(unit, K); }
  static void rewC(int unit) { family_rew(unit, K); }
  static int EXI(CFStr cov) {
    std::error_code ec;
    return coverage_precision(cp(cov)) > 0 && fs::exists(feature_file(cp(cov), K, ""), ec) ? 1 : 0;
  }
  static int exiC(const char* cov) { return EXI(CFStr(cs(cov))); }
};

using ArcFamily = Family<ArcRecord, kArcClass>;
using LabFamily = Family<LabRecord, kPointClass>;
using CntFamily = Family<CntRecord, 9>;

}  // namespace
}  // namespace feat

void ARCOPN(int& unit, CFStr cov, const int& access, const int& kind, int& st) {
  feat::ArcFamily::OPN(unit, cov, access, kind, st);
}
int arcopnC(const char* cov, int access, int kind) { return feat::ArcFamily::opnC(cov, access, kind); }
void ARCCRE(int& unit, CFStr cov, int& st) { feat::ArcFamily::CRE(unit, cov, st); }
int arccreC(const char* cov, int a, int b) { return feat::ArcFamily::creC(cov, a, b); }
void ARCCLS(const int& unit) { feat::ArcFamily::CLS(unit); }
int arcclsC(int unit) { return feat::ArcFamily::clsC(unit); }
void ARCREC(const int& unit, int& count) { feat::ArcFamily::REC(unit, count); }
int arcrecC(int unit) { return feat::ArcFamily::recC(unit); }
void ARCRD(const int& unit, int& n, ArcRecord& rec, int& st) { feat::ArcFamily::RD(unit, n, rec, st); }
int arcrdC(int unit, int* n, ArcRecord* rec) { return feat::ArcFamily::rdC(unit, n, rec); }
void ARCRDR(const int& unit, const int& n, ArcRecord& rec, int& st) { feat::ArcFamily::RDR(unit, n, rec, st); }
int arcrdrC(int unit, int n, ArcRecord* rec) { return feat::ArcFamily::rdrC(unit, n, rec); }
void ARCWT(const int& unit, int& n, const ArcRecord& rec) { feat::ArcFamily::WT(unit, n, rec); }
int arcwtC(int unit, int* n, const ArcRecord* rec) { return feat::ArcFamily::wtC(unit, n, rec); }
void ARCWTR(const int& unit, const int& n, const ArcRecord& rec, int& st) { feat::ArcFamily::WTR(unit, n, rec, st); }
int arcwtrC(int unit, int n, const ArcRecord* rec) { return feat::ArcFamily::wtrC(unit, n, rec); }
void ARCREW(const int& unit) { feat::ArcFamily::REW(unit); }
void arcrewC(int unit) { feat::ArcFamily::rewC(unit); }
int ARCEXI(CFStr cov) { return feat::ArcFamily::EXI(cov); }
int arcexiC(const char* cov) { return feat::ArcFamily::exiC(cov); }

void LABOPN(int& unit, CFStr cov, const int& access, const int& kind, int& st) {
  feat::LabFamily::OPN(unit, cov, access, kind, st);
}
int labopnC(const char* cov, int access, int kind) { return feat::LabFamily::opnC(cov, access, kind); }
void LABCRE(int& unit, CFStr cov, int& st) { feat::LabFamily::CRE(unit, cov, st); }
int labcreC(const char* cov, int a, int b) { return feat::LabFamily::creC(cov, a, b); }
void LABCLS(const int& unit) { feat::LabFamily::CLS(unit); }
int labclsC(int unit) { return feat::LabFamily::clsC(unit); }
void LABREC(const int& unit, int& count) { feat::LabFamily::REC(unit, count); }
int labrecC(int unit) { return feat::LabFamily::recC(unit); }
void LABRD(const int& unit, int& n, LabRecord& rec, int& st) { feat::LabFamily::RD(unit, n, rec, st); }
int labrdC(int unit, int* n, LabRecord* rec) { return feat::LabFamily::rdC(unit, n, rec); }
void LABRDR(const int& unit, const int& n, LabRecord& rec, int& st) { feat::LabFamily::RDR(unit, n, rec, st); }
int labrdrC(int unit, int n, LabRecord* rec) { return feat::LabFamily::rdrC(unit, n, rec); }
void LABWT(const int& unit, int& n, const LabRecord& rec) { feat::LabFamily::WT(unit, n, rec); }
int labwtC(int unit, int* n, const LabRecord* rec) { return feat::LabFamily::wtC(unit, n, rec); }
void LABWTR(const int& unit, const int& n, const LabRecord& rec, int& st) { feat::LabFamily::WTR(unit, n, rec, st); }
int labwtrC(int unit, int n, const LabRecord* rec) { return feat::LabFamily::wtrC(unit, n, rec); }
void LABREW(const int& unit) { feat::LabFamily::REW(unit); }
void labrewC(int unit) { feat::LabFamily::rewC(unit); }
int LABEXI(CFStr cov) { return feat::LabFamily::EXI(cov); }
int labexiC(const char* cov) { return feat::LabFamily::exiC(cov); }

void CNTOPN(int& unit, CFStr cov, const int& access, const int& kind, int& st) {
  feat::CntFamily::OPN(unit, cov, access, kind, st);
}
int cntopnC(const char* cov, int access, int kind) { return feat::CntFamily::opnC(cov, access, kind); }
void CNTCRE(int& unit, CFStr cov, int& st) { feat::CntFamily::CRE(unit, cov, st); }
int cntcreC(const char* cov, int a, int b) { return feat::CntFamily::creC(cov, a, b); }
void CNTCLS(const int& unit) { feat::CntFamily::CLS(unit); }
int cntclsC(int unit) { return feat::CntFamily::clsC(unit); }
void CNTREC(const int& unit, int& count) { feat::CntFamily::REC(unit, count); }
int cntrecC(int unit) { return feat::CntFamily::recC(unit); }
void CNTRD(const int& unit, int& n, CntRecord& rec, int& st) { feat::CntFamily::RD(unit, n, rec, st); }
int cntrdC(int unit, int* n, CntRecord* rec) { return feat::CntFamily::rdC(unit, n, rec); }
void CNTRDR(const int& unit, const int& n, CntRecord& rec, int& st) { feat::CntFamily::RDR(unit, n, rec, st); }
int cntrdrC(int unit, int n, CntRecord* rec) { return feat::CntFamily::rdrC(unit, n, rec); }
void CNTWT(const int& unit, int& n, const CntRecord& rec) { feat::CntFamily::WT(unit, n, rec); }
int cntwtC(int unit, int* n, const CntRecord* rec) { return feat::CntFamily::wtC(unit, n, rec); }
void CNTWTR(const int& unit, const int& n, const CntRecord& rec, int& st) { feat::CntFamily::WTR(unit, n, rec, st); }
int cntwtrC(int unit, int n, const CntRecord* rec) { return feat::CntFamily::wtrC(unit, n, rec); }
void CNTREW(const int& unit) { feat::CntFamily::REW(unit); }
void cntrewC(int unit) { feat::CntFamily::rewC(unit); }
int CNTEXI(CFStr cov) { return feat::CntFamily::EXI(cov); }
int cntexiC(const char* cov) { return feat::CntFamily::exiC(cov); }

// ---- PAL: records of any length, exchanged in blocks of 10000 entries

namespace feat {
namespace {
int pal_write(int unit, std::int64_t n, const PalRecord& rec) {
  Channel* c = chan(unit, kPolyClass);
  if (!c || rec.n < 0 || rec.n > kPalBlock) return -1;
  flush_pal(*c);
  if (n <= 0) n = c->file.count() + 1;
  if (n > base::kMaxRecordNumber) return -1;
  c->pal_recno = n;
  std::memcpy(c->pal_box, rec.box, sizeof rec.box);
  c->pal_entries.assign(rec.e, rec.e + 3 * rec.n);
  // Reserve the number now so that counts and appends see the record.
  if (n > c->file.count()) {
    if (!c->file.write(n, {})) return -1;
  }
  return static_cast<int>(n);
}
int pal_read(int unit, std::int64_t n, PalRecord& rec, bool next, int& got) {
  Channel* c = chan(unit, kPolyClass);
  if (!c) return -3;
  flush_pal(*c);
  for (;;) {
    const std::int64_t k = next ? ++c->cursor : n;
    if (next && k > c->file.count()) return 1;
    std::vector<char>& p = c->payload_in;
    const int st = c->file.read(k, p);
    if (st == 1 || st == -1 || st == -2) {
      if (next) continue;
      return -1;
    }
    if (st != 0 || !dec_pal(p, c->last_box, c->last_entries)) {
      report_file("PALRD", "Damaged polygon record in", c->path);
      damage_found();
      return -3;
    }
    c->cursor = k;
    got = static_cast<int>(k);
    std::memcpy(rec.box, c->last_box, sizeof rec.box);
    rec.n = static_cast<std::int32_t>(c->last_entries.size() / 3);
    const std::size_t k3 = std::min<std::size_t>(c->last_entries.size(), 3 * kPalBlock);
    std::copy_n(c->last_entries.begin(), k3, rec.e);
    return 0;
  }
}
}  // namespace
}  // namespace feat

void PALOPN(int& unit, CFStr cov, const int& access, const int&, int& st) {
  unit = open_channel(kPolyClass, cp(cov), "", access, false);
  st = unit > 0 ? 0 : -1;
}
int palopnC(const char* cov, int access, int) { return open_channel(kPolyClass, fs::path(cs(cov)), "", access, false); }
void PALCRE(int& unit, CFStr cov, int& st) {
  unit = open_channel(kPolyClass, cp(cov), "", 2, true);
  st = unit > 0 ? 0 : -1;
}
int palcreC(const char* cov, int, int) { return open_channel(kPolyClass, fs::path(cs(cov)), "", 2, true); }
void PALCRE3(int& unit, CFStr cov, CFStr sub, int& st) {
  const std::string s = trim(sub.view());
  unit = s.empty() ? -1 : open_channel(kPolyClass, cp(cov), s, 2, true);
  st = unit > 0 ? 0 : -1;
}
void PALOPN3(int& unit, CFStr cov, CFStr sub, const int& access, int& st) {
  const std::string s = trim(sub.view());
  unit = s.empty() ? -1 : open_channel(kPolyClass, cp(cov), s, access, false);
  st = unit > 0 ? 0 : -1;
}
void PALCLS(const int& unit) { close_channel(unit); }
int palclsC(int unit) { return close_channel(unit) ? 0 : -1; }
void PALREC(const int& unit, int& count) { count = family_count(unit, kPolyClass); }
int palrecC(int unit) { return family_count(unit, kPolyClass); }
void PALRD(const int& unit, int& n, PalRecord& rec, int& st) { st = pal_read(unit, 0, rec, true, n); }
int palrdC(int unit, int* n, PalRecord* rec) {
  int k = 0;
  const int st = pal_read(unit, 0, *rec, true, k);
  if (n) *n = k;
  return st;
}
void PALRDR(const int& unit, const int& n, PalRecord& rec, int& st) {
  int k = 0;
  st = pal_read(unit, n, rec, false, k);
}
int palrdrC(int unit, int n, PalRecord* rec) {
  int k = 0;
  return pal_read(unit, n, *rec, false, k);
}
void PALRDM(const int& unit, const int& first, PalRecord& rec, int& st) {
  Channel* c = chan(unit, kPolyClass);
  if (!c) {
    st = -3;
    return;
  }
  const int total = static_cast<int>(c->last_entries.size() / 3);
  if (first < 1 || first > total) {
    st = -1;
    return;
  }
  std::memcpy(rec.box, c->last_box, sizeof rec.box);
  rec.n = total;
  const int k = std::min(kPalBlock, total - first + 1);
  std::copy_n(c->last_entries.begin() + 3 * (first - 1), 3 * k, rec.e);
  st = 0;
}
int palrdmC(int unit, int first, PalRecord* rec) {
  int st = 0;
  PALRDM(unit, first, *rec, st);
  return st;
}
void PALWT(const int& unit, int& n, const PalRecord& rec) { n = pal_write(unit, 0, rec); }
int palwtC(int unit, int* n, const PalRecord* rec) {
  const int k = pal_write(unit, 0, *rec);
  if (n) *n = k;
  return k > 0 ? 0 : -1;
}
void PALWTR(const int& unit, const int& n, const PalRecord& rec, int& st) {
  st = n > 0 && pal_write(unit, n, rec) == n ? 0 : -1;
}
int palwtrC(int unit, int n, const PalRecord* rec) { return n > 0 && pal_write(unit, n, *rec) == n ? 0 : -1; }
void PALWTM(const int& unit, const PalRecord& rec, int& st) {
  Channel* c = chan(unit, kPolyClass);
  st = -1;
  if (!c || c->pal_recno == 0) return;
  // The count is the running total up to the end of this block.
  const std::int64_t have = static_cast<std::int64_t>(c->pal_entries.size() / 3);
  const std::int64_t more = std::int64_t{rec.n} - have;
  if (more < 0 || more > kPalBlock || have + more > base::kMaxRecordNumber) return;
  c->pal_entries.insert(c->pal_entries.end(), rec.e, rec.e + 3 * more);
  st = 0;
}
int palwtmC(int unit, const PalRecord* rec) {
  int st = 0;
  PALWTM(unit, *rec, st);
  return st;
}
void PALREW(const int& unit) { family_rew(unit, kPolyClass); }
void palrewC(int unit) { family_rew(unit, kPolyClass); }
int PALEXI(CFStr cov) {
  std::error_code ec;
  return coverage_precision(cp(cov)) > 0 && fs::exists(feature_file(cp(cov), kPolyClass, ""), ec) ? 1 : 0;
}
int palexiC(const char* cov) { return PALEXI(CFStr(cs(cov))); }
void PALDEL(CFStr cov, const int& code, int& st) {
  std::error_code ec;
  fs::remove(feature_file(cp(cov), kPolyClass, ""), ec);
  if (code == 2) {
    int k = 0;
    MERERS(CFStr(attribute_table_name(cp(cov), 3, "")), CFStr(coverage_workspace(cp(cov)).string()), CFStr("VOK"), k);
  }
  st = ec ? -1 : 0;
}
void CNTDEL(CFStr cov, int& st) {
  std::error_code ec;
  fs::remove(feature_file(cp(cov), 9, ""), ec);
  st = ec ? -1 : 0;
}

// ---- RXP

void RXPOPN(int& unit, CFStr cov, CFStr sub, const int& access, const int&, int& st) {
  unit = open_channel(kRegionClass, cp(cov), trim(sub.view()), access, false);
  st = unit > 0 ? 0 : -1;
}
int rxpopnC(const char* cov, const char* sub, int access, int) {
  return open_channel(kRegionClass, fs::path(cs(cov)), cs(sub), access, false);
}
void RXPCRE(int& unit, CFStr cov, CFStr sub, int& st) {
  unit = open_channel(kRegionClass, cp(cov), trim(sub.view()), 2, true);
  st = unit > 0 ? 0 : -1;
}
int rxpcreC(const char* cov, const char* sub) {
  return open_channel(kRegionClass, fs::path(cs(cov)), cs(sub), 2, true);
}
void RXPCLS(const int& unit) { close_channel(unit); }
int rxpclsC(int unit) { return close_channel(unit) ? 0 : -1; }
int rxprecC(int unit) { return family_count(unit, kRegionClass); }
void RXPRD(const int& unit, int& n, RxpRecord& rec, int& st) { family_rd(unit, kRegionClass, n, rec, st); }
int rxprdC(int unit, int* region, int* poly) {
  RxpRecord r{};
  int n = 0, st = 0;
  family_rd(unit, kRegionClass, n, r, st);
  if (region) *region = r.region;
  if (poly) *poly = r.poly;
  return st;
}
void RXPRDR(const int& unit, const int& n, RxpRecord& rec, int& st) { family_rdr(unit, kRegionClass, n, rec, st); }
void RXPWT(const int& unit, int& n, const RxpRecord& rec) { n = family_wtr(unit, kRegionClass, 0, rec); }
int rxpwtC(int unit, int region, int poly) {
  return family_wtr(unit, kRegionClass, 0, RxpRecord{region, poly}) > 0 ? 0 : -1;
}
void RXPDEL(CFStr cov, CFStr sub, int& st) {
  std::error_code ec;
  st = fs::remove(feature_file(cp(cov), kRegionClass, trim(sub.view())), ec) ? 0 : -1;
}

// ---- annotation

void ANNOPN(int& unit, CFStr cov, CFStr sub, const int& access, const int&, int& st) {
  unit = open_channel(kAnnoClass, cp(cov), trim(sub.view()), access, false);
  st = unit > 0 ? 0 : -1;
}
int annopnC(const char* cov, const char* sub, int access, int) {
  return open_channel(kAnnoClass, fs::path(cs(cov)), cs(sub), access, false);
}
void ANNCRE(int& unit, CFStr cov, CFStr sub, int& st) {
  unit = open_channel(kAnnoClass, cp(cov), trim(sub.view()), 2, true);
  st = unit > 0 ? 0 : -1;
}
int anncreC(const char* cov, const char* sub, int, int) {
  return open_channel(kAnnoClass, fs::path(cs(cov)), cs(sub), 2, true);
}
void ANNCLS(const int& unit) { close_channel(unit); }
int annclsC(int unit) { return close_channel(unit) ? 0 : -1; }
void ANNREC(const int& unit, int& count) { count = family_count(unit, kAnnoClass); }
int annrecC(int unit) { return family_count(unit, kAnnoClass); }
void ANNRD(const int& unit, int& n, AnnoRecord& rec, int& st) { family_rd(unit, kAnnoClass, n, rec, st); }
int annrdC(int unit, int* n, AnnoRecord* rec) {
  int k = 0, st = 0;
  family_rd(unit, kAnnoClass, k, *rec, st);
  if (n) *n = k;
  return st;
}
void ANNRDR(const int& unit, const int& n, AnnoRecord& rec, int& st) { family_rdr(unit, kAnnoClass, n, rec, st); }
int annrdrC(int unit, int n, AnnoRecord* rec) {
  int st = 0;
  family_rdr(unit, kAnnoClass, n, *rec, st);
  return st;
}
void ANNWT(const int& unit, int& n, const AnnoRecord& rec) { n = family_wtr(unit, kAnnoClass, 0, rec); }
int annwtC(int unit, int* n, const AnnoRecord* rec) {
  const int k = family_wtr(unit, kAnnoClass, 0, *rec);
  if (n) *n = k;
  return k > 0 ? 0 : -1;
}
void ANNWTR(const int& unit, const int& n, const AnnoRecord& rec, int& st) {
  st = n > 0 && family_wtr(unit, kAnnoClass, n, rec) == n ? 0 : -1;
}
int annwtrC(int unit, int n, const AnnoRecord* rec) {
  return n > 0 && family_wtr(unit, kAnnoClass, n, *rec) == n ? 0 : -1;
}
void ANNREW(const int& unit) { family_rew(unit, kAnnoClass); }
void annrewC(int unit) { family_rew(unit, kAnnoClass); }
int ANNEXI(CFStr cov, CFStr sub) {
  std::error_code ec;
  const std::string s = trim(sub.view());
  return coverage_precision(cp(cov)) > 0 && valid_sub(s, true) && fs::exists(feature_file(cp(cov), kAnnoClass, s), ec)
             ? 1
             : 0;
}
int annexiC(const char* cov, const char* sub) { return ANNEXI(CFStr(cs(cov)), CFStr(cs(sub))); }

// ---- tics: the records of COV.TIC (IDTIC, XTIC, YTIC)

namespace feat {
namespace {
struct TicChannel {
  base::IndexedFile file;
  int width = 8;
  fs::path path;
};
std::map<int, std::unique_ptr<TicChannel>>& tics() {
  static std::map<int, std::unique_ptr<TicChannel>> m;
  return m;
}
}  // namespace
}  // namespace feat

int ticopnC(const char* cov_c, int access, int) {
  const fs::path cov(cs(cov_c));
  const int prec = coverage_precision(cov);
  if (prec < 0) return -1;
  auto t = std::make_unique<TicChannel>();
  t->width = prec == 2 ? 8 : 4;
  t->path = attribute_data_file(cov, 5, "");
  if (!t->file.open(t->path, 4 + 2 * t->width, access == 2 ? 2 : 1)) return -1;
  std::error_code ec;
  if (fs::file_size(t->path, ec) % static_cast<std::uintmax_t>(4 + 2 * t->width) != 0) {
    report_file("ticopnC", "Tic file size does not match its records", t->path);
    damage_found();
    return -2;
  }
  int u = 4001;
  while (tics().count(u)) ++u;
  tics().emplace(u, std::move(t));
  return u;
}
int ticwtC(int ch, int* n, const TicRecord* rec) {
  auto it = tics().find(ch);
  if (it == tics().end() || !rec) return -1;
  TicChannel& t = *it->second;
  unsigned char b[20];
  base::put_be32(b, rec->id);
  if (t.width == 8) {
    base::put_bef64(b + 4, rec->x);
    base::put_bef64(b + 12, rec->y);
  } else {
    base::put_bef32(b + 4, static_cast<float>(rec->x));
    base::put_bef32(b + 8, static_cast<float>(rec->y));
  }
  const std::int64_t k = (n && *n > 0) ? *n : t.file.count() + 1;
  if (const int st = t.file.write(k, {reinterpret_cast<char*>(b), static_cast<std::size_t>(4 + 2 * t.width)});
      st != 0) {
    if (st == -2 && !t.file.error().empty()) report_file("tic file", t.file.error(), t.path);
    return -1;
  }
  if (n) *n = static_cast<int>(k);
  return 0;
}
int ticrdrC(int ch, int n, TicRecord* rec) {
  auto it = tics().find(ch);
  if (it == tics().end() || !rec) return -3;
  TicChannel& t = *it->second;
  unsigned char b[20];
  const int st = t.file.read(n, {reinterpret_cast<char*>(b), static_cast<std::size_t>(4 + 2 * t.width)});
  if (st != 0) return st;
  rec->id = base::get_be32(b);
  rec->x = t.width == 8 ? base::get_bef64(b + 4) : base::get_bef32(b + 4);
  rec->y = t.width == 8 ? base::get_bef64(b + 12) : base::get_bef32(b + 8);
  return 0;
}
int TICREC(const int& ch) {
  auto it = tics().find(ch);
  return it == tics().end() ? 0 : static_cast<int>(it->second->file.count());
}
void TICCLS(const int& ch) { tics().erase(ch); }
void ticclsC(int ch) { tics().erase(ch); }

// ---- sections: records of the section table of a route subclass

namespace feat {
namespace {
struct SecChannel {
  int ch = 0;
  int def[8][4] = {};
};
std::map<int, SecChannel>& secs() {
  static std::map<int, SecChannel> m;
  return m;
}
constexpr const char* kSecItems[6] = {"ROUTELINK#", "ARCLINK#", "F-MEAS", "T-MEAS", "F-POS", "T-POS"};
}  // namespace
}  // namespace feat

void SECOPN2(int& unit, CFStr cov, CFStr sub, const int& access, int& st) {
  int ch = 0, n = 0, L = 0;
  unit = 0;
  st = -1;
  MEROAT(cov, 7, sub, access, ch, n, L);
  if (ch <= 0) return;
  SecChannel s;
  s.ch = ch;
  int ans = 0;
  for (int i = 0; i < 6; ++i) {
    MEREXI(ch, CFStr(std::string_view(kSecItems[i])), s.def[i], ans);
    if (ans == 0) {
      MERCLS(ch);
      return;
    }
  }
  const std::string stem = upper(trim(sub.view()));
  MEREXI(ch, CFStr(stem + "#"), s.def[6], ans);
  if (ans == 0) s.def[6][0] = 0;
  MEREXI(ch, CFStr(stem + "-ID"), s.def[7], ans);
  if (ans == 0) s.def[7][0] = 0;
  int u = 5001;
  while (secs().count(u)) ++u;
  secs().emplace(u, s);
  unit = u;
  st = 0;
}
void SECRDR2(const int& unit, const int& n, SectionRecord& rec, int& st) {
  auto it = secs().find(unit);
  st = -3;
  if (it == secs().end()) return;
  const SecChannel& s = it->second;
  std::vector<char> buf(static_cast<std::size_t>(std::max(table_reclen(s.ch), 1)));
  MERGET(s.ch, n, buf.data(), st);
  if (st != 0) return;
  double v[8] = {};
  std::string t;
  for (int i = 0; i < 8; ++i)
    if (s.def[i][0] > 0)
      decode_value(buf.data(), table_reclen(s.ch), s.def[i][0], s.def[i][1], s.def[i][2], s.def[i][3], v[i], t);
  rec.routelink = static_cast<std::int32_t>(v[0]);
  rec.arclink = static_cast<std::int32_t>(v[1]);
  rec.fmeas = v[2];
  rec.tmeas = v[3];
  rec.fpos = v[4];
  rec.tpos = v[5];
  rec.num = static_cast<std::int32_t>(v[6]);
  rec.id = static_cast<std::int32_t>(v[7]);
}
void SECWTR2(const int& unit, const int& n, const SectionRecord& rec, int& st) {
  auto it = secs().find(unit);
  st = -3;
  if (it == secs().end()) return;
  const SecChannel& s = it->second;
  const int L = table_reclen(s.ch);
  std::vector<char> buf(static_cast<std::size_t>(std::max(L, 1)));
  MERIBF(s.ch, buf.data(), L);
  const double v[8] = {double(rec.routelink), double(rec.arclink), rec.fmeas, rec.tmeas, rec.fpos, rec.tpos,
                       double(rec.num),       double(rec.id)};
  for (int i = 0; i < 8; ++i)
    if (s.def[i][0] > 0) encode_value(buf.data(), L, s.def[i][0], s.def[i][1], s.def[i][2], s.def[i][3], v[i], "");
  MERPUT(s.ch, n, buf.data(), st);
}
int SECREC2(const int& unit) {
  auto it = secs().find(unit);
  return it == secs().end() ? 0 : table_count(it->second.ch);
}
void SECCLS2(const int& unit) {
  auto it = secs().find(unit);
  if (it == secs().end()) return;
  MERCLS(it->second.ch);
  secs().erase(it);
}

}  // namespace vm

// ---------------------------------------------------------------- copies

namespace vm {
namespace feat {
namespace {
// Whether a payload read is written again as it is: it is what decoding it
// and encoding it again (at the same precision) would write, byte for byte.
// Any other payload takes the decoding, with its reports.
bool copied_as_is(const ArcRecord*, const std::vector<char>& p, int prec) {
  if (p.size() < 24) return false;
  const auto* u = reinterpret_cast<const unsigned char*>(p.data());
  const std::int32_t n = base::get_be32(u + 20);
  const std::size_t cs = prec == 2 ? 8 : 4;
  if (n < 1 || n > kArcMaxVertices || p.size() != 24 + 2 * static_cast<std::size_t>(n) * cs) return false;
  if (cs == 8) return true;
  // A single-precision coordinate goes through a double: a signalling NaN
  // comes back quiet.
  for (std::size_t at = 24; at < p.size(); at += 4) {
    const auto w = static_cast<std::uint32_t>(base::get_be32(u + at));
    if ((w & 0x7f800000u) == 0x7f800000u && (w & 0x007fffffu) != 0 && (w & 0x00400000u) == 0) return false;
  }
  return true;
}
bool copied_as_is(const RxpRecord*, const std::vector<char>& p, int) { return p.size() == 8; }

// Copies the records of one feature file to a new one under the same
// numbers. A record whose payload is written as it is, is not decoded.
template <class R>
int copy_records(int cls, const fs::path& from, std::string_view fsub, const fs::path& to, std::string_view tsub) {
  const int in = open_channel(cls, from, fsub, 1, false);
  if (in <= 0) return -1;
  const int out = open_channel(cls, to, tsub, 2, true);
  if (out <= 0) {
    close_channel(in);
    return -1;
  }
  auto rec = std::make_unique<R>();
  int result = 0;
  Channel* src = chan(in, cls);
  Channel* dst = chan(out, cls);
  const bool same_precision = src->prec == dst->prec;
  std::vector<char>& p = src->payload_in;
  for (std::int64_t k = 1; k <= src->file.count(); ++k) {
    const int n = static_cast<int>(k);
    if (same_precision && src->file.read(k, p) == 0 && copied_as_is(rec.get(), p, src->prec)) {
      if (!dst->file.write(k, {p.data(), p.size()})) result = -1;
      continue;
    }
    const int st = read_at(*src, k, *rec);
    if (st == -1) continue;
    if (st < 0) {
      result = -1;
      break;
    }
    if (family_wtr(out, cls, n, *rec) != n) result = -1;
  }
  close_channel(in);
  if (!close_channel(out)) result = -1;
  return result;
}

int copy_pal(const fs::path& from, std::string_view fsub, const fs::path& to, std::string_view tsub) {
  const int in = open_channel(kPolyClass, from, fsub, 1, false);
  if (in <= 0) return -1;
  const int out = open_channel(kPolyClass, to, tsub, 2, true);
  if (out <= 0) {
    close_channel(in);
    return -1;
  }
  int result = 0;
  Channel* src = chan(in, kPolyClass);
  Channel* dst = chan(out, kPolyClass);
  // The payloads as they are, the whole record at once however many
  // blocks it holds: decoding a sound one and encoding it again gives the
  // same bytes.
  std::vector<char>& p = src->payload_in;
  for (std::int64_t k = 1; k <= src->file.count(); ++k) {
    const int st = src->file.read(k, p);
    if (st == 1 || st == -1 || st == -2) continue;
    const auto* u = reinterpret_cast<const unsigned char*>(p.data());
    if (st != 0 || p.size() < 36 || base::get_be32(u + 32) < 0 ||
        p.size() != 36 + 12 * static_cast<std::size_t>(base::get_be32(u + 32))) {
      report_file("PALRD", "Damaged polygon record in", src->path);
      result = -1;
      break;
    }
    if (!dst->file.write(k, {p.data(), p.size()})) result = -1;
  }
  close_channel(in);
  if (!close_channel(out)) result = -1;
  return result;
}
}  // namespace
}  // namespace feat

int arccpyC(const char* from, const char* to) {
  return copy_records<ArcRecord>(kArcClass, fs::path(cs(from)), "", fs::path(cs(to)), "");
}
int palcpyC(const char* from, const char* to, const char*) {
  return copy_pal(fs::path(cs(from)), "", fs::path(cs(to)), "");
}
int palcpy2C(const char* from, const char* to, const char* sub) {
  const std::string s = cs(sub);
  return s.empty() ? -1 : copy_pal(fs::path(cs(from)), s, fs::path(cs(to)), s);
}
int rxpcpyC(const char* from, const char* to, const char* sub) {
  const std::string s = cs(sub);
  return copy_records<RxpRecord>(kRegionClass, fs::path(cs(from)), s, fs::path(cs(to)), s);
}

}  // namespace vm
