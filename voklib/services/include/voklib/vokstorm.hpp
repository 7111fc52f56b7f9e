// Database definitions of the managed spatial database add-on and the
// description requests of its library and database functions. No database
// server is reachable from these programs: requests that need one get the
// no-connection reply.
#pragma once

#include <cstdint>

namespace vok {

struct VokStormDatabaseDef {
  char name[16];
  char location[256];
  char node[66];
  std::uint16_t number;
  int charset;  // 1 extended, 2 POSIX
  int timeout;
};

// The definition of a database read under `root` (the installation root
// when null), or null when the file is missing or invalid. The record is
// shared and overwritten by the next read.
const VokStormDatabaseDef* vokstorm_database_read(const char* name, const char* root);
const VokStormDatabaseDef* vokstorm_database_get(const char* name);
// The keyword's index 0-7, or -1.
int vokstorm_keyword(const char* word);

// Answers a description request into `out` (NUL-terminated, at most `size`
// bytes with the terminator). Statuses: 0; 1, 2, 3 an argument missing or
// wrong; -1 type not allowed or no connection; -17 name not resolved or
// request unknown; -33 location not examined; -40 not opened; -111 cut.
int vokstorm_describe(int request, int type, const char* first, const char* second, const char* third, int size,
                      char* out);

// Reports "No VokStorm database connection available.", empties the output
// and returns -1.
int vs_no_connection(char* out);

}  // namespace vok
