// The standard PostScript glyph names of the printable Latin-1 characters.
#include <array>

#include "vplib/fontidx/fontidx.hpp"

namespace vp {
namespace {

// 0x20 to 0x7E.
constexpr std::array<const char*, 95> kAscii{"space",       "exclam",
                                             "quotedbl",    "numbersign",
                                             "dollar",      "percent",
                                             "ampersand",   "quotesingle",
                                             "parenleft",   "parenright",
                                             "asterisk",    "plus",
                                             "comma",       "hyphen",
                                             "period",      "slash",
                                             "zero",        "one",
                                             "two",         "three",
                                             "four",        "five",
                                             "six",         "seven",
                                             "eight",       "nine",
                                             "colon",       "semicolon",
                                             "less",        "equal",
                                             "greater",     "question",
                                             "at",          "A",
                                             "B",           "C",
                                             "D",           "E",
                                             "F",           "G",
                                             "H",           "I",
                                             "J",           "K",
                                             "L",           "M",
                                             "N",           "O",
                                             "P",           "Q",
                                             "R",           "S",
                                             "T",           "U",
                                             "V",           "W",
                                             "X",           "Y",
                                             "Z",           "bracketleft",
                                             "backslash",   "bracketright",
                                             "asciicircum", "underscore",
                                             "grave",       "a",
                                             "b",           "c",
                                             "d",           "e",
                                             "f",           "g",
                                             "h",           "i",
                                             "j",           "k",
                                             "l",           "m",
                                             "n",           "o",
                                             "p",           "q",
                                             "r",           "s",
                                             "t",           "u",
                                             "v",           "w",
                                             "x",           "y",
                                             "z",           "braceleft",
                                             "bar",         "braceright",
                                             "asciitilde"};

// 0xA0 to 0xFF. The no-break space draws as a space and the soft hyphen as a
// hyphen, as the standard Latin-1 encoding of PostScript fonts has them.
constexpr std::array<const char*, 96> kUpper{
    "space",       "exclamdown",  "cent",           "sterling",     "currency",      "yen",           "brokenbar",
    "section",     "dieresis",    "copyright",      "ordfeminine",  "guillemotleft", "logicalnot",    "hyphen",
    "registered",  "macron",      "degree",         "plusminus",    "twosuperior",   "threesuperior", "acute",
    "mu",          "paragraph",   "periodcentered", "cedilla",      "onesuperior",   "ordmasculine",  "guillemotright",
    "onequarter",  "onehalf",     "threequarters",  "questiondown", "Agrave",        "Aacute",        "Acircumflex",
    "Atilde",      "Adieresis",   "Aring",          "AE",           "Ccedilla",      "Egrave",        "Eacute",
    "Ecircumflex", "Edieresis",   "Igrave",         "Iacute",       "Icircumflex",   "Idieresis",     "Eth",
    "Ntilde",      "Ograve",      "Oacute",         "Ocircumflex",  "Otilde",        "Odieresis",     "multiply",
    "Oslash",      "Ugrave",      "Uacute",         "Ucircumflex",  "Udieresis",     "Yacute",        "Thorn",
    "germandbls",  "agrave",      "aacute",         "acircumflex",  "atilde",        "adieresis",     "aring",
    "ae",          "ccedilla",    "egrave",         "eacute",       "ecircumflex",   "edieresis",     "igrave",
    "iacute",      "icircumflex", "idieresis",      "eth",          "ntilde",        "ograve",        "oacute",
    "ocircumflex", "otilde",      "odieresis",      "divide",       "oslash",        "ugrave",        "uacute",
    "ucircumflex", "udieresis",   "yacute",         "thorn",        "ydieresis"};

}  // namespace

// The bytes with a name form two runs with a gap after each control area: 0x20 to 0x7E are 95
// bytes and 0xA0 to 0xFF are 96. The other 65 have none, which accounts for all 256. The view
// returned refers to a string literal, so it stays valid for the whole run and the caller has
// nothing to free. The names can't be turned back into bytes one to one: 0x20 and 0xA0 both give
// "space", 0x2D and 0xAD both give "hyphen".
std::optional<std::string_view> latin1_glyph_name(std::uint8_t byte) {
  // The table starts at the space, so the index is the distance from 0x20: 'A' is 0x41, less 0x20
  // is 33, and kAscii[33] is "A"; 0x7E gives 94, the last index. The order of the names is
  // therefore their meaning, and an inserted or dropped name shifts those behind it. With a name
  // too few the array still compiles, but its last element becomes a null pointer, from which no
  // string_view may be made.
  if (byte >= 0x20 && byte <= 0x7E) return kAscii[byte - 0x20];
  // No upper bound is tested because a std::uint8_t ends at 0xFF, and 0xFF - 0xA0 is 95, the last
  // index of the 96 names. A wider parameter type would need that test. As an example, 0xC4 gives
  // index 36, "Adieresis".
  if (byte >= 0xA0) return kUpper[byte - 0xA0];
  // Reached for 0x00 to 0x1F and for 0x7F to 0x9F, which are control codes in Latin-1. An empty
  // optional keeps them apart from a byte that has a name, so callers must test the result before
  // using it.
  return std::nullopt;
}

}  // namespace vp
