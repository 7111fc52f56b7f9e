// Expressions over the items of a table: logical selections (MERRES) and
// values (MERTRN, MEREVL). The grammar, loosest first:
//   OR  <  AND  <  NOT  <  relations  <  + -  <  * /  <  unary - +
// Relations: EQ NE GT GE LT LE = <> > >= < <= CN NC LK WD and IN {a, b, ...}.
// Operands: item names (case ignored), numbers, quoted texts '..' or "..",
// the pseudo items $RECNO and $HIDDEN, and parenthesised expressions.
// Texts compare without their trailing blanks. CN: contains, NC: does not
// contain, LK: matches a pattern (* any run, ? one character), WD: holds the
// word (a blank-separated part equal to it).
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {
namespace feat {

struct ExprValue {
  bool text = false;
  double num = 0;
  std::string str;
};

// Compiles `expr` against the table on `ch` (or -1 for none). Returns a
// handle > 0, or -2 with `error` describing the fault.
int compile_expression(int ch, std::string_view expr, int& type, std::string* error = nullptr);
// Evaluates a compiled expression on record `rec` (read from its table),
// or on no record when rec is 0. 0, or -1 when the record cannot be read.
int evaluate_expression(int h, int rec, ExprValue& out);
// Evaluates against a record already in memory.
int evaluate_expression_on(int h, int rec, const char* buf, ExprValue& out);
void release_expression(int h);
// MERXEX's extraction: 0, -1 not one relation, -2 a bad handle.
int extract_lookup(int h, std::string& item, double& value, std::string& text, int& op);

}  // namespace feat

// type 1 numeric, 2 logical, 3 character; h <= 0 on failure (-2 an error
// in the expression).
void MERTRN(const int& ch, CFStr expr, int& type, int& h);
int mertrnC(int ch, const char* expr, int* type);
// The value of a compiled expression for record rec of its table (0: no
// record). st 0, -1 an unreadable record, -2 a bad handle.
void MEREVL(const int& h, const int& rec, double& value, int& st);
double merevlC(int h, int rec);
void MERCLE(const int& h);
void merclec(int h);
// The one index lookup a compiled expression stands for: ITEM <op> constant
// (or the constant first). The operator codes of the sorted indexes: 1
// equal, 2 not equal, 3 at least, 4 at most, 5 less, 6 greater. The value
// is the constant as a number, the text as a text. st 0; -1 the expression
// is not a single relation between an item and a constant; -2 a bad handle.
void MERXEX(const int& h, FStr item, double& value, FStr text320, int& op, int& st);

// Applies a logical expression to the records of the table on `ch`. The bit
// map has one bit per record (record r at bit (r-1) % 8 of byte (r-1) / 8).
// op 2 keeps the selected records that match, 3 adds the matching records,
// 4 unselects the selected records that match. nsel is the number selected
// afterwards. st 0, -2 an error in the expression, -1 another failure.
void MERRES(const int& ch, CFStr expr, const int& op, const int& nrec, unsigned char* bitmap, int& nsel, int& st);
int merresC(int ch, const char* expr, int op, int nrec, unsigned char* bitmap, int* nsel);
// The same over a base-library bit map (a handle from BITCRE): record r is
// number r of the map. A map handle of 0 or below gives st -1.
void MERRES(const int& ch, CFStr expr, const int& op, const int& nrec, const int& bitmap, int& nsel, int& st);
int merresmC(int ch, const char* expr, int op, int nrec, int bitmap, int* nsel);

// The feature library's own selection options: 4 the option value in force
// (the set context of the selection routines), 5 the messages switch (1 on).
// Codes 1 to 8 are kept; VALSEL of any other code gives 0 and SELSTA of one
// does nothing.
int VALSEL(const int& code);
void SELSTA(const int& code, const int& value);
// SELSTA with code 4 and the value given, as the selection routines call it.
void SELSTA(const int& value);

// The feature identifier reserved for features that exist only because the
// data was cut into tiles: the value of the pseudo item $HIDDEN. No feature
// of a user's data carries it.
inline constexpr int kHiddenIdentifier = -2147483647;

// Pseudo items: 1 when the name is one ($RECNO, $HIDDEN); MERPIV gives its
// value for a record.
int MERPIE(CFStr name);
double MERPIV(CFStr name, const int& rec);

}  // namespace vm
