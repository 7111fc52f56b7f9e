// "vokdev services run SCRIPT": the command-line services' routines by
// their names, one a line, their inputs in order as in "gk run" (numbers,
// "texts", [arrays], @names of kept outputs); outputs and results are
// printed after the name: the command line and its token scanner, the
// vocabularies, command files and usage files, command arguments,
// workspaces, dataset names, item channels, spatial index files, workspace
// conversion, external geo-datasets, map libraries, layer locks and access
// levels, the managed spatial database's services, the placeholder
// routines of absent add-ons, the spatial database engine's client
// (cmd_services_engine.cpp), capture files, the digitizer and the editing
// hooks. Each routine's parameters say how its words are read
// (tin_script_bind.hpp).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "services_engine.hpp"
#include "tin_script_bind.hpp"
#include "vokdev.hpp"
#include "edit_hooks.hpp"
#include "geodataset.hpp"
#include "process/display_queries.hpp"
#include "cpfit.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/addons.hpp"
#include "voklib/binsys.hpp"
#include "voklib/capture_files.hpp"
#include "voklib/cliusage.hpp"
#include "voklib/cmdfile.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/dgtransform.hpp"
#include "voklib/digitizer.hpp"
#include "voklib/image_access.hpp"
#include "voklib/item_channels.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/lock_service.hpp"
#include "voklib/map_libraries.hpp"
#include "voklib/vocab.hpp"
#include "voklib/vokstorm.hpp"
#include "voklib/vslib.hpp"
#include "voklib/workspace_conversion.hpp"
#include "voklib/workspaces.hpp"

namespace vokdev::services_script {
namespace {

using tinscript::bound;

using gkscript::Call;

// A count the script gives for a buffer the routine fills: 0 to LIMIT.
int count_of(Call& c, int limit, const char* what) {
  const int n = c.integer();
  if (n < 0 || n > limit) throw std::runtime_error(std::string(what) + " is 0 to " + std::to_string(limit));
  return n;
}
// Field K of WIDTH characters of a buffer, without its trailing blanks and
// NUL.
std::string field_of(const std::vector<char>& b, int k, int width) {
  std::string f(b.data() + static_cast<std::ptrdiff_t>(k) * width, static_cast<std::size_t>(width));
  f.resize(std::strlen(f.c_str()));
  return std::string(vm::CFStr(f).trimmed());
}

// WRKCOV and WRKTIN "WORKSPACE" MAXIMUM COUNTER WIDTH: COUNTER "NAME"...
// FOUND STATUS (the listing resumes at COUNTER)
template <class F>
gkscript::Routine workspace_listing(F f) {
  return [f](Call& c) {
    const std::string ws = c.text();
    const int maximum = count_of(c, 10000, "MAXIMUM");
    int counter = c.integer();
    const int width = count_of(c, 1024, "WIDTH");
    std::vector<char> names(static_cast<std::size_t>(std::max(maximum * width, 1)), ' ');
    int found = 0, st = 0;
    f(vm::CFStr(ws), maximum, counter, names.data(), width, found, st);
    c.out(counter);
    for (int k = 0; k < std::clamp(found, 0, maximum); ++k) c.out_text(field_of(names, k, width));
    c.out(found);
    c.out(st);
  };
}
// NAME N [FROM] [TO]: [COEFFICIENTS] STATUS, a fit of N control points
// given as x, y pairs.
template <std::size_t K, class F>
gkscript::Routine point_fit(F f) {
  return [f](Call& c) {
    const int n = c.integer();
    const std::vector<double> a = c.array(), b = c.array();
    if (n < 0 || a.size() < 2 * static_cast<std::size_t>(n) || b.size() < 2 * static_cast<std::size_t>(n))
      throw std::runtime_error("N points need two arrays of 2N coordinates");
    std::array<double, K> coef{};
    int st = 0;
    f(n, a, b, coef, st);
    c.out_array(coef);
    c.out(st);
  };
}
// The rows of an N x N system and its right-hand sides, solved in place:
// NAME [A row by row] [B]: [SOLUTIONS] STATUS.
template <std::size_t N, class B, class F>
gkscript::Routine solver(F f) {
  return [f](Call& c) {
    const std::vector<double> a = c.numbers(N * N);
    std::array<std::array<double, N>, N> m{};
    for (std::size_t i = 0; i < N * N; ++i) m[i / N][i % N] = a[i];
    B b{};
    const std::vector<double> v = c.numbers(sizeof(B) / sizeof(double));
    std::memcpy(&b, v.data(), sizeof(B));
    int st = 0;
    f(m, b, st);
    std::vector<double> out(sizeof(B) / sizeof(double));
    std::memcpy(out.data(), &b, sizeof(B));
    c.out_array(out);
    c.out(st);
  };
}

// dgport_readline and dgport_pollline: "LINE" COUNT, the characters kept.
gkscript::Routine port_line(void (*f)(char (&)[32], int&)) {
  return [f](Call& c) {
    char buffer[32];
    int count = 0;
    f(buffer, count);
    c.out_text(std::string(buffer, static_cast<std::size_t>(std::clamp(count, 0, 32))));
    c.out(count);
  };
}

void add_hand_bound(gkscript::Table& t) {
  t.insert({
      {"LNTVOC", bound(&vok::LNTVOC)},
      {"LINCLS", bound(&vok::LINCLS)},
      {"LINOFF", bound(&vok::LINOFF)},
      {"CLIBOX", bound(&vok::CLIBOX)},
      {"CLIPNT", bound(&vok::CLIPNT)},
      // CLIPLY N: [X Y ...] COUNT (room for 500 points)
      {"CLIPLY",
       [](Call& c) {
         const int n = c.integer();
         std::vector<double> p(1000, 0.0);
         int count = 0;
         vok::CLIPLY(n, p, count);
         p.resize(2 * static_cast<std::size_t>(std::clamp(count, 0, 500)));
         c.out_array(p);
         c.out(count);
       }},
      // CLIGET MODE: "NAME" COUNT [KINDS] "TEXT"... [INTEGERS] [REALS]
      // [DOUBLES] CODE STATUS, the next command's arguments (room for 100;
      // an argument shows in the list of its kind, 0 or "" elsewhere)
      {"CLIGET",
       [](Call& c) {
         const int mode = c.integer();
         constexpr std::size_t kRoom = 100;
         std::string name(256, ' ');
         std::vector<int> kinds(kRoom), integers(kRoom);
         std::vector<std::string> texts(kRoom);
         std::vector<float> reals(kRoom);
         std::vector<double> doubles(kRoom);
         int count = 0, code = 0, st = 0;
         vok::CLIGET(mode, vm::FStr(name.data(), static_cast<int>(name.size())), count, kinds, texts, integers, reals,
                     doubles, code, st);
         const auto n = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kRoom)));
         c.out_text(std::string(vm::CFStr(name).trimmed()));
         c.out(count);
         c.out_array(std::vector<int>(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(n)));
         for (std::size_t k = 0; k < n; ++k) c.out_text(texts[k]);
         c.out_array(std::vector<int>(integers.begin(), integers.begin() + static_cast<std::ptrdiff_t>(n)));
         c.out_array(std::vector<float>(reals.begin(), reals.begin() + static_cast<std::ptrdiff_t>(n)));
         c.out_array(std::vector<double>(doubles.begin(), doubles.begin() + static_cast<std::ptrdiff_t>(n)));
         c.out(code);
         c.out(st);
       }},
      // workspace_external_scan "DIRECTORY": COUNT "COVERAGE"... COUNT
      // "GRID"... STATUS, what the scan of one directory gathered
      {"workspace_external_scan",
       [](Call& c) {
         vok::ScanBuffer b;
         int st = 0;
         vok::workspace_external_scan(c.text().c_str(), b, st);
         for (const auto* names : {&b.coverages, &b.grids}) {
           c.out(static_cast<double>(names->size()));
           for (const std::string& n : *names) c.out_text(n);
         }
         c.out(st);
       }},
      {"USGFND", bound(&vok::USGFND)},
      {"AIDIDS", bound(&vok::AIDIDS)},
      {"AIDLOG", bound(&vok::AIDLOG)},
      {"WRKCOV", workspace_listing(vok::WRKCOV)},
      {"WRKTIN", workspace_listing(vok::WRKTIN)},
      // WRKIMG "WORKSPACE" MAXIMUM COUNTER WIDTH TYPE_WIDTH: COUNTER
      // "NAME" "TYPE"... FOUND STATUS
      {"WRKIMG",
       [](Call& c) {
         const std::string ws = c.text();
         const int maximum = count_of(c, 10000, "MAXIMUM");
         int counter = c.integer();
         const int width = count_of(c, 1024, "WIDTH"), type_width = count_of(c, 1024, "TYPE_WIDTH");
         std::vector<char> names(static_cast<std::size_t>(std::max(maximum * width, 1)), ' ');
         std::vector<char> types(static_cast<std::size_t>(std::max(maximum * type_width, 1)), ' ');
         int found = 0, st = 0;
         vok::WRKIMG(vm::CFStr(ws), maximum, counter, names.data(), width, types.data(), type_width, found, st);
         c.out(counter);
         for (int k = 0; k < std::clamp(found, 0, maximum); ++k) {
           c.out_text(field_of(names, k, width));
           c.out_text(field_of(types, k, type_width));
         }
         c.out(found);
         c.out(st);
       }},
      // LCKFND LOCK: "DATABASE" "WORD" "LIBRARY" "LAYER" STATUS
      {"LCKFND",
       [](Call& c) {
         const int lock = c.integer();
         std::vector<std::vector<char>> f(4, std::vector<char>(257, '\0'));
         int st = 0;
         vok::LCKFND(lock, f[0].data(), f[1].data(), f[2].data(), f[3].data(), st);
         for (const auto& b : f) c.out_text(field_of(b, 0, 256));
         c.out(st);
       }},
      // MLLSTA "LOCATION" "NAME"...: STATUS
      {"MLLSTA",
       [](Call& c) {
         const std::string location = c.text();
         std::vector<std::string> names;
         while (c.next_is_text()) names.push_back(c.text());
         std::vector<vm::CFStr> views(names.begin(), names.end());
         int st = 0;
         vok::MLLSTA(vm::CFStr(location), views, st);
         c.out(st);
       }},
      {"ORIAFF", point_fit<6>(vok::ORIAFF)},
      {"ORISIM", point_fit<4>(vok::ORISIM)},
      {"ORIPRJ", point_fit<8>(vok::ORIPRJ)},
      {"ORISPC", point_fit<6>(vok::ORISPC)},
      // ORINRM N [FROM] [TO]: [FROM] [TO] X0 Y0 XT0 YT0, the points moved
      // to their centres and scaled
      {"ORINRM",
       [](Call& c) {
         const int n = c.integer();
         std::vector<double> from = c.array(), to = c.array();
         if (n < 0 || from.size() < 2 * static_cast<std::size_t>(n) || to.size() < 2 * static_cast<std::size_t>(n))
           throw std::runtime_error("N points need two arrays of 2N coordinates");
         double x0 = 0, y0 = 0, xt0 = 0, yt0 = 0;
         vok::ORINRM(n, from, to, x0, y0, xt0, yt0);
         c.out_array(from);
         c.out_array(to);
         for (double v : {x0, y0, xt0, yt0}) c.out(v);
       }},
      // ORIDNM N [FROM] [TO] X0 Y0 XT0 YT0 [COEFFICIENTS]: [FROM] [TO]
      // [COEFFICIENTS], the lists moved back and the fit made theirs
      {"ORIDNM",
       [](Call& c) {
         const int n = c.integer();
         std::vector<double> from = c.array(), to = c.array();
         if (n < 0 || from.size() < 2 * static_cast<std::size_t>(n) || to.size() < 2 * static_cast<std::size_t>(n))
           throw std::runtime_error("N points need two arrays of 2N coordinates");
         const std::vector<double> o = c.numbers(4), k = c.numbers(6);
         std::array<double, 6> coef{};
         std::copy(k.begin(), k.end(), coef.begin());
         vok::ORIDNM(n, from, to, o[0], o[1], o[2], o[3], coef);
         c.out_array(from);
         c.out_array(to);
         c.out_array(coef);
       }},
      {"ORISL3", solver<3, vok::OriRhs3>(vok::ORISL3)},
      {"ORISL4", solver<4, std::array<double, 4>>(vok::ORISL4)},
      {"ORISL8", solver<8, std::array<double, 8>>(vok::ORISL8)},
      // vokstorm_describe REQUEST TYPE "FIRST" "SECOND" "THIRD" SIZE: "OUT" RESULT
      {"vokstorm_describe",
       [](Call& c) {
         const int request = c.integer(), type = c.integer();
         const std::string a = c.text(), b = c.text(), d = c.text();
         const int size = count_of(c, 65536, "SIZE");
         std::vector<char> out(static_cast<std::size_t>(size) + 1, '\0');
         const int r = vok::vokstorm_describe(request, type, a.c_str(), b.c_str(), d.c_str(), size, out.data());
         c.out_text(out.data());
         c.out(r);
       }},
      {"vs_no_connection",
       [](Call& c) {
         std::vector<char> out(1024, '\0');
         const int r = vok::vs_no_connection(out.data());
         c.out_text(out.data());
         c.out(r);
       }},
      {"vs_parse_time",
       [](Call& c) {
         long long seconds = 0;
         const int r = vok::vs_parse_time(c.text().c_str(), &seconds);
         c.out(static_cast<double>(seconds));
         c.out(r);
       }},
      // vm_getdate "TEXT": [YEAR MONTH DAY HOUR MINUTE SECOND] FOUND
      {"vm_getdate",
       [](Call& c) {
         std::tm d{};
         const bool ok = vok::vm_getdate(c.text(), d);
         c.out_array(std::vector<int>{ok ? d.tm_year + 1900 : 0, ok ? d.tm_mon + 1 : 0, d.tm_mday, d.tm_hour, d.tm_min,
                                      d.tm_sec});
         c.out(ok ? 1 : 0);
       }},
      {"vs_archive_kind",
       [](Call& c) {
         const std::string archive = c.text();
         const int wanted = c.integer();
         int kind = 0;
         const bool r = vok::vs_archive_kind(archive.c_str(), wanted, &kind);
         c.out(kind);
         c.out(r ? 1 : 0);
       }},
  });
}

// A database definition: "NAME" "LOCATION" "NODE" NUMBER CHARSET TIMEOUT,
// or 0 when there is none.
void out_database(Call& c, const vok::VokStormDatabaseDef* d) {
  if (d == nullptr) {
    c.out(0);
    return;
  }
  auto text = [](const char* p, std::size_t n) { return std::string(p, strnlen(p, n)); };
  c.out_text(text(d->name, sizeof d->name));
  c.out_text(text(d->location, sizeof d->location));
  c.out_text(text(d->node, sizeof d->node));
  c.out(d->number);
  c.out(d->charset);
  c.out(d->timeout);
}
// The values of a capture record: NINT integers, then NREAL reals given as
// numbers (stored as their bits).
std::vector<std::int32_t> capture_values(const std::vector<double>& v, int nint, int nreal) {
  if (nint < 0 || nreal < 0 || v.size() != static_cast<std::size_t>(nint) + static_cast<std::size_t>(nreal))
    throw std::runtime_error("NINT integers and NREAL reals were expected");
  std::vector<std::int32_t> w(v.size());
  for (std::size_t k = 0; k < v.size(); ++k)
    w[k] = k < static_cast<std::size_t>(nint) ? static_cast<std::int32_t>(v[k])
                                              : std::bit_cast<std::int32_t>(static_cast<float>(v[k]));
  return w;
}
void out_capture_values(Call& c, const std::vector<std::int32_t>& w, int opcode, int nint, int nreal) {
  std::vector<double> v;
  if (opcode > 0 && nint >= 0 && nreal >= 0 && static_cast<std::size_t>(nint + nreal) <= w.size())
    for (int k = 0; k < nint + nreal; ++k)
      v.push_back(k < nint ? w[static_cast<std::size_t>(k)]
                           : static_cast<double>(std::bit_cast<float>(w[static_cast<std::size_t>(k)])));
  c.out_array(v);
}
constexpr int kCaptureValues = 65536;

void add_capture_and_placeholders(gkscript::Table& t) {
  t.insert({
      // CPOPEN "NAME" ACCESS: CHAN [STATE] [BLOCK] STATUS
      {"CPOPEN",
       [](Call& c) {
         const std::string name = c.text();
         const int access = c.integer();
         int chan = 0, st = 0;
         std::array<float, vok::kCaptureStateReals> state{};
         std::array<float, vok::kCaptureBlockReals> block{};
         vok::CPOPEN(chan, vm::CFStr(name), access, state, block, st);
         c.out(chan);
         c.out_array(state);
         c.out_array(block);
         c.out(st);
       }},
      {"cpopenC",
       [](Call& c) {
         const std::string name = c.text();
         const int access = c.integer();
         int chan = 0;
         std::array<float, vok::kCaptureStateReals> state{};
         std::array<float, vok::kCaptureBlockReals> block{};
         const int r = vok::cpopenC(&chan, name.c_str(), access, state.data(), block.data());
         c.out(chan);
         c.out_array(state);
         c.out_array(block);
         c.out(r);
       }},
      // CPREAD CHAN: OPCODE NINT NREAL [VALUES] STATUS
      {"CPREAD",
       [](Call& c) {
         const int chan = c.integer();
         std::vector<std::int32_t> w(kCaptureValues);
         int opcode = 0, nint = 0, nreal = 0, st = 0;
         vok::CPREAD(chan, opcode, nint, nreal, w, st);
         for (int v : {opcode, nint, nreal}) c.out(v);
         out_capture_values(c, w, opcode, nint, nreal);
         c.out(st);
       }},
      {"cpreadC",
       [](Call& c) {
         const int chan = c.integer();
         std::vector<std::int32_t> w(kCaptureValues);
         int opcode = 0, nint = 0, nreal = 0;
         const int r = vok::cpreadC(chan, &opcode, &nint, &nreal, w.data(), kCaptureValues);
         for (int v : {opcode, nint, nreal}) c.out(v);
         out_capture_values(c, w, opcode, nint, nreal);
         c.out(r);
       }},
      // CPWRIT OPCODE NINT NREAL [VALUES] [LIMITS]: STATUS
      {"CPWRIT",
       [](Call& c) {
         const int opcode = c.integer(), nint = c.integer(), nreal = c.integer();
         std::vector<std::int32_t> w = capture_values(c.array(), nint, nreal);
         const std::vector<double> l = c.numbers(4);
         const float limits[4] = {float(l[0]), float(l[1]), float(l[2]), float(l[3])};
         int st = 0;
         vok::CPWRIT(opcode, nint, nreal, w, limits, st);
         c.out(st);
       }},
      {"cpwritC",
       [](Call& c) {
         const int opcode = c.integer(), nint = c.integer(), nreal = c.integer();
         std::vector<std::int32_t> w = capture_values(c.array(), nint, nreal);
         const std::vector<double> l = c.numbers(4);
         const float limits[4] = {float(l[0]), float(l[1]), float(l[2]), float(l[3])};
         c.out(vok::cpwritC(opcode, nint, nreal, w.data(), limits));
       }},
      {"cpposC",
       [](Call& c) {
         int pos = 0;
         const int r = vok::cpposC(c.integer(), &pos);
         c.out(pos);
         c.out(r);
       }},
      // the add-on's library services: the feature classes of a coverage
      // (CODE "SUBCLASS" pairs), an archive's log, the closed transactions
      // of an archive; each with its status and message
      {"vs_get_fclass_list",
       [](Call& c) {
         std::vector<vok::FClassEntry> list;
         int count = 0;
         const vok::VsStatus& st = vok::vs_get_fclass_list(c.text().c_str(), &list, &count);
         c.out(count);
         for (const vok::FClassEntry& e : list) {
           c.out(e.code);
           c.out_text(e.subclass);
         }
         c.out(st.status);
         c.out_text(st.message);
       }},
      // vs_free_fclass_list "COVERAGE": COUNT, the list read and freed again
      {"vs_free_fclass_list",
       [](Call& c) {
         std::vector<vok::FClassEntry> list;
         int count = 0;
         vok::vs_get_fclass_list(c.text().c_str(), &list, &count);
         vok::vs_free_fclass_list(list, count);
         c.out(count);
         c.out(static_cast<double>(list.size()));
       }},
      {"vs_archive_log_read",
       [](Call& c) {
         vok::ArchiveLog log;
         const vok::VsStatus& st = vok::vs_archive_log_read(c.text().c_str(), log);
         for (int v : {log.id, log.db_id}) c.out(v);
         c.out_text(log.object);
         c.out_text(log.library);
         for (int v : {log.type, log.purge_t, log.start_t, log.end_t}) c.out(v);
         c.out(st.status);
         c.out_text(st.message);
       }},
      // vs_transactions_query "ARCHIVE" TYPE "SOURCE" "SECOND" "LIBRARY" FROM TO: [IDS] STATUS "MESSAGE"
      {"vs_transactions_query",
       [](Call& c) {
         const std::string archive = c.text();
         const int type = c.integer();
         const std::string source = c.text(), second = c.text(), library = c.text();
         const auto from = static_cast<long long>(c.num()), to = static_cast<long long>(c.num());
         vok::TransactionList result;
         const vok::VsStatus& st = vok::vs_transactions_query(archive.c_str(), type, source.c_str(), second.c_str(),
                                                              library.c_str(), from, to, result);
         c.out_array(result.ids);
         c.out(st.status);
         c.out_text(st.message);
       }},
      // The database definitions: "NAME" ["ROOT"]
      {"vokstorm_database_get", [](Call& c) { out_database(c, vok::vokstorm_database_get(c.text().c_str())); }},
      {"vokstorm_database_read",
       [](Call& c) {
         const std::string name = c.text(), root = c.next_is_text() ? c.text() : std::string();
         out_database(c, vok::vokstorm_database_read(name.c_str(), root.empty() ? nullptr : root.c_str()));
       }},
      // mlopenC "LOCATION" CODE: CHANNEL RECORDS DESCRIPTOR STATUS
      {"mlopenC",
       [](Call& c) {
         const std::string location = c.text();
         const int code = c.integer();
         int channel = 0, records = 0, descriptor = 0;
         const int r = vok::mlopenC(location.c_str(), &code, &channel, &records, &descriptor);
         for (int v : {channel, records, descriptor, r}) c.out(v);
       }},
      // The placeholder routines of the absent add-ons: the addresses they
      // take are none (0), the texts they fill 1024 characters.
      {"zep_progvar_find",
       [](Call& c) {
         int found = -1;
         vok::zep_progvar_find(c.text().c_str(), &found);
         c.out(found);
       }},
      {"zep_progvar_value",
       [](Call& c) {
         std::vector<char> v(1025, '\0');
         vok::zep_progvar_value(c.text().c_str(), v.data());
         c.out_text(v.data());
       }},
      {"dsrv_database_find", [](Call& c) { c.out_handle(vok::dsrv_database_find(c.text().c_str(), nullptr)); }},
      {"dsrv_open", [](Call& c) { c.out_handle(vok::dsrv_open(c.text().c_str(), nullptr, nullptr)); }},
      {"dsrv_release", [](Call& c) { vok::dsrv_release(c.handle<void>()); }},
      {"dsrv_dataset_describe",
       [](Call& c) {
         int words[2] = {-1, -1};
         std::vector<char> text(1025, '\0');
         const int r = vok::dsrv_dataset_describe(c.text().c_str(), nullptr, nullptr, words, text.data(), nullptr);
         c.out_array(std::vector<int>(words, words + 2));
         c.out_text(text.data());
         c.out(r);
       }},
      {"dsrv_name_query",
       [](Call& c) {
         const std::string text = c.text(), a = c.text(), b = c.text();
         std::vector<char> out(1025, '\0');
         const int r = vok::dsrv_name_query(text.c_str(), nullptr, a.c_str(), b.c_str(), out.data(), nullptr);
         c.out_text(out.data());
         c.out(r);
       }},
      {"dsrv_entry_name",
       [](Call& c) {
         std::vector<char> out(1025, '\0');
         const int r = vok::dsrv_entry_name(nullptr, nullptr, out.data());
         c.out_text(out.data());
         c.out(r);
       }},
      {"dsrv_split_name",
       [](Call& c) {
         const std::string name = c.text();
         const int value = c.integer();
         std::vector<std::vector<char>> f(3, std::vector<char>(1025, '\0'));
         int out = 0;
         const int r = vok::dsrv_split_name(name.c_str(), value, f[0].data(), f[1].data(), f[2].data(), &out);
         for (const auto& b : f) c.out_text(b.data());
         c.out(out);
         c.out(r);
       }},
      {"dsrv_join_name",
       [](Call& c) {
         const std::string a = c.text(), b = c.text(), d = c.text();
         std::vector<char> out(1025, '\0');
         const int r = vok::dsrv_join_name(a.c_str(), b.c_str(), d.c_str(), nullptr, out.data());
         c.out_text(out.data());
         c.out(r);
       }},
  });
}

// The workspace conversion, datasets, libraries, digitizers and the
// editing hooks.
void add_conversion_and_devices(gkscript::Table& t) {
  // clang-format off
  t.insert({
        // Workspace conversion
        {"CONVERTWORKSPACE", bound(&vok::CONVERTWORKSPACE)},
        {"CONVERT_WORKSPACE_F", bound(&vok::CONVERT_WORKSPACE_F)},
        // The conversion's steps. check_workspace MODE "WS": RESULT and the
        // flags found (mero access monitor tin map); check_mero_dir MODE "DIR"
        // "WS": RESULT FOUND; convert_workspace_dirs MODE "WS" [MERO ACCESS
        // MONITOR TIN MAP]: RESULT; convert_coverage_dir, convert_tin_dir MODE
        // "DIR": RESULT; new_coverage_file_name, old_coverage_file_name
        // "NAME": the other name, or "" when the file keeps its name.
        {"check_workspace",
         [](Call& c) {
           const int mode = c.integer();
           const std::string ws = c.text();
           vok::WorkspaceFlags f;
           const bool ok = vok::check_workspace(mode, ws, f);
           c.out(ok ? 1 : 0);
           for (bool b : {f.mero, f.access, f.monitor, f.tin, f.map}) c.out(b ? 1 : 0);
         }},
        {"check_mero_dir",
         [](Call& c) {
           const int mode = c.integer();
           const std::string dir = c.text(), ws = c.text();
           bool found = false;
           c.out(vok::check_mero_dir(mode, dir, ws, found) ? 1 : 0);
           c.out(found ? 1 : 0);
         }},
        {"convert_workspace_dirs",
         [](Call& c) {
           const int mode = c.integer();
           const std::string ws = c.text();
           const std::vector<double> v = c.numbers(5);
           vok::WorkspaceFlags f;
           f.mero = v[0] != 0;
           f.access = v[1] != 0;
           f.monitor = v[2] != 0;
           f.tin = v[3] != 0;
           f.map = v[4] != 0;
           c.out(vok::convert_workspace_dirs(mode, ws, f));
         }},
        {"check_files_writable", [](Call& c) { c.out(vok::check_files_writable(c.text()) ? 1 : 0); }},
        {"convert_coverage_dir",
         [](Call& c) {
           const int mode = c.integer();
           c.out(vok::convert_coverage_dir(mode, c.text()) ? 1 : 0);
         }},
        {"convert_tin_dir",
         [](Call& c) {
           const int mode = c.integer();
           c.out(vok::convert_tin_dir(mode, c.text()));
         }},
        {"new_coverage_file_name", [](Call& c) { c.out_text(vok::new_coverage_file_name(c.text()).value_or("")); }},
        {"old_coverage_file_name", [](Call& c) { c.out_text(vok::old_coverage_file_name(c.text()).value_or("")); }},
        // External geo-datasets
        {"GEOEX2", bound(&vok::GEOEX2)},
        {"GEOEXT", bound(&vok::GEOEXT)},
        {"WORKSPACE_EXTERNAL_F", bound(&vok::WORKSPACE_EXTERNAL_F)},
        {"geoextC", bound(&vok::geoextC)},
        {"geoex2C", bound(&vok::geoex2C)},
        // MERO directory conversion
        {"convert_mero_dir", bound(&vok::convert_mero_dir)},
        {"rename_mero_files", bound(&vok::rename_mero_files)},
        // Map libraries
        {"DATABASE_PATH_F", bound(&vok::DATABASE_PATH_F)},
        {"LDREAD", bound(&vok::LDREAD)},
        {"MLLEND", bound(&vok::MLLEND)},
        {"MLLNXT", bound(&vok::MLLNXT)},
        {"MLOPEN", bound(&vok::MLOPEN)},
        {"vokstorm_dataset_path", bound(&vok::vokstorm_dataset_path)},
        // Layer locks, access levels and login IDs
        {"AIDADD", bound(&vok::AIDADD)},
        {"AIDDEL", bound(&vok::AIDDEL)},
        {"AIDDRP", bound(&vok::AIDDRP)},
        {"AIDGET", bound(&vok::AIDGET)},
        {"AIDLST", bound(&vok::AIDLST)},
        {"LACGET", bound(&vok::LACGET)},
        {"LACGRT", bound(&vok::LACGRT)},
        {"LACRVK", bound(&vok::LACRVK)},
        {"LCKCON", bound(&vok::LCKCON)},
        {"LCKDIS", bound(&vok::LCKDIS)},
        {"LCKGET", bound(&vok::LCKGET)},
        {"LCKREL", bound(&vok::LCKREL)},
        {"LIBIDS", bound(&vok::LIBIDS)},
        {"LOCK_LAYER", bound(&vok::LOCK_LAYER)},
        {"LOCK_MERO", bound(&vok::LOCK_MERO)},
        {"UNLOCK_LAYER", bound(&vok::UNLOCK_LAYER)},
        {"UNLOCK_MERO", bound(&vok::UNLOCK_MERO)},
        {"lock_layerC", bound(&vok::lock_layerC)},
        {"lock_meroC", bound(&vok::lock_meroC)},
        {"unlock_layerC", bound(&vok::unlock_layerC)},
        {"unlock_meroC", bound(&vok::unlock_meroC)},
        // Managed spatial database definitions and library description
        {"vokstorm_keyword", bound(&vok::vokstorm_keyword)},
        // Managed spatial database library services
        {"MESSAG", bound(&vok::MESSAG)},
        {"messagC", bound(&vok::messagC)},
        {"vs_archive_delete", bound(&vok::vs_archive_delete)},
        {"vs_history_create", bound(&vok::vs_history_create)},
        {"vs_history_drop", bound(&vok::vs_history_drop)},
        {"vs_history_enabled", bound(&vok::vs_history_enabled)},
        {"vs_history_remove", bound(&vok::vs_history_remove)},
        {"vs_history_universe", bound(&vok::vs_history_universe)},
        {"vs_layer_history_enabled", bound(&vok::vs_layer_history_enabled)},
        {"vs_library_history_enabled", bound(&vok::vs_library_history_enabled)},
        {"vs_network_indexed", bound(&vok::vs_network_indexed)},
        {"vs_table_history_create", bound(&vok::vs_table_history_create)},
        {"vs_table_history_drop", bound(&vok::vs_table_history_drop)},
        {"vs_table_history_enabled", bound(&vok::vs_table_history_enabled)},
        {"vs_table_history_remove", bound(&vok::vs_table_history_remove)},
        // Placeholder routines for absent add-ons
        {"dsrv_count", bound(&vok::dsrv_count)},
        {"dsrv_four_text", bound(&vok::dsrv_four_text)},
        {"dsrv_noarg", bound(&vok::dsrv_noarg)},
        {"dsrv_text_a", bound(&vok::dsrv_text_a)},
        {"dsrv_text_b", bound(&vok::dsrv_text_b)},
        {"dsrv_text_c", bound(&vok::dsrv_text_c)},
        {"dsrv_text_int", bound(&vok::dsrv_text_int)},
        {"zep_progvar_describe", bound(&vok::zep_progvar_describe)},
        {"zep_progvar_list", bound(&vok::zep_progvar_list)},
        {"zep_progvar_set", bound(&vok::zep_progvar_set)},
        // Capture files
        {"CPBNDC", bound(&vok::CPBNDC)},
        {"CPBNDN", bound(&vok::CPBNDN)},
        {"CPBNDR", bound(&vok::CPBNDR)},
        {"CPCHN", bound(&vok::CPCHN)},
        {"CPCLIP", bound(&vok::CPCLIP)},
        {"CPCLOS", bound(&vok::CPCLOS)},
        {"CPDELE", bound(&vok::CPDELE)},
        {"CPEXIS", bound(&vok::CPEXIS)},
        {"CPPOS", bound(&vok::CPPOS)},
        {"CPREW", bound(&vok::CPREW)},
        {"cpclosC", bound(&vok::cpclosC)},
        {"cprewC", bound(&vok::cprewC)},
        // Digitizer device and serial port
        {"DGCOR", bound(&vok::DGCOR)},
        {"DGFLSH", bound(&vok::DGFLSH)},
        {"DGINTF", bound(&vok::DGINTF)},
        {"DGKEY", bound(&vok::DGKEY)},
        {"DGNUMB", bound(&vok::DGNUMB)},
        {"DGSUBS", bound(&vok::DGSUBS)},
        {"DGTRAK", bound(&vok::DGTRAK)},
        {"VALDG", bound(&vok::VALDG)},
        // Digitizer transformation
        {"DGCORD", bound(&vok::DGCORD)},
        // Editing and display hooks
        {"DVIPOS", bound(&vok::DVIPOS)},
        {"DVISIZ", bound(&vok::DVISIZ)},
        {"EDTCUR", bound(&vok::EDTCUR)},
        {"EDTHK1", bound(&vok::EDTHK1)},
        {"EDTHK3", bound(&vok::EDTHK3)},
        {"EDTHK4", bound(&vok::EDTHK4)},
        {"RDWCAN", bound(&vok::RDWCAN)},
        {"covcleanC", bound(&vok::covcleanC)},
  });
  // clang-format on
}

// A label record: two 32-bit integers, then six 64-bit reals (14 words).
struct LabelRecord {
  std::int32_t i[2];
  double d[6];
};
static_assert(sizeof(LabelRecord) == 14 * 4);
LabelRecord label_of(Call& c) {
  const std::vector<double> v = c.numbers(8);
  LabelRecord r{};
  for (int k = 0; k < 2; ++k) r.i[k] = static_cast<std::int32_t>(v[static_cast<std::size_t>(k)]);
  for (int k = 0; k < 6; ++k) r.d[k] = v[static_cast<std::size_t>(k) + 2];
  return r;
}
template <class F>
gkscript::Routine label_routine(F f) {
  return [f](Call& c) {
    LabelRecord r = label_of(c);
    f(r);
    c.out_array(std::vector<double>{double(r.i[0]), double(r.i[1]), r.d[0], r.d[1], r.d[2], r.d[3], r.d[4], r.d[5]});
  };
}

// The value-passing forms of the workspace, index and vocabulary services
// and of the command line; the database client's empty slots and the hooks
// of the absent add-ons; the digitizer's serial port.
void add_value_forms_and_port(gkscript::Table& t) {
  // clang-format off
  t.insert({
      // binex2C "COVERAGE" "SUBCLASS" KIND: STATUS EXISTS
      {"binex2C",
       [](Call& c) {
         const std::string cov = c.text(), sub = c.text();
         const int kind = c.integer();
         int st = 0;
         const int exists = vok::binex2C(cov.c_str(), sub.c_str(), kind, &st);
         c.out(st);
         c.out(exists);
       }},
      {"bindelC", bound(&vok::bindelC)},
      {"wrkexiC", bound(&vok::wrkexiC)},
      {"wrkcreC", bound(&vok::wrkcreC)},
      // wrkgetC: "WORKSPACE", the current workspace
      {"wrkgetC",
       [](Call& c) {
         std::vector<char> b(129, '\0');
         c.out_text(vok::wrkgetC(b.data()));
       }},
      // wrkcovC "WORKSPACE" MAXIMUM COUNTER: COUNTER "NAME"... FOUND STATUS
      {"wrkcovC",
       [](Call& c) {
         const std::string ws = c.text();
         const int maximum = count_of(c, 10000, "MAXIMUM");
         int counter = c.integer(), found = 0;
         std::vector<std::vector<char>> store(static_cast<std::size_t>(maximum), std::vector<char>(129, '\0'));
         std::vector<char*> names;
         for (auto& b : store) names.push_back(b.data());
         const int st = vok::wrkcovC(ws.c_str(), maximum, &counter, names.data(), &found);
         c.out(counter);
         for (int k = 0; k < std::clamp(found, 0, maximum); ++k) c.out_text(names[static_cast<std::size_t>(k)]);
         c.out(found);
         c.out(st);
       }},
      // fndvocC "WORD" ANY_WORD: CODE STATUS
      {"fndvocC",
       [](Call& c) {
         const std::string word = c.text();
         const int any = c.integer();
         int code = 0;
         const int st = vok::fndvocC(word.c_str(), any, &code);
         c.out(code);
         c.out(st);
       }},
      {"lntvocC", bound(&vok::lntvocC)},
      {"lstvocC", bound(&vok::lstvocC)},
      {"linputC", bound(&vok::linputC)},
      {"linlstC", bound(&vok::linlstC)},
      // Label records [I1 I2 D1 D2 D3 D4 D5 D6]: LABINI and LABSET give the
      // record back, LABTST 1 when it carries the mark.
      {"LABINI", label_routine([](LabelRecord& r) { vok::LABINI(&r); })},
      {"LABSET", label_routine([](LabelRecord& r) { vok::LABSET(&r); })},
      {"LABTST", [](Call& c) {
         const LabelRecord r = label_of(c);
         c.out(vok::LABTST(&r) ? 1 : 0);
       }},
      // GEOLOG "PATH" "LOG TEXT": STATUS, the line appended to the dataset's log
      {"GEOLOG", bound(&vok::GEOLOG)},
      // The database client's slots 63 and 64 and its disconnect calls:
      // dsrv_db_disconnect "NAME" CHANNEL: "NAME" (its buffer of 32, as it
      // is left); dsrv_db_release "NAME": RESULT.
      {"dbms_slot63", [](Call&) { vok::dbms_slot63(nullptr, nullptr, nullptr); }},
      {"dbms_slot64", [](Call&) { vok::dbms_slot64(nullptr, nullptr, nullptr, nullptr); }},
      {"dsrv_db_disconnect",
       [](Call& c) {
         std::string name = c.text();
         name.resize(32, ' ');
         const int channel = c.integer();
         vok::dsrv_db_disconnect(name.data(), channel);
         c.out_text(std::string(vm::CFStr(name).trimmed()));
       }},
      {"dsrv_db_release",
       [](Call& c) {
         int result = 0;
         vok::dsrv_db_release(c.text().c_str(), &result);
         c.out(result);
       }},
      // The image processor's queries: IMPGEO: STATUS [WORDS]; IMPBOX: X1
      // Y1 X2 Y2 (what the caller had, 0 here: neither writes).
      {"IMPGEO",
       [](Call& c) {
         int st = 0;
         std::array<int, 3> words{};
         vok::IMPGEO(st, words);
         c.out(st);
         c.out_array(words);
       }},
      {"IMPBOX", bound(&vok::IMPBOX)},
      {"ZRSHOOK", bound(&vok::ZRSHOOK)},
      {"HULHOOK", bound(&vok::HULHOOK)},
      // The digitizer's serial port: dgport_open "SPECIFICATION": STATUS
      // opens the device the specification names; dgport_parse_spec
      // "SPECIFICATION": "DEVICE" BAUD PARITY BITS; dgport_write "COMMAND"
      // LENGTH; dgport_readline and dgport_pollline: "LINE" COUNT (the
      // first waits for a line).
      {"dgport_open", bound(&vok::dgport_open)},
      {"dgport_close", bound(&vok::dgport_close)},
      {"dgport_parse_spec", bound(&vok::dgport_parse_spec)},
      {"dgport_timeout", bound(&vok::dgport_timeout)},
      {"dgport_write", bound(&vok::dgport_write)},
      {"dgport_readline", port_line(&vok::dgport_readline)},
      {"dgport_pollline", port_line(&vok::dgport_pollline)},
  });
  // clang-format on
}

const gkscript::Table& routines() {
  static const gkscript::Table table = [] {
    gkscript::Table t;
    add_hand_bound(t);
    add_capture_and_placeholders(t);
    add_conversion_and_devices(t);
    add_value_forms_and_port(t);
    add_engine_client(t);
    t.insert({
        // Command line and token scanner
        {"DINRST", bound(&vok::DINRST)},
        {"DINSTR", bound(&vok::DINSTR)},
        {"DINTOK", bound(&vok::DINTOK)},
        {"LINLST", bound(&vok::LINLST)},
        {"LINPUT", bound(&vok::LINPUT)},
        {"LINTRP", bound(&vok::LINTRP)},
        // Vocabularies
        {"CURVOC", bound(&vok::CURVOC)},
        {"FNDVOC", bound(&vok::FNDVOC)},
        {"LSTVOC", bound(&vok::LSTVOC, "i")},
        {"NVW", bound(&vok::NVW)},
        {"VNUM", bound(&vok::VNUM)},
        {"VOCAB", bound(&vok::VOCAB)},
        // Command files and rest-of-line reading
        {"LINCFQ", bound(&vok::LINCFQ)},
        {"LINFGT", bound(&vok::LINFGT)},
        {"LINOPN", bound(&vok::LINOPN)},
        {"LINRDF", bound(&vok::LINRDF)},
        {"LINRST", bound(&vok::LINRST)},
        {"LINSRC", bound(&vok::LINSRC)},
        // Command usage files and usage strings
        {"CLIINI", bound(&vok::CLIINI)},
        {"CLIPRS", bound(&vok::CLIPRS)},
        {"CLIPRU", bound(&vok::CLIPRU)},
        {"CLIUSG", bound(&vok::CLIUSG)},
        {"USGFRE", bound(&vok::USGFRE)},
        {"USGLST", bound(&vok::USGLST)},
        {"USGRD", bound(&vok::USGRD)},
        {"USGSAB", bound(&vok::USGSAB)},
        {"USGSF2", bound(&vok::USGSF2)},
        {"USGSGI", bound(&vok::USGSGI)},
        {"OSTCLR", bound(&vok::OSTCLR)},
        {"OSTSTR", bound(&vok::OSTSTR)},
        {"OSTINT", bound(&vok::OSTINT)},
        {"OSTREL", bound(&vok::OSTREL)},
        {"OSTDBL", bound(&vok::OSTDBL)},
        {"OSTBAK", bound(&vok::OSTBAK)},
        {"OSTSKP", bound(&vok::OSTSKP)},
        {"OSTTAB", bound(&vok::OSTTAB)},
        {"OSTCUT", bound(&vok::OSTCUT)},
        {"OSTLEN", bound(&vok::OSTLEN)},
        {"OSTLIN", bound(&vok::OSTLIN)},
        {"OSTMES", bound(&vok::OSTMES)},
        {"VALUSG", bound(&vok::VALUSG)},
        // Command arguments
        {"CLIDBL", bound(&vok::CLIDBL)},
        {"CLIEND", bound(&vok::CLIEND)},
        {"CLIINT", bound(&vok::CLIINT)},
        {"CLIKND", bound(&vok::CLIKND)},
        {"CLILIN", bound(&vok::CLILIN)},
        {"CLINEXT", bound(&vok::CLINEXT)},
        {"CLIREL", bound(&vok::CLIREL)},
        {"CLISTR", bound(&vok::CLISTR)},
        // Workspaces
        {"VSSHOW", bound(&vok::VSSHOW)},
        // The alias table of the polygon library (identity in this program).
        {"ALICRE", bound(&vok::ALICRE)},
        {"ALIGET", bound(&vok::ALIGET)},
        {"ALINUM", bound(&vok::ALINUM)},
        {"ALICLS", bound(&vok::ALICLS)},
        {"ALIEND", bound(&vok::ALIEND)},
        {"ALIOPN", bound(&vok::ALIOPN)},
        {"ALIDEL", bound(&vok::ALIDEL)},
        {"ALIREM", bound(&vok::ALIREM)},
        {"ALIAS", bound(&vok::ALIAS)},
        {"ALIPUT", bound(&vok::ALIPUT)},
        {"WRKCPY", bound(&vok::WRKCPY)},
        {"WRKCRE", bound(&vok::WRKCRE)},
        {"WRKDEL", bound(&vok::WRKDEL)},
        {"WRKGET", bound(&vok::WRKGET)},
        {"WRKREN", bound(&vok::WRKREN)},
        {"WRKSET", bound(&vok::WRKSET)},
        // Dataset names and kinds
        {"DATABASE_DEF_F", bound(&vok::DATABASE_DEF_F)},
        {"LDEXIS", bound(&vok::LDEXIS)},
        {"LIBRARY_LIST_F", bound(&vok::LIBRARY_LIST_F)},
        {"REDRAW", bound(&vok::REDRAW)},
        {"VOKSTORM_NAME_PARSE_F", bound(&vok::VOKSTORM_NAME_PARSE_F)},
        {"dataset_name_compose", bound(&vok::dataset_name_compose)},
        {"dataset_name_split", bound(&vok::dataset_name_split)},
        {"image_type_known", bound(&vok::image_type_known)},
        {"is_image_file", bound(&vok::is_image_file)},
        {"name_pair_add", bound(&vok::name_pair_add)},
        {"name_pair_find", bound(&vok::name_pair_find)},
        {"name_pair_remove", bound(&vok::name_pair_remove)},
        {"vokstorm_layer_path", bound(&vok::vokstorm_layer_path)},
        {"vokstorm_name_parse", bound(&vok::vokstorm_name_parse)},
        {"DATASET_NAME_SPLIT_F", bound(&vok::DATASET_NAME_SPLIT_F)},
        {"DATASET_NAME_F", bound(&vok::DATASET_NAME_F)},
        {"DATASET_PATH_F", bound(&vok::DATASET_PATH_F)},
        {"NAME_PAIR_ADD_F", bound(&vok::NAME_PAIR_ADD_F)},
        {"NAME_PAIR_REMOVE_F", bound(&vok::NAME_PAIR_REMOVE_F)},
        {"NAME_PAIR_FIND_F", bound(&vok::NAME_PAIR_FIND_F)},
        {"IMAGE_TYPE_NAME_F", bound(&vok::IMAGE_TYPE_NAME_F)},
        {"IS_IMAGE_FILE_F", bound(&vok::IS_IMAGE_FILE_F)},
        // The dataset server's fixed-width forms; a handle prints as a
        // kept name.
        {"DSRV_DATABASE_FIND_F",
         [](Call& c) {
           const std::string name = c.text();
           const int word = c.integer();
           void* handle = nullptr;
           int st = 0;
           vok::DSRV_DATABASE_FIND_F(name, word, handle, st);
           c.out_handle(handle);
           c.out(st);
         }},
        {"DSRV_OPEN_F",
         [](Call& c) {
           const std::string name = c.text();
           const int a = c.integer(), b = c.integer();
           void* handle = nullptr;
           int st = 0;
           vok::DSRV_OPEN_F(name, a, b, handle, st);
           c.out_handle(handle);
           c.out(st);
         }},
        {"DSRV_RELEASE_F",
         [](Call& c) {
           void* handle = c.handle<void>();
           vok::DSRV_RELEASE_F(handle);
         }},
        {"DSRV_ENTRY_NAME_F", bound(&vok::DSRV_ENTRY_NAME_F)},
        {"DSRV_COUNT_F", bound(&vok::DSRV_COUNT_F)},
        {"DSRV_DATASET_DESCRIBE_F", bound(&vok::DSRV_DATASET_DESCRIBE_F)},
        {"DSRV_NAME_QUERY_F", bound(&vok::DSRV_NAME_QUERY_F)},
        {"DSRV_SPLIT_NAME_F", bound(&vok::DSRV_SPLIT_NAME_F)},
        {"DSRV_JOIN_NAME_F", bound(&vok::DSRV_JOIN_NAME_F)},
        {"DSRV_FOUR_TEXT_F", bound(&vok::DSRV_FOUR_TEXT_F)},
        {"DSRV_TEXT_A_F", bound(&vok::DSRV_TEXT_A_F)},
        {"DSRV_TEXT_B_F", bound(&vok::DSRV_TEXT_B_F)},
        {"DSRV_TEXT_C_F", bound(&vok::DSRV_TEXT_C_F)},
        {"DSRV_TEXT_INT_F", bound(&vok::DSRV_TEXT_INT_F)},
        {"DSRV_NOARG_F", bound(&vok::DSRV_NOARG_F)},
        // Attribute item channels
        {"GETINF", bound(&vok::GETINF)},
        // The value-passing forms: getopeC gives the channel then its
        // result, getvalC the value then its result, getstrC the text then
        // its result.
        {"getintC",
         [](Call& c) {
           vok::getintC();
           c.out(0);
         }},
        {"getclsC",
         [](Call& c) {
           vok::getclsC(c.integer());
           c.out(0);
         }},
        {"getopnC", bound(&vok::getopnC)},
        {"getopeC",
         [](Call& c) {
           const std::string ds = c.text();
           const int type = c.integer();
           const std::string fc = c.text(), item = c.text(), lookup = c.text(), result = c.text();
           int channel = 0;
           const int r =
               vok::getopeC(&channel, ds.c_str(), type, fc.c_str(), item.c_str(), lookup.c_str(), result.c_str());
           c.out(channel);
           c.out(r);
         }},
        {"getvalC",
         [](Call& c) {
           const int ch = c.integer(), feature = c.integer();
           double v = 0;
           const int r = vok::getvalC(ch, feature, &v);
           c.out(v);
           c.out(r);
         }},
        {"getinfC", bound(&vok::getinfC)},
        {"getstrC",
         [](Call& c) {
           const int ch = c.integer(), feature = c.integer();
           char text[128] = {};
           const int r = vok::getstrC(ch, feature, text);
           c.out_text(text);
           c.out(r);
         }},
        {"GETINT", bound(&vok::GETINT)},
        {"GETOPE", bound(&vok::GETOPE)},
        {"GETSTR", bound(&vok::GETSTR)},
        // Spatial index files, history and table copying
        {"BINDEL", bound(&vok::BINDEL)},
        {"BINEX2", bound(&vok::BINEX2)},
        {"BINEXI", bound(&vok::BINEXI)},
        {"CPYADD", bound(&vok::CPYADD)},
        {"CPYTRN", bound(&vok::CPYTRN)},
        {"VSCOPY_HIST", bound(&vok::VSCOPY_HIST)},
    });
    // clang-format on
    return t;
  }();
  return table;
}

int services(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "run") {
    std::fprintf(stderr, "usage: vokdev services run SCRIPT\n");
    return 2;
  }
  const int rc = gkscript::run_file(args[1], "services run", {&routines()});
  std::fflush(stdout);
  return rc;
}

}  // namespace
}  // namespace vokdev::services_script

VOKDEV_COMMAND("services", vokdev::services_script::services, "run SCRIPT");
