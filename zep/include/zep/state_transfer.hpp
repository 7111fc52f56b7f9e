// The macro language's whole state to and from the open argument file, in
// its fixed sections and word counts.
#pragma once

namespace zep {

// FORCE 1: the state goes to a child about to run (and comes back); 0: it
// goes back to the parent at this program's end, and the macro language is
// released afterwards.
void ZEPSND(const int& force);
void ZEPRCV();

void ZEPSN1(const int& force);
void ZEPRC1();
void ZEPSN2(const int& force);
void ZEPRC2();
void ZEPSN3();
// The timer record's continuity across programs: code 1 (before it is
// sent) turns its bases into the times elapsed since them, code 2 (after
// it was received) the elapsed times back into bases; nothing while its
// switch word is set.
void ZEPPTF(const int& code);
void ZEPRC3();
// The thread section, written last by SRCSND and read last by SRCRCV.
void THRSND();
void THRRCV();
void SRCSND(const int& force);
void SRCRCV();
void STKSND();
void STKRCV();
void RPTSND();
void RPTRCV();
void PRJBSN();
void PRJBRC();
void SMGSND();
void SMGRCV();
// A memory channel of the base library (the stack channel among them) and a
// bit map: the channel's records 1 to RECORDS; the map's set bits in
// ascending order, then -1. A count of records the argument file cannot still hold is refused as a
// short file before anything is taken.
void MEMSND(const int& channel, const int& records, const int& reclen);
void MEMRCV(const int& channel, int& records, const int& reclen);
void BITSND(const int& map);
void BITRCV(const int& map);
void SRCCAT();
void SRCCA();
void SRCROP();
void SMGRFS();
void SMGRFC();
int SMGRFQ();

}  // namespace zep
