// Dataset names:
//   vokdev dsname split NAME [--pair DB LIB]...
//       database, library, directory, user and table of a composite name
//   vokdev dsname path NAME [--pair DB LIB]...
//       the resolved path: a composite name (with "@") through the name
//       parse (path, user, table, database, library, entry), a name of
//       three parts joined by points as a layer, of two parts as a dataset
//   vokdev dsname compose DB LIB DIRPATH USER TABLE [--pair DB LIB]...
// The pairs are added to the name-pair list first, in the order given.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/map_libraries.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev dsname split NAME | path NAME | compose DB LIB DIRPATH USER TABLE [--pair DB LIB]...\n");
  return 2;
}

std::string show(const std::string& s) { return s.empty() ? "-" : s; }

int dsname(const std::vector<std::string>& in) {
  std::vector<std::string> a;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == "--pair") {
      if (i + 2 >= in.size()) return usage();
      vok::name_pair_add(in[i + 1].c_str(), in[i + 2].c_str());
      i += 2;
    } else {
      a.push_back(in[i]);
    }
  }
  if (a.size() < 2) return usage();
  if (a[0] == "split" && a.size() == 2) {
    std::string d, l, r, u, t;
    const int st = vok::dataset_name_split(a[1].c_str(), d, l, r, u, t);
    if (st == 0)
      std::printf("%s %s %s %s %s\n", show(d).c_str(), show(l).c_str(), show(r).c_str(), show(u).c_str(),
                  show(t).c_str());
    std::printf("status %d\n", st);
    return st == 0 ? 0 : 1;
  }
  if (a[0] == "compose" && a.size() == 6) {
    std::string n;
    const int st = vok::dataset_name_compose(a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str(), n);
    if (st == 0) std::printf("%s\n", n.c_str());
    std::printf("status %d\n", st);
    return st == 0 ? 0 : 1;
  }
  if (a[0] == "path" && a.size() == 2) {
    const std::string& n = a[1];
    int st = 0;
    if (n.find('@') != std::string::npos) {
      std::string p, u, t, d, l, e;
      st = vok::vokstorm_name_parse(n.c_str(), p, u, t, d, l, e);
      if (st == 0)
        std::printf("%s %s %s %s %s %s\n", p.c_str(), u.c_str(), t.c_str(), show(d).c_str(), show(l).c_str(),
                    e.c_str());
    } else {
      std::string body = n.size() > 0 && n[0] == '.' ? n.substr(1) : n;
      const auto points = std::count(body.begin(), body.end(), '.');
      std::string p;
      st = points >= 2 ? vok::vokstorm_layer_path(n.c_str(), p) : vok::vokstorm_dataset_path(n.c_str(), p);
      if (st == 0) std::printf("%s\n", p.c_str());
    }
    std::printf("status %d\n", st);
    return st == 0 ? 0 : 1;
  }
  return usage();
}

}  // namespace

VOKDEV_COMMAND("dsname", dsname, "split|path|compose NAME...: dataset names");
