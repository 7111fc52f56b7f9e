// Captured drawings:
//   vokdev draw gri FILE [--commands]
//       reads a graphic image file and prints per feature, cover entry by
//       cover entry in record order, "feature N box YMIN XMIN YMAX XMAX"
//       (with --commands also "commands S W1 W2 ... 0", the command area
//       down to its 0 word)
//   vokdev draw query FILE YMIN XMIN YMAX XMAX
//       the record numbers a window query of each cover entry's display list
//       finds, in order, one a line
// A file that does not read prints the messages and "status S" (exit 1).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/gri.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev draw gri FILE [--commands]\n"
               "       vokdev draw query FILE YMIN XMIN YMAX XMAX\n");
  return 2;
}

void in_order(const vp::AVLNode* n, std::vector<const vp::FeatureEntry*>& out) {
  // The number index is balanced: its depth stays small.
  if (!n) return;
  in_order(n->left.get(), out);
  out.push_back(n->feature.get());
  in_order(n->right.get(), out);
}

bool read(const std::string& file) {
  int scale = 0, status = 0;
  vp::cap_gri_read(file, scale, status);
  if (status != 0) std::printf("status %d\n", status);
  return status == 0;
}

void print_feature(const vp::FeatureEntry& f, bool commands) {
  std::printf("feature %d box %d %d %d %d\n", f.recno, f.ymin, f.xmin, f.ymax, f.xmax);
  if (!commands) return;
  std::string line = "commands";
  // The area is known to be well formed: it ends at its 0 word.
  std::size_t end = 1;
  while (end < f.commands.size() && f.commands[end] != 0) {
    const int op = f.commands[end++];
    if ((op >= 1 && op <= 4) || op == 8 || op == 9) end += 1;
    else if (op == 6) end += 4;
    else if (op == 7 || op == 10) end += 1 + 2 * static_cast<std::size_t>(f.commands[end]);
  }
  for (std::size_t k = 0; k <= end && k < f.commands.size(); ++k) line += " " + std::to_string(f.commands[k]);
  std::printf("%s\n", line.c_str());
}

int draw(const std::vector<std::string>& a) {
  if (a.size() < 2) return usage();
  if (a[0] == "gri") {
    const bool commands = a.size() > 2 && a[2] == "--commands";
    if (a.size() > 3 || (a.size() == 3 && !commands)) return usage();
    if (!read(a[1])) return 1;
    for (const auto& e : vp::capture_state().list)
      for (const auto& c : e->covers) {
        std::vector<const vp::FeatureEntry*> features;
        in_order(c->list->avl.get(), features);
        for (const vp::FeatureEntry* f : features) print_feature(*f, commands);
      }
    return 0;
  }
  if (a[0] == "query") {
    if (a.size() != 6) return usage();
    vp::Rect r{};
    for (int k = 0; k < 4; ++k) {
      try {
        std::size_t used = 0;
        r[static_cast<std::size_t>(k)] = std::stoi(a[2 + static_cast<std::size_t>(k)], &used);
        if (used != a[2 + static_cast<std::size_t>(k)].size()) return usage();
      } catch (const std::exception&) {
        return usage();
      }
    }
    if (!read(a[1])) return 1;
    for (const auto& e : vp::capture_state().list)
      for (const auto& c : e->covers) {
        if (!vp::WindowQuery(c->list.get(), 1, r)) return 1;
        vp::FeatureWalk walk(c->list->window[0].featureTree.get());
        for (const vp::FeatureEntry* f; (f = walk.next());) std::printf("%d\n", f->recno);
      }
    return 0;
  }
  return usage();
}

}  // namespace

VOKDEV_COMMAND("draw", draw, "gri FILE [--commands] | query FILE YMIN XMIN YMAX XMAX");
