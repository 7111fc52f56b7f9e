// Break-line and mass-point files: generate files of lines (an identifier,
// vertex records, "END") and of points (identifier, x, y, z per record),
// read feature by feature with their surface feature type and an optional
// selection on a code table, and written back in the same layout. 20
// channels; coordinates are 8-byte reals, z values 4-byte reals.
#pragma once

#include <span>
#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kBreakChannels = 20;
inline constexpr int kBreakPiece = 20000;  // vertices of one line piece

// Opens a generate file for reading: KIND 1 lines, 2 points. SFTYPE is a
// keyword, a code "1" to "10" (replaced by its keyword), blank or "#" (each
// feature's own type), or the name of an item of the file's code table.
void BFOPEN(int& channel, vm::CFStr name, const int& kind, vm::FStr sftype, vm::CFStr expr, int& status);
void BFCRE(int& channel, vm::CFStr name, int& status);
void BFWTYP(const int& channel, const int& type);
// The next selected feature: xy holds 2 * kBreakPiece reals, z kBreakPiece.
void BFREAD(const int& channel, int& id, std::span<double> xy, std::span<float> z, int& npts, int& status);
void BFRLIN(const int& channel, int& id, std::span<double> xy, std::span<float> z, int& npts, int& selected,
            int& status);
void BFRPNT(const int& channel, int& id, std::span<double> xy, float& z, int& selected, int& status);
void BFSFTY(const int& channel, int& code, int& selected, int& status);
void BFWRIT(const int& channel, const int& id, std::span<const double> xy, std::span<float> z, const int& npts);
void BFWLIN(const int& channel, const int& id, std::span<const double> xy, std::span<float> z, const int& npts);
void BFWSPL(const int& channel, const int& id, std::span<double> xy, std::span<float> z, const int& npts);
void BFWPNT(const int& channel, const int& id, std::span<const double> xy, float& z);
void BFCLOS(const int& channel);
void BFDEL(vm::CFStr name, int& status);
void BFEXI(vm::CFStr name, int& exists);
int BFSFCD(vm::FStr sftype);
std::string BFSFNM(const int& code);
int BFLNTY(const int& code);
void BFDLIN(vm::CFStr record, double& x, double& y, float& z, int& status);
void BFDPNT(vm::CFStr record, int& id, double& x, double& y, float& z, int& status);
void BFINIT();

// The code table of a generate file and its key item: the file's own name
// up to its last "." and "code" after it ("brk.gen": "brk.code", "BRK-ID").
void BreakCodeTable(std::string_view file, std::string& table, std::string& keyItem);

// Fortran edit descriptors of the writer: Iw, Dw.d and Ew.d.
std::string FortranInt(long long value, int width);
std::string FortranReal(double value, int width, int digits, char exponentLetter);

}  // namespace vok
