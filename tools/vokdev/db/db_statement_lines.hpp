// The statement and relate lines of "vokdev db run":
//   execute NAME SQL                     DBMSEXECUTE; rows printed on 100
//   check NAME TABLE COLUMNS ACCESS WHERE
//   drop NAME TABLE
//   copy NAME TABLE WS!MERO [CLAUSE]     an item a column, a record a row
//   relate NAME TABLE KEY KIND MODE [WHERE]
//   relcol C NAME   relplan C KEYBYTES ROWS MODE
//   relbuild C NMIN NMAX [STEP NEXTCOL]  (a step of a chain: its kind and
//                                         the column of the next number key)
//   relbuild C TMIN TMAX                 (texts: a text key's range)
//   relkey C KEY    relnext C   relget C COL   relclose C
//   relquery C OPTION   relsearch C KEY COL MODE   (a number column's value)
//   relinsert C KEY                      a new row with the key (slot 56)
//   relget C COL FILE                    a BLOB column's value copied to FILE
// and the client's routines by their own names (db_routine_lines.hpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vokdev::db {

// One line; false when its verb or arguments are not a statement or
// relate call.
bool run_statement_line(const std::vector<std::string>& w, const std::function<std::string()>& reports);

}  // namespace vokdev::db
