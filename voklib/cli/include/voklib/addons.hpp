// Placeholder routines of add-ons that are not part of these programs: the
// dataset server, the host program's variables of the macro language, two
// database-client slots, the image processor and the hooks of the TIN hull
// walk and of the interpolation reset. Each has its callers' argument list,
// does nothing or gives a fixed answer, holds no state, reports nothing and
// cannot fail. (The lock service is voklib/lock_service.hpp; the table of
// open TINs is the TIN library's, behind process/placeholders.hpp.)
#pragma once

#include <array>

namespace vok {

// The database client's call slots 63 and 64.
using DbmsSlot63 = void(void*, void*, void*);
using DbmsSlot64 = void(void*, void*, void*, void*);
void dbms_slot63(void*, void*, void*);
void dbms_slot64(void*, void*, void*, void*);
// Called by the database client's disconnect for each table channel of the
// database: NAME a buffer of 32 characters, left as it was.
void dsrv_db_disconnect(char* name, int channel);
// Called after dsrv_db_disconnect when its buffer holds more than a blank.
void dsrv_db_release(const char* name, int* result);

// Program variables of the macro language's symbol code: there are none.
void zep_progvar_find(const char* name, int* found);
void zep_progvar_value(const char* name, char* value);
void zep_progvar_set(const char* name, const char* value);
void zep_progvar_list(const char* pattern);
void zep_progvar_describe(const char* name);

// The dataset server (NUL-terminated texts; the forms for fixed-width texts
// are voklib/dataset_names.hpp's). -17 when an output is missing.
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

// The image processor's queries of map composition: whether the displayed
// image is geo-referenced (STATUS above 0 yes, -1 no image, 0 not
// geo-referenced) and its extent. Neither writes anything.
void IMPGEO(int& status, std::array<int, 3>& words);
void IMPBOX(float& x1, float& y1, float& x2, float& y2);

// Hooks: the interpolation session's reset (called first) and the TIN hull
// walk (called once a TIN's hull node list is stored).
void ZRSHOOK();
void HULHOOK();

}  // namespace vok
