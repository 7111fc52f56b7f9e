// Annotation of a new coverage from the VPF text primitive table, and the
// annotation subclass of a text feature class.
#pragma once

#include <cstdint>

#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_table.hpp"

namespace vm {
struct AnnoRecord;
}

namespace plx {

// The default annotation of `coverage`, one record per text row. 0 or -1.
int import_txt(const char* primitive_dir, const char* coverage);

// Defaults, the text and the shape of text row `row`.
void textrec_2_annorec(int32_t row, float default_height, const vpf::text_rec& text, vm::AnnoRecord& anno);

// Column numbers of the optional display columns of a text table; below 0
// when a column is absent.
struct text_columns {
  int subclass = -1, level = -1, textgap = -1, symbol = -1, skip_ptr = -1, pos_per_word = -1, height = -1, offset = -1,
      arrow = -1;
};
text_columns find_text_columns(const vpf::vpf_table_rec& table);

// Overrides the record from the row's columns (the subclass column is not
// used).
void txt_2_annorec(const vpf::vpf_table_rec& table, const vpf::vpf_row* row, const text_columns& cols,
                   vm::AnnoRecord& anno);
void vpftbl_2_annorec(const vpf::vpf_table_rec& table, const vpf::vpf_row* row, int level, int height, int textgap,
                      int symbol, vm::AnnoRecord& anno);

// Copies the annotation of the texts of one text feature table into the
// subclass named after it. 0 or -1.
int import_txt_subclass(const char* vpf_coverage, const char* tile, const char* feature_table, const char* coverage,
                        int32_t tile_id);

}  // namespace plx
