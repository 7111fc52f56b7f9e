// Relate lists: the relates a program collects and saves to a relate file,
// each joining an item of a source table to a column of another table.
//
// A relate file is text: the line "RELATES 1", then seven lines per relate
// (name, table, database, source item, related column, relate type, access),
// each holding its value as it was added.
#pragma once

#include <string>
#include <vector>

namespace vm {

struct RelateEntry {
  std::string name;      // at most 32 characters, unique in the list
  std::string table;     // the related table, at most 128 characters
  std::string database;  // "MERO" for a table of the feature library
  std::string item;      // the item of the source, at most 16 characters
  std::string column;    // the column of the related table, at most 32
  std::string type;      // "LINEAR", "ORDERED", ...; at most 16
  std::string access;    // "RO" or "RW"

  friend bool operator==(const RelateEntry&, const RelateEntry&) = default;
};

// The current list.
const std::vector<RelateEntry>& relate_list();

// Clears the list.
void reliniC();
// Adds a relate at the end: 0, or -1 when a field is empty, too long or
// holds a line break, or the name is in the list already.
int reladdC(const char* name, const char* table, const char* database, const char* item, const char* column,
            const char* type, const char* access);
// Writes the list to `path` (replacing the file whole): 0, or -1.
int relsavC(const char* path);
// Replaces the list with the relates of the file: 0, or -1 (list
// unchanged) when the file cannot be read or is damaged.
int relrstC(const char* path);

}  // namespace vm
