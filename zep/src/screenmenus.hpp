// Menus on a screen: the table of shown menus (sm2sys, records.hpp), their
// windows made from the stored records and the wait for a pick.
#pragma once

#include "vmbase/ftext.hpp"

namespace zep {

void SM2MNA(const int (&placement)[7], const int (&size)[3], vm::CFStr stripe);
// Makes the window of the stored menu IDENTIFIER of KIND, which is the
// current record of its store; marks it shown.
void SM2MNI(const int& id, const int& kind, vm::CFStr stripe, int& status);
void SM2MNE(const int& id, const int& ignored);
void SM2MCL(const int& id);
bool SM2QON(const int& id);
// Waits for a pick among the COUNT listed menus: the picked menu and the
// picked choice's action; status 0, or -99 when a listed window was closed.
void SM2MNG(const int& count, const int* ids, int& picked, vm::FStr action, int& length, int& status);

void PD2INI(const int& kind, int& status);
void PD2INI2(const int& kind, int& status);
void MX2INI(int& status);
void PD2MNG(const int& code, vm::FStr action, int& length, int& status);
void MX2MNG(const int& code, vm::FStr action, int& length, int& status);

// The shown menus to and from the argument file (closed by the send, opened
// again by the receive at the same rectangles), and the number of dialog
// lines (0 stays, below 5 becomes 5).
void SM2SND();
void SM2RCV();
void SM2DAL(const int& lines);

void sm2_reset_for_test();

}  // namespace zep
