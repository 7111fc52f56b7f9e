// Slots of the feature library's call table that the program fills at
// start-up: the splitter of composite dataset names and the entries of the
// database client. The feature library and the tools reach them by these
// names.
#pragma once

#include <array>

namespace vm {

inline constexpr int kNameParseSlot = 1;
inline constexpr int kDbiInitSlot = 5;          // dbi_initC
inline constexpr int kDbiAttachSlot = 6;        // CsaAttachParent
inline constexpr int kDbiEndSlot = 7;           // dbi_endC
inline constexpr int kDbiConnectSlot = 8;       // dbi_connectC
inline constexpr int kDbiDisconnectSlot = 9;    // dbi_disconnectC
inline constexpr int kDbiCommitallSlot = 10;    // dbi_commitallC
inline constexpr int kDbiRollbackallSlot = 11;  // dbi_rollbackallC
inline constexpr int kDbiRollbackSlot = 12;     // dbi_rollbackC
inline constexpr int kDbiCommitSlot = 13;       // dbi_commitC
inline constexpr int kDbiCtlallSlot = 14;       // dbi_ctlallC
inline constexpr int kDbiIdbsctSlot = 15;       // dbi_idbsctC
inline constexpr int kDbiOpensqlSlot = 16;      // dbi_opensqlC
inline constexpr int kDbiItemdefSlot = 17;      // dbi_itemdefC
inline constexpr int kDbiColoptSlot = 18;       // dbi_coloptC
inline constexpr int kDbiNextrowSlot = 19;      // dbi_nextrowC
inline constexpr int kDbiGetcolSlot = 20;       // dbi_getcolC
inline constexpr int kDbiCopybeginSlot = 22;    // dbi_copybeginC
inline constexpr int kDbiCopycolSlot = 23;      // dbi_copycolC
inline constexpr int kDbiCopyendSlot = 24;      // dbi_copyendC
inline constexpr int kDbiCreateSlot = 25;       // dbi_createC
inline constexpr int kDbiDropcopySlot = 26;     // dbi_dropcopyC
inline constexpr int kDbiInsprepSlot = 27;      // dbi_insprepC
inline constexpr int kDbiEncodeSlot = 28;       // dbi_encodeC
inline constexpr int kDbiNextinsSlot = 29;      // dbi_nextinsC
inline constexpr int kDbiInsendSlot = 30;       // dbi_insendC
inline constexpr int kDbiChktableSlot = 31;     // dbi_chktableC
inline constexpr int kDbiExecuteSlot = 32;      // dbi_executeC
inline constexpr int kDbiFetchSlot = 33;        // dbi_fetchC
inline constexpr int kDbiPrintvalSlot = 34;     // dbi_printvalC
inline constexpr int kDbiDescopenSlot = 36;     // dbi_descopenC
inline constexpr int kDbiDesclineSlot = 37;     // dbi_desclineC
inline constexpr int kDbiColfactsSlot = 39;     // dbi_colfactsC
inline constexpr int kDbiTabopenSlot = 40;      // dbi_tabopenC
inline constexpr int kDbiColnameSlot = 41;      // dbi_colnameC
inline constexpr int kDbiListdbSlot = 43;       // dbi_listdbC
inline constexpr int kDbiListtablesSlot = 44;   // dbi_listtablesC
inline constexpr int kDbiDroptableSlot = 45;    // dbi_droptableC
inline constexpr int kDbiRelopenSlot = 46;      // dbi_relopenC
inline constexpr int kDbiRelcolSlot = 47;       // dbi_relcolC
inline constexpr int kDbiRelquerySlot = 48;     // dbi_relqueryC
inline constexpr int kDbiRellayoutSlot = 49;    // dbi_rellayoutC
inline constexpr int kDbiRelsearchSlot = 50;    // dbi_relsearchC
inline constexpr int kDbiRelbuildSlot = 51;     // dbi_relbuildC
inline constexpr int kDbiRelkeySlot = 52;       // dbi_relkeyC
inline constexpr int kDbiRelnextSlot = 53;      // dbi_relnextC
inline constexpr int kDbiFlushSlot = 54;        // dbi_flushC
inline constexpr int kDbiDeleteSlot = 55;       // dbi_deleteC
inline constexpr int kDbiInsertSlot = 56;       // dbi_insertC
inline constexpr int kDbiRelgetSlot = 57;       // dbi_relgetC
inline constexpr int kDbiPutvalSlot = 58;       // dbi_putvalC
inline constexpr int kDbiRelcloseSlot = 59;     // dbi_relcloseC
inline constexpr int kDbiFetchfirstSlot = 61;   // dbi_fetchfirstC
inline constexpr int kDbiSelectSlot = 62;       // dbi_selectC
// Every slot that closes a cursor (each kind of cursor has its own).
inline constexpr std::array<int, 5> kDbiCloseSlots = {21, 35, 38, 42, 60};
inline constexpr int kDbiCloseSlot = 21;
// Reserved for the add-on database servers; the program fills them with
// routines that do nothing.
inline constexpr int kDbmsReserved63Slot = 63;
inline constexpr int kDbmsReserved64Slot = 64;

}  // namespace vm
