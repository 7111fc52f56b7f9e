#include "voklib/tin_sessions.hpp"

#include <cstdlib>

#include "vmbase/bitmap.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmgridio/nodata.hpp"
#include "voklib/addons.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_handles.hpp"

namespace vok {

WrkSys wrksys;
LdTin ldtin;
float ZNODAT = vm::kMissingFloat;

namespace {
bool slotsUninitialised = true;
bool noDataUninitialised = true;

bool valid_workspace(int w) { return w >= 1 && w <= kWorkspaces; }

}  // namespace

// ---------------------------------------------------------------- workspaces

void INIWRK() {
  wrksys.channel.fill(0);
  wrksys.recordLength.fill(0);
}

void ACTWRK(const int& recordLength, int& workspace) {
  for (int i = 0; i < kWorkspaces; ++i) {
    if (wrksys.channel[static_cast<std::size_t>(i)] != 0) continue;
    wrksys.recordLength[static_cast<std::size_t>(i)] = recordLength;
    workspace = i + 1;
    int channel = 0, status = 0;
    vm::MEMCRE(recordLength, channel, status);
    if (status != 0) {
      // The workspace stays taken.
      wrksys.channel[static_cast<std::size_t>(i)] = -1;
      vm::fatalC("Unable to activate workspace (ACTWRK).");
    }
    wrksys.channel[static_cast<std::size_t>(i)] = channel;
    return;
  }
  vm::fatalC("No more workspaces available (ACTWRK).");
}

void BUFWRK(const int& record, const int& workspace, void* buffer) {
  int status = 1;
  if (valid_workspace(workspace) && wrksys.channel[static_cast<std::size_t>(workspace - 1)] > 0) {
    vm::MEMGET(wrksys.channel[static_cast<std::size_t>(workspace - 1)], record, buffer, status);
  }
  if (status != 0) vm::fatalC("Unable to read workspace (BUFWRK).");
}

int GETWRK(const int& record, const int& workspace) {
  int status = 1;
  std::int32_t word = 0;
  if (valid_workspace(workspace) && wrksys.channel[static_cast<std::size_t>(workspace - 1)] > 0 &&
      wrksys.recordLength[static_cast<std::size_t>(workspace - 1)] == 1) {
    vm::MEMGET(wrksys.channel[static_cast<std::size_t>(workspace - 1)], record, &word, status);
  } else if (valid_workspace(workspace) && wrksys.channel[static_cast<std::size_t>(workspace - 1)] > 0) {
    std::vector<std::int32_t> buf(
        static_cast<std::size_t>(wrksys.recordLength[static_cast<std::size_t>(workspace - 1)]));
    vm::MEMGET(wrksys.channel[static_cast<std::size_t>(workspace - 1)], record, buf.data(), status);
    word = buf[0];
  }
  if (status != 0) vm::fatalC("Unable to read workspace (GETWRK).");
  return word;
}

void PUTWRK(const void* buffer, const int& record, const int& workspace) {
  if (!valid_workspace(workspace)) return;
  const int ch = wrksys.channel[static_cast<std::size_t>(workspace - 1)];
  if (ch > 0) vm::MEMPUT(ch, record, buffer);
}

void RELWRK(const int& workspace) {
  if (!valid_workspace(workspace) || wrksys.channel[static_cast<std::size_t>(workspace - 1)] == 0) {
    vm::MESINT(workspace);
    vm::fatalC("Workspace %1% is not active (RELWRK).");
  }
  const int ch = wrksys.channel[static_cast<std::size_t>(workspace - 1)];
  if (ch > 0) {
    vm::MEMCLS(ch);
    vm::MEMDEL(ch);
  }
  wrksys.channel[static_cast<std::size_t>(workspace - 1)] = 0;
  wrksys.recordLength[static_cast<std::size_t>(workspace - 1)] = 0;
}

void ENDWRK() {
  for (int i = 1; i <= kWorkspaces; ++i) {
    if (wrksys.channel[static_cast<std::size_t>(i - 1)] != 0) RELWRK(i);
  }
}

// ---------------------------------------------------------------- slots

namespace {

std::string normalised(vm::CFStr name) {
  std::string s = vm::padded(name.trimmed(), 128);
  vm::CHRFLW(vm::FStr(s.data(), 128));
  return vm::CFStr(s).str();
}

std::size_t at(int slot) { return static_cast<std::size_t>(slot - 1); }

void make_current_in_handles(int slot) {
  if (slot >= 1 && ldtin.handle[at(slot)] > 0) SetTin(ldtin.handle[at(slot)]);
}

void clear_slots() {
  ldtin.handle.fill(0);
  for (auto& n : ldtin.name) n.clear();
  ldtin.currentSlot = ldtin.slotsInUse = ldtin.rememberedSlot = 0;
}

// Moves slots from+1..in use down by one place and clears the last.
void close_gap(int from) {
  for (int s = from; s < ldtin.slotsInUse; ++s) {
    ldtin.handle[at(s)] = ldtin.handle[at(s + 1)];
    ldtin.name[at(s)] = ldtin.name[at(s + 1)];
  }
  if (ldtin.slotsInUse >= 1) {
    ldtin.handle[at(ldtin.slotsInUse)] = 0;
    ldtin.name[at(ldtin.slotsInUse)].clear();
  }
  --ldtin.slotsInUse;
}

}  // namespace

void TINEXI(vm::CFStr name, bool& exists) {
  int e = 0;
  TIFEXI(name.trimmed(), 75, e);
  if (e == 0) TIFEXI(name.trimmed(), 88, e);
  exists = e != 0;
}

void TINNDV() {
  vm::FLTNDT(ZNODAT);
  if (noDataUninitialised) {
    vm::LATNDF();
    noDataUninitialised = false;
  }
}

void TININI() {
  TINNDV();
  if (slotsUninitialised) {
    clear_slots();
    slotsUninitialised = false;
  }
}

void TINSTA() { TININI(); }
void TINCLR() { TININI(); }

bool QLDCHK(vm::CFStr name) {
  const std::string n = normalised(name);
  for (int s = 1; s <= ldtin.slotsInUse; ++s) {
    if (ldtin.name[at(s)] == n) {
      ldtin.currentSlot = s;
      if (ldtin.handle[at(s)] > 0) SetTin(ldtin.handle[at(s)]);
      return true;
    }
  }
  ++ldtin.slotsInUse;
  if (ldtin.slotsInUse > kTinSlots) {
    ldtin.slotsInUse = kTinSlots;
    vm::MESINT(kTinSlots);
    vm::fatalC("Workspace of %1% exhausted (QLDCHK).");
  }
  ldtin.currentSlot = ldtin.slotsInUse;
  return false;
}

void TINOPN(vm::CFStr name, const int& /*mode*/, int& status) {
  status = 0;
  const float one = 1.0f;
  if (QLDCHK(name)) {
    ApplyTinZFactor(one);
    return;
  }
  bool exists = false;
  TINEXI(name, exists);
  if (!exists) {
    vm::MESCHR(name);
    vm::warnC("TIN %1% does not exist.");
    status = -1;
    return;
  }
  int handle = 0;
  OpenTin(name, handle, 1, status);
  if (status != 0) return;
  if (ldtin.currentSlot == 1) {
    ldtin.slotsInUse = 2;
    ldtin.currentSlot = 2;
  }
  ldtin.name[at(ldtin.currentSlot)] = normalised(name);
  ldtin.handle[at(ldtin.currentSlot)] = handle;
  ApplyTinZFactor(one);
}

std::string LDTNAM() {
  if (ldtin.currentSlot < 1) vm::fatalC("No active TINs (LDTNAM).");
  return ldtin.name[at(ldtin.currentSlot)];
}

void TINCLS(int& status) {
  if (ldtin.slotsInUse < 1 || ldtin.currentSlot < 1) {
    status = -1;
    return;
  }
  status = 0;
  if (ldtin.slotsInUse == 1 || ldtin.currentSlot == 1) return;
  if (ldtin.handle[at(ldtin.currentSlot)] > 0) EndTin(ldtin.handle[at(ldtin.currentSlot)]);
  close_gap(ldtin.currentSlot);
  ldtin.currentSlot = ldtin.slotsInUse;
  if (ldtin.slotsInUse > 0) {
    if (ldtin.handle[at(ldtin.currentSlot)] > 0) {
      SetTin(ldtin.handle[at(ldtin.currentSlot)]);
    } else {
      --ldtin.slotsInUse;
      ldtin.currentSlot = ldtin.slotsInUse;
    }
  }
}

void TINOPI(vm::CFStr name, int& status) {
  // The status of the open is passed on, not consulted: a TIN that cannot
  // be opened leaves slot 1 empty, the TIN that was there ended.
  TINOPN(name, 0, status);
  if (ldtin.currentSlot == 1) return;
  if (ldtin.handle[0] > 0) EndTin(ldtin.handle[0]);
  ldtin.name[0] = ldtin.name[at(ldtin.currentSlot)];
  ldtin.handle[0] = ldtin.handle[at(ldtin.currentSlot)];
  close_gap(ldtin.currentSlot);
  ldtin.currentSlot = 1;
}

void TINSEL() {
  ldtin.rememberedSlot = ldtin.currentSlot;
  ldtin.currentSlot = 1;
  if (ldtin.handle[0] > 0) {
    SetTin(ldtin.handle[0]);
  } else {
    ldtin.currentSlot = 0;
  }
}

void TINRSL() {
  ldtin.currentSlot = ldtin.rememberedSlot;
  make_current_in_handles(ldtin.currentSlot);
}

void TINCLO() {
  const int h = ldtin.handle[0];
  EndTin(h);
  if (h != 0) {
    ldtin.name[0].clear();
    ldtin.handle[0] = 0;
    if (ldtin.slotsInUse == 1) ldtin.slotsInUse = ldtin.currentSlot = 0;
  } else {
    clear_slots();
  }
}

// ---------------------------------------------------------------- queries

float TINNDZ(const int& node) {
  float z = 0;
  GetTinNodeZ(node, z);
  return z;
}

void TINGTZ(const int& node, float& z) { z = TINNDZ(node); }

namespace {
bool border_code(std::int32_t c) {
  return c == 0 || c == kSoftBorder || c == kHardBorder || c == kSoftBorderMark || c == kHardBorderMark;
}
std::int64_t plain_code(std::int32_t c) {
  if (c < -kHardOffset) return -static_cast<std::int64_t>(c) - kHardOffset;
  if (c < 0) return -static_cast<std::int64_t>(c);
  return c;
}
}  // namespace

void TINEDG(const std::int32_t& code, std::int32_t& codeOut, int& triangle, int& side) {
  triangle = side = 0;
  codeOut = code;
  if (border_code(code)) return;
  const std::int64_t b = plain_code(code);
  const int t = static_cast<int>((b + 2) / 3);
  const int s = static_cast<int>(b - 3 * t + 3);
  if (TinMasked(t)) {
    codeOut = code > 0 ? 0 : code < -kHardOffset ? kHardBorder : kSoftBorder;
    return;
  }
  triangle = t;
  side = s;
}

bool TINBLW(const int& n, const std::int32_t& code) {
  if (border_code(code)) return false;
  return n > static_cast<int>((plain_code(code) + 2) / 3);
}

std::int32_t TINNRM(const std::int32_t& code) {
  if (code == kHardBorder || code == kHardBorderMark) return 0;
  if (code == kSoftBorder || code == kSoftBorderMark) return kSoftBorder;
  if (code < -kHardOffset) return static_cast<std::int32_t>(-static_cast<std::int64_t>(code) - kHardOffset);
  return code;
}

void TINFAN(int& triangle, int& side, int& node, TinNeighbourRoutine neighbour) {
  int t = triangle, s = side;
  // A fan holds each triangle once; the bound only guards damaged records.
  long long guard = 4LL * TinItemInt(4) + 8;
  while (t != 0 && guard-- > 0) {
    triangle = std::abs(t);
    side = TIN_NextSide(s);
    neighbour(triangle, side, t, s);
  }
  std::int32_t nodes[3] = {0, 0, 0};
  GetTinRecord(nodes, triangle);
  node = side >= 1 && side <= 3 ? std::abs(nodes[side - 1]) : 0;
}

namespace {

// Walks a boundary from (t, s) with the current node `from` until back at
// (t, s) with the node `until`, handing each node on.
template <typename Hand>
void walk_boundary(int t, int s, int from, int until, TinNeighbourRoutine neighbour, Hand hand) {
  int triangle = t, side = s, currentNode = from;
  long long guard = 2LL * TinItemInt(3) + 8;  // a boundary visits each node once
  while (!(triangle == t && side == s && currentNode == until) && guard-- > 0) {
    int node = 0;
    TINFAN(triangle, side, node, neighbour);
    currentNode = node;
    hand(node);
  }
}

// The border triangle and side facing a point far outside.
bool outer_start(double x, double y, int& t, int& s, int& start, int& from) {
  int triangle = 0, vertex = 0, edge = 0;
  s = LocateTinPoint(x, y, triangle, vertex, edge);
  t = std::abs(triangle);
  if (t == 0 || s < 1 || s > 3) return false;
  std::int32_t nodes[3];
  GetTinRecord(nodes, t);
  start = std::abs(nodes[s - 1]);
  from = std::abs(nodes[TIN_PrevSide(s) - 1]);
  return true;
}

}  // namespace

void TINOUT(std::vector<double>& coordinates, int& count) {
  coordinates.clear();
  count = 0;
  double box[4];
  GetTinParam(6, box);
  const double w = box[2] - box[0], h = box[3] - box[1];
  int t, s, start, from;
  if (outer_start(box[0] - 3000 * w, box[1] - 3000 * h, t, s, start, from)) {
    walk_boundary(t, s, from, start, TINNBR, [&](int node) {
      double x, y;
      GetTinNodeXY(x, y, node);
      coordinates.push_back(x);
      coordinates.push_back(y);
      ++count;
    });
  }
  SetTinItemInt(15, count);
}

void TINHUL(int& /*unused*/) {
  int map = 0;
  vm::BITCRE(map);
  vm::BITCLR(map);
  const int triangles = TinItemInt(4);
  int count = 0;
  auto store = [&](int node) {
    vm::BITSET(node, 1, map);
    ++count;
    PutTinHullRecord(node, count);
  };
  const double far = static_cast<double>(-1.0E38f);
  int t, s, start, from;
  if (outer_start(far, far, t, s, start, from)) walk_boundary(t, s, from, start, TINNBR, store);
  SetTinItemInt(15, count);
  std::int32_t separator = -1;
  for (int i = 1; i <= triangles; ++i) {
    if (TinMasked(i)) continue;
    std::int32_t nodes[3];
    GetTinRecord(nodes, i);
    for (int j = 1; j <= 3; ++j) {
      int nb = 0, ns = 0;
      TINNBU(i, j, nb, ns);
      if (nb != 0) continue;
      const int a = std::abs(nodes[j - 1]), b = std::abs(nodes[TIN_PrevSide(j) - 1]);
      if (vm::BITGET(a, map) != 0 && vm::BITGET(b, map) != 0) continue;
      ++count;
      PutTinHullRecord(separator, count);
      separator = 0;
      walk_boundary(i, j, b, a, TINNBU, store);
      break;
    }
  }
  SetTinItemInt(5, count);
  vm::BITCLS(map);
  HULHOOK();
}

}  // namespace vok
