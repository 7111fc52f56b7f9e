// Access levels, alternate IDs and locks of map libraries:
//   vokdev access get LIBRARY KIND LAYER USER          "level L status S"
//   vokdev access grant LIBRARY KIND LAYER LEVEL USER  "status S"
//   vokdev access revoke LIBRARY KIND LAYER USER       "status S"
//       LAYER "-" for none; KIND 1 library, 2 layer (3: revoke everywhere);
//       LEVEL a number 0-5 or a level name; USER "-" for the current ID
//   vokdev access use|add|drop LOCATION ID [LOGIN]     "status S"
//   vokdev access delete LOCATION ID                   "status S"
//   vokdev access list LOCATION [ID]                   the listing, "status S"
//   vokdev access lock NAME                            "channel C status S"
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vokdev.hpp"
#include "voklib/access_levels.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev access get LIBRARY KIND LAYER USER | grant LIBRARY KIND LAYER LEVEL USER |\n"
               "       revoke LIBRARY KIND LAYER USER | use|add|drop LOCATION ID [LOGIN] |\n"
               "       delete LOCATION ID | list LOCATION [ID] | lock NAME\n");
  return 2;
}

std::string none(const std::string& s) { return s == "-" ? std::string() : s; }

int level_arg(const std::string& s) {
  if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) return std::stoi(s);
  for (int i = 0; i < 6; ++i) {
    std::string n = vok::kAccessNames[i];
    if (n.size() == s.size()) {
      bool same = true;
      for (std::size_t k = 0; k < n.size(); ++k)
        same = same && std::tolower(static_cast<unsigned char>(n[k])) == std::tolower(static_cast<unsigned char>(s[k]));
      if (same) return i;
    }
  }
  return -1;
}

int access(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  const std::string& op = a[0];
  int st = 0;
  if (op == "get" && a.size() == 5) {
    int level = 0;
    vok::LACGET(vm::CFStr(a[1]), std::stoi(a[2]), vm::CFStr(none(a[3])), vm::CFStr(none(a[4])), level, st);
    std::printf("level %d status %d\n", level, st);
    return 0;
  }
  if (op == "grant" && a.size() == 6) {
    vok::LACGRT(vm::CFStr(a[1]), std::stoi(a[2]), vm::CFStr(none(a[3])), level_arg(a[4]), vm::CFStr(a[5]), st);
  } else if (op == "revoke" && a.size() == 5) {
    vok::LACRVK(vm::CFStr(a[1]), std::stoi(a[2]), vm::CFStr(none(a[3])), vm::CFStr(a[4]), st);
  } else if ((op == "use" || op == "add" || op == "drop") && (a.size() == 3 || a.size() == 4)) {
    const std::string login = a.size() == 4 ? a[3] : std::string();
    if (op == "use") vok::LIBIDS(vm::CFStr(a[1]), vm::CFStr(a[2]), vm::CFStr(login), 1, st);
    else if (op == "add") vok::AIDADD(vm::CFStr(a[1]), vm::CFStr(a[2]), vm::CFStr(login), st);
    else vok::AIDDRP(vm::CFStr(a[1]), vm::CFStr(a[2]), vm::CFStr(login), st);
  } else if (op == "delete" && a.size() == 3) {
    vok::AIDDEL(vm::CFStr(a[1]), vm::CFStr(a[2]), st);
  } else if (op == "list" && (a.size() == 2 || a.size() == 3)) {
    vok::AIDLST(vm::CFStr(a[1]), vm::CFStr(a.size() == 3 ? a[2] : std::string()), st);
  } else if (op == "lock" && a.size() == 2) {
    int channel = 0;
    vok::LOCK_LAYER(vm::CFStr(a[1]), 1, 5, channel, st);
    std::printf("channel %d status %d\n", channel, st);
    if (st == 0) vok::UNLOCK_LAYER(channel);
    return 0;
  } else {
    return usage();
  }
  std::printf("status %d\n", st);
  return 0;
}

}  // namespace

VOKDEV_COMMAND("access", access, "get|grant|revoke|use|add|drop|delete|list|lock ...");
