/*
 * Holds the fixed lookup tables of the database source and the functions that search them: error
 * texts by code, column type names by database system, reserved words and search method numbers.
 * The tables are constant and scanned from the front, so a lookup changes nothing and an unknown
 * key falls back to a general answer instead of failing. The one thing that can change is the list
 * of type names in use, which is read through one accessor and written through another. Error
 * reporting builds on the text lookup: it hands over the numbers first and the text that shows
 * them last.
 */
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "vmbase/msg.hpp"
#include "vplib/layers/kivrasrc.hpp"

namespace vp {

namespace {

// Pairs a code with its message text. Each text must keep the %1% place, because
// kivrasrc_report_error always hands over the code as its first value.
struct ErrorText {
  int code;
  const char* text;
};
// The codes run down from -1 to -106 with gaps at -2 and -61; a code in a gap gets the bare text
// of kivrasrc_error_text. The order of the entries does not matter to the lookup, but a code
// entered twice would only ever show its first text. Only the entry for -51 has a second place,
// %2%.
const ErrorText kErrors[] = {
    {-1, "KIVRA Error(%1%) Failure"},
    {-3, "KIVRA Error(%1%) SEARCH COMPLETED, NO MORE FEATURES"},
    {-4, "KIVRA Error(%1%) STREAM LOADING OF FEATURES FINISHED"},
    {-5, "KIVRA Error(%1%) KIVRA NOT STARTED, CANNOT PERFORM FUNCTION"},
    {-6, "KIVRA Error(%1%) THE SPECIFIED FEATURE WAS LEFT UNCHANGED"},
    {-7, "KIVRA Error(%1%) THE NUMBER OF SERVER TASKS IS @ MAXIMUM"},
    {-8, "KIVRA Error(%1%) IOMGR NOT ACCEPTING CONNECTION REQUESTS"},
    {-9, "KIVRA Error(%1%) CANNOT VALIDATE THE SPECIFIED USER AND PASSWORD"},
    {-10, "KIVRA Error(%1%) NETWORK I/O OPERATION FAILED"},
    {-11, "KIVRA Error(%1%) NETWORK I/O TIMEOUT"},
    {-12, "KIVRA Error(%1%) SERVER TASK CANNOT ALLOCATE NEEDED MEMORY"},
    {-13, "KIVRA Error(%1%) CLIENT TASK CANNOT ALLOCATE NEEDED MEMORY"},
    {-14, "KIVRA Error(%1%) FUNCTION CALL IS OUT OF CONTEXT"},
    {-15, "KIVRA Error(%1%) NO ACCESS TO DATASET"},
    {-16, "KIVRA Error(%1%) SPECIFIED DATASET DOESN'T EXIST"},
    {-17, "KIVRA Error(%1%) SPECIFIED DATASET ALREADY EXISTS"},
    {-18, "KIVRA Error(%1%) SPECIFIED LAYER IS LOCKED"},
    {-19, "KIVRA Error(%1%) SPECIFIED LAYER ALREADY EXISTS"},
    {-20, "KIVRA Error(%1%) SPECIFIED LAYER DOES NOT EXIST"},
    {-21, "KIVRA Error(%1%) SPECIFIED LAYER IS USE BY ANOTHER USER"},
    {-22, "KIVRA Error(%1%) SPECIFIED FEATURE (LAYER:FID) DOESN'T EXIST"},
    {-23, "KIVRA Error(%1%) SPECIFIED FEATURE (LAYER:FID) EXISTS"},
    {-24, "KIVRA Error(%1%) NO CURRENT SEARCH FEATURE HAS BEEN SET"},
    {-25, "KIVRA Error(%1%) NO PERMISSION TO PERFORM OPERATION"},
    {-26, "KIVRA Error(%1%) INVALID DATASET NAME"},
    {-27, "KIVRA Error(%1%) INVALID FEATURE, CANNOT BE VERIFIED"},
    {-28, "KIVRA Error(%1%) MAP LAYER NUMBER OUT OF RANGE"},
    {-29, "KIVRA Error(%1%) INVALID ENTITY TYPE"},
    {-30, "KIVRA Error(%1%) INVALID SEARCH METHOD"},
    {-31, "KIVRA Error(%1%) INVALID ENTITY TYPE MASK"},
    {-32, "KIVRA Error(%1%) INVALID SECURITY CLASS"},
    {-33, "KIVRA Error(%1%) INVALID GRID SIZE"},
    {-34, "KIVRA Error(%1%) INVALID LOCK MODE"},
    {-35, "KIVRA Error(%1%) ENTITY TYPE OF FEATURE IS NOT ALLOWED IN LAYER"},
    {-36, "KIVRA Error(%1%) FEATURE HAS TOO MANY POINTS FOR THIS DATASET"},
    {-37, "KIVRA Error(%1%) NO ATTRIBUTE TABLE EXISTS FOR SPECIFIED LAYER"},
    {-38, "KIVRA Error(%1%) SPECIFIED ATTRIBUTE COLUMN DOESN'T EXIST"},
    {-39, "KIVRA Error(%1%) NO ATTRIBUTE RECORD EXISTS FOR FEATURE"},
    {-40, "KIVRA Error(%1%) ATTRIBUTE RECORD EXISTS FOR FEATURE"},
    {-41, "KIVRA Error(%1%) NO ATTRIBUTE MASK DEFINED FOR LAYER"},
    {-42, "KIVRA Error(%1%) USER SPECIFIED WHERE CLAUSE IS INVALID"},
    {-43, "KIVRA Error(%1%) SPECIFIED LOG FILE DOES NOT EXIST"},
    {-44, "KIVRA Error(%1%) UNABLE TO ACCESS SPECIFIED LOGFILE"},
    {-45, "KIVRA Error(%1%) SPECIFIED LOGFILE IS NOT OPEN FOR I/O"},
    {-46, "KIVRA Error(%1%) I/O ERROR USING LOGFILE"},
    {-47, "KIVRA Error(%1%) NO FEATURES SELECTED OR USED IN OPERATION"},
    {-48, "KIVRA Error(%1%) NO LOCKS DEFINED"},
    {-49, "KIVRA Error(%1%) LOCK REQUEST CONFLICTS W/ ANOTHER ESTABLISHED LOCK."},
    {-50, "KIVRA Error(%1%) MAXIMUM LOCKS ALLOWED BY SYSTEM ARE IN USE"},
    {-51, "KIVRA Error(%1%) DATABASE LEVEL I/O ERROR OCCURRED(%2%)"},
    {-52, "KIVRA Error(%1%) FEATURE/FID STREAM NOT FINISHED, CAN'T EXECUTE"},
    {-53, "KIVRA Error(%1%) SEARCH NOT FINISHED, CAN'T EXECUTE"},
    {-54, "KIVRA Error(%1%) TOPOLOGICAL INTEGRITY ERROR"},
    {-55, "KIVRA Error(%1%) ATTRIBUTE CONVERSION ERROR"},
    {-56, "KIVRA Error(%1%) INVALID ATTRIBUTE MASK MODE"},
    {-57, "KIVRA Error(%1%) FEATURE HAS BEEN MODIFIED SINCE IT WAS READ"},
    {-58, "KIVRA Error(%1%) ENVELOPE IS NULL, HAS NEGATIVE VALUES OR MIN > MAX."},
    {-59, "KIVRA Error(%1%) TEMP FILE I/O ERROR, CAN'T OPEN OR RAN OUT OF DISK."},
    {-60, "KIVRA Error(%1%) SPATIAL INDEX GRID SIZE IS TOO SMALL"},
    {-62, "KIVRA Error(%1%) ATTRIBUTE TABLE FOR THE SPECIFIED MAP LAYER EXISTS."},
    {-63, "KIVRA Error(%1%) INDEX WITH THE SPECIFIED NAME ALREADY EXISTS"},
    {-64, "KIVRA Error(%1%) INDEX WITH THE SPECIFIED NAME DOESN'T EXIST"},
    {-65, "KIVRA Error(%1%) SPECIFIED POINTER VALUE IS NULL OR INVALID"},
    {-66, "KIVRA Error(%1%) SPECIFIED PARAMETER VALUE IS INVALID"},
    {-67, "KIVRA Error(%1%) SLIVER FACTOR CAUSED ALL RESULTS TO BE SLIVERS"},
    {-68, "KIVRA Error(%1%) USER SPECIFIED TRANSACTION IN PROGRESS"},
    {-69, "KIVRA Error(%1%) ONLY 2D FEATURE OPERATION IS SUPPORTED"},
    {-70, "KIVRA Error(%1%) AN ARC (startpt,midpt,endpt) ALREADY EXISTS"},
    {-71, "KIVRA Error(%1%) LAYER IS NOT A NETWORK LAYER"},
    {-72, "KIVRA Error(%1%) SPECIFIED POINT DOESN'T EXIST IN FEAT"},
    {-73, "KIVRA Error(%1%) SPECIFIED POINTS MUST BE ADJACENT"},
    {-74, "KIVRA Error(%1%) SPECIFIED MID POINT IS INVALID"},
    {-75, "KIVRA Error(%1%) SPECIFIED END POINT IS INVALID"},
    {-76, "KIVRA Error(%1%) SPECIFIED RADIUS IS INVALID"},
    {-77, "KIVRA Error(%1%) MAP LAYER IS LOAD ONLY MODE, OPERATION NOT ALLOWED."},
    {-78, "KIVRA Error(%1%) DATASETS TABLE DOES NOT EXIST."},
    {-79, "KIVRA Error(%1%) Error writing or creating an output text file."},
    {-80, "KIVRA Error(%1%) Maximum BLOB size exceeded."},
    {-81, "KIVRA Error(%1%) Resulting corridor exceeds valid coordinate range."},
    {-82, "KIVRA Error(%1%) MODEL INTEGRITY ERROR"},
    {-83, "KIVRA Error(%1%) Function or option is not really written yet."},
    {-84, "KIVRA Error(%1%) Node table does not exist."},
    {-85, "KIVRA Error(%1%) Invalid internal KIVRA Transaction ID."},
    {-86, "KIVRA Error(%1%) MAP LAYER NAME MUST NOT BE EMPTY"},
    {-87, "KIVRA Error(%1%) Invalid Layer Configuration Keyword used."},
    {-88, "KIVRA Error(%1%) Invalid Release/Version of KIVRA server."},
    {-89, "KIVRA Error(%1%) Version table exists"},
    {-90, "KIVRA Error(%1%) Duplicate User"},
    {-91, "KIVRA Error(%1%) User does not exist"},
    {-92, "KIVRA Error(%1%) Duplicate Group"},
    {-93, "KIVRA Error(%1%) Group does not exist"},
    {-94, "KIVRA Error(%1%) Invalid security mask"},
    {-95, "KIVRA Error(%1%) Invalid member"},
    {-96, "KIVRA Error(%1%) Member does not exist"},
    {-97, "KIVRA Error(%1%) Duplicate member"},
    {-98, "KIVRA Error(%1%) Invalid password"},
    {-99, "KIVRA Error(%1%) Server machine was not found"},
    {-100, "KIVRA Error(%1%) INVALID SERVER"},
    {-101, "KIVRA Error(%1%) IO Mgr task not started on server"},
    {-102, "KIVRA Error(%1%) No KIVRA entry in the /etc/services file"},
    {-103, "KIVRA Error(%1%) Tried statisitics on non-numeric"},
    {-104, "KIVRA Error(%1%) Distinct stats on invalid type"},
    {-105, "KIVRA Error(%1%) Auto Log Mask not set"},
    {-106, "KIVRA Error(%1%) Invalid Auto Log Mask"},
};

// Words that kivrasrc_is_reserved refuses as plain names. They are compared without regard to case
// and the scan covers the whole array, so a new word may go anywhere in it.
const char* const kReserved[] = {
    "ALL",      "AND",      "ANY",      "AS",        "ASC",        "AUTHORIZATION", "AVG",     "BEGIN",
    "BETWEEN",  "BY",       "CHAR",     "CHARACTER", "CHECK",      "CLOSE",         "COBOL",   "COMMIT",
    "CONTINUE", "COUNT",    "CREATE",   "CURRENT",   "CURSOR",     "DEC",           "DECIMAL", "DECLARE",
    "DELETE",   "DESC",     "DISTINCT", "DOUBLE",    "END",        "ESCAPE",        "EXEC",    "EXIST",
    "FETCH",    "FLOAT",    "FOR",      "FORTRAN",   "FOUND",      "FROM",          "GO",      "GOTO",
    "GRANT",    "GROUP",    "HAVING",   "IN",        "INDICATOR",  "INSERT",        "INT",     "INTEGER",
    "INTO",     "IS",       "LANGUAGE", "LEVEL",     "LIKE",       "MAX",           "MIN",     "MODULE",
    "NOT",      "NULL",     "NUMERIC",  "OF",        "ON",         "OPEN",          "OPTION",  "OR",
    "ORDER",    "PASCAL",   "PLI",      "PRECISION", "PRIVILEGES", "PROCEDURE",     "PUBLIC",  "REAL",
    "ROLLBACK", "SCHEMA",   "SECTION",  "SELECT",    "SET",        "SMALLINT",      "SOME",    "SQL",
    "SQLCODE",  "SQLERROR", "SUM",      "TABLE",     "TO",         "UNION",         "UNIQUE",  "UPDATE",
    "USER",     "VALUES",   "VIEW",     "WHENEVER",  "WHERE",      "WITH",          "WORK"};

// Starts out empty. It is private to this file, so kivrasrc_type_name_table and
// kivra_detail::names are the two ways to reach it, and both give the same vector rather than a
// copy.
std::vector<std::string> type_names;

}  // namespace

// The result points at a string literal, so it stays valid for the whole run and must not be
// freed.
const char* kivrasrc_error_text(int code) {
  for (const ErrorText& e : kErrors)
    if (e.code == code) return e.text;
  // Zero, positive codes and the gaps end here. The %1% place is kept, so code -61 still shows its
  // number even though it has no wording.
  return "KIVRA Error(%1%)";
}

// The order of the calls matters: the numbers go out before the text, and their order decides
// which place in the text each one fills.
void kivrasrc_report_error(int code) {
  vm::mesintC(code);
  // The database system's own error number goes second, where a text can show it at %2%. Other
  // codes hand over one number, so a text for them must not use %2%.
  if (code == kivra::kDbError) vm::mesintC(kivra::client().kivra_dbms_error());
  vm::nonftlC(kivrasrc_error_text(code));
}

// Gives seven type names in a fixed order for the database system named. Callers have to go by
// position and not by name, since a name can repeat: for DB2 both index 2 and index 3 are "float".
std::vector<std::string> kivrasrc_type_names_for(const std::string& dbms) {
  std::string name = dbms;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char above 127 can be.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The name is looked for anywhere in the text, so "Informix Online" becomes "informix online"
  // and matches the third test, giving "smallfloat" at index 2. The first match wins when a text
  // holds more than one name.
  if (name.find("oracle") != std::string::npos)
    return {"smallint", "integer", "float", "double precision", "varchar2", "long raw", "date"};
  if (name.find("sybase") != std::string::npos)
    return {"smallint", "integer", "real", "double precision", "varchar", "image", "date"};
  if (name.find("informix") != std::string::npos)
    return {"smallint", "integer", "smallfloat", "float", "varchar", "byte", "date"};
  if (name.find("db2") != std::string::npos)
    return {"smallint", "integer", "float", "float", "long varchar", "blob", "date"};
  // An empty or unknown name gets the same seven names as Oracle, so a caller never receives an
  // empty list.
  return {"smallint", "integer", "float", "double precision", "varchar2", "long raw", "date"};
}

// Returns 1 or 0. The whole word must match: "select" and "SELECT" give 1, "selected" gives 0, and
// so does an empty name.
int kivrasrc_is_reserved(const std::string& name) {
  for (const char* w : kReserved)
    if (strcasecmp(w, name.c_str()) == 0) return 1;
  return 0;
}

// Turns a relation number from 1 to 15 into the search method number of the database source.
// Relation 1 and numbers outside the range both give 0, so 0 alone does not tell a caller which of
// the two it was.
int kivrasrc_search_method(int relation) {
  // Indexed by the relation itself, with entry 0 as filler. Most numbers map to themselves, but
  // two pairs are crossed: 9 gives 10 and 10 gives 9, 11 gives 12 and 12 gives 11. Keep the
  // crossing when adding to the table.
  static const int methods[] = {0, 0, 2, 3, 4, 5, 6, 7, 8, 10, 9, 12, 11, 13, 14, 15};
  // The range test comes before the index, so a negative or too large relation never reads outside
  // the sixteen entries.
  return relation >= 1 && relation <= 15 ? methods[relation] : 0;
}

// Read-only view of the live list: a later change made through kivra_detail::names shows here too,
// and references to single names may then no longer hold.
const std::vector<std::string>& kivrasrc_type_name_table() { return type_names; }

namespace kivra_detail {
// The writable way to the same list. Whoever fills it should keep the order of
// kivrasrc_type_names_for, since the names are told apart by position.
std::vector<std::string>& names() { return type_names; }
}  // namespace kivra_detail

}  // namespace vp
