#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/library_access.hpp"
#include "voklib/lock_service.hpp"

namespace vok {

namespace {

// A blank-padded text of the lock service's width.
template <std::size_t N>
std::array<char, N + 1> padded(std::string_view s) {
  std::array<char, N + 1> a{};
  std::memset(a.data(), ' ', N);
  std::memcpy(a.data(), s.data(), std::min(s.size(), N));
  return a;
}

void check_access(int access, const char* routine) {
  if (access == 1 || access == 2) return;
  vm::MESRTN(vm::CFStr(std::string_view(routine)));
  vm::FATAL("Invalid access code.");
}

// Takes the lock: the channel (1 when the service refuses, the caller then
// goes on without a lock), or -2 when the service cannot be reached.
int take(const std::string& database, int kind, const std::string& table, const std::string& layer) {
  auto db = padded<32>(database);
  int st = 0;
  LCKCON(db.data(), st);
  if (st < 0) return -2;
  auto lib = padded<256>(table);
  auto lay = padded<32>(layer);
  int lock = 0;
  st = 0;
  LCKGET(db.data(), kind, lib.data(), lay.data(), lock, st);
  if (st < 0 || lock < 0) return 1;
  return lock + 1;
}

void release(int channel) {
  if (channel <= 0) {
    vm::MESRTN("UNLOCK_LAYER");
    vm::FATAL("Invalid channel number.");
  }
  if (channel == 1) return;
  std::array<char, 33> db{}, word{}, layer{};
  std::array<char, 257> lib{};
  int st = -1;
  LCKFND(channel - 1, db.data(), word.data(), lib.data(), layer.data(), st);
  if (st < 0) return;
  LCKREL(channel - 1, st);
  LCKDIS(db.data(), st);
}

}  // namespace

void LOCK_LAYER(vm::CFStr reference, const int& access, const int& /*unused*/, int& channel, int& status) {
  check_access(access, "LOCK_LAYER");
  channel = 0;
  char db[32], lib[32], layer[32];
  int slot = 0, st = 0;
  LIBPRS(reference, slot, db, lib, layer, 1, st);
  if (st == 1) {
    channel = 1;
    status = 0;
    return;
  }
  if (st < 0) {
    status = -1;
    return;
  }
  const std::string database(vm::CFStr(db).trimmed()), library(vm::CFStr(lib).trimmed());
  char location[128];
  LIBLOC(vm::CFStr(database.empty() ? library : database + "." + library), location, st);
  if (st != 0) {
    vm::MESCHR(vm::CFStr(library));
    vm::NONFTL("Library %1% not found.");
    status = -1;
    return;
  }
  const int c = take(database, 3, library, std::string(vm::CFStr(layer).trimmed()));
  if (c == -2) {
    status = -2;
    return;
  }
  channel = c;
  status = 0;
}

void LOCK_MERO(vm::CFStr name, const int& access, const int& /*unused*/, int& channel, int& status) {
  check_access(access, "LOCK_MERO");
  channel = 0;
  char dir[128], user[8], table[32];
  if (vm::VS_MERPTH_F(name, dir, user, table) != 0) {
    status = -1;
    return;
  }
  // A table path names no database of the add-on: the lock is asked for
  // under a blank database name, with the table's name as the caller gave it.
  std::string given(name.trimmed());
  const auto bang = given.rfind('!');
  const auto slash = given.find_last_of('/');
  std::string tname = bang != std::string::npos    ? given.substr(bang + 1)
                      : slash != std::string::npos ? given.substr(slash + 1)
                                                   : given;
  const int c = take("", 0, tname, "");
  if (c == -2) {
    status = -2;
    return;
  }
  channel = c;
  status = 0;
}

void UNLOCK_LAYER(const int& channel) { release(channel); }
void UNLOCK_MERO(const int& channel) { release(channel); }

int lock_layerC(const char* name, int access, int unused) {
  int ch = 0, st = 0;
  LOCK_LAYER(vm::CFStr(std::string_view(name ? name : "")), access, unused, ch, st);
  return st != 0 ? st : ch;
}

int lock_meroC(const char* name, int access, int unused) {
  int ch = 0, st = 0;
  LOCK_MERO(vm::CFStr(std::string_view(name ? name : "")), access, unused, ch, st);
  return st != 0 ? st : ch;
}

void unlock_layerC(int channel) { UNLOCK_LAYER(channel); }
void unlock_meroC(int channel) { UNLOCK_MERO(channel); }

}  // namespace vok
