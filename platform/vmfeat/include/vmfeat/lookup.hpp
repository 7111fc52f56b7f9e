// Lookups by value. Sorted indexes: the index file of an item (as INXITM
// builds it) holds the item's values in order, each with its record number;
// a channel on one seeks and walks the entries that stand in a relation to a
// value, or marks their records in a bit map. Selection by key: the records
// of a table whose item value is one of the values of a key table.
//
// Operator codes (as MERXEX gives them): 1 equal, 2 not equal, 3 at least,
// 4 at most, 5 less, 6 greater. Texts compare without trailing blanks;
// other items by their numbers.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Creates an empty index for values of an item type, width (1 to 320) and
// decimals. st 0, -1 it cannot be written, -2 a bad type or width.
void MTCRE(CFStr name, const int& type, const int& width, const int& dec, int& st);
// Access 1 read, 2 write (what MTADD and MTDEL change is written at MTCLS).
// st 0; -1 no such file or no free channel; -2 not an index or damaged.
void MTOPEN(CFStr name, const int& access, int& ch, int& st);
// Positions the channel before the entries in relation OP to the value.
// st 0 there are some, 1 none, -1 not open, -2 a bad operator.
void MTSEEK(const int& ch, const double& value, CFStr text, const int& op, int& st);
// Positions the channel before the first entry of the index. st 0, -1 not
// open.
void MTTOP(const int& ch, int& st);
// The next entry of the last seek: st 1 an entry, 0 at the end, -1 not
// open.
void MTNEXT(const int& ch, double& value, FStr text, int& record, int& st);
// Sets in BITMAP the records of the entries in relation OP to the value; a
// map of 0 is created first. st 0, -1 not open, -2 a bad operator.
void MTMAP(const int& ch, const double& value, CFStr text, const int& op, int& bitmap, int& st);
// st 0, -1 not open for writing, 1 (MTDEL) no such entry.
void MTADD(const int& ch, const double& value, CFStr text, const int& record, int& st);
void MTDEL(const int& ch, const double& value, CFStr text, const int& record, int& st);
// Closes the channel; st 0, or -1 when written entries could not be saved.
void MTCLS(const int& ch, int& st);
void MTCLS(const int& ch);

int mtcreC(const char* name, int type, int width, int dec);
int mtopenC(const char* name, int access, int* ch);
int mtseekC(int ch, double value, const char* text, int op);
// text receives at most 320 characters and a NUL.
int mtnextC(int ch, double* value, char* text321, int* record);
int mtmapC(int ch, double value, const char* text, int op, int* bitmap);
int mtaddC(int ch, double value, const char* text, int record);
int mtdelC(int ch, double value, const char* text, int record);
int mtclsC(int ch);

// Changes BITMAP (one bit per record of the table on CH, NREC records) by
// the records whose ITEM value is among the KEYITEM values of the key
// table's records in KEYSET (a bit map of key records; 0 all of them). Mode
// 1 adds the matching records, 2 keeps only them, 4 drops them, 3 inverts
// the map. NSEL the records selected afterwards. st 0; -1 an item not
// found; -2 a mode other than 1 to 4; -3 a record that cannot be read.
void MERKEY(const int& ch, CFStr item, const int& keych, CFStr keyitem, const int& keyset, const int& mode,
            const int& nrec, const int& bitmap, int& nsel, int& st);

}  // namespace vm
