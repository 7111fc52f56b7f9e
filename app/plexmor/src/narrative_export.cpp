// Narrative tables: a plain text file as a VPF table of one text column,
// one row for each line.
#include <cstdio>
#include <string>

#include "export_common.hpp"
#include "plexmor/ccf_reader.hpp"
#include "column_defs.hpp"
#include "feature_export.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"

namespace plx {

int create_narrative(std::string_view table_path, std::string_view text_file, int width, std::string_view description,
                     const ConvCtrl* cc, std::string_view table_name) {
  const std::size_t w = width >= 1 ? static_cast<std::size_t>(width) : 1024;
  // The driver lower-cases the file's path: open it as it exists.
  const std::string text_path = vm::base::resolve(text_file);
  std::FILE* in = std::fopen(text_path.c_str(), "rb");
  if (!in) {
    xp::inform("create_narrative: Unable to open file <%1%>", text_file);
    return -1;
  }
  const vpf::file_handle file(in);
  const std::int32_t order = ccf_byte_order();
  std::string def = order == 1 ? "M;" : order == 2 ? "L;" : ";";
  def += description == "-" ? std::string_view("Narrative Table") : description;
  const std::string* narrative = get_setnarrative(xp::lower(table_name), cc, 0);
  def += ";" + (narrative ? *narrative : std::string("-")) + ";";
  def += "id=I,1,P,Row id,-,-,-,:text=T,";
  def += width >= 1 ? std::to_string(width) : std::string("*");
  def += ",N,Text information,-,-,-,:;";
  const std::string path(table_path);
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "w+b", def);
  if (t.status != 1) {
    xp::inform("create_narrative_table: error creating table <%1%>", path);
    return -2;
  }
  const int id = vpf::find_column("ID", t), text = vpf::find_column("TEXT", t);
  // A line longer than the width goes on in the next row from the very
  // next character.
  std::string piece;
  std::int32_t n = 0;
  bool written = true;
  auto flush = [&] {
    if (width >= 1) piece.resize(w, ' ');
    vpf::row_type row = vpf::row_malloc_init(t);
    xp::null_row(t, row.get());
    xp::put_int(t, row.get(), id, ++n);
    xp::put_text(t, row.get(), text, piece);
    if (vpf::write_next_row(row.get(), t) < 0) written = false;
    piece.clear();
  };
  bool pending = false;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c == '\n') {
      flush();
      pending = false;
      continue;
    }
    if (piece.size() == w) flush();
    piece.push_back(static_cast<char>(c));
    pending = true;
  }
  if (pending) flush();
  // Rows that did not reach the disk fail the narrative (reported).
  return t.close() && written ? 0 : -1;
}

}  // namespace plx
