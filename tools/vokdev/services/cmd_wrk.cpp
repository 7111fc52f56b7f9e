// Workspace services:
//   vokdev wrk create WS            prints the status of WRKCRE
//   vokdev wrk copy FROM TO         WRKCPY
//   vokdev wrk rename OLD NEW       WRKREN
//   vokdev wrk delete WS            WRKDEL
//   vokdev wrk convert 1|2 WS       CONVERTWORKSPACE: its messages, then the
//                                   result
//   vokdev wrk list coverages|images|tins WS [MAX [WIDTH]]
//                                   the names in batches of MAX (200), each
//                                   in a field of WIDTH (32) characters, the
//                                   image type after an image's name, then
//                                   the status
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "voklib/workspace_conversion.hpp"
#include "voklib/workspaces.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev wrk create WS | copy FROM TO | rename OLD NEW | delete WS | convert 1|2 WS |\n"
               "       list coverages|images|tins WS [MAX [WIDTH]]\n");
  return 2;
}

int list(const std::vector<std::string>& a) {
  if (a.size() < 3) return usage();
  const std::string& what = a[1];
  if (what != "coverages" && what != "images" && what != "tins") return usage();
  const int max = a.size() > 3 ? std::stoi(a[3]) : 200;
  const int width = a.size() > 4 ? std::stoi(a[4]) : 32;
  if (max < 1 || width < 1 || width > 128) return usage();
  constexpr int kTypeWidth = 16;
  std::vector<char> names(static_cast<std::size_t>(max) * static_cast<std::size_t>(width));
  std::vector<char> types(static_cast<std::size_t>(max) * kTypeWidth);
  int counter = 1, found = 0, status = 0;
  do {
    if (what == "coverages") vok::WRKCOV(a[2], max, counter, names.data(), width, found, status);
    else if (what == "tins") vok::WRKTIN(a[2], max, counter, names.data(), width, found, status);
    else vok::WRKIMG(a[2], max, counter, names.data(), width, types.data(), kTypeWidth, found, status);
    for (int i = 0; i < found; ++i) {
      std::string line(names.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width),
                       static_cast<std::size_t>(width));
      if (what == "images") line += std::string(types.data() + static_cast<std::size_t>(i) * kTypeWidth, kTypeWidth);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      std::printf("%s\n", line.c_str());
    }
  } while (status == 0 && found == max);
  std::printf("status %d\n", status);
  return 0;
}

int wrk(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  int status = 0;
  const std::string& op = a[0];
  if (op == "list") return list(a);
  if (op == "create" && a.size() == 2) vok::WRKCRE(a[1], status);
  else if (op == "copy" && a.size() == 3) vok::WRKCPY(a[1], a[2], status);
  else if (op == "rename" && a.size() == 3) vok::WRKREN(a[1], a[2], status);
  else if (op == "delete" && a.size() == 2) vok::WRKDEL(a[1], status);
  else if (op == "convert" && a.size() == 3 && (a[1] == "1" || a[1] == "2"))
    status = vok::CONVERTWORKSPACE(std::stoi(a[1]), a[2].c_str());
  else return usage();
  std::printf("%d\n", status);
  return 0;
}

// Numbers that do not read end with the usage text.
int wrk_main(const std::vector<std::string>& a) {
  try {
    return wrk(a);
  } catch (const std::exception&) {
    return usage();
  }
}
}  // namespace

VOKDEV_COMMAND("wrk", wrk_main, "create|copy|rename|delete|convert|list ...: workspace services");
