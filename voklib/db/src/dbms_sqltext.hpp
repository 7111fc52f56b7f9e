// Text routines of the database client: case folding outside quoted
// literals, blanks, quoting of literals, the two date notations (a yyyymmdd
// number and DD-MON-YY) and dates in the message system's date format. They
// work on NUL-terminated text in place unless a result is named.
#pragma once

#include <string>

namespace vok {

// Code-set classes 12, 13 and 22 are multibyte; every other is single-byte.
// Without a class argument the class in force is used.
void sql_fold_lower(char* text);
void sql_fold_lower(char* text, int codeset_class);
void sql_upcase(char* text);
void sql_upcase(char* text, int codeset_class);
char* sql_skip_blanks(char* text);
void sql_trim_right(char* text);
// Quotes the text in place when it begins with a blank or holds a single
// quote; `capacity` is the size of the caller's buffer. -1 (text unchanged)
// when the quoted form would not fit, else 0.
int sql_quote(char* text, std::size_t capacity);
// sql_quote on a blank-padded field of `length` characters (at most 1,023 of
// them are taken); the result is written back blank-padded. -1 when the
// quoted form is longer than the field.
int sql_quote_fixed(char* field, int length);
// 0 and "DD-MON-YY" (a year from 2000 on gives three digits), or -1.
int sql_date_text(double number, char* text);
// 0 and the date number, or -1 and 0.
int sql_date_number(const char* text, double& number);
// The date value as text in the date format in force; nullptr on failure
// ("Date conversion error" is reported). The text lives until the next call.
const char* sql_date_to_text(double value);
// The date value of a text in the date format in force; 0 on failure (with
// the same report).
double sql_text_to_date(const char* text);
// Splits the full path name of a file into directory, name and extension
// (buffers of at least 129 bytes); the status of the extension step.
int sql_split_path(const char* file, char* dir, char* name, char* ext);

}  // namespace vok
