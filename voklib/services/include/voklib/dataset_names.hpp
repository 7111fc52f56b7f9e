// Dataset names: composite names of the managed spatial database add-on
// (database "@" library "@" table specification), the list of (database,
// library) pairs that completes partly given names, image recognition,
// database definitions for fixed-width callers and the fixed-width forms of
// the dataset-server calls, which find nothing in these programs.
//
// The routines for NUL-terminated texts return -1 for a missing (null)
// argument and write no message, except when a name part is refused as not
// plain.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"
// Image recognition, which the dataset names offer with the rest.
#include "voklib/image_access.hpp"

namespace vok {

int vokstorm_name_parse(const char* name, std::string& path, std::string& user, std::string& table,
                        std::string& database, std::string& library, std::string& entry);
void VOKSTORM_NAME_PARSE_F(vm::CFStr name, vm::FStr path, vm::FStr user, vm::FStr table, vm::FStr database,
                           vm::FStr library, vm::FStr entry, int& status);
int dataset_name_split(const char* name, std::string& database, std::string& library, std::string& directory,
                       std::string& user, std::string& table);
void DATASET_NAME_SPLIT_F(vm::CFStr name, vm::FStr database, vm::FStr library, vm::FStr directory, vm::FStr user,
                          vm::FStr table, int& status);
int dataset_name_compose(const char* database, const char* library, const char* directory_path, const char* user,
                         const char* table, std::string& name);
void DATASET_NAME_F(vm::CFStr database, vm::CFStr library, vm::CFStr directory_path, vm::CFStr user, vm::CFStr table,
                    vm::FStr name, int& status);
// 0, -1 fewer than two points (or a part that is not plain), -2 no definition.
int vokstorm_layer_path(const char* name, std::string& path);
void DATASET_PATH_F(vm::CFStr name, vm::FStr path, int& status);

// The name-pair list.
int name_pair_add(const char* database, const char* library);
void NAME_PAIR_ADD_F(vm::CFStr database, vm::CFStr library, int& status);
int name_pair_remove(const char* database, const char* library);
void NAME_PAIR_REMOVE_F(vm::CFStr database, vm::CFStr library, int& status);
int name_pair_find(int kind, const char* name, std::string& database, std::string& library);
void NAME_PAIR_FIND_F(const int& kind, vm::CFStr name, vm::FStr database, vm::FStr library, int& status);
int name_pair_count();

void LDEXIS(vm::CFStr library, int& exists);
void DATABASE_DEF_F(vm::CFStr database, vm::FStr location, vm::FStr node, int& status);
void LIBRARY_LIST_F(const int& request, const int& type, vm::CFStr first, vm::CFStr second, vm::CFStr third,
                    vm::CFStr fourth, vm::CFStr fifth, vm::CFStr sixth, const int& max_length, vm::FStr list,
                    int& status);

// Dataset-server forms (handles are null: no server).
void DSRV_DATABASE_FIND_F(vm::CFStr database, const int& word, void*& handle, int& status);
void DSRV_OPEN_F(vm::CFStr name, const int& a, const int& b, void*& handle, int& status);
void DSRV_ENTRY_NAME_F(const int& a, const int& b, vm::FStr name, int& status);
void DSRV_COUNT_F(int& status);
void DSRV_DATASET_DESCRIBE_F(vm::CFStr name, const int& a, const int& b, int (&words)[2], vm::FStr out, const int& c,
                             int& status);
void DSRV_NAME_QUERY_F(vm::CFStr name, const int& a, vm::CFStr t1, vm::CFStr t2, vm::FStr out, const int& b,
                       int& status);
void DSRV_SPLIT_NAME_F(vm::CFStr name, const int& a, vm::FStr p1, vm::FStr p2, vm::FStr p3, int& out, int& status);
void DSRV_JOIN_NAME_F(vm::CFStr p1, vm::CFStr p2, vm::CFStr p3, const int& a, vm::FStr name, int& status);
void DSRV_RELEASE_F(void*& handle);
void DSRV_FOUR_TEXT_F(vm::CFStr t, const int& a, vm::CFStr t1, vm::CFStr t2, vm::CFStr t3, const int& b, int& status);
void DSRV_TEXT_A_F(vm::CFStr t, int& status);
void DSRV_TEXT_B_F(vm::CFStr t, int& status);
void DSRV_TEXT_C_F(vm::CFStr t, int& status);
void DSRV_TEXT_INT_F(vm::CFStr t, const int& a, int& status);
void DSRV_NOARG_F(int& status);

void REDRAW(vm::CFStr text);

}  // namespace vok
