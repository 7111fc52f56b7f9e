#include "voklib/addons.hpp"

namespace vok {

void dbms_slot63(void*, void*, void*) {}
void dbms_slot64(void*, void*, void*, void*) {}
void dsrv_db_disconnect(char*, int) {}
void dsrv_db_release(const char*, int*) {}

void zep_progvar_find(const char*, int* found) {
  if (found) *found = 0;
}
void zep_progvar_value(const char*, char* value) {
  if (value) value[0] = '\0';
}
void zep_progvar_set(const char*, const char*) {}
void zep_progvar_list(const char*) {}
void zep_progvar_describe(const char*) {}

int dsrv_four_text(const char*, const char*, const char*, const char*, int, int) { return 0; }
int dsrv_text_a(const char*) { return 0; }
int dsrv_text_b(const char*) { return 0; }
void* dsrv_database_find(const char*, void*) { return nullptr; }

int dsrv_dataset_describe(const char*, void*, void*, int* words, char* text, void*) {
  if (!words || !text) return -17;
  words[0] = words[1] = 0;
  text[0] = '\0';
  return 0;
}

int dsrv_name_query(const char*, void*, const char*, const char*, char* out, void*) {
  if (!out) return -17;
  out[0] = '\0';
  return 0;
}

void* dsrv_open(const char*, void*, void*) { return nullptr; }

int dsrv_entry_name(void*, void*, char* out) {
  if (out) out[0] = '\0';
  return 1;
}

int dsrv_count() { return 0; }
int dsrv_text_c(const char*) { return 0; }
int dsrv_text_int(const char*, int) { return 0; }
int dsrv_noarg() { return 0; }

int dsrv_split_name(const char* name, int value, char* a, char* b, char* c, int* out) {
  if (!name || !a || !b || !c || !out) return -17;
  a[0] = b[0] = c[0] = '\0';
  *out = value;
  return 0;
}

int dsrv_join_name(const char* a, const char* b, const char* c, void*, char* out) {
  if (!a || !b || !c || !out) return -17;
  out[0] = '\0';
  return 0;
}

void dsrv_release(void*) {}

void IMPGEO(int&, std::array<int, 3>&) {}
void IMPBOX(float&, float&, float&, float&) {}

void ZRSHOOK() {}
void HULHOOK() {}

}  // namespace vok
