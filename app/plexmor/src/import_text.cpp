// Annotation records from VPF text primitives.
#include "import_text.hpp"

#include "import_tables.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_relate.hpp"

namespace plx {

namespace {

using vpf::vpf_table_rec;

using import_tables::join;
using import_tables::short_name;

char column_type(const vpf_table_rec& t, int field) { return t.header[static_cast<std::size_t>(field)].type; }

// The elements of a column of a row as bytes in memory, with their count.
std::vector<unsigned char> elements(const vpf_table_rec& t, const vpf::vpf_row* row, int field, int32_t& count) {
  unsigned char one[32] = {};
  std::vector<unsigned char> many = vpf::get_table_element(field, row, t, one, count);
  if (count < 1) {
    count = 0;
    return {};
  }
  if (t.header[static_cast<std::size_t>(field)].count == 1) {
    const int width = vpf::vpf_memory_width(column_type(t, field));
    return std::vector<unsigned char>(one, one + std::clamp(width, 0, 32));
  }
  return many;
}

template <class T>
T element_at(const std::vector<unsigned char>& bytes, std::size_t k) {
  T v{};
  if ((k + 1) * sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + k * sizeof(T), sizeof(T));
  return v;
}

// How many elements of size `size` the bytes really hold, at most `count`.
int32_t held(const std::vector<unsigned char>& bytes, int32_t count, std::size_t size) {
  return static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), bytes.size() / size));
}

int32_t int_value(const vpf_table_rec& t, const vpf::vpf_row* row, int field) {
  int32_t count = 0;
  const std::vector<unsigned char> b = elements(t, row, field, count);
  return column_type(t, field) == 'S' ? element_at<int16_t>(b, 0) : element_at<int32_t>(b, 0);
}

double real_value(const vpf_table_rec& t, const vpf::vpf_row* row, int field) {
  int32_t count = 0;
  const std::vector<unsigned char> b = elements(t, row, field, count);
  return column_type(t, field) == 'F' ? static_cast<double>(element_at<float>(b, 0)) : element_at<double>(b, 0);
}

// An annotation holds 320 characters and ends at a NUL: a text that the
// format cannot hold whole is cut, and named (`kept` the characters the
// text record kept, up to a NUL).
void cut_text_warning(const vpf_table_rec& t, const vpf::vpf_row* row, int field, int32_t r, const std::string& path,
                      std::size_t kept) {
  if (row && field >= 0 && column_type(t, field) == 'T') {
    int32_t count = 0;
    const std::vector<unsigned char> raw = elements(t, row, field, count);
    const auto end =
        raw.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(raw.size()), std::max(count, 0));
    if (const auto nul = std::find(raw.begin(), end, '\0');
        nul != end && std::any_of(nul, end, [](unsigned char c) { return c != '\0' && c != ' '; })) {
      vm::mesintC(r);
      vm::meschrC(path.c_str());
      vm::mesintC(static_cast<int>(nul - raw.begin()));
      vm::warnC(" Text #%1% of <%2%> holds a NUL byte: the annotation keeps its first %3% characters.");
    }
  }
  if (kept > static_cast<std::size_t>(vm::kAnnoMaxChars)) {
    vm::mesintC(r);
    vm::meschrC(path.c_str());
    vm::mesintC(static_cast<int>(std::min<std::size_t>(kept, INT32_MAX)));
    vm::mesintC(vm::kAnnoMaxChars);
    vm::warnC(" Text #%1% of <%2%> has %3% characters: the annotation keeps its first %4%.");
  }
}

}  // namespace

text_columns find_text_columns(const vpf_table_rec& t) {
  text_columns c;
  c.subclass = vpf::find_column("SUBCLASS", t);
  c.level = vpf::find_column("LEVEL", t);
  c.textgap = vpf::find_column("TEXTGAP", t);
  c.symbol = vpf::find_column("SYMBOL", t);
  c.skip_ptr = vpf::find_column("SKIP_PTR", t);
  c.pos_per_word = vpf::find_column("POS_PER_WORD", t);
  c.height = vpf::find_column("HEIGHT", t);
  c.offset = vpf::find_column("OFFSET", t);
  c.arrow = vpf::find_column("ARROW", t);
  return c;
}

void textrec_2_annorec(int32_t row, float default_height, const vpf::text_rec& text, vm::AnnoRecord& a) {
  std::memset(&a, 0, sizeof a);
  std::size_t len = text.string.size();
  if (len > static_cast<std::size_t>(vm::kAnnoMaxChars)) {
    vm::informC(" Text string more than 320 characters, set to 320.");
    len = vm::kAnnoMaxChars;
  }
  std::memcpy(a.text, text.string.data(), len);
  a.nchar = static_cast<int32_t>(len);
  const std::vector<vpf::coord_xy>& p = text.coord;
  const int32_t npts =
      static_cast<int32_t>(std::min<std::size_t>(p.size(), static_cast<std::size_t>(std::max(text.npts, 0))));
  if (npts < 1) {
    // Nothing to place the text by: it keeps an empty shape.
    vm::mesintC(row);
    vm::informC(" Text #%1% has no shape points; its shape is left empty.");
    a.npts = 0;
  } else {
    int32_t count = npts + 1;
    if (count > vm::kAnnoMaxPoints) {
      vm::informC(" Shape of text string more than 520 points.");
      count = vm::kAnnoMaxPoints;
    }
    a.npts = count;
    auto put = [&](int32_t slot, const vpf::coord_xy& c) {
      a.pts[2 * slot] = c.x;
      a.pts[2 * slot + 1] = c.y;
    };
    put(0, p[0]);
    put(1, p[0]);
    if (npts > 1) put(count - 1, p[1]);
    for (int32_t slot = 2; slot <= count - 2 && slot < npts; ++slot) put(slot, p[static_cast<std::size_t>(slot)]);
  }
  a.id = row;
  a.level = 1;
  a.height = static_cast<double>(default_height);
  a.gap = -100.0F;
  a.symbol = 1;
  a.word = 0;
  a.offx = 0.0;
  a.offy = 0.0;
  a.ppw[0] = 1;
  a.narrow = 0;
  a.nskip = 0;
}

void vpftbl_2_annorec(const vpf_table_rec& t, const vpf::vpf_row* row, int level, int height, int textgap, int symbol,
                      vm::AnnoRecord& a) {
  if (level >= 0) {
    const char type = column_type(t, level);
    if (type == 'I' || type == 'S') a.level = int_value(t, row, level);
    else vm::informC(" vpftbl_2_annorec: LEVEL field in table not type S or I.");
  }
  if (height >= 0) {
    const char type = column_type(t, height);
    if (type == 'F' || type == 'R') a.height = real_value(t, row, height);
    else vm::informC(" vpftbl_2_annorec: HEIGHT field in table not type F or R.");
  }
  if (textgap >= 0) {
    const char type = column_type(t, textgap);
    if (type == 'F' || type == 'R') a.gap = static_cast<float>(real_value(t, row, textgap));
    else vm::informC(" vpftbl_2_annorec: TEXTGAP field in table not type F or R.");
  }
  if (symbol >= 0) {
    const char type = column_type(t, symbol);
    if (type == 'I' || type == 'S') a.symbol = int_value(t, row, symbol);
    else vm::informC(" vpftbl_2_annorec: SYMBOL field in table not type S or I.");
  }
}

void txt_2_annorec(const vpf_table_rec& t, const vpf::vpf_row* row, const text_columns& c, vm::AnnoRecord& a) {
  vpftbl_2_annorec(t, row, c.level, c.height, c.textgap, c.symbol, a);
  if (c.offset >= 0) {
    if (column_type(t, c.offset) == 'C') {
      int32_t count = 0;
      const std::vector<unsigned char> b = elements(t, row, c.offset, count);
      if (held(b, count, sizeof(vpf::coordinate_type)) >= 1) {
        const auto p = element_at<vpf::coordinate_type>(b, 0);
        a.offx = static_cast<double>(p.x);
        a.offy = static_cast<double>(p.y);
      }
    } else {
      vm::informC(" txt_2_annorec: OFFSET field type not C.");
    }
  }
  if (c.pos_per_word >= 0) {
    if (column_type(t, c.pos_per_word) == 'S') {
      int32_t count = 0;
      const std::vector<unsigned char> b = elements(t, row, c.pos_per_word, count);
      if (count != vm::kAnnoMaxSkips) vm::informC(" txt_2_annorec: POSPWD field count not equal 20.");
      const int32_t n = std::min(held(b, count, sizeof(int16_t)), vm::kAnnoMaxSkips);
      for (int32_t k = 0; k < n; ++k) a.ppw[k] = element_at<int16_t>(b, static_cast<std::size_t>(k));
    } else {
      vm::informC(" txt_2_annorec: POSPWD field type not S.");
    }
  }
  if (c.arrow >= 0) {
    if (column_type(t, c.arrow) == 'C') {
      int32_t count = 0;
      const std::vector<unsigned char> b = elements(t, row, c.arrow, count);
      int32_t n = held(b, count, sizeof(vpf::coordinate_type));
      const auto first = element_at<vpf::coordinate_type>(b, 0);
      if (n >= 1 && !(first.x == FLT_MAX && first.y == FLT_MAX)) {
        if (n > vm::kAnnoMaxArrows) {
          vm::informC(" txt_2_annorec: ARROW field count greater than 5.");
          n = vm::kAnnoMaxArrows;
        }
        a.narrow = n;
        for (int32_t k = 0; k < n; ++k) {
          const auto p = element_at<vpf::coordinate_type>(b, static_cast<std::size_t>(k));
          a.arrows[2 * k] = static_cast<double>(p.x);
          a.arrows[2 * k + 1] = static_cast<double>(p.y);
        }
      }
    } else {
      vm::informC(" txt_2_annorec: ARROW field type not C.");
    }
  }
  if (c.skip_ptr >= 0) {
    if (column_type(t, c.skip_ptr) == 'S') {
      int32_t count = 0;
      const std::vector<unsigned char> b = elements(t, row, c.skip_ptr, count);
      int32_t n = held(b, count, sizeof(int16_t));
      if (n >= 1 && element_at<int16_t>(b, 0) != INT16_MIN) {
        if (n > vm::kAnnoMaxSkips) {
          vm::informC(" txt_2_annorec: SKIP_PTR field count greater than 20.");
          n = vm::kAnnoMaxSkips;
        }
        a.nskip = n;
        for (int32_t k = 0; k < n; ++k) a.skip[k] = element_at<int16_t>(b, static_cast<std::size_t>(k));
      }
    } else {
      vm::informC(" txt_2_annorec: SKIP_PTR field in table not type S.");
    }
  }
}

int import_txt(const char* primitive_dir, const char* coverage) {
  vpf::table_handle t = import_tables::open_read(join(primitive_dir, "txt"));
  if (t.status != 1) return -1;
  const text_columns cols = find_text_columns(t);
  const int ch = vm::anncreC(coverage, "", 1, 1);
  if (ch <= 0) {
    vm::informC(" import_txt::Unable to create TXT file.");
    return -1;
  }
  double box[4] = {0, 0, 0, 0};
  if (vm::boxgetC(coverage, box) != 0) {
    vm::meschrC(coverage);
    vm::informC(" import_txt::Unable to read BND for <%1%>.");
    vm::annclsC(ch);
    return -1;
  }
  const float default_height = static_cast<float>((box[2] - box[0]) / 100.0);
  auto anno = std::make_unique<vm::AnnoRecord>();
  int result = 0;
  const std::string txt_path = join(primitive_dir, "txt");
  const int string_field = vpf::find_column("STRING", t);
  for (int32_t r = 1; r <= t.nrows; ++r) {
    const vpf::text_rec text = vpf::get_text_rec(t, r, nullptr);
    vpf::row_type row = vpf::fetch_row(r, t);
    cut_text_warning(t, row.get(), string_field, r, txt_path, text.string.size());
    textrec_2_annorec(r, default_height, text, *anno);
    if (row) txt_2_annorec(t, row.get(), cols, *anno);
    int word = 0;
    if (vm::annwtC(ch, &word, anno.get()) != 0) {
      result = -1;
      break;
    }
  }
  if (vm::annclsC(ch) != 0) result = -1;
  return result;
}

int import_txt_subclass(const char* vpf_coverage, const char* tile, const char* feature_table, const char* coverage,
                        int32_t tile_id) {
  const int in = vm::annopnC(coverage, "", 1, 1);
  if (in <= 0) {
    vm::meschrC(coverage);
    vm::informC(" import_txt_subclass::Unable to open TXT file for <%1%>.");
    return -1;
  }
  char sub_buf[130] = {};
  vm::enameC(feature_table, sub_buf);
  const std::string sub(sub_buf);
  vm::meschrC(("txt" + sub).c_str());
  vm::meschrC(short_name(coverage).c_str());
  vm::informC(" Creating %1% for %2%...");
  const int out = vm::anncreC(coverage, sub.c_str(), 1, 1);
  if (out <= 0) {
    vm::meschrC(sub.c_str());
    vm::meschrC(coverage);
    vm::informC(" import_txt_subclass::Unable to create TXT%1% file for <%2%>.");
    vm::annclsC(in);
    return -1;
  }
  std::string cov(vpf_coverage ? vpf_coverage : "");
  vpf::fc_relate_chain chain = vpf::select_feature_class_relate(cov, sub, "txt", feature_table, 0);
  if (chain.nchain < 2) {
    vm::meschrC(feature_table);
    vm::informC(" import_txt_subclass::No relationship found between %1% and txt.");
    vpf::close_feature_class_relate(chain);
    vm::annclsC(in);
    vm::annclsC(out);
    return -1;
  }
  const std::string dir = tile && *tile ? join(cov, tile) : cov;
  chain.table[0] = import_tables::open_read(join(dir, "txt"));
  if (chain.table[0].status != 1) {
    vpf::close_feature_class_relate(chain);
    vm::annclsC(in);
    vm::annclsC(out);
    return -1;
  }
  auto anno = std::make_unique<vm::AnnoRecord>();
  int last_word = 0;
  int result = 0;
  const vpf_table_rec& txt = chain.table[0];
  for (int32_t i = 1; i <= txt.nrows; ++i) {
    vpf::row_type row = vpf::fetch_row(i, txt);
    if (!row || vpf::relate_one_row(row.get(), chain, tile_id) <= 0) continue;
    if (vm::annrdrC(in, i, anno.get()) != 0) {
      vm::mesintC(i);
      vm::meschrC(coverage);
      vm::informC(" Error reading record %1% from TXT file in <%2%>.");
      continue;
    }
    anno->id = last_word + 1;
    if (vm::annwtC(out, &last_word, anno.get()) != 0) {
      result = -1;
      break;
    }
  }
  vpf::close_feature_class_relate(chain);
  vm::annclsC(in);
  if (vm::annclsC(out) != 0) result = -1;
  return result;
}

}  // namespace plx
