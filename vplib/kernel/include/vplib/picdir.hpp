// Picture directories: a directory of numbered picture elements, each a
// plot file or a capture file named "E" and four digits (".PLT" or ".GRA").
#pragma once

#include <string>
#include <string_view>

namespace vp {

struct PicCmn {
  // The current picture directory; blank when none. It starts as 128
  // characters of code 0, which count as set.
  std::string picture_directory = std::string(128, '\0');
};
extern PicCmn piccmn;

// OPEN 1 when a picture directory is named (not all blanks); FLAGGED 0.
void PIESTA(int& open, int& flagged);
// STATUS 0 when NAME is a picture directory, 1 when not or not readable.
void PICEXI(std::string_view name, int& status);
// The next element of the directory open on CHANNEL (vm::DOPEN), in the
// order of the element numbers: its file name in ELEMENT and STATUS 0; -1
// at the end of the list, -2 when the directory holds no element. A new
// opening of a directory starts its list afresh; a stopped listing of the
// same opening goes on where it stopped. The element's name is the
// directory's entry joined to the picture directory (PICNAM).
void PICENT(int channel, std::string& element, int& kind, int& status);
void PICNAM(std::string_view name);
// The file name of element NUMBER (0 to 9999, four digits with leading
// zeros) of KIND (1 a plot file, 2 a drawing journal) in the picture
// directory, its path expanded as ANAME code 0 does: NAME and STATUS 0, or
// STATUS -1 and NAME blank for a number without four digits, another kind
// or a name over 128 characters.
void PIENAM(int kind, int number, std::string& name, int& status);
void PICGNM(std::string& name, int length);
// What a directory entry is to a picture: an element (its NUMBER set), a
// neutral entry (blank, ENV, LAYOUT, or an element whose number does not
// read) or a foreign one.
enum PictureEntry { kElement, kNeutral, kForeign };
PictureEntry picture_entry(std::string_view entry, int& number);

}  // namespace vp
