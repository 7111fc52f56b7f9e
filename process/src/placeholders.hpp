// Placeholder routines of add-ons that are not part of these programs. Each
// has its callers' argument list, does nothing or gives a fixed answer,
// holds no state and reports nothing.
#pragma once

#include "voklib/lock_service.hpp"

namespace vok {

// The database client's call slots 63 and 64.
using DbmsSlot63 = void(void*, void*, void*);
using DbmsSlot64 = void(void*, void*, void*, void*);
void dbms_slot63(void*, void*, void*);
void dbms_slot64(void*, void*, void*, void*);
void dsrv_db_disconnect();
void dsrv_db_release();

// Program variables of the macro language's symbol code: there are none.
void zep_progvar_find(const char* name, int* found);
void zep_progvar_value(const char* name, char* value);
void zep_progvar_set(const char* name, const char* value);
void zep_progvar_list(const char* pattern);
void zep_progvar_describe(const char* name);

// The dataset server.
int dsrv_four_text(const char*, const char*, const char*, const char*, int, int);
int dsrv_text_a(const char*);
int dsrv_text_b(const char*);
// No database of a server has this name: nullptr.
void* dsrv_database_find(const char* name, void* out);
int dsrv_dataset_describe(const char* name, void*, void*, int* words, char* text, void*);
int dsrv_name_query(const char* text, void*, const char*, const char*, char* out, void*);
void* dsrv_open(const char* text, void*, void*);
int dsrv_entry_name(void*, void*, char* out);
int dsrv_count();
int dsrv_text_c(const char*);
int dsrv_text_int(const char*, int);
int dsrv_noarg();
int dsrv_split_name(const char* name, int value, char* a, char* b, char* c, int* out);
int dsrv_join_name(const char* a, const char* b, const char* c, void*, char* out);
void dsrv_release(void*);

// The lock service of the managed spatial database add-on: voklib/lock_service.hpp.

// The image processor's queries.
void IMPGEO(void*, void*, void*, void*);
void IMPBOX(void*, void*, void*, void*);

// Hooks.
void ZRSHOOK();
void HULHOOK();

// The table of open TINs, kept by the TIN library.
struct TinHandleTable;
TinHandleTable* tin_handle_table();

}  // namespace vok
