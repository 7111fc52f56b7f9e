// The lock service of the managed spatial database add-on. The add-on is
// not part of these programs: its five operations are empty placeholders
// that do nothing, write no output and cannot fail. Texts are fixed-width
// (32 characters; 256 for a table name).
#pragma once

namespace vok {

void LCKCON(const char* database, int& status);
void LCKDIS(const char* database, int& status);
void LCKGET(const char* database, const int& kind, const char* table, const char* layer, int& lock, int& status);
void LCKREL(const int& lock, int& status);
void LCKFND(const int& lock, char* database, char* word, char* library, char* layer, int& status);

}  // namespace vok
