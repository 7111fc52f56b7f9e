// Library-side services of the managed spatial database add-on that run
// without a database server: feature-class lists, network indexes, the
// history of coverages and tables, archives and their logs, closed
// transactions, time parsing, and the switch that silences messages around
// quiet operations.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace vok {

// The status record of a routine family: 0 and an empty message on
// success, else a negative code and its formatted message.
struct VsStatus {
  int status = 0;
  std::string message;  // at most 256 characters
};

struct FClassEntry {
  int code = 0;
  std::string subclass;
};

struct ArchiveLog {
  int id = 0, db_id = 0;
  std::string object, library;
  int type = 0, purge_t = 0, start_t = 0, end_t = 0;
};

// 1 when both network index files of the coverage exist, else 0.
int vs_network_indexed(const char* coverage);
// The coverage's feature classes, highest class code first. Status 0;
// -17 blank name or no list; -38 coverage not opened; -57 memory.
const VsStatus& vs_get_fclass_list(const char* coverage, std::vector<FClassEntry>* list, int* count);
void vs_free_fclass_list(std::vector<FClassEntry>& list, int& count);

// History. Class code 0 names a MERO table given by its path.
int vs_history_create(const char* coverage);
int vs_table_history_create(const char* coverage, int code, const char* subclass);
int vs_history_drop(const char* coverage);
int vs_history_remove(const char* coverage, bool drop_item);
int vs_table_history_drop(const char* coverage, int code, const char* subclass);
int vs_table_history_remove(const char* coverage, int code, const char* subclass, bool drop_item);
int vs_table_history_enabled(const char* coverage, int code, const char* subclass);
int vs_history_enabled(const char* coverage);
int vs_layer_history_enabled(const char* library, const char* subdirectory, const char* layer);
int vs_library_history_enabled(const char* library, const char* subdirectory);
int vs_history_universe(const char* coverage, const char* history_coverage);

// 0 and the seconds since the epoch; -17 and 0 for a text that is no date.
int vs_parse_time(const char* text, long long* seconds);
// A date as the add-on writes it: year, month and day with "-" or "/",
// optionally followed by hours, minutes and seconds; or month, day and year.
// False when the text has none of these forms.
bool vm_getdate(const std::string& text, std::tm& out);

const VsStatus& vs_archive_log_read(const char* archive, ArchiveLog& log);
bool vs_archive_kind(const char* archive, int wanted, int* kind);
int vs_archive_delete(const char* archive);

struct TransactionList {
  std::vector<int> ids;
};
const VsStatus& vs_transactions_query(const char* archive, int source_type, const char* source, const char* second_name,
                                      const char* library, long long completed_from, long long completed_to,
                                      TransactionList& result);

// (MLOPEN for NUL-terminated texts, mlopenC, is with the map libraries.)

// 0 suspends message output (messages off, the watch file closed), any
// other value restores what the first suspension kept.
void MESSAG(const int& flag);
void messagC(int flag);

}  // namespace vok
