// The menu stores to and from the argument file: each store's channel, then
// its stored and in-use maps.
#include "zep/menus.hpp"
#include "zep/state_transfer.hpp"

namespace zep {

void MNSND(const int& channel, const int& reclen, const int& highest, const int& stored, const int& inuse,
           int& current) {
  MEMSND(channel, highest, reclen);
  BITSND(stored);
  BITSND(inuse);
  current = 0;
}

void MNRCV(int& channel, const int& reclen, int& highest, int& stored, int& inuse, int& current) {
  if (channel == 0) MNINI(reclen, channel, stored, inuse, current);
  MEMRCV(channel, highest, reclen);
  BITRCV(stored);
  BITRCV(inuse);
  current = 0;
}

namespace {
void send(MenuStore& s, int reclen) {
  // A store never created holds nothing: it goes as an empty store.
  if (s.channel == 0) MNINI(reclen, s.channel, s.stored, s.inuse, s.current);
  MNSND(s.channel, reclen, s.highest, s.stored, s.inuse, s.current);
}
void receive(MenuStore& s, int reclen) { MNRCV(s.channel, reclen, s.highest, s.stored, s.inuse, s.current); }
}  // namespace

void PDSND() { send(pdmenu.s, kPdRecord); }
void MXSND() { send(mxmenu.s, kMxRecord); }
void KYSND() { send(kystore.s, kKyRecord); }
void FMSND() { send(fmstore.s, kFmRecord); }
void PDRCV() { receive(pdmenu.s, kPdRecord); }
void MXRCV() { receive(mxmenu.s, kMxRecord); }
void KYRCV() { receive(kystore.s, kKyRecord); }
void FMRCV() { receive(fmstore.s, kFmRecord); }

}  // namespace zep
