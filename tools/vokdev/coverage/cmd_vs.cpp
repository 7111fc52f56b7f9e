// The managed spatial database add-on:
//   vokdev vs describe REQUEST TYPE [FIRST [SECOND [THIRD]]] [--size N]
//       a description request: the answer text, then the status (an
//       argument "" is missing)
//   vokdev vs fclasses COVERAGE     the feature classes ("CODE SUBCLASS" a
//                                   line), then the status
//   vokdev vs history create|drop|enabled COVERAGE
//                                   the routine's result
//   vokdev vs archive log DIR       the log's eight values, then the status
//   vokdev vs archive kind DIR [WANTED]
//                                   "true|false KIND"
//   vokdev vs archive delete DIR    the status
//   vokdev vs time TEXT             the status and the seconds
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "voklib/vokstorm.hpp"
#include "voklib/vslib.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev vs describe REQUEST TYPE [FIRST [SECOND [THIRD]]] [--size N] |\n"
               "       fclasses COVERAGE | history create|drop|enabled COVERAGE |\n"
               "       archive log|kind|delete DIR [WANTED] | time TEXT\n");
  return 2;
}

int library(const std::vector<std::string>& a) {
  const std::string& op = a[0];
  if (op == "fclasses" && a.size() == 2) {
    std::vector<vok::FClassEntry> list;
    int count = 0;
    const vok::VsStatus& r = vok::vs_get_fclass_list(a[1].c_str(), &list, &count);
    for (const vok::FClassEntry& e : list) std::printf("%d %s\n", e.code, e.subclass.c_str());
    if (!r.message.empty()) std::printf("%s\n", r.message.c_str());
    std::printf("status %d\n", r.status);
    vok::vs_free_fclass_list(list, count);
    return 0;
  }
  if (op == "history" && a.size() == 3) {
    const char* cov = a[2].c_str();
    if (a[1] == "create") std::printf("%d\n", vok::vs_history_create(cov));
    else if (a[1] == "drop") std::printf("%d\n", vok::vs_history_drop(cov));
    else if (a[1] == "enabled") std::printf("%d\n", vok::vs_history_enabled(cov));
    else return usage();
    return 0;
  }
  if (op == "archive" && a.size() >= 3) {
    const char* dir = a[2].c_str();
    if (a[1] == "log" && a.size() == 3) {
      vok::ArchiveLog log;
      const vok::VsStatus& r = vok::vs_archive_log_read(dir, log);
      if (r.status == 0)
        std::printf("id %d db_id %d object %s library %s type %d purge_t %d start_t %d end_t %d\n", log.id, log.db_id,
                    log.object.c_str(), log.library.c_str(), log.type, log.purge_t, log.start_t, log.end_t);
      else std::printf("%s\n", r.message.c_str());
      std::printf("status %d\n", r.status);
      return 0;
    }
    if (a[1] == "kind" && a.size() <= 4) {
      int kind = 0;
      const bool yes = vok::vs_archive_kind(dir, a.size() == 4 ? std::stoi(a[3]) : -2, &kind);
      std::printf("%s %d\n", yes ? "true" : "false", kind);
      return 0;
    }
    if (a[1] == "delete" && a.size() == 3) {
      std::printf("%d\n", vok::vs_archive_delete(dir));
      return 0;
    }
    return usage();
  }
  if (op == "time" && a.size() == 2) {
    long long seconds = 0;
    const int st = vok::vs_parse_time(a[1].c_str(), &seconds);
    std::printf("%d %lld\n", st, seconds);
    return 0;
  }
  return usage();
}

int vs(const std::vector<std::string>& in) {
  std::vector<std::string> a;
  int size = 4096;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == "--size" && i + 1 < in.size()) size = std::stoi(in[++i]);
    else a.push_back(in[i]);
  }
  if (!a.empty() && a[0] != "describe") return library(a);
  if (a.size() < 3 || a[0] != "describe" || a.size() > 6 || size < 1 || size > 1 << 20) return usage();
  const auto arg = [&](std::size_t k) { return k < a.size() ? a[k].c_str() : ""; };
  std::vector<char> out(static_cast<std::size_t>(size), '\0');
  const int st = vok::vokstorm_describe(std::stoi(a[1]), std::stoi(a[2]), arg(3), arg(4), arg(5), size, out.data());
  std::printf("%s\nstatus %d\n", out.data(), st);
  return 0;
}

// Numbers that do not read end with the usage text.
int vs_main(const std::vector<std::string>& a) {
  try {
    return vs(a);
  } catch (const std::exception&) {
    return usage();
  }
}
}  // namespace

VOKDEV_COMMAND("vs", vs_main, "describe|fclasses|history|archive|time ...: the add-on's library services");
