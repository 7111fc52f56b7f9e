// Selection expressions over the attribute table of a shape file, in the
// keyword syntax of the tabular database:
//   items, numbers, 'texts' and "texts", .TRUE. and .FALSE., lists {1, 3->5}
//   arithmetic + - * / ** LN WD, relations EQ NE GE LE GT LT CN NC IN LK
//   (= <> >= <= > < ^=), logic AND OR XOR NOT (& | || ^), parentheses.
// Tokens are separated by blanks. The fixed-width entries SHPINI to SHPDSC
// reach the shape-file source.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vplib/layers/records.hpp"

namespace vp {

struct Element {
  int kind = 0;
  int value = 0;
};
inline constexpr int kMaxElements = 80;
using ElementList = std::array<Element, kMaxElements>;

// Sets the bit of every record of the file that satisfies the expression
// and stands in the caller channel's search and filter. Status 0, -1 does
// not compile, -2 not logical, else the open's status.
void SHPSEL(vm::CFStr file, const int& caller, vm::CFStr expression, FeatureBits& bits, int& status);
void SHPTIN();
void SHPCMP(const int& channel, vm::CFStr expression, ElementList& elements, int& type, int& status);
void MERSEL(const int& channel, const int& caller, const ElementList& elements, int& result);
void SHPEVL(const int& channel, const ElementList& elements, double& value, int& status);
void SHPFRE(const ElementList& elements);

// The steps of compiling and evaluating. SHPGTK: the next token of TEXT
// from POSITION (from 0, moved past it): 1 a token, 0 the end, -1 an error.
int SHPGTK(std::string_view text, int& position, std::string& token);
// One token to an element: 0, or -1 on error. SHPITS: a name as an item of
// the channel (kind 6), else as a text constant (kind 5).
int SHPELM(int channel, const std::string& token, Element& element);
int SHPITS(int channel, const std::string& token, Element& element);
// Infix to postfix in place: 0, or -1 on a syntax error.
int SHPPFX(ElementList& elements);
// The type of a postfix list: 0 none, 1 numeric, 2 logical, 3 text, 4 and
// 5 numeric and text lists; below 0 on error.
int SHPTYP(const ElementList& elements);
// Constants: the slot of a number or date, of a quoted text (its quotes
// removed) and of a text as it is; -1 on error.
int SHPNUM(const std::string& text);
int SHPQST(const std::string& text);
int SHPSTR(const std::string& text);
// A list token "{...}": 0 and its NUMBER (negative for texts), or -1 .. -4.
int SHPLST(const std::string& token, int& number);
// Arithmetic operator OP on A (the operand taken first) and B: 0, or -1
// after its message.
int SHPARI(int op, double a, double b, double& result);
// 1 when VALUE (numeric list) or TEXT (text list) is in list NUMBER.
int SHPINL(int number, double value, std::string_view text);
// The value of a one-element expression: 0, or -1.
int SHPONE(int channel, const Element& element, double& value);

// Fixed-width entries onto the shape-file source.
void SHPINI();
void SHPEND();
void SHPEXI(vm::CFStr file, int& status);
void SHPIDF(vm::CFStr file, const int& capacity, int& count, int* types, int* widths, vm::FStr* names, int& status);
void SHPOPN(vm::CFStr file, int& channel, int& status);
void SHPCLS(const int& channel, int& status);
void SHPITX(const int& channel, vm::CFStr item, int& status);
void SHPFST(const int& channel, int& record, int& status);
void SHPNXT(const int& channel, int& record, int& status);
void SHPGET(const int& channel, vm::CFStr item, int& type, double& number, vm::FStr text, int& count, int& status);
void SHPREL(const int& a, const int& b, int& result);
void SHPDSC(vm::CFStr file, vm::FStr text, int& status);

}  // namespace vp
