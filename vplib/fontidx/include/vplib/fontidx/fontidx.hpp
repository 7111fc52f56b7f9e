// The font index and the code set: which outline fonts exist, where their
// files are, how they are grouped into font sets, and which byte sequences
// of a text are characters drawn by which member of the current font set
// with which character code. Both are read from text files (the FONTINDEX
// file and the code-set file) and kept in memory until the next reading.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vp {

enum FontKind : int { kIntellifont = 0, kPostscript = 1, kTruetype = 2, kDaz = 3 };

// Field widths of the font index.
inline constexpr std::size_t kFontNameWidth = 63;
inline constexpr std::size_t kVariableKeyWidth = 63;
inline constexpr std::size_t kVariableValueWidth = 127;
inline constexpr std::size_t kFontFileWidth = 255;
inline constexpr int kFontSetMembers = 8;
inline constexpr std::size_t kCodeSetCapacity = 16000;
// A font library file's directory is read to this many entries.
inline constexpr std::size_t kLibraryDirectoryEntries = 64;
inline constexpr std::size_t kTypefacePoolBytes = 4096;

struct FontEntry {
  int kind = kIntellifont;
  std::vector<std::string> names;                              // newest first, the defining name last
  std::vector<std::pair<std::string, std::string>> variables;  // newest first
  std::string file;
  std::uint32_t typeface = 0;
  std::uint32_t directory_offset = 0;
  std::int16_t directory_word = 0;
  std::int16_t file_type = 0;
  std::int16_t pool_offset = 0;
};

struct CodeSetEntry {
  std::uint32_t value = 0;
  std::int32_t code1 = 0;
  std::int32_t code2 = 0;
  std::uint8_t bytes[4] = {};
  std::uint16_t length = 0;
  std::uint16_t member = 0;
};

// ---- reading and building ----

// Reads a FONTINDEX file (the index is cleared first): 0, or 2 when the file
// cannot be opened. Lines in error are reported through informC with the line
// number and text, and skipped.
int fontidx_read(std::string_view path);
void fontidx_clear();
// Reads a code-set file (the code set is cleared first): 0, or the code of
// the first error, which ends the reading (2 to 9, 101 to 104).
int codeset_read(std::string_view path);
void codeset_clear();
// The typeface table of the INTELLIFONT fonts (count, 16-byte records, name
// pool); empty when it cannot be built. `size` gets its byte count.
std::vector<std::uint8_t> fontidx_build_typeface_table(std::size_t& size);
// The last table built (empty before the first build).
std::span<const std::uint8_t> fontidx_typeface_table();

// 0; 1 name already used; 2 alias with no font; 3 alias of another kind;
// 4 no memory; 5 kind outside 0..3; 6 name or file longer than its field.
// Without a file the name is another name of the newest font.
int fontidx_add_font(int kind, std::string_view name, const std::string* file, std::uint32_t typeface);
// 0; 1 no font; 2 no memory; 3 key or value longer than its field.
int fontidx_add_variable(std::string_view key, std::string_view value);
// 0; 1 both absent; 2 set name used; 3 font unknown; 4 font of kind DAZ;
// 5 no memory; 6 no set yet; 7 set already has 8 members; 8 set name longer
// than its field.
int fontidx_add_fontset(const std::string* set_name, const std::string* font_name);

// ---- lookups (a name is normalised first: upper case, no blanks) ----

int fontidx_find_font(std::string_view name, int& kind, std::string& file, int& number);
int fontidx_get_variable(std::string_view font_name, std::string_view key, std::string& value);
int fontidx_font_at(int index, std::string& name, int& kind, std::string& file, int& number);
int fontidx_font_variable_at(int index, std::string_view key, std::string& value);
int fontidx_name_defined(std::string_view name);
int fontidx_font_number(const FontEntry& font);
int fontidx_select_fontset(int count, std::span<const std::string> names);
int fontidx_fontset_member(int member, int& kind, std::string& file, int& number);

// The font list, newest first, and the font sets (names and member fonts'
// newest names), for listing.
std::size_t fontidx_font_count();
const FontEntry* fontidx_font(std::size_t index);
struct FontSetView {
  std::vector<std::string> names;    // newest first
  std::vector<std::string> members;  // each member by the name through which it was given
};
std::vector<FontSetView> fontidx_fontsets();

// ---- the code set ----

int codeset_add(std::span<const std::uint8_t> bytes, int member, std::int32_t code1, std::int32_t code2, int count);
// Index of an equal entry in the order by bytes or by value, or the
// complement of the insertion point.
long codeset_search_bytes(std::span<const std::uint8_t> bytes);
long codeset_search_value(std::uint32_t value);
int codeset_member(std::uint32_t value);
std::int32_t codeset_font_code(std::uint32_t value);
std::size_t codeset_size();
// Entry i in the order by value (nullptr past the end).
const CodeSetEntry* codeset_entry_by_value(std::size_t i);

// Text to character values and back. `values` holds a value per byte of the
// converted text; `text` gets 4 bytes per value.
int fontidx_map_string(std::string_view text, std::vector<std::uint32_t>& values);
int fontidx_unmap_string(std::span<const std::uint32_t> values, std::string& text);

// The installation's code-set file: $VMCODESET when set, else place -34; and
// its FONTINDEX: $VMFONTINDEX when set, else that path with its first
// "codeset" replaced by "fontindex".
std::string installed_codeset_path();
std::string installed_fontindex_path();
// Code 1 (the character number of resident and Type 1 fonts) of the entry
// of the code set in memory whose code 2 is the Unicode value; 0 when no
// entry has it. Read the installed code set first (codeset_read with
// installed_codeset_path()).
std::int32_t codeset_code1_for_unicode(std::uint32_t unicode);

// The standard PostScript glyph name of a printable Latin-1 byte (0x20 to
// 0x7E, 0xA0 to 0xFF); nullopt for the others.
std::optional<std::string_view> latin1_glyph_name(std::uint8_t byte);

// ---- by-reference entries ----

void FIXNAM(const int& number, vm::FStr text, int& status);
void FIXLBL(const int& number, vm::FStr text, int& status);
void FIXPSN(const int& number, vm::FStr text, int& status);
void FIXNUM(vm::CFStr text, int& number, int& status);
int FIXMAP(const int& length, vm::CFStr text, int& count, std::span<std::int32_t> values);
void FIXUNM(const int& count, std::span<const std::int32_t> values, int& length, vm::FStr text);

}  // namespace vp
