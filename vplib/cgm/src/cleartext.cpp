// Decoder of the clear-text encoding (ISO 8632-4): element names, tokens
// of integers (with radix), reals and enumerations, points, colour lists,
// quoted strings, % comments and the element terminators / and ;. The
// record buffer holds one character per 32-bit cell.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Character classes held in ctx.char_class. Only the space, terminator, separator, comment, quote
// and paren classes end a token; the other characters, kDropped ones included, do not break it.
enum Role : unsigned char {
  kOther = 0,
  kDropped,
  kSpace,
  kTerminator,
  kSeparator,
  kComment,
  kDigit,
  kSign,
  kRadix,
  kQuote,
  kDecimal,
  kExponent,
  kParen
};

// The pair copied to cdopcl and cdopid when the name matches. Names stand in capitals and without
// _ or $, since the token is brought to that form before the comparison. The longest have 15
// characters, the length to which text_read_element_name cuts a token.
struct Keyword {
  const char* name;
  int cls, id;
};

// Searched from the top: the drawing elements come first.
constexpr Keyword kKeywords[] = {
    {"LINE", 4, 1},
    {"POLYGON", 4, 7},
    {"LINECOLR", 5, 4},
    {"FILLCOLR", 5, 23},
    {"LINEWIDTH", 5, 3},
    {"LINETYPE", 5, 2},
    {"INTSTYLE", 5, 22},
    {"EDGECOLR", 5, 29},
    {"TEXT", 4, 4},
    {"BEGMF", 0, 1},
    {"ENDMF", 0, 2},
    {"BEGPIC", 0, 3},
    {"BEGPICBODY", 0, 4},
    {"ENDPIC", 0, 5},
    {"BEGSEG", 0, 6},
    {"ENDSEG", 0, 7},
    {"MFVERSION", 1, 1},
    {"MFDESC", 1, 2},
    {"VDCTYPE", 1, 3},
    {"INTEGERPREC", 1, 4},
    {"REALPREC", 1, 5},
    {"INDEXPREC", 1, 6},
    {"COLRPREC", 1, 7},
    {"COLRINDEXPREC", 1, 8},
    {"MAXCOLRINDEX", 1, 9},
    {"COLRVALUEEXT", 1, 10},
    {"MFELEMLIST", 1, 11},
    {"BEGMFDEFAULTS", 1, 12},
    {"ENDMFDEFAULTS", 1, 255},
    {"FONTLIST", 1, 13},
    {"CHARSETLIST", 1, 14},
    {"CHARCODING", 1, 15},
    {"NAMEPREC", 1, 16},
    {"SEGPRIEXT", 1, 18},
    {"SCALEMODE", 2, 1},
    {"COLRMODE", 2, 2},
    {"LINEWIDTHMODE", 2, 3},
    {"MARKERSIZEMODE", 2, 4},
    {"EDGEWIDTHMODE", 2, 5},
    {"VDCEXT", 2, 6},
    {"BACKCOLR", 2, 7},
    {"LINEEDGETYPEDEF", 2, 17},
    {"VDCINTEGERPREC", 3, 1},
    {"VDCREALPREC", 3, 2},
    {"AUXCOLR", 3, 3},
    {"TRANSPARENCY", 3, 4},
    {"CLIPRECT", 3, 5},
    {"CLIP", 3, 6},
    {"INCRLINE", 4, 20},
    {"DISJTLINE", 4, 2},
    {"INCRDISJTLINE", 4, 21},
    {"MARKER", 4, 3},
    {"INCRMARKER", 4, 22},
    {"RESTRTEXT", 4, 5},
    {"APNDTEXT", 4, 6},
    {"INCRPOLYGON", 4, 23},
    {"POLYGONSET", 4, 8},
    {"INCRPOLYGONSET", 4, 24},
    {"CELLARRAY", 4, 9},
    {"GDP", 4, 10},
    {"RECT", 4, 11},
    {"CIRCLE", 4, 12},
    {"ARC3PT", 4, 13},
    {"ARC3PTCLOSE", 4, 14},
    {"ARCCTR", 4, 15},
    {"ARCCTRCLOSE", 4, 16},
    {"ELLIPSE", 4, 17},
    {"ELLIPARC", 4, 18},
    {"ELLIPARCCLOSE", 4, 19},
    {"POLYBEZIER", 4, 26},
    {"LINEINDEX", 5, 1},
    {"MARKERINDEX", 5, 5},
    {"MARKERTYPE", 5, 6},
    {"MARKERSIZE", 5, 7},
    {"MARKERCOLR", 5, 8},
    {"TEXTINDEX", 5, 9},
    {"TEXTFONTINDEX", 5, 10},
    {"TEXTPREC", 5, 11},
    {"CHAREXPAN", 5, 12},
    {"CHARSPACE", 5, 13},
    {"TEXTCOLR", 5, 14},
    {"CHARHEIGHT", 5, 15},
    {"CHARORI", 5, 16},
    {"TEXTPATH", 5, 17},
    {"TEXTALIGN", 5, 18},
    {"CHARSETINDEX", 5, 19},
    {"ALTCHARSETINDEX", 5, 20},
    {"FILLINDEX", 5, 21},
    {"HATCHINDEX", 5, 24},
    {"PATINDEX", 5, 25},
    {"EDGEINDEX", 5, 26},
    {"EDGETYPE", 5, 27},
    {"EDGEWIDTH", 5, 28},
    {"EDGEVIS", 5, 30},
    {"FILLREFPT", 5, 31},
    {"PATTABLE", 5, 32},
    {"PATSIZE", 5, 33},
    {"COLRTABLE", 5, 34},
    {"ASF", 5, 35},
    {"LINEJOIN", 5, 38},
    {"EDGEJOIN", 5, 45},
    {"ESCAPE", 6, 1},
    {"MESSAGE", 7, 1},
    {"APPLDATA", 7, 2},
    {"COPYSEG", 8, 1},
    {"INHFILTER", 8, 2},
    {"CLIPINH", 8, 3},
    {"SEGTRAN", 8, 4},
    {"SEGHIGHL", 8, 5},
    {"SEGDISPPRI", 8, 6},
    {"SEGPICKPRI", 8, 7},
    {"DRAWINGPLUS", -1, 1},
    {"DRAWINGSET", -1, 0},
};
// Ties the build to the number of rows, so a row added or lost by accident stops compilation.
// Change the count together with the table.
static_assert(std::size(kKeywords) == 113);

// One table serves the enumerations of all elements, so a name is looked up without regard to the
// element being read; text_read_enumerations handles the one exception, RIGHT. LINETYPE, for
// example, reads as 0 because that row comes before the one with 1.
struct Enumeration {
  const char* name;
  int value;
};

// First match wins: the names that stand twice keep their first value.
constexpr Enumeration kEnumerations[] = {
    {"INTEGER", 0},
    {"REAL", 1},
    {"ABSTRACT", 0},
    {"METRIC", 1},
    {"INDEXED", 0},
    {"DIRECT", 1},
    {"ABS", 0},
    {"SCALED", 1},
    {"OFF", 0},
    {"ON", 1},
    {"NOTFINAL", 0},
    {"FINAL", 1},
    {"INVIS", 0},
    {"VIS", 1},
    {"CLOSEINVIS", 2},
    {"CLOSEVIS", 3},
    {"PIE", 0},
    {"CHORD", 1},
    {"STRING", 0},
    {"CHAR", 1},
    {"STROKE", 2},
    {"NORMHORIZ", 0},
    {"LEFT", 1},
    {"CTR", 2},
    {"RIGHT", 3},
    {"CONTHORIZ", 4},
    {"NORMVERT", 0},
    {"TOP", 1},
    {"CAP", 2},
    {"HALF", 3},
    {"BASE", 4},
    {"BOTTOM", 5},
    {"CONTVERT", 6},
    {"HOLLOW", 0},
    {"SOLID", 1},
    {"PAT", 2},
    {"HATCH", 3},
    {"EMPTY", 4},
    {"INDIV", 0},
    {"BUNDLED", 1},
    {"LINETYPE", 0},
    {"LINEWIDTH", 1},
    {"LINECOLR", 2},
    {"MARKERTYPE", 3},
    {"MARKERSIZE", 4},
    {"MARKERCOLR", 5},
    {"TEXTFONTINDEX", 6},
    {"TEXTPREC", 7},
    {"CHAREXPAN", 8},
    {"CHARSPACE", 9},
    {"TEXTCOLR", 10},
    {"INTSTYLE", 11},
    {"FILLCOLR", 12},
    {"HATCHINDEX", 13},
    {"PATINDEX", 14},
    {"EDGETYPE", 15},
    {"EDGEWIDTH", 16},
    {"EDGECOLR", 17},
    {"ALL", 511},
    {"ALLLINE", 510},
    {"ALLMARKER", 509},
    {"ALLTEXT", 508},
    {"ALLFILL", 507},
    {"ALLEDGE", 506},
    {"NOACTION", 0},
    {"ACTION", 1},
    {"BASIC7BIT", 0},
    {"BASIC8BIT", 1},
    {"EXTD7BIT", 2},
    {"EXTD8BIT", 3},
    {"STD94", 0},
    {"STD96", 1},
    {"STD94MULTIBYTE", 2},
    {"STD96MULTIBYTE", 3},
    {"COMPLETECODE", 4},
    {"UP", 2},
    {"DOWN", 3},
    {"LINEINDEX", 0},
    {"LINETYPE", 1},
    {"LINEWDTH", 2},
    {"LINECOLR", 3},
    {"LINECLIPMODE", 4},
    {"MARKERINDEX", 5},
    {"MARKERYPE", 6},
    {"MARKERZ", 7},
    {"MARKEROLR", 8},
    {"MARKERLMOD", 9},
    {"TEXTINDEX", 10},
    {"TEXTFONTINDEX", 11},
    {"TEXTPREC", 12},
    {"CHAREXPAN", 13},
    {"CHARSPACE", 14},
    {"TEXTCOLR", 15},
    {"CHARHEIGHT", 16},
    {"CHARORI", 17},
    {"TEXTPATH", 18},
    {"TEXTALIGN", 19},
    {"FILLINDEX", 20},
    {"INTSTYLE", 21},
    {"FILLCOLR", 22},
    {"HATCHINDEX", 23},
    {"PATINDEX", 24},
    {"EDGEINDEX", 25},
    {"EDGETYPE", 26},
    {"EDGEWIDTH", 27},
    {"EDGECOLR", 28},
    {"EDGEVIS", 29},
    {"EDGECLIPMODE", 30},
    {"FILLREFPT", 31},
    {"PATSIZE", 32},
    {"AUXCOLR", 33},
    {"TRANSPARENCY", 34},
    {"LINEATTR", 35},
    {"MARKERATTR", 36},
    {"TEXPRESANDPLACEMATTR", 37},
    {"TEXTPLACEMANDORIATTR", 38},
    {"FILLATTR", 39},
    {"EDGEATTR", 40},
    {"PATATTR", 41},
    {"OUTPUTCTRL", 42},
    {"PICKID", 43},
    {"ALLATTRCTRL", 44},
    {"ALLINH", 45},
    {"LINETYPEASF", 46},
    {"LINEWIDTHASF", 47},
    {"LINECOLRASF", 48},
    {"MARKERTYPEASF", 49},
    {"MARKERSIZEASF", 50},
    {"MARKERCOLRASF", 51},
    {"TEXTFONTINDEXASF", 52},
    {"TEXTPRECASF", 53},
    {"CHAREXPANASF", 54},
    {"CHARSPACEASF", 55},
    {"TEXTCOLRASF", 56},
    {"INTSTYLEASF", 57},
    {"FILLCOLRASF", 58},
    {"HATCHINDEXASF", 59},
    {"PATINDEXASF", 60},
    {"EDGETYPEASF", 61},
    {"EDGEWIDTHASF", 62},
    {"EDGECOLRASF", 63},
    {"ALLLINE", 64},
    {"ALLMARKER", 65},
    {"ALLTEXT", 66},
    {"ALLFILL", 67},
    {"ALLEDGE", 68},
    {"ALL", 69},
    {"MITRELIMIT", 70},
    {"LINECAP", 71},
    {"LINEJOIN", 72},
    {"LINETYPECONT", 73},
    {"LINETYPEINITOFFSET", 74},
    {"TEXTSCORETYPE", 75},
    {"RESTRTEXTTYPE", 76},
    {"INTERPOLATEDINTERIOR", 77},
    {"EDGECAP", 78},
    {"EDGEJOIN", 79},
    {"EDGETYPECONT", 80},
    {"EDGETYPEINITOFFSET", 81},
    {"SYMBOLLIBINDEX", 82},
    {"SYMBOLCOLR", 83},
    {"SYMBOLSIZE", 84},
    {"SYMBOLORI", 85},
    {"SYMBOLATTR", 86},
    {"STLIST", 0},
    {"SEG", 1},
    {"NO", 0},
    {"YES", 1},
};
static_assert(std::size(kEnumerations) == 168);

// The position counts 8 bits for a character although its cell is 32 bits wide, so cbpont 24 means
// cell 3 of this view, not byte 3 of the buffer.
const std::int32_t* cells_of(const CgmContext& ctx) {
  return reinterpret_cast<const std::int32_t*>(ctx.record_buffer.data());
}

// Codes below 0 or from 128 up have no slot in char_class. They count as ordinary characters and
// so can be part of a token.
int role(const CgmContext& ctx, int c) {
  return (c >= 0 && c < 128) ? ctx.char_class[static_cast<std::size_t>(c)] : static_cast<int>(kOther);
}

// Tests the character without consuming it. Whoever stops at a delimiter leaves it at the cursor,
// where the next read can still see a terminator or an opening quote.
bool is_delimiter(const CgmContext& ctx, int c) {
  const int r = role(ctx, c);
  return r == kSpace || r == kTerminator || r == kQuote || r == kSeparator || r == kComment || r == kParen;
}

// The character at the position, refilling the record when it is used up.
int current(CgmContext& ctx, int& c) {
  // A refill may succeed and still bring no characters, hence the loop. After 65 refills in a row
  // without data it gives up with -24, the status the callers treat as the end of the input.
  for (int empty = 0; ctx.cbpont >= ctx.buffer_bits; ++empty) {
    if (empty > 64) return -24;
    const int st = refill_record(ctx);
    if (st != 0) return st;
  }
  // Reads without moving, so repeated calls give the same character until advance is called.
  c = cells_of(ctx)[ctx.cbpont / 8];
  return 0;
}

// May move the position to the end of the buffer; the refill then waits for the next call of
// current.
void advance(CgmContext& ctx) { ctx.cbpont += 8; }

float to_float(double v) {
  // Only NaN differs from itself. It can arise in real_token from 0E999999, where zero is
  // multiplied by an infinite power of ten, and it becomes 0 here.
  if (!(v == v)) return 0.0f;
  // Clamping before the cast keeps doubles beyond the float range, infinity included, at plus or
  // minus FLT_MAX.
  return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The cells carry no closing zero, so the lengths must agree first. LINE therefore does not match
// LINETYPE, and an empty token matches no table row.
bool equal_name(const std::int32_t* cells, int length, const char* name) {
  const std::size_t n = std::strlen(name);
  if (n != static_cast<std::size_t>(length)) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (cells[i] != name[i]) return false;
  return true;
}

// Reads one integer token: 1 with a value (0 for an empty token), or -13.
int integer_token(CgmContext& ctx, double& value) {
  // ctx.token is shared by the token readers, so its content holds only until the next token is
  // read.
  int len = 0;
  const int st = text_read_token(ctx, ctx.token.data(), len);
  if (st != 0) return st;
  value = 0;
  // An empty token, met at a terminator or a quote, still counts as a value. This is what makes
  // text_read_integers fill up missing parameters with zeros.
  if (len == 0) return 1;
  int i = 0;
  bool negative = false;
  if (ctx.token[0] == '-') {
    negative = true;
    i = 1;
  } else if (ctx.token[0] == '+') {
    i = 1;
  }
  double radix = 10, v = 0;
  for (; i < len; ++i) {
    const int c = ctx.token[static_cast<std::size_t>(i)];
    // The digits before # were collected in base 10 and now become the base. 16#1F gives v = 16,
    // then radix 16 and v = 0, then 1, then 1 * 16 + 15 = 31.
    if (c == '#') {
      radix = v;
      v = 0;
      continue;
    }
    const int d = (c >= 0 && c < 128) ? ctx.digit_value[static_cast<std::size_t>(c)] : -1;
    // A digit must be smaller than the base, so 8#9 fails. Characters without a digit value fail
    // too, among them lower-case letters and a sign that is not in first place.
    if (d < 0 || d >= radix) return -13;
    v = v * radix + d;
  }
  value = negative ? -v : v;
  return 1;
}

// Reads one real token: 1 with a value, 0 for an empty token, or -13.
int real_token(CgmContext& ctx, double& value) {
  int len = 0;
  const int st = text_read_token(ctx, ctx.token.data(), len);
  if (st != 0) return st;
  // Unlike integer_token, an empty token is reported as no value, so text_read_reals can return
  // how many it found.
  if (len == 0) return 0;
  double whole = 0, fraction = 0, scale = 1;
  int exponent = 0, exp_sign = 1, sign = 1, part = 0;  // 0 whole, 1 fraction, 2 exponent
  for (int i = 0; i < len; ++i) {
    const int c = ctx.token[static_cast<std::size_t>(i)];
    // The sign belongs to the exponent once E has been seen, otherwise to the number itself.
    if (c == '+' || c == '-') {
      (part == 2 ? exp_sign : sign) = c == '-' ? -1 : 1;
    } else if (c == '.') {
      part = 1;
    } else if (c == 'E' || c == 'e') {
      part = 2;
    } else if (c >= '0' && c <= '9') {
      // Each fraction digit first shrinks scale by ten: .25 adds 2 * 0.1 and then 5 * 0.01. The
      // exponent takes no more digits once it reaches 100000, so it stays below a million and the
      // int cannot overflow.
      const int d = c - '0';
      if (part == 0) whole = whole * 10 + d;
      else if (part == 1) fraction += d * (scale *= 0.1);
      else if (exponent < 100000) exponent = exponent * 10 + d;
    } else {
      return -13;
    }
  }
  // For -1.25E2 this is (1 + 0.25) * -1 * 10^2 = -125. A huge exponent may give infinity, which
  // the caller limits through to_float.
  value = (whole + fraction) * sign * std::pow(10.0, exp_sign * exponent);
  return 1;
}

// Looks at the cursor without consuming the quote, though it may refill the record. A failed read
// counts as no quote, and the error shows up again at the next read.
bool at_quote(CgmContext& ctx) {
  int c = 0;
  return current(ctx, c) == 0 && role(ctx, c) == kQuote;
}

}  // namespace

// Fills the tables that the other functions look up, so it has to run before any of them. Each
// call of set overwrites earlier classes: E is first a digit and ends as an exponent character.
void text_reset(CgmContext& ctx) {
  ctx.char_class.fill(kOther);
  ctx.digit_value.fill(-1);
  auto set = [&](const char* chars, Role r) {
    for (const char* p = chars; *p; ++p) ctx.char_class[static_cast<unsigned char>(*p)] = r;
  };
  set("_$", kDropped);
  set(" \r\n\t\v\f", kSpace);
  set("/;", kTerminator);
  set(",", kSeparator);
  set("%", kComment);
  set("0123456789ABCDEF", kDigit);
  set("-+", kSign);
  set("#", kRadix);
  set("'\"", kQuote);
  set(".", kDecimal);
  set("Ee", kExponent);
  set("()", kParen);
  const char* digits = "0123456789ABCDEF";
  // Digit values are kept apart from the classes, so E still counts as 14 in 16#E. Only capitals
  // get a value.
  for (int d = 0; d < 16; ++d) ctx.digit_value[static_cast<unsigned char>(digits[d])] = static_cast<signed char>(d);
  ctx.element_end = false;
  ctx.quote_seen = false;
  ctx.string_open = false;
  // Marks the buffer as used up, so the first read starts with a refill.
  ctx.cbpont = ctx.buffer_bits;
}

// Raises element_end when the character is a terminator but leaves it unconsumed. The flag thus
// means that the cursor stands on the terminator, and text_read_element_name later steps over it
// and clears the flag.
bool text_classify(CgmContext& ctx, int c) {
  const int r = role(ctx, c);
  if (r == kTerminator) ctx.element_end = true;
  return is_delimiter(ctx, c);
}

// Works in place and changes only a to z; other cells, including codes above 127, stay as they
// are.
void text_upper(std::int32_t* cells, int count) {
  for (int i = 0; i < count; ++i)
    if (cells[i] >= 'a' && cells[i] <= 'z') cells[i] -= 'a' - 'A';
}

// Stops at the first character of a token, at a quote or at a terminator, and in the last case
// raises element_end. Callers must check that flag after a status of 0 before they expect data.
int text_skip_separators(CgmContext& ctx) {
  bool comment = false;
  for (;;) {
    int c = 0;
    const int st = current(ctx, c);
    if (st != 0) return st;
    // Zero cells are passed over wherever they stand between tokens, inside comments too.
    if (c == 0) {
      advance(ctx);
      continue;
    }
    const int r = role(ctx, c);
    // Up to the closing % everything is skipped, so a ; or a quote inside a comment neither ends
    // the element nor opens a string.
    if (comment) {
      if (r == kComment) comment = false;
      advance(ctx);
      continue;
    }
    if (r == kSpace || r == kSeparator || r == kParen) {
      advance(ctx);
      continue;
    }
    if (r == kComment) {
      comment = true;
      advance(ctx);
      continue;
    }
    text_classify(ctx, c);
    return 0;
  }
}

// Returns 0 with length 0 when a terminator or a quote comes next, without consuming it. A
// terminator directly behind a token, as in 5; is left at the cursor and raises element_end only
// on the next read.
int text_read_token(CgmContext& ctx, std::int32_t* cells, int& length) {
  length = 0;
  if (ctx.element_end) return 0;
  int st = text_skip_separators(ctx);
  if (st != 0) return st;
  for (;;) {
    int c = 0;
    st = current(ctx, c);
    // A token that ends the file is whole; the next read meets the end.
    if (st != 0) return length > 0 && st == -24 ? 0 : st;
    if (is_delimiter(ctx, c)) return 0;
    advance(ctx);
    // Dropped characters vanish inside the token instead of splitting it: LINE_TYPE arrives as
    // LINETYPE and 1_000 as 1000.
    if (role(ctx, c) == kDropped || c == 0) continue;
    // The token area holds 80 characters; the rest of a longer token is
    // passed over.
    if (length < 80) cells[length++] = c;
  }
}

// Expects the cursor on the terminator of the previous element, with element_end raised, or in
// front of a name. Callers that leave parameters unread have to run text_skip_element first, or
// the next parameter is taken for a name.
void text_read_element_name(CgmContext& ctx, int& status) {
  status = 0;
  int len = 0;
  do {
    // The previous terminator is consumed here. An empty token with the flag raised again means an
    // empty element, as in ;; and the loop goes on to the next one.
    if (ctx.element_end) {
      advance(ctx);
      ctx.element_end = false;
    }
    status = text_read_token(ctx, ctx.token.data(), len);
    if (status != 0) return;
  } while (ctx.element_end && len == 0);
  text_upper(ctx.token.data(), len);
  len = std::min(len, 15);
  // The cursor stands behind the token, so its length is taken off again. With buffer_origin 1000,
  // cbpont 80 and the name LINE this gives 1000 + 10 - 4 = 1006.
  ctx.element_offset = ctx.buffer_origin + ctx.cbpont / 8 - len;
  for (const Keyword& k : kKeywords) {
    if (equal_name(ctx.token.data(), len, k.name)) {
      ctx.cdopcl = k.cls;
      ctx.cdopid = k.id;
      return;
    }
  }
  // DRAWINGSET has the same pair -1 and 0, so only the status -2 tells an unknown name from it.
  ctx.cdopcl = -1;
  ctx.cdopid = 0;
  status = -2;
}

// Returns count, a negative status, or 0 if the element had already ended. For 5; and a count of 3
// it stores 5, 0, 0 and returns 3, so the result does not show how many numbers were written in
// the file.
int text_read_integers(CgmContext& ctx, int count, float* values) {
  if (ctx.element_end) return 0;
  for (int k = 0; k < count; ++k) {
    double v = 0;
    const int st = integer_token(ctx, v);
    if (st < 0) return st;
    values[k] = to_float(v);
  }
  return count;
}

// Stops at the first missing value and returns how many were stored, leaving the remaining slots
// untouched.
int text_read_reals(CgmContext& ctx, int count, float* values) {
  if (ctx.element_end) return 0;
  for (int k = 0; k < count; ++k) {
    double v = 0;
    const int st = real_token(ctx, v);
    if (st < 0) return st;
    if (st == 0) return k;
    values[k] = to_float(v);
  }
  return count;
}

int text_read_enumerations(CgmContext& ctx, int count, float* values) {
  if (ctx.element_end) return 0;
  for (int k = 0; k < count; ++k) {
    int len = 0;
    const int st = text_read_token(ctx, ctx.token.data(), len);
    if (st != 0) return st;
    if (len == 0) return k;
    text_upper(ctx.token.data(), len);
    len = std::min(len, 28);
    const Enumeration* found = nullptr;
    for (const Enumeration& e : kEnumerations) {
      if (equal_name(ctx.token.data(), len, e.name)) {
        found = &e;
        break;
      }
    }
    // One unknown name fails the whole call, although values before it have already been stored.
    if (!found) return -16;
    // TEXT PATH names its rightward path RIGHT, value 0.
    values[k] = (ctx.cdopcl == 5 && ctx.cdopid == 17 && std::strcmp(found->name, "RIGHT") == 0)
                    ? 0.0f
                    : static_cast<float>(found->value);
  }
  return count;
}

// The count is in coordinates, not points, and brackets and commas fall away as separators. (1,2)
// (3,4); with a count of 10 stores four values and returns 4.
int text_read_points(CgmContext& ctx, int count, float* values) {
  int got = 0;
  while (got < count) {
    if (ctx.element_end) break;
    const int st = text_skip_separators(ctx);
    if (st != 0) return st;
    // The end has to be found before a number is read, because the integer reader would turn a
    // terminator or a quote into a coordinate of 0.
    if (ctx.element_end || at_quote(ctx)) break;
    const int n = ctx.vdc_is_real ? text_read_reals(ctx, 1, values + got) : text_read_integers(ctx, 1, values + got);
    if (n < 0) return n;
    if (n < 1) break;
    ++got;
  }
  return got;
}

// Writes each colour as a leading 1 followed by its components: three in colour mode 1, otherwise
// one.
int text_read_colour_list(CgmContext& ctx, int count, float* values) {
  const int comps = ctx.colour_mode == 1 ? 3 : 1;
  int stored = 0;
  // Goes on only while a whole entry fits. With three components and a count of 10 two entries
  // take 8 values, and a third would need 12.
  while (stored + comps + 1 <= count) {
    if (ctx.element_end) break;
    const int st = text_skip_separators(ctx);
    if (st != 0) return st;
    if (ctx.element_end || at_quote(ctx)) break;
    float v[3];
    // If the element ends within a colour, the integer reader supplies zeros: 255 0; becomes 255,
    // 0, 0.
    const int n = text_read_integers(ctx, comps, v);
    if (n < 0) return n;
    if (n < comps) break;
    values[stored++] = 1.0f;
    for (int k = 0; k < comps; ++k) values[stored++] = v[k];
  }
  return stored;
}

// The count and the result are numbers of floats for every type; a negative result is an error
// status. Unlisted types return 0 and leave the cursor where it is.
int text_read_parameters(CgmContext& ctx, int type, int count, float* values) {
  if (count <= 0) return 0;
  switch (type) {
    case kColourIndex:
    case kColourComp:
    case kIndex:
    case kInteger:
    case kName: return text_read_integers(ctx, count, values);
    // Coordinates follow the VDC type currently set in the context, as they do in
    // text_read_points.
    case kVdc: return ctx.vdc_is_real ? text_read_reals(ctx, count, values) : text_read_integers(ctx, count, values);
    case kEnum: return text_read_enumerations(ctx, count, values);
    case kReal:
    case kFloat: return text_read_reals(ctx, count, values);
    case kPoint:
    case kPointList: return text_read_points(ctx, count, values);
    case kCellList: return text_read_colour_list(ctx, count, values);
    default: return 0;
  }
}

// Status 1 means a complete string, 0 that none was found, and other values come from a failed
// read. length counts the stored characters, at most limit; the rest of the string is still
// consumed.
void text_read_string(CgmContext& ctx, int limit, int& length, std::int32_t* cells, int& status) {
  length = 0;
  status = 0;
  if (ctx.element_end) return;
  status = text_skip_separators(ctx);
  if (status != 0 || ctx.element_end) return;
  int q = 0;
  status = current(ctx, q);
  if (status != 0) return;
  advance(ctx);
  if (q != '\'' && q != '"') return;
  ctx.quote_seen = true;
  // Reads characters directly instead of through the token functions, so spaces, % and ; inside
  // the quotes are text.
  for (;;) {
    int c = 0;
    status = current(ctx, c);
    if (status != 0) return;
    advance(ctx);
    // Only the kind of quote that opened the string can close it. 'it''s' yields it's, and a
    // string whose closing quote ends the input is still complete.
    if (c == q) {
      int d = 0;
      // A doubled quote stands for one quote character.
      if (current(ctx, d) != 0 || d != q) break;
      advance(ctx);
    }
    // cells may be null when only the length is wanted or, with limit 0, when the string is just
    // passed over.
    if (length < limit) {
      if (cells) cells[length] = c;
      ++length;
    }
  }
  ctx.quote_seen = false;
  status = 1;
}

// Leaves the cursor on the terminator with element_end raised, as text_read_element_name expects.
// Does nothing if the element has already ended.
void text_skip_element(CgmContext& ctx, int& status) {
  status = 0;
  while (!ctx.element_end) {
    int st = text_skip_separators(ctx);
    if (st == 0 && !ctx.element_end) {
      // Strings need their own branch: text_read_token stops at a quote without consuming it, so
      // the loop would not move on. Reading the string as a whole also keeps a ; in 'a;b' from
      // ending the element.
      if (at_quote(ctx)) {
        int length = 0;
        text_read_string(ctx, 0, length, nullptr, st);
        // A complete string reports 1, which would pass for an error in the check below.
        if (st > 0) st = 0;
      } else {
        int len = 0;
        st = text_read_token(ctx, ctx.token.data(), len);
      }
    }
    if (st != 0) {
      // The end of the input after the last element is met by the next
      // element name.
      status = st == -24 ? 0 : st;
      return;
    }
  }
}

}  // namespace vp::cgm
