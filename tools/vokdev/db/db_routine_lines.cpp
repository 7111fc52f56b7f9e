#include "db_routine_lines.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../voklib/db/src/dbms_sqltext.hpp"
#include "db_line_aids.hpp"
#include "vmbase/hashtab.hpp"
#include "vmbase/scratch.hpp"
#include "vmipc/csa_ipc.hpp"
#include "vmipc/csa_layout.hpp"
#include "voklib/dbms_client.hpp"
#include "voklib/dbms_cursors.hpp"
#include "voklib/dbms_statements.hpp"

namespace vokdev::db {
namespace {

using vok::CsaReply;
using vok::DbmsItemDef;

// The inputs of a line after its name.
class Args {
 public:
  explicit Args(const std::vector<std::string>& w) : w_(w) {}
  std::size_t size() const { return w_.size() - 1; }
  const std::string& text(std::size_t k) const { return w_.at(k + 1); }
  int integer(std::size_t k) const {
    int v = 0;
    if (!to_int(text(k), v)) throw std::invalid_argument("a whole number was expected: " + text(k));
    return v;
  }
  double number(std::size_t k) const {
    char* end = nullptr;
    const double v = std::strtod(text(k).c_str(), &end);
    if (text(k).empty() || *end != '\0') throw std::invalid_argument("a number was expected: " + text(k));
    return v;
  }
  // A cursor or table channel (0-9), a server channel (0-4).
  int cursor(std::size_t k) const { return in(integer(k), 0, 9, "a cursor of 0 to 9"); }
  int server(std::size_t k) const { return in(integer(k), 0, 4, "a server channel of 0 to 4"); }

 private:
  static int in(int v, int lo, int hi, const char* what) {
    if (v < lo || v > hi) throw std::invalid_argument(std::string(what) + " was expected");
    return v;
  }
  const std::vector<std::string>& w_;
};

// An answer: the outputs, then the reports made during the call.
class Out {
 public:
  Out& n(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    add(b);
    return *this;
  }
  Out& t(std::string s) {
    s = rtrim(s);
    for (std::size_t i = 0; (i = s.find('\n', i)) != std::string::npos;) s.replace(i, 1, "\\n");
    add('"' + s + '"');
    return *this;
  }
  Out& reply(const CsaReply& r) { return n(r.status).t(r.text); }
  std::string line;

 private:
  void add(const std::string& s) { line += (line.empty() ? "" : " ") + s; }
};

using Fn = void (*)(const Args&, Out&);
struct Routine {
  std::size_t inputs;  // exactly this many inputs (the connect texts: at least)
  Fn fn;
  bool at_least = false;
};

std::string field(const std::string& s, std::size_t n) { return vm::padded(s, static_cast<int>(n)); }

// "\n" in an input text stands for a line end.
std::string unescaped(std::string s) {
  for (std::size_t i = 0; (i = s.find("\\n", i)) != std::string::npos; ++i) s.replace(i, 2, "\n");
  return s;
}

vok::CsaConnectRequest request_of(const Args& a, std::size_t k) {
  vok::CsaConnectRequest r;
  std::snprintf(r.name, sizeof r.name, "%s", a.text(k).c_str());
  std::snprintf(r.program, sizeof r.program, "%s", a.text(k + 1).c_str());
  // the argument texts, each ended by a line end ("\n" in the script)
  std::snprintf(r.args, sizeof r.args, "%s", unescaped(a.text(k + 2)).c_str());
  return r;
}

// An item definition given as its item type, width and decimals.
DbmsItemDef item_of(const Args& a, std::size_t k) {
  DbmsItemDef d;
  d.item_type = a.integer(k);
  d.width = a.integer(k + 1);
  d.decimals = a.integer(k + 2);
  return d;
}
void out_item(Out& o, const DbmsItemDef& d) { o.n(d.column).n(d.width).n(d.item_type).n(d.decimals).n(d.output_width); }

// The segment primitives' objects of a script.
struct Primitives {
  std::map<int, csa::SemSetPtr> sets;
  std::map<int, int> set_counts;
  std::map<int, csa::Shm> shms;
  std::map<int, void*> views;
  std::set<int> ids;  // owner ids whose objects the script made
  int next = 1;
};
Primitives& P() {
  static Primitives p;
  return p;
}
csa::SemSet& set_of(const Args& a, std::size_t k) {
  const auto it = P().sets.find(a.integer(k));
  if (it == P().sets.end() || !it->second) throw std::invalid_argument("no such semaphore set");
  return *it->second;
}
int sem_index(const Args& a, std::size_t set, std::size_t k) {
  const int i = a.integer(k);
  if (i < 0 || i >= P().set_counts[a.integer(set)]) throw std::invalid_argument("no such semaphore in the set");
  return i;
}
// An owner id of the script's own objects: never this program's segment's
// (its own process id, or its parent's for a sub-program).
int object_id(const Args& a, std::size_t k) {
  const int id = a.integer(k);
  if (id <= 0) throw std::invalid_argument("a positive owner id was expected");
  if (id == static_cast<int>(::getpid()) || id == static_cast<int>(::getppid()))
    throw std::invalid_argument("the owner id of the client's own segment");
  return id;
}

// A program of this installation: a file in the directory of this program.
bool installed(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return false;
  const std::filesystem::path p = std::filesystem::canonical(path, ec);
  return !ec && std::filesystem::is_regular_file(p, ec) && p.parent_path() == self.parent_path();
}

// A text buffer of the client's text routines: the text and room to grow.
std::vector<char> buffer_of(const std::string& s, std::size_t room = 1024) {
  std::vector<char> b(s.size() + room + 1, '\0');
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}

// The caller's key set of dbi_relbuildC: "-" for none, else number keys
// separated by commas, put into a hash table.
int keyset_of(const std::string& keys) {
  if (keys == "-") return 0;
  std::vector<double> v;
  std::size_t b = 0;
  for (;;) {
    const std::size_t e = keys.find(',', b);
    const std::string k = keys.substr(b, e == std::string::npos ? std::string::npos : e - b);
    char* end = nullptr;
    v.push_back(std::strtod(k.c_str(), &end));
    if (k.empty() || *end) throw std::invalid_argument("number keys separated by commas were expected");
    if (e == std::string::npos) break;
    b = e + 1;
  }
  const std::string file = vm::base::scratch_file();
  const int h = file.empty() ? -1 : vm::htopen(file, 8, 8, static_cast<int>(v.size()), 1);
  for (double d : v)
    if (h > 0) vm::htsearch(h, &d, 0);
  return h;
}

void routines_from_csainit(std::map<std::string, Routine>& into) {
  // clang-format off
  into.insert({
      // the client/server channel
      {"CsaInit", {0, [](const Args&, Out& o) { vok::CsaInit(); o.n(0); }}},
      {"CsaIsOwner", {0, [](const Args&, Out& o) { o.n(vok::CsaIsOwner() ? 1 : 0); }}},
      {"CsaAttachParent", {1, [](const Args& a, Out& o) { vok::CsaAttachParent(vm::CFStr(a.text(0))); o.n(0); }}},
      {"CsaConnect", {0, [](const Args&, Out& o) { o.reply(vok::CsaConnect()); }}},
      {"CsaShmAttach", {0, [](const Args&, Out& o) { o.n(vok::CsaShmAttach()); }}},
      // database name, server program, argument text
      {"CsaServerConnect", {3, [](const Args& a, Out& o) {
         vok::CsaConnectRequest r = request_of(a, 0);
         o.reply(vok::CsaServerConnect(r));
       }}},
      // the program path must be one of this installation's programs (in
      // this program's own directory), as a connect allows
      {"CsaStartServer", {4, [](const Args& a, Out& o) {
         vok::CsaConnectRequest r = request_of(a, 0);
         if (!installed(a.text(3))) return void(o.n(-1).t("Server path name <" + a.text(3) + "> is no installed program"));
         o.reply(vok::CsaStartServer(r, a.text(3)));
       }}},
      // the sub-program's half: the owner would wait for itself
      {"CsaRequestConnect", {3, [](const Args& a, Out& o) {
         if (vok::CsaIsOwner()) return void(o.n(-1).t("The owner of the segment starts its servers itself"));
         o.reply(vok::CsaRequestConnect(request_of(a, 0)));
       }}},
      {"CsaStopServer", {1, [](const Args& a, Out& o) { o.reply(vok::CsaStopServer(a.server(0))); }}},
      {"CsaFindServer", {1, [](const Args& a, Out& o) {
         char name[32] = {};
         std::snprintf(name, sizeof name, "%s", a.text(0).c_str());
         o.n(vok::CsaFindServer(name));
       }}},
      {"CsaListServers", {0, [](const Args&, Out& o) { o.reply(vok::CsaListServers()); }}},
      {"CsaServerDescribe", {1, [](const Args& a, Out& o) { o.reply(vok::CsaServerDescribe(a.integer(0))); }}},
      {"CsaCall", {2, [](const Args& a, Out& o) { o.reply(vok::CsaCall(a.server(0), a.integer(1))); }}},
      {"CsaCheckServer", {1, [](const Args& a, Out& o) { o.reply(vok::CsaCheckServer(a.server(0))); }}},
      // event number, the handler by its name ("CsaConnectEvent", or "none")
      {"CsaEventHandle", {2, [](const Args& a, Out& o) {
         const std::string h = a.text(1);
         if (h != "CsaConnectEvent" && h != "none") throw std::invalid_argument("a handler is CsaConnectEvent or none");
         vok::CsaEventHandle(a.integer(0), h == "none" ? nullptr : &vok::CsaConnectEvent);
         o.n(0);
       }}},
      // the handler of event 0 run at once on the segment's connect request
      {"CsaConnectEvent", {0, [](const Args&, Out& o) { o.reply(vok::CsaConnectEvent()); }}},
      {"CsaCheckForCallback", {0, [](const Args&, Out& o) { vok::CsaCheckForCallback(); o.n(0); }}},
      {"CsaDisconnectAll", {0, [](const Args&, Out& o) { vok::CsaDisconnectAll(); o.n(0); }}},
      // segment primitives: sets, segments and views by the script's numbers
      {"SemCreateSet", {2, [](const Args& a, Out& o) {
         const int id = object_id(a, 0), count = a.integer(1);
         if (count < 1 || count > csa::kSemaphores) throw std::invalid_argument("a count of 1 to 7 was expected");
         csa::SemSetPtr s = csa::SemCreateSet(id, count);
         if (!s) return void(o.n(0));
         P().ids.insert(id);
         const int n = P().next++;
         P().set_counts[n] = count;
         P().sets.emplace(n, std::move(s));
         o.n(n);
       }}},
      {"SemOpenSet", {2, [](const Args& a, Out& o) {
         const int id = object_id(a, 0), count = a.integer(1);
         if (count < 1 || count > csa::kSemaphores) throw std::invalid_argument("a count of 1 to 7 was expected");
         csa::SemSetPtr s = csa::SemOpenSet(id, count);
         if (!s) return void(o.n(0));
         const int n = P().next++;
         P().set_counts[n] = count;
         P().sets.emplace(n, std::move(s));
         o.n(n);
       }}},
      {"SemCloseSet", {1, [](const Args& a, Out& o) {
         set_of(a, 0);
         o.n(csa::SemCloseSet(P().sets.at(a.integer(0))));
         P().sets.erase(a.integer(0));
       }}},
      // a set, a semaphore and seconds (-1 without limit, 0 only polls)
      {"SemWait", {3, [](const Args& a, Out& o) {
         csa::SemSet& s = set_of(a, 0);
         o.n(csa::SemWait(s, sem_index(a, 0, 1), a.integer(2)));
       }}},
      {"SemRelease", {2, [](const Args& a, Out& o) {
         csa::SemSet& s = set_of(a, 0);
         o.n(csa::SemRelease(s, sem_index(a, 0, 1)));
       }}},
      {"ShmCreate", {2, [](const Args& a, Out& o) {
         const int id = object_id(a, 0), size = a.integer(1);
         if (size < 1 || size > (1 << 24)) throw std::invalid_argument("a size of 1 to 16777216 was expected");
         const csa::Shm m = csa::ShmCreate(id, size);
         if (m.fd < 0) return void(o.n(0));
         P().ids.insert(id);
         const int n = P().next++;
         P().shms[n] = m;
         o.n(n);
       }}},
      {"ShmExists", {1, [](const Args& a, Out& o) { o.n(csa::ShmExists(object_id(a, 0))); }}},
      {"ShmOpen", {1, [](const Args& a, Out& o) {
         const csa::Shm m = csa::ShmOpen(object_id(a, 0));
         if (m.fd < 0) return void(o.n(0));
         const int n = P().next++;
         P().shms[n] = m;
         o.n(n);
       }}},
      {"ShmMapView", {1, [](const Args& a, Out& o) {
         const auto it = P().shms.find(a.integer(0));
         if (it == P().shms.end()) throw std::invalid_argument("no such segment");
         void* v = csa::ShmMapView(it->second);
         if (!v) return void(o.n(0));
         const int n = P().next++;
         P().views[n] = v;
         o.n(n);
       }}},
      {"ShmUnmapView", {1, [](const Args& a, Out& o) {
         const auto it = P().views.find(a.integer(0));
         if (it == P().views.end()) throw std::invalid_argument("no such view");
         o.n(csa::ShmUnmapView(it->second));
         P().views.erase(it);
       }}},
      {"ShmClose", {1, [](const Args& a, Out& o) {
         const auto it = P().shms.find(a.integer(0));
         if (it == P().shms.end()) throw std::invalid_argument("no such segment");
         o.n(csa::ShmClose(it->second));
         P().shms.erase(it);
       }}},

      // entries, connections and transactions (those that give no status
      // answer 0, or -1 when they reported a failure)
      {"dbi_initC", {0, [](const Args&, Out& o) { vok::dbi_initC(); o.n(0); }}},
      {"dbi_endC", {0, [](const Args&, Out& o) { vok::dbi_endC(); o.n(0); }}},
      // the texts (database name, server program, its arguments), then their
      // count; the status
      {"dbi_connectC", {2, [](const Args& a, Out& o) {
         const int count = a.integer(a.size() - 1);
         if (count < 0 || static_cast<std::size_t>(count) > a.size() - 1)
           throw std::invalid_argument("fewer texts than their count");
         std::string texts;
         for (int k = 0; k < count; ++k) texts += field(a.text(static_cast<std::size_t>(k)), vok::kConnectTextWidth);
         int st = 0;
         vok::dbi_connectC(texts.data(), count, st);
         o.n(st);
       }, true}},
      {"dbi_disconnectC", {1, [](const Args& a, Out&) { vok::dbi_disconnectC(vm::CFStr(a.text(0))); }}},
      {"dbi_commitallC", {0, [](const Args&, Out&) { vok::dbi_commitallC(); }}},
      {"dbi_rollbackallC", {0, [](const Args&, Out&) { vok::dbi_rollbackallC(); }}},
      // the status, then the result
      {"dbi_rollbackC", {1, [](const Args& a, Out& o) {
         int st = 0;
         const int r = vok::dbi_rollbackC(vm::CFStr(a.text(0)), st);
         o.n(st).n(r);
       }}},
      {"dbi_commitC", {1, [](const Args& a, Out& o) {
         int st = 0;
         const int r = vok::dbi_commitC(vm::CFStr(a.text(0)), st);
         o.n(st).n(r);
       }}},
      {"dbi_ctlallC", {2, [](const Args& a, Out& o) {
         int st = 0;
         const int r = vok::dbi_ctlallC(a.integer(0), a.integer(1), st);
         o.n(st).n(r);
       }}},
      {"dbi_idbsctC", {3, [](const Args& a, Out& o) {
         int st = 0;
         const int r = vok::dbi_idbsctC(vm::CFStr(a.text(0)), a.integer(1), a.integer(2), st);
         o.n(st).n(r);
       }}},
      {"dbs_connect", {3, [](const Args& a, Out& o) {
         vok::CsaConnectRequest r = request_of(a, 0);
         o.reply(vok::dbs_connect(r));
       }}},
      {"dbs_disconnect", {1, [](const Args& a, Out& o) { o.reply(vok::dbs_disconnect(a.server(0))); }}},

      // table channels
      {"tch_allocate", {0, [](const Args&, Out& o) { o.reply(vok::tch_allocate()); }}},
      {"tch_release", {1, [](const Args& a, Out& o) { vok::tch_release(a.cursor(0)); o.n(0); }}},
      {"tch_execute", {3, [](const Args& a, Out& o) {
         o.reply(vok::tch_execute(a.server(0), a.cursor(1), a.text(2)));
       }}},
      {"tch_fetch", {2, [](const Args& a, Out& o) { o.reply(vok::tch_fetch(a.cursor(0), a.integer(1))); }}},
      {"tch_update", {1, [](const Args& a, Out& o) { o.reply(vok::tch_update(a.cursor(0))); }}},
      {"tch_insert", {1, [](const Args& a, Out& o) { o.reply(vok::tch_insert(a.cursor(0))); }}},
      {"tch_delete", {1, [](const Args& a, Out& o) { o.reply(vok::tch_delete(a.cursor(0))); }}},
      {"tch_close", {1, [](const Args& a, Out& o) { o.reply(vok::tch_close(a.cursor(0))); }}},
      {"tch_blobload", {1, [](const Args& a, Out& o) { o.reply(vok::tch_blobload(a.cursor(0))); }}},

      // BLOB channels: the channel, the status and the message
      {"blobcrC", {2, [](const Args& a, Out& o) {
         int ch = -1, st = 0;
         char msg[1024] = {};
         vok::blobcrC(&ch, a.text(0).c_str(), a.integer(1), &st, msg);
         o.n(ch).n(st).t(msg);
       }}},
      {"blobopC", {3, [](const Args& a, Out& o) {
         int ch = -1, st = 0;
         char msg[1024] = {};
         vok::blobopC(&ch, a.text(0).c_str(), a.integer(1), a.integer(2), &st, msg);
         o.n(ch).n(st).t(msg);
       }}},
      {"blobclC", {1, [](const Args& a, Out& o) { vok::blobclC(a.integer(0)); o.n(0); }}},
      // channel, offset, action (1 write, 2 read), the bytes to write (a
      // text; for a read, any word) and the length; the count, status,
      // message and the bytes read
      {"blobxfC", {5, [](const Args& a, Out& o) {
         const long length = a.integer(4);
         if (length < 0 || length > (1 << 20)) throw std::invalid_argument("a length of 0 to 1048576 was expected");
         const int action = a.integer(2);
         std::vector<char> buf(static_cast<std::size_t>(length) + 1, '\0');
         if (action == 1) {
           if (a.text(3).size() < static_cast<std::size_t>(length)) throw std::invalid_argument("fewer bytes than the length");
           std::memcpy(buf.data(), a.text(3).data(), static_cast<std::size_t>(length));
         }
         long count = 0;
         int st = 0;
         char msg[1024] = {};
         vok::blobxfC(a.integer(0), a.integer(1), action, buf.data(), length, &count, &st, msg);
         o.n(static_cast<double>(count)).n(st).t(msg);
         if (action == 2) o.t(std::string(buf.data(), static_cast<std::size_t>(std::max(count, 0L))));
       }}},
      {"bloblnC", {1, [](const Args& a, Out& o) {
         long size = 0;
         int st = 0;
         char msg[1024] = {};
         vok::bloblnC(a.integer(0), &size, &st, msg);
         o.n(static_cast<double>(size)).n(st).t(msg);
       }}},
      {"blobexC", {1, [](const Args& a, Out& o) {
         int r = 0;
         vok::blobexC(a.text(0).c_str(), &r);
         o.n(r);
       }}},
      {"blob_init", {0, [](const Args&, Out& o) { vok::blob_init(); o.n(0); }}},
      {"blobrmC", {1, [](const Args& a, Out& o) {
         int r = 0;
         vok::blobrmC(a.text(0).c_str(), &r);
         o.n(r);
       }}},
      // the path and the kind; the specification
      {"blobspC", {2, [](const Args& a, Out& o) {
         char spec[512] = {};
         vok::blobspC(spec, a.text(0).c_str(), a.integer(1));
         o.t(spec);
       }}},
  });
  // clang-format on
}

void routines_from_blobnmc(std::map<std::string, Routine>& into) {
  // clang-format off
  into.insert({
      // the specification ("\n" between its parts) and the mode; the path
      {"blobnmC", {2, [](const Args& a, Out& o) {
         char path[512] = {};
         vok::blobnmC(unescaped(a.text(0)).c_str(), path, a.integer(1));
         o.t(path);
       }}},

      // SQL text routines: the text as changed, or the result
      {"sql_fold_lower", {1, [](const Args& a, Out& o) {
         std::vector<char> b = buffer_of(a.text(0));
         vok::sql_fold_lower(b.data());
         o.t(b.data());
       }}},
      {"sql_upcase", {1, [](const Args& a, Out& o) {
         std::vector<char> b = buffer_of(a.text(0));
         vok::sql_upcase(b.data());
         o.t(b.data());
       }}},
      {"sql_skip_blanks", {1, [](const Args& a, Out& o) {
         std::vector<char> b = buffer_of(a.text(0));
         o.t(vok::sql_skip_blanks(b.data()));
       }}},
      {"sql_trim_right", {1, [](const Args& a, Out& o) {
         std::vector<char> b = buffer_of(a.text(0));
         vok::sql_trim_right(b.data());
         std::string s = b.data();
         o.t(s + "|");  // the end of the text shown
       }}},
      {"sql_quote", {1, [](const Args& a, Out& o) {
         std::vector<char> b = buffer_of(a.text(0), 2 * a.text(0).size() + 3);
         o.n(vok::sql_quote(b.data(), b.size()));
         o.t(b.data());
       }}},
      // the text and its field length
      {"sql_quote_fixed", {2, [](const Args& a, Out& o) {
         const int len = a.integer(1);
         if (len < 0 || len > 4096) throw std::invalid_argument("a length of 0 to 4096 was expected");
         std::string f = field(a.text(0), static_cast<std::size_t>(len));
         f.push_back('\0');
         o.n(vok::sql_quote_fixed(f.data(), len));
         f.pop_back();
         o.t(f + "|");
       }}},
      {"sql_date_text", {1, [](const Args& a, Out& o) {
         char t[64] = {};
         o.n(vok::sql_date_text(a.number(0), t));
         o.t(t);
       }}},
      {"sql_date_number", {1, [](const Args& a, Out& o) {
         double n = 0;
         o.n(vok::sql_date_number(a.text(0).c_str(), n));
         o.n(n);
       }}},
      {"sql_date_to_text", {1, [](const Args& a, Out& o) {
         const char* t = vok::sql_date_to_text(a.number(0));
         o.n(t ? 0 : -1).t(t ? t : "");
       }}},
      {"sql_text_to_date", {1, [](const Args& a, Out& o) { o.n(vok::sql_text_to_date(a.text(0).c_str())); }}},
      {"sql_split_path", {1, [](const Args& a, Out& o) {
         char dir[1024] = {}, name[1024] = {}, ext[1024] = {};
         o.n(vok::sql_split_path(a.text(0).c_str(), dir, name, ext));
         o.t(dir).t(name).t(ext);
       }}},

      // cursors
      {"cur_open", {2, [](const Args& a, Out& o) { o.reply(vok::cur_open(a.text(0).c_str(), a.text(1))); }}},
      {"cur_close", {1, [](const Args& a, Out& o) { o.reply(vok::cur_close(a.cursor(0))); }}},
      {"cur_fetch", {1, [](const Args& a, Out& o) { o.reply(vok::cur_fetch(a.cursor(0))); }}},
      {"cur_refetch", {1, [](const Args& a, Out& o) { o.reply(vok::cur_refetch(a.cursor(0))); }}},
      {"cur_delete", {1, [](const Args& a, Out& o) { o.reply(vok::cur_delete(a.cursor(0))); }}},
      {"cur_insert", {1, [](const Args& a, Out& o) { o.reply(vok::cur_insert(a.cursor(0))); }}},
      {"cur_flush", {1, [](const Args& a, Out& o) { o.reply(vok::cur_flush(a.cursor(0))); }}},
      {"cur_rewind", {1, [](const Args& a, Out& o) { o.reply(vok::cur_rewind(a.cursor(0))); }}},
      {"cur_blankrow", {1, [](const Args& a, Out& o) { o.reply(vok::cur_blankrow(a.cursor(0))); }}},
      // the cursor and the column (from 0); the number, status and text
      {"cur_getval", {2, [](const Args& a, Out& o) {
         double n = 0;
         int st = 0;
         char text[1024] = {};
         vok::cur_getval(n, a.cursor(0), a.integer(1), st, text);
         o.n(n).n(st).t(text);
       }}},
      {"cur_blobload", {1, [](const Args& a, Out& o) { o.reply(vok::cur_blobload(a.cursor(0))); }}},
      {"cur_blobclean", {1, [](const Args& a, Out& o) { vok::cur_blobclean(a.cursor(0)); o.n(0); }}},
      {"cur_blobput", {4, [](const Args& a, Out& o) {
         o.reply(vok::cur_blobput(a.cursor(0), a.integer(1), a.integer(2), a.text(3).c_str()));
       }}},
      {"cur_valid", {1, [](const Args& a, Out& o) { o.n(vok::cur_valid(a.cursor(0))); }}},
      {"cur_updatable", {1, [](const Args& a, Out& o) { o.n(vok::cur_updatable(a.cursor(0))); }}},
      {"cur_hasrow", {1, [](const Args& a, Out& o) { o.n(vok::cur_hasrow(a.cursor(0))); }}},
      {"cur_rowavail", {1, [](const Args& a, Out& o) { o.n(vok::cur_rowavail(a.cursor(0))); }}},
      {"cur_active", {1, [](const Args& a, Out& o) { o.n(vok::cur_active(a.cursor(0))); }}},
      {"cur_markmod", {1, [](const Args& a, Out& o) { vok::cur_markmod(a.cursor(0)); o.n(0); }}},
      {"cur_markscan", {1, [](const Args& a, Out& o) { vok::cur_markscan(a.cursor(0)); o.n(0); }}},
      {"dbi_nextrowC", {1, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_nextrowC(a.cursor(0), st);
         o.n(st);
       }}},
      {"dbi_closeC", {1, [](const Args& a, Out& o) { vok::dbi_closeC(a.cursor(0)); o.n(0); }}},
      {"dbi_fetchC", {1, [](const Args& a, Out& o) {
         int st = 0;
         const int r = vok::dbi_fetchC(a.cursor(0), st);
         o.n(st).n(r);
       }}},
      {"dbi_flushC", {1, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_flushC(a.cursor(0), st);
         o.n(st);
       }}},
      {"dbi_deleteC", {1, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_deleteC(a.cursor(0), st);
         o.n(st);
       }}},
      // the cursor, the number and the text of the key; the status
      {"dbi_insertC", {3, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_insertC(a.cursor(0), a.number(1), vm::CFStr(a.text(2)), st);
         o.n(st);
       }}},
      // the number, the cursor, the column (from 0) and the text; the status
      {"dbi_putvalC", {4, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_putvalC(a.number(0), a.cursor(1), a.integer(2), st, vm::CFStr(a.text(3)));
         o.n(st);
       }}},
      // the cursor; the number, status and text
      {"dbi_fetchfirstC", {1, [](const Args& a, Out& o) {
         double n = 0;
         int st = 0;
         std::string text;
         vok::dbi_fetchfirstC(n, a.cursor(0), st, vm::FStr(text, 320));
         o.n(n).n(st).t(text);
       }}},
      // database, table, column list, the unread integer, where clause; the
      // status and the cursor
      {"dbi_selectC", {5, [](const Args& a, Out& o) {
         int cur = -1, st = 0;
         vok::dbi_selectC(cur, vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), vm::CFStr(a.text(2)), a.integer(3),
                          vm::CFStr(a.text(4)), st);
         o.n(st).n(cur);
       }}},

      // description and listing
      {"dbi_itemdefC", {2, [](const Args& a, Out& o) {
         std::string name;
         DbmsItemDef d;
         vok::dbi_itemdefC(a.cursor(0), a.integer(1), vm::FStr(name, 32), d);
         o.t(name);
         out_item(o, d);
       }}},
      {"dbi_printvalC", {3, [](const Args& a, Out& o) {
         std::string text;
         vok::dbi_printvalC(a.cursor(0), a.integer(1), a.integer(2), vm::FStr(text, 320));
         o.t(text);
       }}},
      // database and table; the status, the cursor and the column count
      {"dbi_descopenC", {2, [](const Args& a, Out& o) {
         int cur = -1, count = 0, st = 0;
         vok::dbi_descopenC(cur, vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), count, st);
         o.n(st).n(cur).n(count);
       }}},
      {"dbi_desclineC", {2, [](const Args& a, Out& o) {
         std::string text;
         vok::dbi_desclineC(a.cursor(0), a.integer(1), vm::FStr(text, 80));
         o.t(text);
       }}},
      // the status, name, name length, type code, size, decimals, width
      {"dbi_colfactsC", {2, [](const Args& a, Out& o) {
         std::string name;
         int len = 0, code = 0, size = 0, dec = 0, disp = 0, st = 0;
         vok::dbi_colfactsC(a.cursor(0), a.integer(1), vm::FStr(name, 32), len, code, size, dec, disp, st);
         o.n(st).t(name).n(len).n(code).n(size).n(dec).n(disp);
       }}},
      {"dbi_tabopenC", {2, [](const Args& a, Out& o) {
         int cur = -1, count = 0, st = 0;
         vok::dbi_tabopenC(cur, vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), count, st);
         o.n(st).n(cur).n(count);
       }}},
      {"dbi_colnameC", {2, [](const Args& a, Out& o) {
         std::string text;
         vok::dbi_colnameC(a.cursor(0), a.integer(1), vm::FStr(text, 32));
         o.t(text);
       }}},
      // a database name or "*"; the status, count and names
      {"dbi_listdbC", {1, [](const Args& a, Out& o) {
         int count = 0, st = 0;
         std::string text;
         vok::dbi_listdbC(vm::CFStr(a.text(0)), count, vm::FStr(text, 1024), st);
         o.n(st).n(count).t(text);
       }}},
      {"dbi_listtablesC", {2, [](const Args& a, Out& o) {
         int count = 0, st = 0;
         std::string text;
         vok::dbi_listtablesC(vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), vm::FStr(text, 320), count, st);
         o.n(st).n(count).t(text);
       }}},
      {"rel_itemdef", {2, [](const Args& a, Out& o) {
         DbmsItemDef d;
         o.reply(vok::rel_itemdef(a.cursor(0), a.integer(1), d));
         out_item(o, d);
       }}},

      // statements and table copy
      {"dbi_opensqlC", {2, [](const Args& a, Out& o) {
         int cur = -1, count = 0, st = 0;
         vok::dbi_opensqlC(cur, vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), count, st);
         o.n(st).n(cur).n(count);
       }}},
      {"dbi_copybeginC", {1, [](const Args& a, Out& o) { vok::dbi_copybeginC(vm::CFStr(a.text(0))); o.n(0); }}},
      // item name, item type, width, decimals, column name, type text, clause
      {"dbi_copycolC", {7, [](const Args& a, Out& o) {
         vok::dbi_copycolC(vm::CFStr(a.text(0)), a.integer(1), a.integer(2), a.integer(3), vm::CFStr(a.text(4)),
                           vm::CFStr(a.text(5)), vm::CFStr(a.text(6)));
         o.n(0);
       }}},
      {"dbi_copyendC", {1, [](const Args& a, Out& o) {
         vok::dbi_copyendC(vm::CFStr(a.text(0)));
         const vok::TableCopyTexts& t = vok::copy_texts();
         o.n(t.too_long ? -1 : 0).t(t.create).t(t.insert);
       }}},
      {"dbi_createC", {1, [](const Args& a, Out& o) {
         int st = 0;
         const int r = vok::dbi_createC(vm::CFStr(a.text(0)), st);
         o.n(st).n(r);
       }}},
      {"dbi_dropcopyC", {2, [](const Args& a, Out& o) {
         vok::dbi_dropcopyC(vm::CFStr(a.text(0)), vm::CFStr(a.text(1)));
         o.n(0);
       }}},
      // the database; the status, the cursor and the result
      {"dbi_insprepC", {1, [](const Args& a, Out& o) {
         int cur = -1, st = 0;
         const int r = vok::dbi_insprepC(cur, vm::CFStr(a.text(0)), st);
         o.n(st).n(cur).n(r);
       }}},
  });
  // clang-format on
}

void routines_from_dbi_encodec(std::map<std::string, Routine>& into) {
  // clang-format off
  into.insert({
      // cursor, column (from 1), item type, width, decimals, value, text
      {"dbi_encodeC", {7, [](const Args& a, Out& o) {
         const DbmsItemDef d = item_of(a, 2);
         vok::dbi_encodeC(a.cursor(0), a.integer(1), d, a.number(5), vm::CFStr(field(a.text(6), 320)));
         o.n(0);
       }}},
      {"dbi_nextinsC", {1, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_nextinsC(a.cursor(0), st);
         o.n(st);
       }}},
      {"dbi_insendC", {1, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_insendC(a.cursor(0), st);
         o.n(st);
       }}},
      // database, table, column list, access, where clause; the status
      {"dbi_chktableC", {5, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_chktableC(vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), vm::CFStr(a.text(2)), vm::CFStr(a.text(3)),
                            vm::CFStr(a.text(4)), st);
         o.n(st);
       }}},
      {"dbi_executeC", {2, [](const Args& a, Out& o) {
         int cur = -1, count = 0, st = 0;
         vok::dbi_executeC(cur, vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), count, st);
         o.n(st).n(cur).n(count);
       }}},
      {"dbi_droptableC", {2, [](const Args& a, Out& o) {
         int st = 0;
         const int r = vok::dbi_droptableC(vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), st);
         o.n(st).n(r);
       }}},

      // value encoding: cursor, column (from 0), item type, width,
      // decimals, value, text
      {"Iencode", {7, [](const Args& a, Out& o) {
         const DbmsItemDef d = item_of(a, 2);
         o.reply(vok::Iencode(a.cursor(0), a.integer(1), d, a.number(5), vm::CFStr(field(a.text(6), 320))));
       }}},
      // cursor, column (from 0), indicator flag, the value and the
      // indicator; the value "d:NUMBER" is a double, "i:NUMBER" a 32-bit
      // integer, any other word a text
      {"Iencode_SQL", {5, [](const Args& a, Out& o) {
         const std::string& v = a.text(3);
         // room for the widest column of a cursor area
         std::vector<unsigned char> buf(32768 + 8, 0);
         if (v.rfind("d:", 0) == 0 || v.rfind("i:", 0) == 0) {
           char* end = nullptr;
           const double d = std::strtod(v.c_str() + 2, &end);
           if (*end || v.size() == 2) throw std::invalid_argument("a number was expected: " + v);
           if (v[0] == 'd') {
             std::memcpy(buf.data(), &d, 8);
           } else {
             const int32_t i = static_cast<int32_t>(d);
             std::memcpy(buf.data(), &i, 4);
           }
         } else {
           std::memcpy(buf.data(), v.data(), std::min(v.size(), buf.size() - 1));
         }
         const short indicator = static_cast<short>(a.integer(4));
         o.reply(vok::Iencode_SQL(a.cursor(0), a.integer(1), a.integer(2), buf.data(), &indicator));
       }}},
      // cursor, column, item type, width, decimals; the number and text
      {"dbi_getcolC", {5, [](const Args& a, Out& o) {
         const DbmsItemDef d = item_of(a, 2);
         double n = 0;
         std::string text;
         vok::dbi_getcolC(a.cursor(0), a.integer(1), d, n, vm::FStr(text, 321));
         o.n(n).t(text);
       }}},
      // cursor, column, the unread integer, option text; the status
      {"dbi_coloptC", {4, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_coloptC(a.cursor(0), a.integer(1), a.integer(2), vm::CFStr(a.text(3)), st);
         o.n(st);
       }}},

      // relate cursors: database, table, key column, key kind, mode, where;
      // the status and the cursor
      {"dbi_relopenC", {6, [](const Args& a, Out& o) {
         int cur = -1, st = 0;
         vok::dbi_relopenC(cur, vm::CFStr(a.text(0)), vm::CFStr(a.text(1)), vm::CFStr(a.text(2)), a.integer(3),
                           a.integer(4), vm::CFStr(a.text(5)), st);
         o.n(st).n(cur);
       }}},
      // the status and the column's item definition
      {"dbi_relcolC", {2, [](const Args& a, Out& o) {
         DbmsItemDef d;
         int st = 0;
         vok::dbi_relcolC(a.cursor(0), vm::CFStr(a.text(1)), d, st);
         o.n(st);
         out_item(o, d);
       }}},
      {"dbi_relqueryC", {2, [](const Args& a, Out& o) {
         std::string text;
         int st = 0;
         vok::dbi_relqueryC(a.cursor(0), a.integer(1), vm::FStr(text, 32), st);
         o.n(st).t(text);
       }}},
      {"dbi_rellayoutC", {4, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_rellayoutC(a.cursor(0), a.integer(1), a.integer(2), a.integer(3), st);
         o.n(st);
       }}},
      // cursor, number key, text key, the wanted column, search mode; the
      // status, the number and the text
      {"dbi_relsearchC", {5, [](const Args& a, Out& o) {
         double n = a.number(1);
         std::string text = a.text(2);
         DbmsItemDef d;
         d.column = a.integer(3);
         int st = 0;
         vok::dbi_relsearchC(a.cursor(0), n, vm::FStr(text, 320), d, a.integer(4), st);
         o.n(st).n(n).t(text);
       }}},
      // cursor, largest and smallest number key, largest and smallest text
      // key, the key set ("-" or keys separated by commas), step kind, the
      // column of the next key; the status and the cursor
      {"dbi_relbuildC", {8, [](const Args& a, Out& o) {
         int cur = a.cursor(0);
         DbmsItemDef next;
         next.item_type = 3;
         next.width = 8;
         next.column = a.integer(7);
         const int keys = keyset_of(a.text(5));
         int st = 0;
         vok::dbi_relbuildC(cur, a.number(1), a.number(2), vm::CFStr(a.text(3)), vm::CFStr(a.text(4)), keys,
                            a.integer(6), next, st);
         if (keys > 0) vm::htclose(keys);
         o.n(st).n(cur);
       }}},
      // number key, cursor, text key; the status
      {"dbi_relkeyC", {3, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_relkeyC(a.number(0), a.cursor(1), st, vm::CFStr(a.text(2)));
         o.n(st);
       }}},
      {"dbi_relnextC", {1, [](const Args& a, Out& o) {
         int st = 0;
         vok::dbi_relnextC(a.cursor(0), st);
         o.n(st);
       }}},
      // cursor and column; the number, status and text
      {"dbi_relgetC", {2, [](const Args& a, Out& o) {
         double n = 0;
         int st = 0;
         std::string text;
         vok::dbi_relgetC(n, a.cursor(0), a.integer(1), st, vm::FStr(text, 320));
         o.n(n).n(st).t(text);
       }}},
      {"dbi_relcloseC", {1, [](const Args& a, Out& o) { vok::dbi_relcloseC(a.cursor(0)); o.n(0); }}},
      // database and count statement; the count
      {"rel_count", {2, [](const Args& a, Out& o) { o.n(vok::rel_count(a.text(0).c_str(), a.text(1))); }}},
      // cursor, key column and key kind; the reply, the key as checked and its column
      {"rel_keycheck", {3, [](const Args& a, Out& o) {
         std::string key = a.text(1);
         int column = -1;
         o.reply(vok::rel_keycheck(a.cursor(0), key, a.integer(2), column)).t(key).n(column);
       }}},
      {"rel_copysetup", {2, [](const Args& a, Out& o) { vok::rel_copysetup(a.cursor(0), a.cursor(1)); o.n(0); }}},
      // cursor, step kind, the key set ("-" or number keys separated by
      // commas), the column of the next (number) key and the rows; the result
      {"rel_fill", {5, [](const Args& a, Out& o) {
         DbmsItemDef next;
         next.item_type = 3;
         next.width = 8;
         next.column = a.integer(3);
         const int keys = keyset_of(a.text(2));
         const int r = vok::rel_fill(a.cursor(0), a.integer(1), keys, next, a.integer(4));
         if (keys > 0) vm::htclose(keys);
         o.n(r);
       }}},
  });
  // clang-format on
}

const std::map<std::string, Routine>& routines() {
  static const std::map<std::string, Routine> table = [] {
    std::map<std::string, Routine> all;
    routines_from_csainit(all);
    routines_from_blobnmc(all);
    routines_from_dbi_encodec(all);
    return all;
  }();
  return table;
}

}  // namespace

bool run_routine_line(const std::vector<std::string>& w, const std::function<std::string()>& reports) {
  const auto it = routines().find(w[0]);
  if (it == routines().end()) return false;
  const Args a(w);
  const Routine& r = it->second;
  if (r.at_least ? a.size() < r.inputs : a.size() != r.inputs) return false;
  Out o;
  try {
    r.fn(a, o);
  } catch (const std::invalid_argument& e) {
    std::printf("%s: -1 \"%s\"\n", w[0].c_str(), e.what());
    std::fflush(stdout);
    return true;
  }
  const std::string rep = reports();
  if (o.line.empty()) o.n(rep.empty() ? 0 : -1);
  std::printf("%s: %s%s%s\n", w[0].c_str(), o.line.c_str(), rep.empty() ? "" : " ", rep.c_str());
  std::fflush(stdout);
  return true;
}

void end_routine_lines() {
  Primitives& p = P();
  for (auto& [n, v] : p.views) csa::ShmUnmapView(v);
  for (auto& [n, m] : p.shms) csa::ShmClose(m);
  for (auto& [n, s] : p.sets) csa::SemCloseSet(s);
  for (int id : p.ids) csa::RemoveObjects(id);
  p.views.clear();
  p.shms.clear();
  p.sets.clear();
  p.ids.clear();
}

}  // namespace vokdev::db
