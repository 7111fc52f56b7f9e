// Plot files: the 8 characters "VOKPLT01", the bounds (xmin, ymin, xmax,
// ymax as 4-byte reals), then records of 28 bytes: the record code, x, y,
// an integer value, the text length (0 to 8) and 8 text bytes. Every number
// is big-endian. Channels are numbered from 1; STATUS is 0 on success.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

inline constexpr int kPlotRecordBytes = 28;
inline constexpr int kPlotHeaderBytes = 24;
inline constexpr int kPlotChannels = 16;

// Creates (or truncates) the plot file PATH for writing: bounds left empty
// (9.9e20, 9.9e20, -9.9e20, -9.9e20). STATUS -1 when it cannot be created,
// -2 when no channel is free.
void PTCREA(int& channel, std::string_view path, int& status);
// Appends a record; TEXT_LEN is cut to 0..8 and to the text given. STATUS
// -1 on a channel that is not open for writing or a failed write.
void PTWRIT(int channel, int code, const std::array<float, 2>& xy, int value, std::string_view text, int text_len,
            int& status);
// Closes a channel (nothing for one that is not open).
void PTCLOS(int channel);
// Stores the bounds in the closed plot file NAME.
void PTBNDW(std::string_view name, float xmin, float ymin, float xmax, float ymax, int& status);
// Opens plot file NAME for reading at its first record. STATUS -1 when it
// cannot be opened, -2 when it is not a plot file, -3 when no channel is free.
void PTOPEN(int& channel, std::string_view name, int& status);
// Reads the next record. STATUS 1 at the end of the file, -1 on a channel
// not open for reading, -2 for a damaged record (cut short or a text length
// outside 0..8): the reader stops there.
void PTREAD(int channel, int& code, std::array<float, 2>& xy, int& value, std::string& text, int& status);
// STATUS 0 when NAME is a plot file.
void PTEXIS(std::string_view name, int& status);
// The bounds stored in plot file NAME.
void PTBNDR(std::string_view name, float& xmin, float& ymin, float& xmax, float& ymax, int& status);

}  // namespace vm
