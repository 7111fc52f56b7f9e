#include <algorithm>
#include <cstring>

#include "vmbase/msg.hpp"
#include "zep/nametab.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/zepmsg.hpp"

namespace zep {

int zepgcmC(const char* name, char* value, int buffer_length, int& length) {
  int found = 0;
  length = 0;
  if (!value || buffer_length < 1) return 0;
  // The text comes back NUL-terminated at its length: one byte of the
  // buffer is kept for the terminator.
  const int room = buffer_length - 1;
  ZEPGCM(std::string_view(name ? name : ""), vm::FStr(value, room), room, length, found);
  value[std::clamp(length, 0, room)] = '\0';
  return found & 1;
}

void KSET(const int& w) {
  kfile.caching_off = w == 0 ? 1 : 0;
  vm::INFORM(std::string_view(w == 0 ? "ZEP file caching (KFILE) is now OFF" : "ZEP file caching (KFILE) is now ON"));
}

DirectiveHandler directive_handler(int code) {
  struct Pair {
    int code;
    DirectiveHandler fn;
  };
  static constexpr Pair table[] = {
      {1, ADABBR},    {2, ADARGS},    {3, ADCALL},  {4, ADTEST},  {5, ADDO},    {6, ADECHO},  {7, ADELSE},
      {8, ADEND},     {9, ADPAUS},    {10, ADGOTO}, {12, ADIF},   {13, ADLABE}, {17, ADMESS}, {18, ADRETU},
      {19, ADPT},     {20, ADROUT},   {21, ADRUN},  {22, ADRUNW}, {23, ADSELE}, {24, ADGETL}, {25, ADSET},
      {26, ADWORK},   {27, ADSTOP},   {28, ADSYST}, {29, ADTB},   {30, ADTTY},  {31, ADWATC}, {32, ADCWTZ},
      {33, ADTYPE},   {35, ADWHEN},   {36, ADOTHE}, {37, ADDATA}, {38, ADMENU}, {39, ADTERM}, {40, ADDESC},
      {41, ADGETP},   {42, ADPUSH},   {43, ADSEVE}, {44, ADLSTF}, {45, ADSETC}, {47, ADDALI}, {48, ADFULL},
      {49, ADLSTC},   {50, ADSHOW},   {51, ADFMT},  {52, ADSTAT}, {53, ADFLUS}, {55, ADUSAG}, {56, ADCOMM},
      {57, ADDFMT},   {58, ADDELV},   {59, ADPOPU}, {61, ADTHRD}, {62, ADENCO}, {63, ADTRAN}, {64, ADIACRET},
      {66, ADSETCPG}, {67, ADENABLE},
  };
  for (const Pair& p : table)
    if (p.code == code) return p.fn;
  return nullptr;
}

}  // namespace zep
