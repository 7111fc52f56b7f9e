// TIN sessions and memory workspaces: 100 numbered workspaces of word
// records for the routines' large arrays, 20 slots of TINs open by name
// (slot 1 kept for the interpolation TIN), and small queries on the current
// TIN for line-oriented callers: z of a node, adjacency entries, walks around
// nodes and along the hull, and the hull node list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kWorkspaces = 100;
inline constexpr int kTinSlots = 20;

struct WrkSys {
  std::array<int, kWorkspaces> channel{};
  std::array<int, kWorkspaces> recordLength{};
};
extern WrkSys wrksys;

struct LdTin {
  std::array<int, kTinSlots> handle{};
  int currentSlot = 0;
  int slotsInUse = 0;
  int rememberedSlot = 0;
  std::array<std::string, kTinSlots> name{};  // normalised, without trailing blanks
};
extern LdTin ldtin;

// The single-precision no-data value, filled by TINNDV.
extern float ZNODAT;

// Memory workspaces (record lengths in 4-byte words, records from 1).
void INIWRK();
void ACTWRK(const int& recordLength, int& workspace);
void BUFWRK(const int& record, const int& workspace, void* buffer);
int GETWRK(const int& record, const int& workspace);
void PUTWRK(const void* buffer, const int& record, const int& workspace);
void RELWRK(const int& workspace);
void ENDWRK();

// TIN slots.
void TINEXI(vm::CFStr name, bool& exists);
void TINSTA();
void TINCLR();
void TININI();
void TINNDV();
bool QLDCHK(vm::CFStr name);
void TINOPN(vm::CFStr name, const int& mode, int& status);
std::string LDTNAM();
void TINCLS(int& status);
void TINOPI(vm::CFStr name, int& status);
void TINSEL();
void TINRSL();
void TINCLO();

// Queries on the current TIN.
using TinNeighbourRoutine = void (*)(const int& triangle, const int& side, int& neighbour, int& itsSide);
float TINNDZ(const int& node);
void TINGTZ(const int& node, float& z);
void TINEDG(const std::int32_t& code, std::int32_t& codeOut, int& triangle, int& side);
bool TINBLW(const int& n, const std::int32_t& code);
std::int32_t TINNRM(const std::int32_t& code);
void TINFAN(int& triangle, int& side, int& node, TinNeighbourRoutine neighbour);
// The outer hull's coordinates as (x, y) pairs in walking order.
void TINOUT(std::vector<double>& coordinates, int& count);
void TINHUL(int& unused);

}  // namespace vok
