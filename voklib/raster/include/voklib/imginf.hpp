// Image files by type: the type codes and their names and extensions,
// identification of a typed name, memory helpers and the answers of formats
// without support, the header readers and side files of the simple image
// types, world files with the in-memory transform table, the properties of
// an image by type and its georeference entries.
//
// Type codes: 1 RLC, 2 SUNRASTER, 3 ERDAS, 4 GRASS, 5 SVF, 6 LATTICE,
// 7 TIFF, 8 BIL, 9 BIP, 10 GRID, 11 BSQ, 12 IMAGINE, 13 ADRG, 14 BMP,
// 15 JFIF, 100 GRAFILE, 1000 and above the raster products; -1 unknown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "voklib/image_access.hpp"

namespace vok {

// ---- Memory helpers and formats without support ----

struct FreeDeleter {
  void operator()(void* p) const;
};
using ImgMemory = std::unique_ptr<unsigned char[], FreeDeleter>;
// Zero-filled memory; "Unable to allocate memory" and null on failure.
ImgMemory img_calloc(std::size_t count, std::size_t size);
// `bytes` rounded up to whole 4-byte words.
ImgMemory img_calloc_words(std::size_t bytes);

int imagine_stub_open(const char* name);
int imagine_stub_open_band(const char* name, int band);
int imagine_stub_close();
int imagine_stub_close_band(int band);
int imagine_stub_read(int band, int row, int column, int rows, int columns, void* buffer);
int imagine_stub_read2(int band, const double* box, int rows, int columns, void* buffer);
int imagine_stub_layer_begin();
int imagine_stub_layer_end();
int img_stub_reset();
int imagine_by_name(const char* name, std::string& found);
int imagine_by_file(std::FILE* file);
int imagine_size(const char* name, int* rows, int* columns);
int imagine_bands(const char* name, int* bands);
int imagine_transform(const char* name, double* transform);
int imagine_depth(const char* name, int* depth);
int imagine_statistics(const char* name, int band, double* statistics);
int imagine_compression(const char* name, int* compression);
int imagine_colormap(const char* name, int* count);
// Content tests of types without one: 0.
int rlc_by_file(std::FILE* file);
int grass_by_file(std::FILE* file);
int svf_by_file(std::FILE* file);
int lattice_by_file(std::FILE* file);
int bil_by_file(std::FILE* file);
int bip_by_file(std::FILE* file);
int bsq_by_file(std::FILE* file);
int sun_by_name(const char* name, std::string& found);
// Own transform sources of RLC, SUNRASTER and SVF: -1.
int rlc_transform(const char* name, double* transform);
int sun_transform(const char* name, double* transform);
int svf_transform(const char* name, double* transform);
double tiff_resolution_unit_factor(int unit);
int editgrid_stub_cellsize(const char* name, double* cell_size);
int editgrid_stub_box(const char* name, double* box);
int editgrid_stub_header(const char* name, int* a, int* b, int* c);

// ---- Type codes and identification ----

int img_type_extension(int type, std::string& name);
int img_type_code(const char* text, int& type);
int img_known_extension(const char* name);
int img_extension_position(const char* name);
void IMAGE_IDENTIFY_F(vm::CFStr name, const int& length, vm::FStr found, int& type, int& status);

int sun_raster_magic(std::FILE* file);
int erdas_magic(std::FILE* file);
int tiff_magic(std::FILE* file);
int bmp_magic(std::FILE* file);
int jfif_magic(std::FILE* file);

int rlc_by_name(const char* base, std::string& found);
int erdas_by_name(const char* base, std::string& found);
int grass_by_name(const char* base, std::string& found);
int svf_by_name(const char* base, std::string& found);
int lattice_by_name(const char* base, std::string& found);
int tiff_by_name(const char* base, std::string& found);
int bmp_by_name(const char* base, std::string& found);
int jfif_by_name(const char* base, std::string& found);
int bil_by_name(const char* base, std::string& found);
int bip_by_name(const char* base, std::string& found);
int bsq_by_name(const char* base, std::string& found);
int adrg_by_name(const char* base, std::string& found);
int adrg_legend_name(const char* path);
int grass_name_split(const char* name, std::string& location, std::string& mapset, std::string& map);

// ---- Header readers and side files ----

struct SunHeader {
  std::int32_t magic, width, height, depth, length, type, maptype, maplength;
};
struct RlcHeader {
  std::int16_t rows, columns;
};
// The 128 bytes of an ERDAS 7 header; the named fields are in machine order
// after erdas_header_to_machine, the other bytes are carried unchanged.
struct ErdasHeader {
  unsigned char bytes[128];
  std::string magic() const;
  int pack_type() const;
  int bands() const;
  // Columns and rows: integers in "HEAD74", reals in "HEADER".
  double columns() const;
  double rows() const;
  std::int32_t x_start() const;
  std::int32_t y_start() const;
  int map_type() const;
  int classes() const;
  int area_unit() const;
  float area_per_pixel() const;
  float ul_x() const;
  float ul_y() const;
  float x_cell() const;
  float y_cell() const;
};

int sun_header_read(const char* name, SunHeader& header);
int rlc_header_read(const char* name, RlcHeader& header);
int erdas_header_read(const char* name, ErdasHeader& header);
int erdas_header_to_machine(ErdasHeader& header);
int erdas_header_to_file(ErdasHeader& header);
// Rows and columns.
int svf_header_read(const char* name, std::int16_t (&values)[2]);
// Columns, rows, origin x and y, spacing x and y, and two unused values.
int lattice_header_read(const char* name, double (&values)[8]);

constexpr int kStxBands = 11;
struct StandardHeader {
  int byte_order = 0x4949;
  int rows = 0, columns = 0, bands = 1, bits = 8;
  int layout = -1;  // 8 BIL, 9 BIP, 11 BSQ
  int skip_bytes = 0;
  int georeferenced = 0;
  // Kept in double: map coordinates in single precision lose metres.
  double ul_x = 0, ul_y = 0, x_dim = 1.0, y_dim = 1.0;
  int band_row_bytes = 0, total_row_bytes = 0, band_gap_bytes = 0;
  int present[kStxBands] = {};
  float minimum[kStxBands] = {}, maximum[kStxBands] = {}, mean[kStxBands] = {};
  float deviation[kStxBands] = {}, lower[kStxBands] = {}, upper[kStxBands] = {};
};
struct ColourTable {
  std::vector<unsigned char> red, green, blue;
};
struct BandStatistics {
  int present[kStxBands] = {};
  float minimum[kStxBands] = {}, maximum[kStxBands] = {}, mean[kStxBands] = {};
  float deviation[kStxBands] = {}, lower[kStxBands] = {}, upper[kStxBands] = {};
};

void stdhdr_defaults(StandardHeader& record);
int stdhdr_find(const char* image, std::string& name);
int stdclr_find(const char* image, std::string& name);
int stdstx_find(const char* image, std::string& name);
std::string stdhdr_name(const char* image);
std::string stdclr_name(const char* image);
std::string stdstx_name(const char* image);
int stdhdr_read(const char* image, StandardHeader& record);
int stdhdr_write(const char* image, const StandardHeader& record);
int stdclr_read_name(const char* image, ColourTable& table, int& smallest, int& largest);
int stdclr_read(const char* file, ColourTable& table, int& smallest, int& largest, int index_offset);
int stdclr_write_name(const char* image, const ColourTable& table, int smallest, int largest);
int stdclr_write(const char* file, const ColourTable& table, int smallest, int largest);
int stdstx_read(const char* image, BandStatistics& stats);
int stdstx_read_file(const char* file, BandStatistics& stats);
int stdstx_write_name(const char* image, const BandStatistics& stats);
int stdstx_write(const char* file, const BandStatistics& stats);
int erdas_trailer_colours(const char* image);
// Minimum, maximum, mean and standard deviation of band 1.
int erdas_sta_read(const char* image, double (&statistics)[4]);
int erdas_sta_to_machine(unsigned char (&record)[1152]);

// ---- World files and the transform table ----

// `found`, when given, receives the name of the file that decided.
int world_read(const char* image, double (&transform)[6], std::string* found = nullptr);
int world_read_named(const char* image, std::string& found);
int world_read_ext(const char* image, std::string& found);
void world_name_short(std::string& name);
int world_write(const char* image, const double (&transform)[6]);
int world_write_typed(int type, const char* image, const double (&transform)[6]);
void WORLD_WRITE_F(const int& type, vm::CFStr name, const double (&transform)[6], int& status);

void IMGEPG(vm::CFStr name, double (&transform)[6], int& found);
void IMGEPS(vm::CFStr name, const double (&transform)[6], int& full);
void IMGEPC(vm::CFStr name);
void IMGEPD(vm::CFStr name);
// Slots taken, for inspection.
int imgep_count();

// ---- Image properties by type ----
//
// A transform holds ax, ay, bx, by, cx, cy as a world file does: the centre
// of the pixel in column i and row j (from 0, row 0 at the top) lies at
// x = ax*i + bx*j + cx, y = ay*i + by*j + cy. Each query takes the type code
// and the name found by identification; 1 answers, -1 fails and leaves the
// outputs as they were.

int img_transform(int type, const char* name, double (&transform)[6]);
int img_size(int type, const char* name, int& rows, int& columns);
int img_bands(int type, const char* name, int& bands);
int img_depth(int type, const char* name, int& bits);
// Minimum, maximum, mean and standard deviation of the first band: 1, 0 when
// the image has none, -1 for an unknown type or an unreadable grid.
int img_statistics(int type, const char* name, float (&statistics)[4]);
// 1 with the method's name, 0 not compressed, -1 not known.
int img_compression(int type, const char* name, std::string& text);
// 1 a colour map, 0 none, -1 not known.
int img_has_colormap(int type, const char* name);
// Pixel centres on whole units, the lower-left one at the origin.
int img_default_transform(int rows, int columns, double (&transform)[6]);
int tiff_is_lzw(const char* name);
// The box (xmin, ymin, xmax, ymax) of the image's outer pixel edges.
int img_extent_of_transform(int rows, int columns, const double (&transform)[6], double (&box)[4]);
// Status 0, or -1 (also for a length over 128).
void IMAGE_TRANSFORM_F(const int& type, vm::CFStr name, const int& length, double (&transform)[6], int& status);
void IMAGE_SIZE_F(const int& type, vm::CFStr name, const int& length, int& rows, int& columns, int& status);
void IMAGE_BANDS_F(const int& type, vm::CFStr name, const int& length, int& bands, int& status);

// ---- Georeference entries ----
//
// The fixed-width forms give status 0 or -1. The transform of a name comes
// from the transform table when the table holds it, else from the image.

void IMGBOX(const int& type, vm::CFStr name, double (&box)[4], int& status);
void IMGSIZ(const int& type, vm::CFStr name, int& rows, int& columns, int& status);
// 1 when a rotation term (bx or ay) exceeds 0.001 in size, else 0.
void IMGISR(const double (&transform)[6], int& rotated);
void IMGNBN(const int& type, vm::CFStr name, int& bands, int& status);
void IMGCEL(const int& type, vm::CFStr name, double& x_size, double& y_size, int& status);
void IMGWLD(const int& type, vm::CFStr name, double (&transform)[6], int& status);
void IMGWLC(const int& type, vm::CFStr name, double (&transform)[6], int& status);
void IMGWWR(const int& type, vm::CFStr name, const double (&transform)[6], int& status);
// 1 or -1.
int imgboxC(int type, const char* name, double (&box)[4]);
int imgcelC(int type, const char* name, double& x_size, double& y_size);
// 0 or -1.
int imgnbnC(int type, const char* name, int& bands);
int imgwldC(int type, const char* name, double (&transform)[6]);
// 1 rotated, 0 not.
int imgisrC(const double (&transform)[6]);

}  // namespace vok
