// Every routine of the raster access and image display libraries that
// "vokdev img run" offers, called once by its name with its arguments in
// their order, on a small TIFF, BMP and world file made here: none is
// unknown to the tool, none is refused for its arguments, and each call
// prints its line. Then the answers of the important ones against values
// known from the files, and arrays too short for what a call reads are
// refused with a message.
//
// The TIFF strip access and row and run fetchers (tiff_read_strip,
// tiff_strip_init, tiff_read_row_plain ... _refused, tiff_read_runs_mh and
// _g4) are called in TiffRowFetchersByTheirNames.
//
// Not in the table, because they are not calls a script can make:
// - the row fetchers and converters the readers install in the context's
//   read_row and unpack_row (those of the simple, band-interleaved, BMP,
//   JFIF and raster product formats are called in
//   ReaderFetchersAndConvertersByTheirNames and
//   BmpConvertersByTheirNames, the GRASS reader's in
//   GrassFetchersAndConvertersByTheirNames), and the remap, stretch,
//   device and colour-row hooks: callbacks, reached through read_row and
//   unpack_row of a context opened here and through the drawing loop;
// - the internal steps of the TIFF reader (tiff_read_directory,
//   tiff_check_description, tiff_tag_array, tiff_raise_byte_count,
//   tiff_max_strip_bytes, tiff_default_description, tiff_file_size):
//   static helpers of their module;
// - the shade symbol table, shadeset files, shade state and their value
//   forms and the colour files (CSHINI ... CPATCH, cshexiC ... cshcpyC,
//   img_colour_file_path, img_read_colour_file, img_write_shade_colours,
//   shade_colour_table, shade_colour): reached by "vokdev shade run".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

// In the arguments "D/" stands for the test's directory.
using Row = testkit::RoutineRow;

const Row kRows[] = {
    // Identification by type.
    {"img_identify", "\"D/g.tif\""},
    {"IMAGE_IDENTIFY_F", "\"D/g.tif\" 5"},
    {"img_type_name", "7"},
    {"img_type_extension", "7 \"D/x\""},
    {"img_type_code", "\"G\""},
    {"img_known_extension", "\"a.tif\""},
    {"img_extension_position", "\"a.b.c\""},
    {"sun_raster_magic", "\"D/g.tif\""},
    {"erdas_magic", "\"D/g.tif\""},
    {"tiff_magic", "\"D/g.tif\""},
    {"bmp_magic", "\"D/g.bmp\""},
    {"jfif_magic", "\"D/g.bmp\""},
    {"rlc_by_name", "\"D/g\""},
    {"erdas_by_name", "\"D/g\""},
    {"grass_by_name", "\"D/loc:set:map\""},
    {"svf_by_name", "\"D/g\""},
    {"lattice_by_name", "\"D/g\""},
    {"tiff_by_name", "\"D/g\""},
    {"bmp_by_name", "\"D/g\""},
    {"jfif_by_name", "\"D/g\""},
    {"bil_by_name", "\"D/g\""},
    {"bip_by_name", "\"D/g\""},
    {"bsq_by_name", "\"D/g\""},
    {"adrg_by_name", "\"D/g\""},
    {"adrg_legend_name", "\"D/g.tif\""},
    {"grass_name_split", "\"a:b:c\""},
    {"rpf_identify_any", "\"D/g.tif\""},
    // Properties by type.
    {"img_transform", "7 \"D/g.tif\""},
    {"img_size", "7 \"D/g.tif\""},
    {"img_bands", "7 \"D/g.tif\""},
    {"img_depth", "7 \"D/g.tif\""},
    {"img_statistics", "7 \"D/g.tif\""},
    {"img_compression", "7 \"D/g.tif\""},
    {"img_has_colormap", "7 \"D/g.tif\""},
    {"img_default_transform", "2 4"},
    {"tiff_is_lzw", "\"D/g.tif\""},
    {"img_extent_of_transform", "2 4 [2 0 0 -2 100 200]"},
    {"IMAGE_TRANSFORM_F", "7 \"D/g.tif\" 5"},
    {"IMAGE_SIZE_F", "7 \"D/g.tif\" 5"},
    {"IMAGE_BANDS_F", "7 \"D/g.tif\" 5"},
    // Header readers and side files.
    {"sun_header_read", "\"D/g.tif\""},
    {"rlc_header_read", "\"D/g.tif\""},
    {"erdas_header_read", "\"D/g.tif\""},
    {"erdas_header_to_machine", "@h128"},
    {"erdas_header_to_file", "@h128"},
    {"svf_header_read", "\"D/g.svf\""},
    {"lattice_header_read", "\"D/g.lat\""},
    {"stdhdr_defaults", ""},
    {"stdhdr_write", "\"D/b.bil\" [2 4 1 8 8 0 0 0 0 1 1]"},
    {"stdhdr_read", "\"D/b.bil\""},
    {"stdhdr_find", "\"D/b.bil\""},
    {"stdclr_find", "\"D/b.bil\""},
    {"stdstx_find", "\"D/b.bil\""},
    {"stdhdr_name", "\"D/b.bil\""},
    {"stdclr_name", "\"D/b.bil\""},
    {"stdstx_name", "\"D/b.bil\""},
    {"stdclr_write_name", "\"D/b.bil\" [1 2] [3 4] [5 6] 0 1"},
    {"stdclr_read_name", "\"D/b.bil\""},
    {"stdclr_write", "\"D/c.clr\" [1 2] [3 4] [5 6] 0 1"},
    {"stdclr_read", "\"D/c.clr\" 0"},
    {"stdstx_write_name", "\"D/b.bil\" [1] [0] [255] [100] [10] [0] [255]"},
    {"stdstx_read", "\"D/b.bil\""},
    {"stdstx_write", "\"D/c.stx\" [1] [0] [255] [100] [10] [0] [255]"},
    {"stdstx_read_file", "\"D/c.stx\""},
    {"erdas_trailer_colours", "\"D/g.gis\""},
    {"erdas_sta_read", "\"D/g.lan\""},
    {"erdas_sta_to_machine", "[72 69 65 68 55 52]"},
    // The TIFF tag library.
    {"tifTypeSize", "5"},
    {"tifOpen", "\"D/g.tif\" 18761 42 0 @rec"},
    {"tifReadIFD", "@rec @dir"},
    {"tifReadTag", "@rec @dir 256"},
    {"tifGetEntry", "@rec @dir 0"},
    {"tifGetTagValues", "@rec @dir 256 0 1 2"},
    {"tifSwapped", "@rec"},
    {"tiff_read_directory", "@rec"},
    {"tiff_check_description", "@rec"},
    {"tiff_tag_array", "@rec @dir 273 4 1 122"},
    {"tiff_raise_byte_count", ""},
    {"tiff_max_strip_bytes", ""},
    {"tiff_default_description", ""},
    {"tiff_free_description", ""},
    {"tiff_file_size", "@rec"},
    {"tiff_alloc_bytes", "3"},
    {"tiff_alloc_shorts", "2"},
    {"tiff_alloc_longs", "1"},
    {"tifClose", "@rec 0"},
    {"tifOpen", "\"D/w.tif\" 18761 42 1 @wrec"},
    {"tifNewIFD", "@wrec 4 @wdir"},
    {"tifAddEntry", "@wrec @wdir 256 3 1 4"},
    {"tifWriteTag", "@wrec @wdir 258 3 -1 [8 8 8] 3 2"},
    {"tifReserve", "@wrec 16"},
    {"tifFree", "@wrec"},
    {"img_report", "\"a %g b\" 1"},
    // World files and the transform table.
    {"world_read", "\"D/g.tif\""},
    {"world_read_named", "\"D/g.tif\""},
    {"world_read_ext", "\"D/g.tif\""},
    {"world_name_short", "\"a.tifw\""},
    {"world_write", "\"D/h.tif\" [1 0 0 -1 0 0]"},
    {"WORLD_WRITE_F", "7 \"D/h.tif\" [1 0 0 -1 0 0]"},
    {"world_write_typed", "7 \"D/h.tif\" [1 0 0 -1 0 0]"},
    {"IMGEPS", "\"n1\" [1 0 0 1 0 0]"},
    {"IMGEPG", "\"n1\""},
    {"IMGEPC", "\"n1\""},
    {"IMGEPD", "\"n1\""},
    // Describe and query.
    {"IMGIDN", "\"D/g.tif\""},
    {"IMGEXI", "\"D/g.tif\""},
    {"IMGQRY", "\"D/g.tif\""},
    {"img_query", "\"D/g.tif\""},
    {"PRTIMG", "\"D/g.tif\" \"TIFF\" 2 2 2 2 8 1 [4 2] [-9999 -9999 -9999 -9999] [99 197 107 201] [2 2]"},
    // Memory helpers and the hooks of absent formats.
    {"img_calloc", "4 4"},
    {"img_calloc_words", "5"},
    {"imagine_stub_open", "\"x\""},
    {"imagine_stub_open_band", "\"x\" 1"},
    {"imagine_stub_close", ""},
    {"imagine_stub_close_band", "1"},
    {"imagine_stub_read", "1 0 0 1 1"},
    {"imagine_stub_read2", "1 [0 0 1 1] 1 1"},
    {"imagine_stub_layer_begin", ""},
    {"imagine_stub_layer_end", ""},
    {"img_stub_reset", ""},
    {"imagine_by_name", "\"x\""},
    {"imagine_by_file", "\"D/g.tif\""},
    {"imagine_size", "\"x\""},
    {"imagine_bands", "\"x\""},
    {"imagine_transform", "\"x\""},
    {"imagine_depth", "\"x\""},
    {"imagine_statistics", "\"x\" 1"},
    {"imagine_compression", "\"x\""},
    {"imagine_colormap", "\"x\""},
    {"editgrid_stub_test", "\"x\""},
    {"editgrid_stub_cellsize", "\"x\""},
    {"editgrid_stub_box", "\"x\""},
    {"editgrid_stub_header", "\"x\""},
    // Georeference entries.
    {"IMGBOX", "7 \"D/g.tif\""},
    {"IMGSIZ", "7 \"D/g.tif\""},
    {"IMGISR", "[1 0 0 1 0 0]"},
    {"IMGNBN", "7 \"D/g.tif\""},
    {"IMGCEL", "7 \"D/g.tif\""},
    {"IMGWLD", "7 \"D/g.tif\""},
    {"IMGWLC", "7 \"D/g.tif\""},
    {"IMGWWR", "7 \"D/h.tif\" [1 0 0 -1 0 0]"},
    {"imgboxC", "7 \"D/g.tif\""},
    {"imgcelC", "7 \"D/g.tif\""},
    {"imgnbnC", "7 \"D/g.tif\""},
    {"imgwldC", "7 \"D/g.tif\""},
    {"imgisrC", "[1 0 0 1 0 0]"},
    // The product handler registry and its operations (by key).
    {"rpf_handler_by_key", "1002"},
    {"rpf_handler_by_index", "0"},
    {"rpf_summary_reset", ""},
    {"identify", "1002 \"D/g.tif\""},
    {"open", "1002 \"D/g.tif\" 1 0 0 0"},
    {"read_row", "1002 0"},
    {"close", "1002"},
    // The NITF file library.
    {"nitf_open", "\"D/none.ntf\" \"rb\" @nf"},
    {"nitf_close_file", "@nf"},
    {"nitf_segment_offset", "1 0 @nf"},
    {"nitf_read_file_header", "@nf"},
    {"nitf_read_image_subheader", "0 @nf @sub"},
    {"nitf_free_image_subheader", "@sub"},
    {"nitf_read_des_subheader", "0 @nf @des"},
    {"nitf_free_des_subheader", "@des"},
    {"nitf_image_is_masked", "@sub"},
    {"nitf_read_mask_table", "0 @nf @sub @mask"},
    {"nitf_free_mask_table", "@sub @mask"},
    {"nitf_open", "\"D/out.ntf\" \"wb\" @wf"},
    {"nitf_write_file_header", "@wf"},
    {"nitf_write_image_subheader", "0 @wf @sub"},
    {"nitf_close_file", "@wf"},
    {"nitf_read_image_table", "@nf"},
    {"nitf_read_symbol_table", "@nf"},
    {"nitf_read_label_table", "@nf"},
    {"nitf_read_text_table", "@nf"},
    {"nitf_read_des_table", "@nf"},
    {"nitf_read_res_table", "@nf"},
    {"nitf_read_user_header", "@nf"},
    {"nitf_read_extended_header", "@nf"},
    {"nitf_write_user_header", "@wf"},
    {"nitf_write_extended_header", "@wf"},
    {"nitf_image_subheader_init", "@sub"},
    {"nitf_des_subheader_init", "@des"},
    {"nitf_mask_table_init", "@mask"},
    // RPF frames.
    {"rpf_read_sections", "@nf @frame"},
    {"rpf_read_header_section", "@nf @frame"},
    {"rpf_read_image_sections", "@sub @frame"},
    {"rpf_read_compression_section", "@nf @frame"},
    {"rpf_read_mask_subsection", "@nf @frame"},
    {"rpf_read_display_parameters", "@nf @frame"},
    {"rpf_reset", "@frame"},
    {"rpf_free", "@frame"},
    {"cadrg_read_frame_row", "\"D/g.tif\" @frame 0 1 [0]"},
    {"cib_read_frame_row", "\"D/g.tif\" @frame 0"},
    // GRASS maps.
    {"grass_set_gisdbase", "\"D\""},
    {"grass_file_path", "\"cellhd\" \"map\" \"set\""},
    {"grass_split_path", "\"loc/set/cell/map\""},
    {"grass_check_name", "\"D/loc/set/cell/map\" @hd"},
    {"grass_get_cellhd", "\"map\" \"set\" @hd2"},
    {"grass_parse_cellhd", "\"D/cellhd.txt\" @hd3"},
    {"grass_cellhd_from_file", "\"map\" \"set\" 1"},
    {"grass_scan_line", "\"north: 2\""},
    {"grass_adjust_cellhd", "@hd3 1 1"},
    {"grass_write_cellhd", "\"map\" \"set\" 0 0 [0 0 4 2] 1 1 0 0"},
    {"grass_copy_cellhd", "@hd @hd3"},
    {"grass_read_cellhd", "\"map\" \"set\" @rc"},
    {"grass_free_reclass", "@rc"},
    {"grass_read_range", "\"map\" \"set\""},
    {"G_malloc", "8"},
    {"G_calloc", "2 4"},
    {"G_realloc", "4 8"},
    // ADRG files.
    {"adrg_file_kind", "\"x.gen\""},
    {"adrg_skip_record", "\"D/g.tif\""},
    {"adrg_enter_record", "\"D/g.tif\""},
    {"adrg_read_leader", "\"D/g.tif\""},
    {"adrg_image_geometry", "\"D/x.gen\""},
    {"adrg_read_tim", "\"D/x.gen\" 1 1"},
    {"adrg_parse_degrees", "\"0450000.00\""},
    {"adrg_zone_latitude", ""},
    {"img_file_exists", "\"D/g.tif\""},
    {"text_copy_n", "\"abc\" 2"},
    // JFIF files.
    {"jfif_open_write", "\"D/j.jpg\" [2 2 3 0 0 0]"},
    {"jfif_write_row", "[0 255 0 255 0 255] 1 2"},
    {"jfif_write_mapped_row", "[0 1] 2 [0 255] [0 255] [0 255]"},
    {"jfif_close_write", ""},
    {"jfif_read_header", "\"D/j.jpg\""},
    {"jfif_open_read", "\"D/j.jpg\" 0"},
    {"jfif_read_rows", "0 0 2"},
    {"jfif_close_read", ""},
    {"jfif_error_exit", "1"},
    // BMP files.
    {"bmp_read_header", "\"D/g.bmp\" 18761"},
    {"bmp_read_palette", "\"D/g.bmp\" 54 2"},
    {"bmp_write_header", "\"D/w.bmp\" 18761 [2 2 1 8 0 0 2]"},
    {"bmp_write_palette", "\"D/w.bmp\" 54 1 [0 0 0 0]"},
    {"bmp_grey_palette", "2"},
    {"bmp_identify", "\"D/g.bmp\""},
    {"bmp_swap", "1 2 [1 2]"},
    {"bmp_swap_copy", "1 4 [1 2 3 4]"},
    // NITF image data.
    {"nitf_read_image_row", "@nf @sub [0] 1 0"},
    {"nitf_read_uncompressed_row", "@nf @sub [0] 1 0"},
    {"nitf_read_jpeg_row", "@nf @sub [0] 1 1"},
    {"nitf_read_block_interleaved", "@nf @sub 0 1 [0] 0 0 0 1 1"},
    {"nitf_read_pixel_interleaved", "@nf @sub 0 1 [0] 0 0 0 1 1"},
    {"nitf_read_band_sequential", "@nf @sub 0 1 [0] 0 0 0 1 1"},
    {"nitf_jpeg_begin", "@nf @sub 0"},
    {"nitf_jpeg_next_block", "@nf @sub"},
    {"nitf_jpeg_scanline", "@nf @sub [0] 1 1"},
    {"nitf_jpeg_end", "@sub"},
    {"nitf_jpeg_expand_to_file", "@nf @sub [0] 1 1 \"D/exp.raw\""},
    {"nitf_read_expanded_row", "@nf @sub \"D/g.tif\" 0 1 1"},
    // The NITF, CADRG and CIB handler sets.
    {"nitf_identify", "\"D/g.tif\""},
    {"nitf_open_product", "\"D/g.tif\" 1 0 0 0"},
    {"nitf_read_product_row", "0"},
    {"nitf_close_product", ""},
    {"cadrg_identify", "\"D/g.tif\""},
    {"cadrg_open_product", "\"D/g.tif\" 1 0 0 0"},
    {"cadrg_read_product_row", "0"},
    {"rpf_close_product", ""},
    {"cib_identify", "\"D/g.tif\""},
    {"cib_open_product", "\"D/g.tif\" 1 0 0 0"},
    {"cib_read_product_row", "0"},
    {"dddmmss_to_degrees", "450000"},
    // GRASS colour tables.
    {"grass_read_colr", "\"map\" \"set\" @co"},
    {"grass_colr_build", "[1 2] 2 @co"},
    {"grass_colr_free", "@co"},
    {"grass_colr_write", "\"map\" \"set\" [1] [2] [3] 1 1"},
    {"grass_colr_init", "@co"},
    {"grass_colr_read_file", "\"colr\" \"map\" \"set\""},
    {"grass_colr_add_rule", "@co 0 1 255 0 0 10 0 0 255 0"},
    {"grass_colr_insert", "@co 1 5 1 2 3"},
    {"grass_colr_interpolate", "1 255 0 0 10 0 0 255 5"},
    {"grass_colr_organize", "@co"},
    {"grass_colr_lookup_pass", "[5] 1 @co 0 0 0 [0]"},
    {"grass_colr_write_new", "\"D/colr.new\" @co"},
    {"grass_colr_write_rules", "\"D/colr.rules\" @co 0"},
    {"grass_colr_write_old", "\"D/colr.old\" @co"},
    {"grass_colr_write_old_lookup", "\"D/colr.lut\" @co"},
    {"grass_colr_read_new", "\"D/colr.new\""},
    {"grass_colr_read_old", "\"D/colr.old\""},
    {"grass_colr_free_rules", "@co 1"},
    {"grass_colr_free_lookup", "@co 1"},
    // GRASS coordinate text.
    {"grass_scan_northing", "\"100\" 0"},
    {"grass_scan_easting", "\"100\" 0"},
    {"grass_scan_resolution", "\"10\" 0"},
    {"grass_scan_real", "\"1.5\""},
    {"grass_scan_lat", "\"45:30N\""},
    {"grass_scan_lon", "\"120:15W\""},
    {"grass_scan_llres", "\"0:30\""},
    {"grass_scan_dms", "\"45:30:00n\" \"sn\" 90"},
    {"grass_check_minutes", "\"45:30\""},
    {"grass_check_seconds", "\"45:30:15\""},
    {"grass_format_lat", "45.5"},
    {"grass_format_lon", "-120.25"},
    {"grass_format_res", "0.5"},
    {"grass_lat_format_text", ""},
    {"grass_lon_format_text", ""},
    {"grass_res_format_text", ""},
    {"grass_lat_parts", "45.5"},
    {"grass_lon_parts", "-120.25"},
    {"grass_dms_parts", "1.5"},
    {"grass_format_dms", "45 30 0 \"N\""},
    {"grass_format_real", "1.50"},
    {"grass_strip", "\"  a  \""},
    {"grass_trim_decimal", "\"1.500\""},
    // The image context and opening by type.
    {"img_context_init", "1"},
    {"img_grid_block_new", "3"},
    {"img_open", "1 \"D/g.tif\" 7 1 1 \" \" \" \""},
    {"img_set_direct_mode", "1"},
    {"img_clear_direct_mode", "1"},
    {"img_select_runs", "1"},
    {"img_has_runs", "1"},
    {"img_close_file", "1"},
    {"img_open_bands", "2 \"D/g.tif\" 7 1 1 1 1 \" \" \" \""},
    {"img_close_bands_file", "2"},
    {"img_close_keep_buffers", "1"},
    {"img_close_bands_keep_buffers", "2"},
    {"img_close_bands", "2"},
    {"img_close", "1"},
    // The context's buffers.
    {"img_alloc_pixel_row", "4"},
    {"img_alloc_band_rows", "4"},
    {"img_alloc_output_row", "4 \"B\""},
    {"img_alloc_output_band_rows", "4 \"B\""},
    {"img_alloc_packed_row", "4"},
    {"img_set_hardcopy_depth", "4"},
    {"img_free_pixel_row", "4"},
    {"img_free_band_rows", "4"},
    {"img_free_reader_buffers", "4"},
    {"img_free_pixel_buffers", "4"},
    {"img_free_band_buffers", "4"},
    {"img_free_output_row", "4"},
    {"img_free_output_band_rows", "4"},
    {"img_free_output_maps", "4"},
    {"img_clear_input_rows", "4"},
    {"img_clear_output_rows", "4"},
    {"img_clear_maps", "4"},
    {"cmap_free_maps", "1"},
    {"remap_free_tables", "1"},
    {"img_element_bits", "12"},
    // The display window and hardcopy rows.
    {"img_open", "1 \"D/g.tif\" 7 1 1 \" \" \" \""},
    {"img_set_window", "1 7 0 0 4 2 1 1 -0.5 -0.5"},
    {"img_alloc_pixel_row", "1"},
    {"img_plot_rows", "1 1 1 2 1 0"},
    {"UPDIMB", "0 1 1 1 1 0 0"},
    {"UPDIMG", "0 0 1 1 1 1 [0]"},
    {"imgres_value", "0"},
    // The row fetch.
    {"reset_row_fetch", "1"},
    {"read_row", "1 0"},
    {"unpack_row", "1"},
    {"reset_band_fetch", "1"},
    {"img_close", "1"},
    {"img_open", "5 \"D/g.rlc\" 1 1 1 \" \" \" \""},
    {"rlc_read_runs", "5 0"},
    // The display and plot entries and their wrappers.
    {"img_plot_image", "\"D/g.tif\" 7 0 0 4 2 1 1 -0.5 -0.5 2 0 1 0 0 \" \" \" \""},
    {"img_plot_bands", "\"D/g.tif\" 7 0 0 4 2 1 1 -0.5 -0.5 2 0 1 1 1 \" \" \" \""},
    {"img_display_image", "\"D/g.tif\" 7 0 0 4 2 1 1 -0.5 -0.5 0 1 0 0 \" \" \" \""},
    {"img_display_bands", "\"D/g.tif\" 7 0 0 4 2 1 1 -0.5 -0.5 0 1 1 1 \" \" \" \""},
    {"IMG_PLOT_IMAGE_F", "\"D/g.tif\" 7 7 0 0 4 2 1 1 -0.5 -0.5 2 0 1 \" \" 1 \" \" 1"},
    {"IMG_PLOT_BANDS_F", "\"D/g.tif\" 7 7 0 0 4 2 1 1 -0.5 -0.5 2 0 1 1 1 \" \" 1 \" \" 1"},
    {"IMG_DISPLAY_IMAGE_F", "\"D/g.tif\" 7 7 0 0 4 2 1 1 -0.5 -0.5 0 1 \" \" 1 \" \" 1"},
    {"IMG_DISPLAY_BANDS_F", "\"D/g.tif\" 7 7 0 0 4 2 1 1 -0.5 -0.5 0 1 1 1 \" \" 1 \" \" 1"},
    {"CELL_DISPLAY_ADRG_F", "\"D/g.img\" 7 13 0 0 4 2 1 1 -0.5 -0.5 0 1 \" \" 1 \" \" 1"},
    {"CELL_DISPLAY_ADRG_BANDS_F", "\"D/g.img\" 7 13 0 0 4 2 1 1 -0.5 -0.5 0 1 2 3 \" \" 1 \" \" 1"},
    {"CELL_DISPLAY_IMAGINE_F", "\"D/g.img\" 7 12 0 0 4 2 1 1 -0.5 -0.5 0 1 \" \" 1 \" \" 1"},
    {"CELL_DISPLAY_IMAGINE_BANDS_F", "\"D/g.img\" 7 12 0 0 4 2 1 1 -0.5 -0.5 0 1 2 3 \" \" 1 \" \" 1"},
    {"CELL_DISPLAY_GRID_F", "\"D/grid\" 6 10 0 0 4 2 1 1 -0.5 -0.5 0 1 \" \" 1 \" \" 1"},
    {"CELL_DISPLAY_GRID_BANDS_F", "\"D/grid\" 6 10 0 0 4 2 1 1 -0.5 -0.5 0 1 2 3 \" \" 1 \" \" 1"},
    // One-bit display options.
    {"img_apply_mono_option", "6 \"D/g.tif\" 7 0 \"MONO_TRN SHD 1\""},
    {"img_parse_mono_option", "\"MONO_TRN  RGB 255 0 0 \""},
    {"img_is_mono_option", "\"MONO_OPQ\""},
    {"img_mono_colour_map", "\"MONO_OPQ  RGB 255 0 0  RGB 0 0 255 \""},
    {"img_mono_option_text", "2 0 0 [65535 0 0] 0 0 [0 0 65535]"},
    // The image drawing routines.
    {"IMGRPL", "0 0 [1 0 0 1 0 0] 0"},
    {"IMGPLT", "7 \"D/g.tif\" 0 1 0 0 0 [1 0 0 -1 0 2] 2 [0 0 4 2] \" \" \" \""},
    {"IMGDSP", "7 \"D/g.tif\" 0 1 0 0 0 [1 0 0 -1 0 2] [0 0 4 2] \" \" \" \""},
    {"ROWDSP", "7 \"D/g.tif\" 0 1 0 0 0 [1 0 0 -1 0 2] [0 0 4 2] \" \" \" \""},
    {"GRDDSP", "10 \"D/grid\" 0 1 0 0 0 [1 0 0 -1 0 2] [0 0 4 2] \" \" \" \""},
    {"BLKDSP", "13 \"D/g.img\" 0 1 0 0 0 [1 0 0 -1 0 2] [0 0 4 2] \" \" \" \""},
    {"IMGWIN", "[1 0 0 -1 0 2] [0 0 4 2]"},
    {"IMGVIS", "[1 0 0 -1 0 2] [0 0 4 2] 2 4"},
    // The journal's image records.
    {"img_write_transform", "[1 0 0 1 0 0]"},
    {"img_write_drape_marker", ""},
    {"img_write_box", "[0 0 1 1]"},
    {"img_write_size", "1 1"},
    {"img_write_colour", "1 2"},
    {"img_write_maps", "2 [0 255] [0 255] [0 255]"},
    {"img_write_row", "[1] 1"},
    {"img_write_drape", "1 1 [0 0]"},
    {"img_write_end", ""},
    {"img_write_extent", "[0 0 1 1]"},
    {"img_read_transform", "0"},
    {"img_read_box", "0"},
    {"img_read_size", "0"},
    {"img_read_colour", "0"},
    {"img_read_maps", "0 2"},
    {"img_read_row", "0"},
    {"img_read_drape", "0"},
    {"img_skip_to_end", "0"},
    {"IMGTRN", "0"},
    {"IMGBOX", "0"},
    {"IMGDIM", "0"},
    {"IMGSIZ", "0"},
    {"IMGSKP", "0"},
    {"IMGDES", "0"},
    {"IMGBEG", ""},
    {"img_graphic_size", "0"},
    {"img_copy_group", "0"},
    // The reader of raster products.
    {"udf_open_image", "7 \"D/g.tif\" 1 1 1002"},
    {"udf_open_bands", "7 \"D/g.tif\" 1 2 3 1 1002"},
    {"udf_read_row", "7 0"},
    {"udf_get_description", "7"},
    {"udf_clear_description", ""},
    {"udf_close", "7"},
    // The GRASS reader.
    {"grass_open_image", "8 \"D/loc/set/cell/map\" 1"},
    {"grass_get_header", "8"},
    {"grass_read_row_addresses", "8"},
    {"grass_alloc_packed_row", "8"},
    {"grass_cell_value", "2 [1 2]"},
    {"grass_close_image", "8"},
    // The ADRG reader.
    {"adrg_open_image", "9 \"D/g.img\" 1 1"},
    {"adrg_open_bands", "9 \"D/g.img\" 1 2 3 1"},
    {"adrg_read_window", "9 0 0 1 1"},
    {"adrg_read_row_band", "9 0"},
    {"adrg_read_row_rgb", "9 0"},
    {"adrg_get_description", "9"},
    {"adrg_clear_description", ""},
    {"adrg_close", "9"},
    // The JFIF reader.
    {"jfif_open_image", "10 \"D/j.jpg\" 1 1"},
    {"jfif_read_row", "10 0"},
    {"jfif_open_bands", "10 \"D/j.jpg\" 1 2 3"},
    {"jfif_get_description", "10"},
    {"jfif_clear_description", ""},
    {"jfif_close", "10"},
    // The BMP reader.
    {"bmp_open_image", "11 \"D/g.bmp\" 1 1"},
    {"bmp_seek_start", "11"},
    {"bmp_read_row", "11 0"},
    {"bmp_open_bands", "12 \"D/g.bmp\" 1 2 3"},
    {"bmp_get_header", "11"},
    {"bmp_clear_header", ""},
    {"bmp_close", "12"},
    {"bmp_close", "11"},
    // The GRID reader.
    {"grid_open_image", "13 \"D/grid\" 1 1 \" \" \" \""},
    {"grid_set_window", "13 0 0 1 1"},
    {"grid_choose_io", "13"},
    {"grid_choose_io_bands", "13"},
    {"grid_open_memory", "13 \"__grdmem__\" 1 \" \" \" \""},
    {"grid_close", "13"},
    {"grid_open_bands", "13 \"D/grid\" 1 2 3 1 \" \" \" \""},
    {"grid_close_bands", "13"},
    // The TIFF reader.
    {"tiff_open", "14 \"D/g.tif\" 1 1"},
    {"tiff_use_runs", "14"},
    {"tiff_has_runs", "14"},
    {"tiff_get_description", "14"},
    {"tiff_file_byte_order", ""},
    {"tiff_clear_open_flag", ""},
    {"tiff_close", ""},
    {"tiff_open_rgb", "15 \"D/g.tif\" 1 1 1 1"},
    {"tiff_close", ""},
    // Strips and their decoders.
    {"reverse_bits", "1 [1]"},
    {"lzw_init", "4096"},
    {"lzw_decode", "[128 0 64 64] 4"},
    {"lzw_next_code", "[128 0 64 64] 4"},
    {"lzw_reset_table", ""},
    {"lzw_free", ""},
    {"packbits_set_limit", "4"},
    {"packbits_decode", "[3 1 2 3 4] 5"},
    {"packbits_encode", "[1 1 1 1] 4"},
    // Sun raster, RLC, journal, SVF and lattice readers.
    {"sun_open", "16 \"D/g.tif\" 1"},
    {"sun_get_header", "16"},
    {"rlc_open", "16 \"D/g.rlc\" 1"},
    {"rlc_use_runs", "16"},
    {"rlc_has_runs", "16"},
    {"rlc_get_header", "16"},
    {"graphic_open", "16 0 1"},
    {"svf_open", "16 \"D/g.svf\" 1"},
    {"svf_get_header", "16"},
    {"lattice_open", "16 \"D/g.lat\" 1"},
    {"lattice_get_header", "16"},
    {"grass_open_bands", "16 \"D/loc/set/cell/map\" 1 2 3 1"},
    {"reset_image_readers", ""},
    // The ERDAS reader.
    {"erdas_open", "17 \"D/g.lan\" 1 1"},
    {"erdas_open_rgb", "17 \"D/g.lan\" 1 2 3 1"},
    {"erdas_file_kind", "\"a.lan\""},
    {"erdas_side_file_name", "1 \"D/g.lan\""},
    {"erdas_get_header", "17"},
    // The BIL, BIP and BSQ reader.
    {"bil_open", "18 \"D/b.bil\" 1 1 8"},
    {"bil_get_header", "18"},
    {"bil_open_rgb", "19 \"D/b.bil\" 1 1 1 1 8"},
    {"bil_grey_ramp", "2"},
    {"bil_clear_header_flag", ""},
    // Colour map and remap records.
    {"cmap_init", "3"},
    {"cmap_new", "\"m\" 4 0 0 0 0 @cm"},
    {"cmap_finish", "@cm"},
    {"cmap_copy", "@cm 4"},
    {"cmap_assign", "20 @cm"},
    {"cmap_set_colour", "@cm 1 10 20 30"},
    {"cmap_get_colour", "@cm 1"},
    {"cmap_set_reserved_colour", "@cm 1 2 3"},
    {"cmap_get_reserved_colour", "@cm"},
    {"cmap_set_outside_colour", "@cm 1 2 3"},
    {"cmap_get_outside_colour", "@cm"},
    {"cmap_value_count", "@cm"},
    {"cmap_make_default", "5 4 0 3 0 0 0"},
    {"cmap_is_external", "\"EXTERNAL\""},
    {"cmap_resolve_name", "\"x\""},
    {"cmap_delete", "4"},
    {"remap_init", "1"},
    {"remap_new", "\"r\" 2 0 1 0 1 [5 6] @rm"},
    {"remap_new_rgb", "\"r\""},
    {"remap_set_entry", "@rm 1 2 0 1 0 1 [5 6]"},
    {"remap_set_table", "@rm 0 [1 2]"},
    {"remap_get_table", "@rm 0"},
    {"remap_assign", "20 @rm"},
    {"remap_is_external", "\"x\""},
    {"remap_resolve_name", "\"x\""},
    {"remap_delete", "@rm"},
    // Colour assignment and converter choice.
    {"img_open", "21 \"D/g.tif\" 7 1 1 \" \" \" \""},
    {"img_set_window", "21 7 0 0 4 2 1 1 -0.5 -0.5"},
    {"img_alloc_pixel_row", "21"},
    {"img_alloc_output_row", "21 \"L\""},
    {"img_setup_display_depth", "21 0"},
    {"img_create_device_row", "21 0"},
    {"img_setup_colours", "21 0"},
    {"img_setup_rgb_colours", "21 0"},
    {"img_allocate_colours", "21 0 1 0"},
    {"cmap_is_grey", "5"},
    {"cmap_is_black_white", "5"},
    {"bits_for_count", "5"},
    {"img_select_remaps", "21"},
    {"img_select_rgb_remaps", "21"},
    {"img_select_converters", "21 0"},
    {"img_select_rgb_converters", "21"},
    // Device rows and the drawing loop.
    {"img_create_device_block", "21 0 4 2"},
    {"img_draw", "21 1 1 0"},
    {"img_draw_begin", "21 1 1 0"},
    {"img_draw_loop", "21"},
    {"img_fill_area", "21"},
    {"img_clear_device", "22"},
    {"img_free_device", "21"},
    {"draw_pass_hook", "0 0 0"},
    {"transparent_rop", ""},
    {"background_colour", ""},
    {"fill_colour", ""},
    {"img_close", "21"},
    // Packing and unpacking.
    {"pack_row", "4 [1 2 3] 3"},
    {"unpack_8_to_32", "[1 2] 2"},
    {"unpack_16_to_32", "[1 2] 2"},
    {"unpack_2bit", "[1] 16"},
    {"unpack_4bit", "[1] 8"},
    {"unpack_6bit", "[1 2 3] 16"},
    {"unpack_12bit", "[1 2 3] 8"},
    // The cell-layer display entries.
    {"cell_display_adrg", "\"D/g.img\" 13 0 0 4 2 1 1 -0.5 -0.5 0 1 0 0 \" \" \" \""},
    {"cell_display_adrg_bands", "\"D/g.img\" 13 0 0 4 2 1 1 -0.5 -0.5 0 1 2 3 \" \" \" \""},
    {"cell_display_imagine", "\"D/g.img\" 12 0 0 4 2 1 1 -0.5 -0.5 0 1 0 0 \" \" \" \""},
    {"cell_display_imagine_bands", "\"D/g.img\" 12 0 0 4 2 1 1 -0.5 -0.5 0 1 2 3 \" \" \" \""},
    {"cell_display_grid", "\"D/grid\" 10 0 0 4 2 1 1 -0.5 -0.5 0 1 0 0 \" \" \" \""},
    {"cell_display_grid_bands", "\"D/grid\" 10 0 0 4 2 1 1 -0.5 -0.5 0 1 2 3 \" \" \" \""},
    // Cell-layer buffers and tiles.
    {"cell_prepare", "3"},
    {"cell_clear_tiles", "3"},
    {"cell_set_tile_size", "3 4 2"},
    {"cell_alloc_tiles", "3 \"B\""},
    {"cell_alloc_band_tiles", "3 \"B\""},
    {"cell_free_tiles", "3"},
    {"cell_free_band_tiles", "3"},
    {"cell_alloc_buffers", "3 7 1 1"},
    {"cell_alloc_band_buffers", "3 7 1 1"},
    {"cell_free_buffers", "3"},
    {"cell_free_band_buffers", "3"},
    {"cell_create_tile_block", "3 0"},
    {"cell_tiles_setup", "3 1 1"},
    {"cell_tiles_setup_part", "3 1 1 0 0 4 2"},
    {"cell_select_converter", "3 0"},
    {"cell_select_rgb_converter", "3"},
    // Grid colour maps.
    {"grid_set_nodata_colour", "3 0 [65535 0 0]"},
    {"grid_get_nodata_colour", ""},
    {"grid_nodata_mode_is_2", ""},
    {"grid_apply_nodata_colour", "[0 1] [0 1] [0 1] [] 0 1"},
    {"grid_colour_map_by_name", "\"GRAY\""},
    {"grid_nominal_colours", ""},
    {"grid_shadeset_colours", ""},
    // Grid remaps and row transforms.
    {"grid_parse_remap", "\"x WRAP\""},
    {"grid_remap_kind", "\"x\""},
    {"grid_remap_text", "\"x\" 1"},
    {"grid_memory_remap_create", "2"},
    {"grid_memory_remap_add", "0 0 1 5"},
    {"grid_memory_remap_get", ""},
    {"grid_float_to_int_row", "3 [1] 1"},
    {"grid_linear_int_row", "3 [1] 1"},
    {"grid_linear_float_row", "3 [1] 1"},
    {"grid_linear_byte_row", "3 [1] 1"},
    {"grid_table_int_row", "3 [1] 1"},
    {"grid_table_float_row", "3 [1] 1"},
    {"grid_table_byte_row", "3 [1] 1"},
    {"grid_binary_int_row", "3 [1] 1"},
    {"grid_binary_float_row", "3 [1] 1"},
    {"grid_binary_byte_row", "3 [1] 1"},
    {"grid_clear_nodata_row", "3 [1] 1"},
    {"grid_clear_nodata_byte_row", "3 [1] 1"},
    {"grid_fold_row", "3 [1 2] 2"},
    {"grid_fold_byte_row", "3 [1 2] 2"},
    {"grid_hsv_rows", "[1] [2] [3] 1"},
    {"grid_hsv_byte_rows", "[1] [2] [3] 1"},
    {"grid_expand_runs", "3 [2] [5]"},
    {"grid_expand_byte_runs", "3 [2] [5]"},
    {"grid_pick_columns", "3 [1 2]"},
    {"grid_pick_byte_columns", "3 [1 2]"},
    // Grid row and rectangle readers.
    {"grid_read_row", "3 0"},
    {"grid_read_byte_row", "3 0"},
    {"grid_read_rgb_row", "3 0"},
    {"grid_read_rgb_byte_row", "3 0"},
    {"grid_read_memory_row", "3 0"},
    {"grid_read_rect", "3 0 0 1 1"},
    {"grid_read_rect_runs", "3 0 0 1 1"},
    {"grid_read_rgb_rect", "3 0 0 1 1"},
    {"grid_read_byte_rect", "3 0 0 1 1"},
    {"grid_read_byte_rect_runs", "3 0 0 1 1"},
    {"grid_read_rgb_byte_rect", "3 0 0 1 1"},
    // In-memory grids.
    {"grid_memory_define", "2 2 [0]"},
    {"grid_memory_rows", "0 1 [1 2 3 4]"},
    {"grid_memory_is_name", "\"__grdmem__x\""},
    {"grid_memory_window", "0 0 2 2"},
    {"grid_memory_read_row", "0"},
    {"grid_memory_open", "3"},
    {"grid_memory_forget", ""},
    // Cell-layer tile drivers.
    {"cell_draw_grid", "3 0 0 0 0 0 0"},
    {"cell_draw_adrg_tiles", "3 0 0 0 0 0 0"},
    {"cell_draw_imagine_tiles", "3 0 0 0 0 0 0"},
    {"cell_draw_grid_tiles", "3 0 0 0 0 0 0"},
    {"cell_draw_grid_tiles_transparent", "3 0 0 0 0 0 0"},
    {"cell_draw_byte_tiles", "3 0 0 0 0 0 0"},
    {"cell_draw_byte_tiles_transparent", "3 0 0 0 0 0 0"},
    {"cell_draw_tile", "3 0 0 0 0 1 1"},
    {"cell_draw_runs_tile", "3 0 0 0 0 1 1"},
    {"cell_draw_rgb_tile", "3 0 0 0 0 1 1"},
    {"cell_draw_byte_tile", "3 0 0 0 0 1 1"},
    {"cell_draw_byte_runs_tile", "3 0 0 0 0 1 1"},
    {"cell_draw_byte_rgb_tile", "3 0 0 0 0 1 1"},
    {"cell_fill_tile_transparent", "3 0 0 0 0 1 1"},
    {"cell_fill_runs_tile_transparent", "3 0 0 0 0 1 1"},
    {"cell_fill_byte_tile_transparent", "3 0 0 0 0 1 1"},
    {"cell_fill_byte_runs_tile_transparent", "3 0 0 0 0 1 1"},
    {"cell_put_tile_transparent", "3 0 0 0 0 1 1"},
    {"cell_put_byte_tile_transparent", "3 0 0 0 0 1 1"},
    {"cell_draw_adrg_tile", "3 0 0 0 0 1 1"},
    {"cell_draw_adrg_rgb_tile", "3 0 0 0 0 1 1"},
    {"cell_draw_imagine_tile", "3 0 0 0 0 1 1"},
    {"cell_draw_imagine_rgb_tile", "3 0 0 0 0 1 1"},
    {"cell_read_adrg_band", "3 0 0 1 1"},
    {"cell_read_adrg_rgb", "3 0 0 1 1"},
};

void put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v & 0xff));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

// A 4 x 2 grey image, rows 0 64 128 255 and 10 20 30 40 from the top, as an
// uncompressed TIFF, as an 8-bit BMP (stored bottom row first) and a world
// file for the TIFF; a GRASS cell header.
// An uncompressed 8-bit grey TIFF of one strip, its cells row by row from
// the top.
std::vector<unsigned char> grey_tiff(unsigned cols, unsigned rows, const std::vector<unsigned char>& cells) {
  std::vector<unsigned char> tif = {'I', 'I'};
  put16(tif, 42);
  put32(tif, 8);
  const unsigned entries[][4] = {{256, 3, 1, cols}, {257, 3, 1, rows}, {258, 3, 1, 8},
                                 {259, 3, 1, 1},    {262, 3, 1, 1},    {273, 4, 1, 122},
                                 {277, 3, 1, 1},    {278, 3, 1, rows}, {279, 4, 1, cols * rows}};
  put16(tif, 9);
  for (const auto& e : entries) {
    put16(tif, e[0]);
    put16(tif, e[1]);
    put32(tif, e[2]);
    put32(tif, e[3]);
  }
  put32(tif, 0);
  tif.insert(tif.end(), cells.begin(), cells.end());
  return tif;
}

void write_images(const testkit::TempDir& dir) {
  testkit::write_bytes(dir.file("g.tif"), grey_tiff(4, 2, {0, 64, 128, 255, 10, 20, 30, 40}));
  testkit::spit(dir.file("g.tfw"), "2\n0\n0\n-2\n100\n200\n");

  std::vector<unsigned char> bmp = {'B', 'M'};
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  put32(bmp, offset + 8);
  put32(bmp, 0);
  put32(bmp, offset);
  for (std::uint32_t v : {40u, 4u, 2u}) put32(bmp, v);
  put16(bmp, 1);
  put16(bmp, 8);
  for (std::uint32_t v : {0u, 8u, 2835u, 2835u, 256u, 0u}) put32(bmp, v);
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 4; ++k) bmp.push_back(static_cast<unsigned char>(k < 3 ? i : 0));
  for (unsigned char v : {10, 20, 30, 40, 0, 64, 128, 255}) bmp.push_back(v);
  testkit::write_bytes(dir.file("g.bmp"), bmp);

  testkit::spit(dir.file("cellhd.txt"),
                "proj: 0\nzone: 0\nnorth: 2\nsouth: 0\neast: 4\nwest: 0\nrows: 2\ncols: 4\n"
                "e-w resol: 1\nn-s resol: 1\nformat: 0\ncompressed: 0\n");
}

std::string in_dir(std::string text, const testkit::TempDir& dir) {
  for (std::size_t at = 0; (at = text.find("\"D/", at)) != std::string::npos;) text.replace(at + 1, 1, dir.path());
  for (std::size_t at = 0; (at = text.find("\"D\"", at)) != std::string::npos;) text.replace(at + 1, 1, dir.path());
  // An ERDAS header of 128 bytes: "HEAD74" and zeros.
  std::string header = "[72 69 65 68 55 52";
  for (int i = 6; i < 128; ++i) header += " 0";
  header += "]";
  for (std::size_t at = 0; (at = text.find("@h128", at)) != std::string::npos;) text.replace(at, 5, header);
  return text;
}

// The lines the calls printed (the test device's requests left out).
std::vector<std::string> calls(const std::string& out) { return testkit::lines_without(out, {"DEV "}); }

testkit::Outcome run(const testkit::TempDir& dir, const std::string& script) {
  return testkit::run_routines(dir, "img", in_dir(script, dir));
}

}  // namespace

TEST(ImgRunReach, EveryRoutineIsCalledByItsName) {
  testkit::TempDir dir("img-reach-");
  write_images(dir);
  const testkit::Outcome r = run(dir, testkit::routine_script(kRows));
  EXPECT_EQ(testkit::refusal_in(r.err), "") << r.err;
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> out = calls(r.out);
  EXPECT_EQ(testkit::first_silent_row(kRows, out), "") << "printed no line";
}

// What the files hold, through identification, the property queries, the
// world file, the georeference entries in both of their forms and the row
// fetch of two readers; and the transform table keeps and forgets a name.
TEST(ImgRunReach, AnswersOfTheImageFiles) {
  testkit::TempDir dir("img-reach-");
  write_images(dir);
  const testkit::Outcome r = run(dir,
                                 "img_type_code \"B\"\nimg_type_code \"s\"\nimg_type_code \"C\"\n"
                                 "img_identify \"D/g\"\nimg_size 7 \"D/g.tif\"\nimg_transform 7 \"D/g.tif\"\n"
                                 "imgboxC 7 \"D/g.tif\"\nIMGBOX 7 \"D/g.tif\"\nIMGCEL 7 \"D/g.tif\"\n"
                                 "img_open 1 \"D/g.tif\" 7 1 1 \" \" \" \"\n"
                                 "img_set_window 1 7 0 0 4 2 1 1 -0.5 -0.5\nimg_alloc_pixel_row 1\n"
                                 "reset_row_fetch 1\nread_row 1 0\nread_row 1 1\nimg_close 1\n"
                                 "img_open 2 \"D/g.bmp\" 14 1 1 \" \" \" \"\n"
                                 "img_set_window 2 14 0 0 4 2 1 1 -0.5 -0.5\nreset_row_fetch 2\nread_row 2 0\n"
                                 "read_row 2 1\nimg_close 2\n"
                                 "IMGEPS \"n1\" [1 2 3 4 5 6]\nIMGEPG \"n1\"\nIMGEPD \"n1\"\nIMGEPG \"n1\"\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> out = calls(r.out);
  const std::vector<std::string> want = {"img_type_code 8 8",
                                         "img_type_code 0 0",
                                         "img_type_code 1000 1000",
                                         "img_identify 1 \"" + dir.file("g.bmp") + "\" 14",
                                         "img_size 1 2 4",
                                         "img_transform 1 [2 0 0 -2 100 200]",
                                         "imgboxC 1 [99 197 107 201]",
                                         "IMGBOX [99 197 107 201] 0",
                                         "IMGCEL 2 2 0",
                                         "img_open 1 [7 2 4 1 8 0 0 0 0]",
                                         "img_set_window 1 [7 2 4 1 8 4 2 4 2]",
                                         "img_alloc_pixel_row 1",
                                         "reset_row_fetch",
                                         "read_row 0 [0 64 128 255]",
                                         "read_row 0 [10 20 30 40]",
                                         "img_close 0",
                                         "img_open 1 [14 2 4 1 8 0 0 0 0]",
                                         "img_set_window 1 [14 2 4 1 8 4 2 4 2]",
                                         "reset_row_fetch",
                                         "read_row 0 [0 64 128 255]",
                                         "read_row 0 [10 20 30 40]",
                                         "img_close 0",
                                         "IMGEPS 0",
                                         "IMGEPG [1 2 3 4 5 6] 1",
                                         "IMGEPD",
                                         "IMGEPG [0 0 0 0 0 0] 0"};
  EXPECT_EQ(out, want);
}

// The steps of the GRASS colour tables by their names: a rule interpolates
// its colours (integer division toward zero), a value outside every rule is
// white and not set, the rule format written holds the range and the rule
// and reads back as one.
TEST(ImgRunReach, GrassColourStepsByTheirNames) {
  testkit::TempDir dir("img-reach-");
  const testkit::Outcome r = run(dir,
                                 "grass_colr_init 1\n"
                                 "grass_colr_add_rule 1 0 1 255 0 0 10 0 0 255 0\n"
                                 "grass_colr_interpolate 1 255 0 0 10 0 0 255 5\n"
                                 "grass_colr_lookup_pass [5 11] 2 1 0 0 0 [0 0]\n"
                                 "grass_colr_write_new \"D/colr.txt\" 1\n"
                                 "grass_colr_read_new \"D/colr.txt\"\n"
                                 "grass_colr_build [5] 1 2\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> want = {"grass_colr_init",
                                         "grass_colr_add_rule 1 10",
                                         "grass_colr_interpolate 142 0 113",
                                         "grass_colr_lookup_pass [142 255] [0 255] [113 255] [1 0]",
                                         "grass_colr_write_new",
                                         "grass_colr_read_new 2 1",
                                         "grass_colr_build [142] [0] [113] [1]"};
  EXPECT_EQ(calls(r.out), want);
  EXPECT_EQ(testkit::slurp(dir / "colr.txt"), "% 1 10\n1:255:0:0 10:0:0:255\n");
}

// The TIFF row fetchers by their names on an LZW copy of the grey image
// (a strip a row): rows in order are read, a row before the last one read
// is refused, as every row is by the fetcher of a refused compression; the
// plain fetcher takes rows in any order; a strip past the last is refused.
TEST(ImgRunReach, TiffRowFetchersByTheirNames) {
  testkit::TempDir dir("img-reach-");
  write_images(dir);
  const testkit::Outcome cp =
      testkit::run_shell("tiffcp -c lzw -r 1 '" + dir.file("g.tif") + "' '" + dir.file("l.tif") + "' 2>&1");
  if (cp.code != 0) GTEST_SKIP() << "tiffcp (libtiff-tools) cannot make an LZW image: " << cp.out;
  const testkit::Outcome r = run(dir,
                                 "img_open 1 \"D/l.tif\" 7 1 1 \" \" \" \"\n"
                                 "img_set_window 1 7 0 0 4 2 1 1 -0.5 -0.5\nimg_alloc_pixel_row 1\n"
                                 "reset_row_fetch 1\ntiff_read_row_lzw 1 1\ntiff_read_row_lzw 1 0\n"
                                 "tiff_read_row_refused 1 0\ntiff_read_row_plain 1 0\ntiff_read_strip 1 2\n"
                                 "img_close 1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> want = {"img_open 1 [7 2 4 1 8 0 0 0 0]",
                                         "img_set_window 1 [7 2 4 1 8 4 2 4 2]",
                                         "img_alloc_pixel_row 1",
                                         "reset_row_fetch",
                                         "tiff_read_row_lzw 0",
                                         "tiff_read_row_lzw -1",
                                         "tiff_read_row_refused -1",
                                         "tiff_read_row_plain 0",
                                         "tiff_read_strip -1",
                                         "img_close 0"};
  EXPECT_EQ(calls(r.out), want);
}

// The fetchers and converters the readers install, by their names, on
// images made here: an uncompressed 8-bit Sun raster (the window row and
// its converter), a byte-encoded one (the decoder skips to a position
// inside a run, keeping the run's value, and a span that starts there is
// filled with it before the next items), an RLC image of 10 columns (rows
// skipped, the pair (2, 5) of row 0 sets window columns 5 to 7, a row
// already passed is refused) and a BIL image of two bands (band 2 read as
// the window's row). A fetcher or converter the context's open did not
// install is refused with a message.
TEST(ImgRunReach, ReaderFetchersAndConvertersByTheirNames) {
  testkit::TempDir dir("img-reach-");
  const auto sun = [](std::uint32_t type, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> b;
    for (std::uint32_t w : {0x59a66a95u, 4u, 2u, 8u, static_cast<std::uint32_t>(data.size()), type, 0u, 0u})
      for (int k = 3; k >= 0; --k) b.push_back(static_cast<unsigned char>(w >> (8 * k)));
    b.insert(b.end(), data.begin(), data.end());
    return b;
  };
  testkit::write_bytes(dir.file("s.ras"), sun(1, {1, 2, 3, 4, 10, 20, 30, 40}));
  testkit::write_bytes(dir.file("r.ras"), sun(2, {0x80, 3, 7, 0x80, 0, 1, 2, 3}));
  testkit::write_bytes(dir.file("g.rlc"), {0, 2, 0, 10, 0, 1, 0, 2, 0, 5, 0, 0});
  testkit::write_bytes(dir.file("b.bil"), {1, 2, 3, 4, 5, 6, 7, 8});
  testkit::spit(dir.file("b.hdr"), "NROWS 1\nNCOLS 4\nNBANDS 2\nNBITS 8\nLAYOUT BIL\n");
  const testkit::Outcome r =
      run(dir,
          "img_open 1 \"D/s.ras\" 2 1 1 \" \" \" \"\nimg_set_window 1 2 0 0 4 2 1 1 -0.5 -0.5\n"
          "img_alloc_pixel_row 1\nreset_row_fetch 1\nfile_read_row_window 1 1\nunpack_point8 1\n"
          "img_open 2 \"D/r.ras\" 2 1 1 \" \" \" \"\nimg_set_window 2 2 0 0 4 2 1 1 -0.5 -0.5\n"
          "img_alloc_pixel_row 2\nreset_row_fetch 2\nrle_skip_to 2 2\nrle_decode_span 2 2 4\n"
          "img_open 3 \"D/g.rlc\" 1 1 1 \" \" \" \"\nimg_set_window 3 1 0 0 10 2 1 1 -0.5 -0.5\n"
          "img_alloc_pixel_row 3\nreset_row_fetch 3\nrlc_read_row 3 0\nrlc_skip_rows 3 0\nrlc_skip_rows 3 1\n"
          "rlc_read_row 3 1\n"
          "img_open 4 \"D/b.bil\" 8 2 1 \" \" \" \"\nimg_set_window 4 8 0 0 4 1 1 1 -0.5 -0.5\n"
          "img_alloc_pixel_row 4\nreset_row_fetch 4\nband_read_row_window 4 0\nunpack_point8 4\n"
          "bip_band8 4\n");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("the context's rows are not bip_band8"), std::string::npos) << r.err;
  std::vector<std::string> out;
  for (const std::string& line : calls(r.out))
    if (line.rfind("img_", 0) != 0 && line.rfind("reset_", 0) != 0) out.push_back(line);
  const std::vector<std::string> want = {"file_read_row_window 0 [10 20 30 40]",
                                         "unpack_point8 [10 20 30 40]",
                                         "rle_skip_to 0 7 4",
                                         "rle_decode_span 0 [7 7 128 1]",
                                         "rlc_read_row 0 [0 0 0 0 0 1 1 1 0 0]",
                                         "rlc_skip_rows -1",
                                         "rlc_skip_rows 0",
                                         "rlc_read_row 0 [0 0 0 0 0 0 0 0 0 0]",
                                         "band_read_row_window 0 [5 6 7 8]",
                                         "unpack_point8 [5 6 7 8]"};
  EXPECT_EQ(out, want);
}

// The BMP reader's converters by their names, on a 24-bit file of two
// pixels (blue, green, red: 1 2 3 and 4 5 6): band 1 is the red byte of
// each pixel; a converter the open did not install is refused.
TEST(ImgRunReach, BmpConvertersByTheirNames) {
  testkit::TempDir dir("img-reach-");
  std::vector<unsigned char> b = {'B', 'M'};
  const auto u32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
  };
  const auto u16 = [&](std::uint16_t v) {
    for (int k = 0; k < 2; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
  };
  u32(62), u32(0), u32(54), u32(40), u32(2), u32(1), u16(1), u16(24), u32(0), u32(8), u32(0), u32(0), u32(0), u32(0);
  b.insert(b.end(), {1, 2, 3, 4, 5, 6, 0, 0});
  testkit::write_bytes(dir.file("c.bmp"), b);
  const testkit::Outcome r =
      run(dir,
          "img_open 1 \"D/c.bmp\" 14 1 1 \" \" \" \"\nimg_set_window 1 14 0 0 2 1 1 1 -0.5 -0.5\n"
          "img_alloc_pixel_row 1\nreset_row_fetch 1\nbmp_read_row 1 0\nbmp_pick_band 1\n"
          "bmp_bits 1\n");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("the context's rows are not bmp_bits"), std::string::npos) << r.err;
  std::vector<std::string> out;
  for (const std::string& line : calls(r.out))
    if (line.rfind("bmp_pick_band", 0) == 0) out.push_back(line);
  EXPECT_EQ(out, std::vector<std::string>{"bmp_pick_band [3 6]"}) << r.out;
}

// The GRASS reader's fetchers and converters by their names, on a database
// made here: a plain 8-bit raster with a colour table of categories 1 to
// 10 (its values, and with open kind 1 its colour-map entries: 0 stays 0,
// 11 is outside the table), a 16-bit raster of the compressed form (row 0
// as runs of 2-byte cells, row 1 stored a byte a cell), an 8-bit raster of
// the first compressed form (runs) and a plain 32-bit one whose top bit is
// a sign. One GRASS raster is read at a time: each is read right after its
// open.
TEST(ImgRunReach, GrassFetchersAndConvertersByTheirNames) {
  testkit::TempDir dir("img-reach-");
  for (const char* e : {"cellhd", "cell", "colr", "cell_misc/c16", "cell_misc/v1", "cell_misc/w32"})
    std::filesystem::create_directories(std::filesystem::path(dir.path()) / "PERMANENT" / e);
  const auto put = [&](const std::string& file, const std::string& text) {
    testkit::spit(dir.file("PERMANENT/" + file), text);
  };
  const auto header = [&](const std::string& name, int format, int compressed) {
    put("cellhd/" + name,
        "proj: 0\nzone: 0\nnorth: 2\nsouth: 0\neast: 4\nwest: 0\ncols: 4\nrows: 2\ne-w resol: 1\n"
        "n-s resol: 1\nformat: " +
            std::to_string(format) + "\ncompressed: " + std::to_string(compressed) + "\n");
  };
  header("p8", 0, 0);
  put("cell/p8", std::string("\x01\x02\x03\x04\x00\x05\x0b\x08", 8));
  put("colr/p8", "% 1 10\n1:255:0:0 10:0:0:255\n");
  header("c16", 1, 1);
  // Offsets 4 bytes wide: row 0 at 13 (width 2, runs (2, 300), (2, 5)), row 1
  // at 20 (width 1, the 4 cells as they are), the end at 25.
  put("cell/c16", std::string("\x04\x00\x00\x00\x0d\x00\x00\x00\x14\x00\x00\x00\x19"
                              "\x02\x02\x01\x2c\x02\x00\x05"
                              "\x01\x01\x02\x03\x04",
                              25));
  put("cell_misc/c16/range", "0 0 1 300\n");
  header("v1", 0, -1);
  std::string v1("\xfb\xff\xfb", 3);
  for (std::int32_t at : {15, 17, 21}) v1.append(reinterpret_cast<const char*>(&at), 4);
  v1 += std::string("\x04\x07\x02\x01\x02\x09", 6);
  put("cell/v1", v1);
  put("cell_misc/v1/range", "0 0 1 9\n");
  header("w32", 3, 0);
  put("cell/w32", std::string(16, '\0') + std::string("\x80\x00\x00\x05\x00\x00\x00\x05", 8) + std::string(8, '\0'));
  put("cell_misc/w32/range", "0 0 0 5\n");
  std::string script;
  const auto open = [&](int ctx, const char* name, int kind) {
    const std::string n = std::to_string(ctx);
    script += "img_open " + n + " \"D/PERMANENT/cell/" + name + "\" 4 1 " + std::to_string(kind) +
              " \" \" \" \"\nimg_set_window " + n + " 4 0 0 4 2 1 1 -0.5 -0.5\nimg_alloc_pixel_row " + n + "\n";
  };
  open(1, "p8", 0);
  script += "grass_read_row_plain 1 1\ngrass_value_row8 1\n";
  open(2, "p8", 1);
  script += "grass_read_row_plain 2 1\n";
  open(3, "c16", 0);
  script += "grass_read_row_packed 3 0\ngrass_read_row_packed 3 1\ngrass_value_row16 3\n";
  open(4, "v1", 0);
  script += "grass_read_row_packed_v1 4 0\ngrass_read_row_packed_v1 4 1\n";
  open(5, "w32", 0);
  script += "grass_read_row_plain 5 1\ngrass_value_row32 5\n";
  // A converter the open did not install is refused.
  script += "grass_index_row8 1\n";
  const testkit::Outcome r = run(dir, script);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("the context's rows are not grass_index_row8"), std::string::npos) << r.err;
  std::vector<std::string> out;
  for (const std::string& line : calls(r.out))
    if (line.rfind("grass_", 0) == 0) out.push_back(line);
  const std::vector<std::string> want = {
      "grass_read_row_plain 0 [0 5 11 8]",         "grass_value_row8 [0 5 11 8]",
      "grass_read_row_plain 0 [0 6 1 9]",          "grass_read_row_packed 0 [300 300 5 5]",
      "grass_read_row_packed 0 [1 2 3 4]",         "grass_value_row16 [1 2 3 4]",
      "grass_read_row_packed_v1 0 [7 7 7 7]",      "grass_read_row_packed_v1 0 [1 1 9 9]",
      "grass_read_row_plain 0 [4294967291 5 0 0]", "grass_value_row32 [4294967291 5 0 0]"};
  EXPECT_EQ(out, want);
}

// The decoder's error exit by its name: libjpeg's message for the code,
// then back at the point saved before it, so the run goes on.
TEST(ImgRunReach, JfifErrorExitReturnsToTheSavedPoint) {
  testkit::TempDir dir("img-reach-");
  const testkit::Outcome r = run(dir, "jfif_error_exit 999\njfif_error_exit 999\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out), (std::vector<std::string>{"Bogus message code 999", "jfif_error_exit 1",
                                                    "Bogus message code 999", "jfif_error_exit 1"}));
}

// The TIFF tag library on the file made here, and a record kept by the
// number its call prints first.
TEST(ImgRunReach, TiffTagsThroughKeptRecords) {
  testkit::TempDir dir("img-reach-");
  write_images(dir);
  const testkit::Outcome r = run(dir,
                                 "tifOpen \"D/g.tif\" 18761 42 0 @rec\ntifReadIFD @rec @dir\n"
                                 "tifReadTag @rec @dir 273\ntifGetEntry @rec @dir 1\n"
                                 "tifGetTagValues @rec @dir 279 0 1 2\ntifReadTag @rec @dir 999\ntifClose @rec 1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out),
            (std::vector<std::string>{"tifOpen 1", "tifReadIFD 1 9", "tifReadTag 1 1 122", "tifGetEntry 1 257 3 1 2",
                                      "tifGetTagValues 1 [8 0 0 0 0 0 0 0]", "tifReadTag 0 0 0", "tifClose 1"}));
}

// The TIFF reader's steps by their names on kept records: the directory
// into the description, the check that repairs a byte count reaching past
// the file's end, the tag values as words, the largest byte count, the
// file's length and the defaults.
TEST(ImgRunReach, TiffReaderStepsByTheirNames) {
  testkit::TempDir dir("img-reach-");
  write_images(dir);
  // The byte count says 8, but only 3 bytes follow the directory.
  testkit::write_bytes(dir.file("short.tif"), grey_tiff(4, 2, {1, 2, 3}));
  const testkit::Outcome r = run(dir,
                                 "tifOpen \"D/g.tif\" 18761 42 0 @rec\ntiff_read_directory @rec\n"
                                 "tiff_check_description @rec\ntiff_max_strip_bytes\ntiff_file_size @rec\n"
                                 "tiff_tag_array @rec 1 273 4 1 122\ntiff_tag_array @rec 1 273 4 0 122\n"
                                 "tiff_default_description\ntifClose @rec 1\n"
                                 "tiff_alloc_bytes 3\ntiff_alloc_shorts 2\ntiff_alloc_longs 0\n"
                                 "tifOpen \"D/short.tif\" 18761 42 0 @short\ntiff_read_directory @short\n"
                                 "tiff_check_description @short\ntiff_max_strip_bytes\ntiff_raise_byte_count\n"
                                 "tiff_free_description\ntifClose @short 1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out), (std::vector<std::string>{"tifOpen 1",
                                                    "tiff_read_directory 1 [4 2 8 1 1 1 2 1] [8]",
                                                    "tiff_check_description 0 [4 2 8 1 1 1 2 1] [8]",
                                                    "tiff_max_strip_bytes 8",
                                                    "tiff_file_size 130",
                                                    "tiff_tag_array 1 [122]",
                                                    "tiff_tag_array 0 []",
                                                    "tiff_default_description [0 0 1 1 0 1 1073741823 0] []",
                                                    "tifClose 1",
                                                    "tiff_alloc_bytes 1 [0 0 0]",
                                                    "tiff_alloc_shorts 1 [0 0]",
                                                    "tiff_alloc_longs 1 []",
                                                    "tifOpen 2",
                                                    "tiff_read_directory 1 [4 2 8 1 1 1 2 1] [8]",
                                                    "StripByteCount is Adjusted to: 3",
                                                    "tiff_check_description 0 [4 2 8 1 1 1 2 1] [3]",
                                                    "tiff_max_strip_bytes 3",
                                                    "tiff_raise_byte_count [4 2 8 1 1 1 2 1] [8]",
                                                    "tiff_free_description [0 0 1 1 0 1 1073741823 0] []",
                                                    "tifClose 1"}));
}

// Packing by depth and the unpackers, the strip decoders, the small
// arithmetic of the display and the rows of an in-memory grid through its
// window, against values worked by hand.
TEST(ImgRunReach, PackingDecodersAndMemoryGridsAnswer) {
  testkit::TempDir dir("img-reach-");
  const testkit::Outcome r = run(dir,
                                 "pack_row 1 [1 0 1 1] 4\npack_row 4 [1 2 3] 3\nunpack_4bit [305135616] 3\n"
                                 "unpack_2bit [3221225472] 2\npack_row 24 [197121] 1\n"
                                 "packbits_encode [65 65 65 66] 4\npackbits_set_limit 4\n"
                                 "packbits_decode [254 65 0 66] 4\npackbits_set_limit 2\npackbits_decode [254 65] 2\n"
                                 "bits_for_count 1\nbits_for_count 2\nbits_for_count 3\nbits_for_count 5\n"
                                 "img_element_bits 12\nimg_element_bits 33\n"
                                 "grid_memory_define 2 3 [0]\ngrid_memory_rows 0 1 [1 2 3 4 5 6]\n"
                                 "grid_memory_read_row 1\ngrid_memory_window 1 0 2 2\ngrid_memory_read_row 1\n"
                                 "grid_memory_read_row 5\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out), (std::vector<std::string>{"pack_row [13]",
                                                    "pack_row [305135616]",
                                                    "unpack_4bit [1 2 3]",
                                                    "unpack_2bit [3 0]",
                                                    "pack_row [66051]",
                                                    "packbits_encode 4 [254 65 0 66]",
                                                    "packbits_set_limit 4",
                                                    "packbits_decode 0 [65 65 65 66]",
                                                    "packbits_set_limit 2",
                                                    "PackBitsDecode Error: Strip Buffer Overrun",
                                                    "packbits_decode -1 [0 0]",
                                                    "bits_for_count 0",
                                                    "bits_for_count 1",
                                                    "bits_for_count 2",
                                                    "bits_for_count 3",
                                                    "img_element_bits 16",
                                                    "img_element_bits -1",
                                                    "grid_memory_define 1",
                                                    "grid_memory_rows 1",
                                                    "grid_memory_read_row 1 [4 5 6]",
                                                    "grid_memory_window 1",
                                                    "grid_memory_read_row 1 [5 6]",
                                                    "grid_memory_read_row -1 []"}));
}

// The LZW decoder's code reader on its own: 9-bit codes from the most
// significant bit on, the end code when the input stops inside a code; the
// Clear code's reset keeps the input and the place in it.
TEST(ImgRunReach, LzwCodesOneByOne) {
  testkit::TempDir dir("img-reach-");
  // 256 65 66 257 in 9 bits: 100000000 001000001 001000010 100000001.
  const testkit::Outcome r = run(dir,
                                 "lzw_next_code [128 16 72 80 16] 5\nlzw_next_code\nlzw_reset_table\n"
                                 "lzw_next_code\nlzw_next_code\nlzw_next_code\nlzw_next_code [65] 1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out),
            (std::vector<std::string>{"lzw_next_code 256", "lzw_next_code 65", "lzw_reset_table", "lzw_next_code 66",
                                      "lzw_next_code 257", "END-OF-INFORMATION code is missing", "lzw_next_code 257",
                                      "END-OF-INFORMATION code is missing", "lzw_next_code 257"}));
}

// Arrays shorter than what a routine reads, counts beyond their values and
// records that were never made are refused with a message (never read past
// their end), and the script stops there.
TEST(ImgRunReach, ShortArraysAndMissingRecordsAreRefused) {
  testkit::TempDir dir("img-reach-");
  write_images(dir);
  for (const char* bad :
       {"UPDIMG 0 0 1 1 2 2 [0]", "erdas_header_to_machine [72 69]", "stdclr_write \"D/c.clr\" [1] [1] [1] 0 5",
        "img_write_row [1 2] 3", "grid_hsv_rows [1] [2 3] [4] 2", "bmp_swap 2 4 [1 2 3 4]", "lzw_decode [1 2] 5",
        "cmap_new \"m\" 2 0 0 0 0\ncmap_get_colour 1 7", "tifReadIFD 3", "nitf_read_file_header 1", "cell_prepare 1",
        "read_row 1 0", "grid_memory_define 2 3 [0]\ngrid_memory_rows 0 1 [1 2 3 4]", "grid_expand_runs 1 [2 1] [7]",
        "cadrg_read_frame_row \"D/g.tif\" 1 0 2 [0]"}) {
    const testkit::Outcome r = run(dir, bad);
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_NE(r.err.find("line "), std::string::npos) << bad << ": " << r.err;
    EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << r.err;
  }
}

// With --plot the hardcopy entries send the image: the begin of a 4 x 2
// image over 4 x 2 device pixels and one band of its eight values, black
// (0) to white (255) as the true-colour device takes them (cyan, magenta
// and yellow, each 255 less the grey, in the three high bytes).
TEST(ImgRunReach, PlotEntriesSendTheImage) {
  testkit::TempDir dir("img-reach-");
  write_images(dir);
  testkit::spit(dir.file("script.txt"),
                in_dir("img_plot_image \"D/g.tif\" 7 0 0 4 2 1 1 -0.5 -0.5 2 0 1 0 0 \" \" \" \"\n"
                       "IMGPLT 7 \"D/g.tif\" 0 1 0 0 0 [1 0 0 -1 0 2] 2 [0 0 4 2] \" \" \" \"\n",
                       dir));
  const testkit::Outcome r = testkit::run_program({kVokdev, "img", "run", "--plot", dir.file("script.txt")}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> out = calls(r.out);
  ASSERT_GE(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "UPDIMB 1 4 2 4 2 0 0");
  const auto grey = [](unsigned v) { return std::to_string((255u - v) * 0x01010100u); };
  EXPECT_EQ(out[1].substr(out[1].find('[')), "[" + grey(0) + " " + grey(64) + " " + grey(128) + " " + grey(255) + " " +
                                                 grey(10) + " " + grey(20) + " " + grey(30) + " " + grey(40) + "]");
  EXPECT_EQ(out[2], "img_plot_image 1");
  EXPECT_EQ(out.back(), "IMGPLT 0");
}

// The journal's image records written by their writers into a capture file
// (--capture), read back by "vokdev capture dump": the group from the
// image-begins record to its end record, each record with its values.
TEST(ImgRunReach, JournalRecordsAreWritten) {
  testkit::TempDir dir("img-reach-");
  testkit::spit(dir.file("script.txt"),
                "IMGBEG\nimg_write_transform [1 0 0 1 0 0]\nimg_write_box [0 0 4 2]\nimg_write_size 2 4\n"
                "img_write_colour 1 2\nimg_write_maps 2 [0 255] [0 255] [0 255]\nimg_write_row [1 2 3 4] 4\n"
                "img_write_end\n");
  const testkit::Outcome r =
      testkit::run_program({kVokdev, "img", "run", "--capture", dir.file("pic"), dir.file("script.txt")}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  const testkit::Outcome d = testkit::run_program({kVokdev, "capture", "dump", dir.file("pic.GRA")}, dir);
  ASSERT_EQ(d.code, 0) << d.err;
  std::vector<std::string> ops;
  std::istringstream in(d.out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("op 93", 0) == 0) ops.push_back(l);
  EXPECT_EQ(ops, (std::vector<std::string>{"op 930 0 0", "op 931 0 6 1 0 0 1 0 0", "op 932 0 4 0 0 4 2",
                                           "op 933 2 0 2 4", "op 934 2 0 1 2", "op 935 2 0 0 255", "op 935 2 0 0 255",
                                           "op 935 2 0 0 255", "op 936 4 0 1 2 3 4", "op 937 1 0 0"}));
}

// With --canvas the screen display entries draw on a canvas written as PNG:
// the image's grey values where its pixels fall.
TEST(ImgRunReach, DisplayEntriesDrawOnTheCanvas) {
  testkit::TempDir dir("img-reach-");
  write_images(dir);
  testkit::spit(dir.file("script.txt"),
                in_dir("img_display_image \"D/g.tif\" 7 0 0 4 2 1 1 -0.5 -0.5 0 1 0 0 \" \" \" \"\n", dir));
  const testkit::Outcome r = testkit::run_program(
      {kVokdev, "img", "run", "--canvas", "4", "2", dir.file("out.png"), dir.file("script.txt")}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(calls(r.out), std::vector<std::string>{"img_display_image 1"});
  win32_test::Image im;
  ASSERT_TRUE(win32_test::read_png(dir.file("out.png"), im));
  ASSERT_EQ(im.width, 4);
  ASSERT_EQ(im.height, 2);
  const int grey[2][4] = {{0, 64, 128, 255}, {10, 20, 30, 40}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(im.at(x, y), std::uint32_t(grey[y][x]) * 0x010101u) << x << " " << y;
}

// The drawing routines on the canvas: a 4 x 3 grey TIFF and a 4 x 3 grid of
// integers placed where their image-to-device transformation puts them,
// upright, upside down, right to left, enlarged and cut by the rectangle.
// A device pixel (x, y) inside the rectangle shows the cell whose centre
// the transformation takes nearest to it: column (x - e) / a and row
// (y - f) / d rounded; pixels outside the rectangle or the image stay
// black. The cells have no value 0, so every drawn pixel is told from the
// background.
TEST(ImgRunReach, DrawingRoutinesPlaceTheImageByItsTransformation) {
  constexpr int kCols = 4, kRows = 3;
  std::vector<unsigned char> cells;
  for (int i = 0; i < kCols * kRows; ++i) cells.push_back(static_cast<unsigned char>(20 * i + 15));
  testkit::TempDir dir("img-reach-");
  testkit::write_bytes(dir.file("p.tif"), grey_tiff(kCols, kRows, cells));
  const std::string vmfix = testkit::built("vmfix");
  const bool grids = std::filesystem::exists(vmfix);
  if (grids) {
    std::ostringstream fix;
    fix << "workspace ws\ngrid ws/g cell=1 origin=0,0 type=int\n";
    for (int r = 0; r < kRows; ++r) {
      fix << "  row";
      for (int c = 0; c < kCols; ++c) fix << ' ' << int(cells[static_cast<std::size_t>(r * kCols + c)]);
      fix << '\n';
    }
    testkit::spit(dir.file("g.fix"), fix.str());
    const testkit::Outcome b = testkit::run_program({vmfix, "build", dir.file("g.fix"), dir.path()}, dir);
    ASSERT_EQ(b.code, 0) << b.err;
  }
  struct Case {
    const char* routine;
    int type;  // 7 the TIFF, 10 the grid
    double t[6];
    int rect[4];
    int width, height;  // the canvas
  };
  const Case cases[] = {
      {"IMGDSP", 7, {1, 0, 0, 1, 0, 0}, {0, 0, 3, 2}, 4, 3},
      {"IMGDSP", 7, {1, 0, 0, -1, 2, 3}, {0, 0, 6, 4}, 7, 5},
      {"IMGDSP", 7, {-1, 0, 0, 1, 4, 1}, {0, 0, 5, 4}, 6, 5},
      {"ROWDSP", 7, {2, 0, 0, 2, 0.5, 0.5}, {0, 0, 8, 6}, 9, 7},
      {"ROWDSP", 7, {2, 0, 0, -2, 1.5, 5.5}, {0, 0, 9, 6}, 10, 7},
      {"ROWDSP", 7, {1, 0, 0, 1, 1, 1}, {2, 1, 3, 2}, 6, 5},
      {"IMGDSP", 10, {1, 0, 0, 1, 1, 1}, {0, 0, 5, 4}, 6, 5},
      {"IMGDSP", 10, {-1, 0, 0, -1, 4, 3}, {0, 0, 5, 4}, 6, 5},
      {"GRDDSP", 10, {2, 0, 0, 2, 0.5, 0.5}, {0, 0, 8, 6}, 9, 7},
      {"GRDDSP", 10, {1, 0, 0, -1, 0, 2}, {0, 0, 3, 2}, 4, 3},
      {"BLKDSP", 10, {2, 0, 0, -2, 1.5, 5.5}, {0, 0, 9, 6}, 10, 7},
      {"BLKDSP", 10, {1, 0, 0, 1, 1, 1}, {2, 1, 3, 2}, 6, 5},
  };
  for (const Case& c : cases) {
    if (c.type == 10 && !grids) {
      std::printf("vmfix is not built: the grid cases are left out\n");
      continue;
    }
    std::ostringstream call;
    call << c.routine << ' ' << c.type << " \"" << (c.type == 7 ? dir.file("p.tif") : dir.file("ws/g"))
         << "\" 0 1 0 0 0 [" << c.t[0];
    for (int i = 1; i < 6; ++i) call << ' ' << c.t[i];
    call << "] [" << c.rect[0] << ' ' << c.rect[1] << ' ' << c.rect[2] << ' ' << c.rect[3] << "] "
         << (c.type == 7 ? "\" \" \" \"" : "\"IDENTITY\" \"GRAY\"") << '\n';
    const std::string what = call.str();
    testkit::spit(dir.file("draw.txt"), what);
    const testkit::Outcome r =
        testkit::run_program({kVokdev, "img", "run", "--canvas", std::to_string(c.width), std::to_string(c.height),
                              dir.file("out.png"), dir.file("draw.txt")},
                             dir);
    ASSERT_EQ(r.code, 0) << what << r.err;
    EXPECT_EQ(calls(r.out), std::vector<std::string>{std::string(c.routine) + " 0"}) << what;
    win32_test::Image im;
    ASSERT_TRUE(win32_test::read_png(dir.file("out.png"), im)) << what;
    ASSERT_EQ(im.width, c.width);
    ASSERT_EQ(im.height, c.height);
    int drawn = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int col = static_cast<int>(std::floor((x - c.t[4]) / c.t[0] + 0.5));
        const int row = static_cast<int>(std::floor((y - c.t[5]) / c.t[3] + 0.5));
        const bool inside = x >= c.rect[0] && x <= c.rect[2] && y >= c.rect[1] && y <= c.rect[3] && col >= 0 &&
                            col < kCols && row >= 0 && row < kRows;
        const std::uint32_t grey = inside ? cells[static_cast<std::size_t>(row * kCols + col)] : 0u;
        drawn += inside;
        EXPECT_EQ(im.at(x, y), grey * 0x010101u) << what << "at " << x << " " << y;
      }
    EXPECT_GT(drawn, 0) << what;
  }
}
