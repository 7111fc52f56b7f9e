#include "general/arcpal.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"

namespace gen {

Kanals kanals;

namespace {

constexpr int kArrayLimit = 2048;

struct InArc {
  int arc, from, to, other;
  double area;
};

struct Node {
  int number = 0;
  int out = 0, in = 0;
  int block = 0;  // first slot of the node's block
  int fill = 0;   // next slot to fill, from the block's end backwards
  int taken = 0;  // rings moved to the front of the block
};

struct Slot {
  int sarc = 0, start = 0, end = 0, other = 0;  // start and end: local nodes
  double area = 0;
  int next = 0;
  int chain_end = 0, chain_last = 0;
};

// Where the node numbers get their local indexes: the caller's translation
// channel (all zero between calls) or a map of the call's own. The channel
// is looked up once and read in place.
class Translation {
 public:
  // Node numbers beyond this use the map, so that a large number read from a
  // file does not make the channel hold a record for every number below it.
  static constexpr int kChannelNodes = 1 << 22;
  explicit Translation(int channel, std::size_t nodes)
      : channel_(channel), ch_(channel > 0 ? vm::MEMCHN(channel) : nullptr) {
    if (channel_ > 0) touched_.reserve(nodes);
  }
  ~Translation() { clear(); }
  int get(int node) const {
    if (channel_ <= 0 || node < 1 || node > kChannelNodes) {
      auto it = map_.find(node);
      return it == map_.end() ? 0 : it->second;
    }
    // A channel that is not open reads as 0 (MEMGET's failure).
    if (ch_ == nullptr) return 0;
    std::int32_t v = 0;
    vm::MEM_Get(ch_, node, &v);
    return v;
  }
  void set(int node, int local) {
    if (channel_ <= 0 || node < 1 || node > kChannelNodes) {
      map_[node] = local;
      return;
    }
    const std::int32_t v = local;
    vm::MEM_Put(ch_, node, &v);
    touched_.push_back(node);
  }
  // Every entry set goes back to 0, on success and on failure alike.
  void clear() {
    const std::int32_t zero = 0;
    for (int n : touched_) vm::MEM_Put(ch_, n, &zero);
    touched_.clear();
    map_.clear();
  }

 private:
  int channel_;
  vm::MemChannel* ch_;
  std::vector<int> touched_;
  std::unordered_map<int, int> map_;
};

struct Failure {
  int status;
  const char* text;
};

// The builder proper. Throws Failure before any output is written.
int build(int polygon, int narcs, int in_channel, int out_channel, int translation_channel) {
  vm::MemChannel* in = vm::MEMCHN(in_channel);
  if (in == nullptr) throw Failure{kArcpalReadError, "Memsys get error"};
  std::vector<InArc> arcs(static_cast<std::size_t>(narcs));
  for (int i = 0; i < narcs; ++i) {
    std::int32_t w[6] = {};
    vm::MEM_Get(in, i + 1, w);
    InArc& a = arcs[static_cast<std::size_t>(i)];
    a.arc = w[0];
    a.from = w[1];
    a.to = w[2];
    a.other = w[3];
    std::memcpy(&a.area, &w[4], sizeof a.area);
  }

  // At most two nodes an arc.
  const std::size_t most_nodes = 2 * static_cast<std::size_t>(narcs);
  Translation tr(translation_channel, most_nodes);
  std::vector<Node> nodes(1);  // local nodes from 1
  nodes.reserve(most_nodes + 1);
  auto local = [&](int number) {
    int k = tr.get(number);
    if (k == 0) {
      nodes.push_back(Node{});
      nodes.back().number = number;
      k = static_cast<int>(nodes.size()) - 1;
      tr.set(number, k);
    }
    return k;
  };

  // Classify.
  struct Dangle {
    int sarc, node, poly;
  };
  std::vector<Dangle> dangles;
  for (const InArc& a : arcs) {
    if (a.other == polygon || a.other == -polygon) {
      dangles.push_back({a.other == polygon ? -a.arc : a.arc, a.to, polygon});
      continue;
    }
    const int f = local(a.from), t = local(a.to);
    if (a.other < 0) {
      ++nodes[static_cast<std::size_t>(f)].out;
      ++nodes[static_cast<std::size_t>(t)].in;
    } else {
      ++nodes[static_cast<std::size_t>(t)].out;
      ++nodes[static_cast<std::size_t>(f)].in;
    }
  }

  std::vector<int> rings;
  std::vector<Slot> slots;
  const int nn = static_cast<int>(nodes.size()) - 1;
  if (nn > 0) {
    std::vector<int> multi;
    int next_slot = static_cast<int>(dangles.size()) + 1;
    for (int k = 1; k <= nn; ++k) {
      Node& n = nodes[static_cast<std::size_t>(k)];
      if (n.in != n.out) throw Failure{kArcpalBadTopology, "Bad polygon topology"};
      if (n.out > 1) multi.push_back(k);
      n.block = next_slot;
      n.fill = next_slot + n.out - 1;
      next_slot += n.out;
    }
    slots.assign(static_cast<std::size_t>(next_slot), Slot{});
    auto S = [&](int i) -> Slot& { return slots[static_cast<std::size_t>(i)]; };
    auto N = [&](int k) -> Node& { return nodes[static_cast<std::size_t>(k)]; };

    // Directed segments, each in its start node's block.
    int nseg = 0;
    for (const InArc& a : arcs) {
      if (a.other == polygon || a.other == -polygon) continue;
      Slot s;
      const int f = tr.get(a.from), t = tr.get(a.to);
      if (a.other < 0) {
        s.start = f, s.end = t, s.sarc = a.arc;
      } else {
        s.start = t, s.end = f, s.sarc = -a.arc;
      }
      s.other = a.other < 0 ? -a.other : a.other;
      s.area = a.area;
      s.chain_end = s.end;
      Node& n = N(s.start);
      const int at = n.fill--;
      s.chain_last = at;
      S(at) = s;
      ++nseg;
    }

    // Chains: from each outgoing segment of a multi-node through the nodes
    // that have one way on.
    for (int m : multi) {
      const Node& mn = N(m);
      for (int i = mn.block; i < mn.block + mn.out; ++i) {
        Slot& head = S(i);
        while (N(S(head.chain_last).end).out == 1) {
          Node& e = N(S(head.chain_last).end);
          const int seg = e.block;
          S(head.chain_last).next = seg;
          head.chain_last = seg;
          head.area += S(seg).area;
          e.out = 0;
        }
        head.chain_end = S(head.chain_last).end;
      }
    }

    // Peeling: rings close at their node from the innermost loops outward.
    int in_rings = 0;
    auto chain_length = [&](int head) {
      int len = 0;
      for (int s = head; s != 0; s = S(s).next) ++len;
      return len;
    };
    std::vector<int> live = multi;
    while (!live.empty()) {
      bool progress = false;
      std::vector<int> keep;
      for (int m : live) {
        Node& mn = N(m);
        if (mn.out == 0) {
          progress = true;
          continue;
        }
        const int first = mn.block + mn.taken, last = mn.block + mn.taken + mn.out - 1;
        for (int i = first; i <= last && mn.out > 0; ++i) {
          if (i < mn.block + mn.taken) continue;
          Slot& c = S(i);
          if (c.chain_end == m) {
            const int to = mn.block + mn.taken;
            std::swap(S(to), c);
            rings.push_back(to);
            in_rings += chain_length(to);
            ++mn.taken;
            --mn.out;
            progress = true;
          } else if (N(c.chain_end).out == 1) {
            Node& e = N(c.chain_end);
            const int other = e.block + e.taken;
            S(c.chain_last).next = other;
            c.area += S(other).area;
            c.chain_last = S(other).chain_last;
            c.chain_end = S(other).chain_end;
            e.out = 0;
            progress = true;
          }
        }
        if (mn.out > 0) keep.push_back(m);
        else progress = true;
      }
      if (!progress) throw Failure{kArcpalInterlaced, "Interlaced chains"};
      live.swap(keep);
    }

    // Simple rings through nodes of one way on.
    int from = 1;
    while (in_rings < nseg) {
      int start = 0;
      for (int k = from; k <= nn; ++k)
        if (N(k).out > 0) {
          start = k;
          break;
        }
      if (start == 0) throw Failure{kArcpalHidden, "Hidden segments"};
      from = start;
      const int head = N(start).block + N(start).taken;
      int seg = head, node = start;
      for (;;) {
        N(node).out = 0;
        ++in_rings;
        const int e = S(seg).end;
        if (N(e).out == 0) {
          if (e != start) throw Failure{kArcpalUnclosed, "Un-closed polygon."};
          break;
        }
        const int nxt = N(e).block + N(e).taken;
        S(seg).next = nxt;
        S(head).area += S(nxt).area;
        seg = nxt;
        node = e;
      }
      rings.push_back(head);
    }

    // The outer ring first.
    if (polygon != 1 && !rings.empty() && !(S(rings[0]).area > 0.0)) {
      for (std::size_t r = 1; r < rings.size(); ++r)
        if (S(rings[r]).area > 0.0) {
          std::swap(rings[0], rings[r]);
          break;
        }
    }
  }

  int count = 0;
  vm::MemChannel* out = vm::MEMCHN(out_channel);
  auto put = [&](int a, int b, int c) {
    const std::int32_t w[3] = {a, b, c};
    vm::MEM_Put(out, ++count, w);
  };
  for (int head : rings) {
    if (!(slots[static_cast<std::size_t>(head)].area > 0.0)) put(0, 0, 0);
    for (int s = head; s != 0; s = slots[static_cast<std::size_t>(s)].next) {
      const Slot& g = slots[static_cast<std::size_t>(s)];
      put(g.sarc, nodes[static_cast<std::size_t>(g.start)].number, g.other);
    }
  }
  for (const Dangle& d : dangles) {
    put(0, 0, 0);
    put(d.sarc, d.node, d.poly);
  }
  return count;
}

void run(const char* suffix, int polygon, int narcs, int in, int& count, int out, int fatal, int translation,
         int& status) {
  count = 0;
  status = 0;
  try {
    if (narcs < 1) throw Failure{kArcpalBadNarcs, "BAD NARCS ARGUMENT"};
    count = build(polygon, narcs, in, out, translation);
  } catch (const Failure& f) {
    count = 0;
    status = f.status;
    if (fatal) {
      const std::string text = std::string(f.text) + " (" + suffix + ")";
      vm::FATAL(text);
    }
  }
}

}  // namespace

void ARCPAL_new(const int& polygon, const int& narcs, const int& in, int& count, const int& out, const int& fatal,
                int& status) {
  run("ARCPAL_new", polygon, narcs, in, count, out, fatal, kanals.node_translation, status);
}

// The same result for any number of arcs, with the node translation of its
// own instead of the caller's channel.
void ARCPAL_kan(const int& polygon, const int& narcs, const int& in, int& count, const int& out, const int& fatal,
                int& status) {
  run("ARCPAL", polygon, narcs, in, count, out, fatal, 0, status);
}

void ARCPAL(const int& mode, const int& polygon, const int& narcs, const int& in, int& count, const int& out) {
  int st = 0;
  if (narcs < 1) vm::FATAL("BAD NARCS ARGUMENT (ARCPAL)");
  if (mode != 1) vm::FATAL("Old usage called (ARCPAL)");
  if (narcs <= kArrayLimit) ARCPAL_new(polygon, narcs, in, count, out, 1, st);
  else ARCPAL_kan(polygon, narcs, in, count, out, 1, st);
}

void ARCPAL_sts(const int& mode, const int& polygon, const int& narcs, const int& in, int& count, const int& out,
                int& status) {
  count = 0;
  if (narcs < 1) {
    status = kArcpalBadNarcs;
    return;
  }
  if (mode != 1) {
    status = kArcpalOldUsage;
    return;
  }
  if (narcs <= kArrayLimit) ARCPAL_new(polygon, narcs, in, count, out, 0, status);
  else ARCPAL_kan(polygon, narcs, in, count, out, 0, status);
}

}  // namespace gen
