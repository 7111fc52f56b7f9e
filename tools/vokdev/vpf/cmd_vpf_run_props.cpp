// "vokdev vpf run": paths, tiles and primitive records, feature class,
// coverage, library and database properties, thematic and gazetteer
// indexes, relate chains, and faces, edge loops and table housekeeping.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vpf_script.hpp"

namespace vokdev::vpf_script {
namespace {

using namespace vpf;

void out_extent(Call& c, const extent_type& e) { c.out_array(std::vector<double>(e.begin(), e.end())); }

void out_node(Call& c, const node_rec& n) {
  c.out_array(std::vector<double>{static_cast<double>(n.id), static_cast<double>(n.face),
                                  static_cast<double>(n.first_edge), n.x, n.y});
}
void out_text_rec(Call& c, const text_rec& t) {
  c.out(t.id);
  c.out_text(t.string);
  c.out(t.npts);
  std::vector<double> xy;
  for (const coord_xy& p : t.coord) xy.insert(xy.end(), {p.x, p.y});
  c.out_array(xy);
}
void out_xy(Call& c, const coord_xy& p) {
  c.out(p.x);
  c.out(p.y);
}

// An edge record whose points may still be on its table's file: the table
// must be open yet.
edge_rec& edge_arg(Call& c) {
  KeptEdge& k = state().edges.get(c);
  if (k.edge.coord.empty() && k.edge.fp) {
    if (!state().tables.has(k.table) || state().tables.get(k.table).fp.get() != k.edge.fp)
      throw std::runtime_error("the edge's table was closed");
  }
  return k.edge;
}
int table_id(Call& c) {
  const int id = c.integer();
  if (state().tables.get(id).status != 1) throw std::runtime_error("the table is not open");
  return id;
}
const vpf_table_rec& open_table(int id) { return state().tables.get(id); }

// A key in the form of a thematic index's column (`type`): a number for
// integer and floating-point columns, a text otherwise.
struct Key {
  int32_t i = 0;
  int16_t s = 0;
  float f = 0;
  double d = 0;
  std::string text;
  const void* of(char type) const {
    switch (type) {
      case 'I': return &i;
      case 'S': return &s;
      case 'F': return &f;
      case 'R': return &d;
      default: return text.c_str();
    }
  }
};
Key key_arg(Call& c) {
  Key k;
  if (c.next_is_text()) {
    k.text = c.text();
    k.d = std::strtod(k.text.c_str(), nullptr);
  } else {
    k.d = c.num();
    k.text = gkscript::real_text(k.d);
  }
  k.i = static_cast<int32_t>(std::clamp(k.d, -2147483648.0, 2147483647.0));
  k.s = static_cast<int16_t>(std::clamp(k.d, -32768.0, 32767.0));
  k.f = static_cast<float>(k.d);
  return k;
}
char index_key_type(const std::string& path) {
  thematic_index_handle h = open_thematic_index(path, true);
  const char type = h.fp ? h.h.column_type : 'T';
  close_thematic_index(h);
  return type;
}

void out_header(Call& c, const thematic_index_header& h) {
  for (int32_t v : {h.nbytes, h.nbins, h.table_nrows, h.type_count}) c.out(v);
  c.out_text(std::string{h.index_type, h.column_type, h.id_data_type, h.sort});
  c.out_text(h.vpf_table_name);
  c.out_text(h.vpf_column_name);
}

// The readers of node and text records: a table, a row number (for the
// reader of row n) and the transform; the record printed.
template <class R>
gkscript::Routine record_at(R (*read)(const vpf_table_rec&, int32_t, vpf_projection_type),
                            void (*out)(Call&, const R&)) {
  return [read, out](Call& c) {
    const int t = table_id(c);
    const int32_t n = c.integer();
    out(c, read(open_table(t), n, transform_arg(c)));
  };
}
template <class R>
gkscript::Routine next_record(R (*read)(const vpf_table_rec&, vpf_projection_type), void (*out)(Call&, const R&)) {
  return [read, out](Call& c) {
    const int t = table_id(c);
    out(c, read(open_table(t), transform_arg(c)));
  };
}

fc_relate_chain& chain_arg(Call& c) { return state().chains.get(c); }
const vpf_row& start_row(Call& c, const fc_relate_chain*& chain) {
  const int r = c.integer();
  chain = &chain_arg(c);
  if (chain->table.empty() || chain->table[0].status != 1) throw std::runtime_error("the chain has no start table");
  return row_for(r, chain->table[0]);
}
void out_relates(Call& c, const std::vector<fcs_relate>& list) {
  std::string s;
  for (const fcs_relate& r : list)
    s += (s.empty() ? "" : "|") + r.table1 + "," + r.key1 + "," + r.table2 + "," + r.key2;
  c.out(static_cast<double>(list.size()));
  c.out_text(s);
}
// The inputs of find_related_row(s): a key (a 32-bit integer for integer
// and triplet key columns, a text for text key columns), a table, the key
// column and the tile, handed to `find`.
template <class F>
void related(Call& c, F find) {
  int32_t number = 0;
  std::string text;
  const bool is_text = c.next_is_text();
  if (is_text) text = c.text();
  else number = c.integer();
  const vpf_table_rec& t = state().tables.get(table_id(c));
  const std::string column = c.text();
  find(is_text ? static_cast<const void*>(text.c_str()) : &number, t, column, c.integer());
}

void routines_from_parse_vpf_path(Table& into) {
  // clang-format off
  into.insert({
      // paths and tiles
      {"parse_vpf_path", [](Call& c) {
         std::string cov, tile;
         c.out(parse_vpf_path(c.text(), cov, tile));
         c.out_text(cov);
         c.out_text(tile);
       }},
      {"is_vpf_database", [](Call& c) { c.out(is_vpf_database(c.text())); }},
      // the result, the tile number and its extent
      {"tileref_id", [](Call& c) {
         const std::string lib = c.text(), tile = c.text();
         int32_t id = 0;
         extent_type e{};
         c.out(tileref_id(lib, tile, id, e));
         c.out(id);
         out_extent(c, e);
       }},
      {"primitive_feature_table", [](Call& c) {
         const std::string cov = c.text();
         c.out_text(primitive_feature_table(cov, c.integer()));
       }},
      {"coverage_subclass_names", [](Call& c) {
         const std::string cov = c.text();
         int32_t n = 0;
         const std::vector<std::string> names = coverage_subclass_names(cov, c.integer(), n);
         out_names(c, names, n);
       }},
      {"tile_name_key", [](Call& c) { c.out_text(tile_name_key(c.text())); }},

      // primitive records
      {"get_edge_rec", [](Call& c) {
         const int t = table_id(c);
         const int32_t n = c.integer();
         out_edge(c, get_edge_rec(open_table(t), n, transform_arg(c)), t);
       }},
      {"next_edge_rec", [](Call& c) {
         const int t = table_id(c);
         out_edge(c, next_edge_rec(open_table(t), transform_arg(c)), t);
       }},
      {"edge_rec_from_row", [](Call& c) {
         const int r = c.integer();
         const int t = table_id(c);
         const vpf_row& row = row_for(r, open_table(t));
         out_edge(c, edge_rec_from_row(&row, open_table(t), transform_arg(c)), t);
       }},
      {"edge_coord_first", [](Call& c) {
         edge_rec& e = edge_arg(c);
         if (e.npts < 1) throw std::runtime_error("the edge has no points");
         out_xy(c, edge_coord_first(e));
       }},
      {"edge_coord_next", [](Call& c) {
         edge_rec& e = edge_arg(c);
         if (e.npts < 1) throw std::runtime_error("the edge has no points");
         out_xy(c, edge_coord_next(e));
       }},
      {"edge_coord_at", [](Call& c) {
         const int32_t n = c.integer();
         edge_rec& e = edge_arg(c);
         if (e.npts < 1) throw std::runtime_error("the edge has no points");
         out_xy(c, edge_coord_at(n, e));
       }},
      {"get_node_rec", record_at(&get_node_rec, &out_node)},
      {"next_node_rec", next_record(&next_node_rec, &out_node)},
      {"get_text_rec", record_at(&get_text_rec, &out_text_rec)},
      {"next_text_rec", next_record(&next_text_rec, &out_text_rec)},
      {"get_face_rec", [](Call& c) {
         const int t = table_id(c);
         const face_rec f = get_face_rec(open_table(t), c.integer());
         c.out(f.id);
         c.out(f.ring);
       }},
      {"next_face_rec", [](Call& c) {
         const face_rec f = next_face_rec(open_table(table_id(c)));
         c.out(f.id);
         c.out(f.ring);
       }},
      {"get_ring_rec", [](Call& c) {
         const int t = table_id(c);
         const ring_rec r = get_ring_rec(open_table(t), c.integer());
         c.out(r.id);
         c.out(r.face);
         c.out(r.edge);
       }},
      {"next_ring_rec", [](Call& c) {
         const ring_rec r = next_ring_rec(open_table(table_id(c)));
         c.out(r.id);
         c.out(r.face);
         c.out(r.edge);
       }},

      // feature classes; a list of names prints its count and "a|b|c"
      {"coverage_feature_class_names", [](Call& c) {
         const std::string lib = c.text(), cov = c.text();
         int32_t n = 0;
         const std::vector<std::string> names = coverage_feature_class_names(lib, cov, n);
         out_names(c, names, n);
       }},
      {"library_feature_class_names", [](Call& c) {
         int32_t n = 0;
         const std::vector<std::string> names = library_feature_class_names(c.text(), n);
         out_names(c, names, n);
       }},
      {"feature_class_table", [](Call& c) {
         const std::string lib = c.text(), cov = c.text();
         c.out_text(feature_class_table(lib, cov, c.text()));
       }},
      {"feature_class_table_by_type", [](Call& c) {
         const std::string lib = c.text(), cov = c.text();
         const int kind = c.integer();
         c.out_text(feature_class_table_by_type(lib, cov, kind, c.text()));
       }},
      // the flags edge, face, text, entity node, connected node
      {"feature_class_primitive_type", [](Call& c) {
         const std::string lib = c.text(), cov = c.text();
         const feature_class_prims p = feature_class_primitive_type(lib, cov, c.text());
         c.out_array(std::vector<int>{p.edge, p.face, p.text, p.entity_node, p.connected_node});
       }},
      {"feature_classes_of_type", [](Call& c) {
         const std::string lib = c.text(), cov = c.text();
         int32_t n = 0;
         const std::vector<std::string> names = feature_classes_of_type(lib, cov, c.integer(), n);
         out_names(c, names, n);
       }},
      {"feature_class_description", [](Call& c) {
         const std::string lib = c.text(), cov = c.text();
         c.out_text(feature_class_description(lib, cov, c.text()));
       }},
      {"feature_class_table_description", [](Call& c) { c.out_text(feature_class_table_description(c.text())); }},
      {"get_relationship_type", [](Call& c) {
         const std::string lib = c.text(), cov = c.text();
         c.out(get_relationship_type(lib, cov, c.text()));
       }},
      {"is_primitive_table", [](Call& c) { c.out(is_primitive_table(c.text())); }},
      {"primitive_table_kind", [](Call& c) { c.out(primitive_table_kind(c.text())); }},
      {"is_simple_feature_table", [](Call& c) { c.out(is_simple_feature_table(c.text())); }},
      {"is_cft_table", [](Call& c) { c.out(is_cft_table(c.text())); }},
      {"is_feature_table", [](Call& c) { c.out(is_feature_table(c.text())); }},
      {"is_join_table", [](Call& c) { c.out(is_join_table(c.text())); }},
      {"feature_table_type", [](Call& c) { c.out(feature_table_type(c.text())); }},

      // database, library and coverage properties
      {"file_exists", [](Call& c) { c.out(file_exists(c.text())); }},
      {"database_library_names", [](Call& c) {
         int32_t n = 0;
         const std::vector<std::string> names = database_library_names(c.text(), n);
         out_names(c, names, n);
       }},
      {"database_producer", [](Call& c) { c.out_text(database_producer(c.text())); }},
      {"library_description", [](Call& c) {
         const std::string db = c.text();
         c.out_text(library_description(db, c.text()));
       }},
      {"library_extent", [](Call& c) {
         const std::string db = c.text();
         out_extent(c, library_extent(db, c.text()));
       }},
      {"library_security", [](Call& c) { c.out(library_security(c.text())); }},
      {"library_coverage_names", [](Call& c) {
         int32_t n = 0;
         const std::vector<std::string> names = library_coverage_names(c.text(), n);
         out_names(c, names, n);
       }},
      {"library_coverage_descriptions", [](Call& c) {
         int32_t n = 0;
         const std::vector<std::string> names = library_coverage_descriptions(c.text(), n);
         out_names(c, names, n);
       }},
      {"library_tile_height", [](Call& c) { c.out(library_tile_height(c.text())); }},
      // the code, the name, [parm1 parm2 parm3 parm4], the units and the
      // false origin
      {"library_projection", [](Call& c) {
         const library_proj p = library_projection(c.text());
         c.out(p.code);
         c.out_text(p.name);
         c.out_array(std::vector<double>{p.parm1, p.parm2, p.parm3, p.parm4});
         c.out(p.units);
         c.out_array(std::vector<double>{p.false_origin_x, p.false_origin_y});
       }},
      {"coverage_description", [](Call& c) {
         const std::string lib = c.text();
         c.out_text(coverage_description(lib, c.text()));
       }},
      {"coverage_topology_level", [](Call& c) {
         const std::string lib = c.text();
         c.out(coverage_topology_level(lib, c.text()));
       }},

      // thematic and gazetteer indexes; the control record can only be
      // none (0) here
      {"create_thematic_indexes", [](Call& c) {
         const vpf_table_rec& t = state().tables.get(table_id(c));
         if (c.integer() != 0) throw std::runtime_error("no conversion control record can be given here: 0 was expected");
         create_thematic_indexes(t, nullptr);
       }},
      {"tidx_index_type", [](Call& c) {
         const std::string name = c.text();
         if (c.integer() != 0) throw std::runtime_error("no conversion control record can be given here: 0 was expected");
         c.out(tidx_index_type(name, nullptr));
       }},
      // the kind letter, the table, the index, the column, the letter set
      // and the row-id width; the count, the column (lower case) and the
      // letter set
      {"create_thematic_index", [](Call& c) {
         const std::string kind = c.text(), table_name = c.text(), index = c.text();
         std::string column = c.text(), letters = c.text();
         if (kind.size() != 1) throw std::runtime_error("one kind letter was expected");
         c.out(create_thematic_index(kind[0], table_name, index, column, letters, c.integer()));
         c.out_text(column);
         c.out_text(letters);
       }},
      {"create_gazetteer_index", [](Call& c) {
         const std::string table_name = c.text(), index = c.text(), column = c.text();
         std::string letters = c.text();
         c.out(create_gazetteer_index(table_name, index, column, letters));
         c.out_text(letters);
       }},
      // the index and a key (a number for number columns, a text
      // otherwise); the set's handle and its rows
      {"search_thematic_index", [](Call& c) {
         const std::string index = c.text();
         const Key k = key_arg(c);
         out_set(c, search_thematic_index(index, k.of(index_key_type(index))));
       }},
      {"read_gazetteer_index", [](Call& c) {
         const std::string index = c.text();
         out_set(c, read_gazetteer_index(index, c.text()));
       }},
      {"open_thematic_index", [](Call& c) {
         const std::string index = c.text();
         thematic_index_handle h = open_thematic_index(index, c.integer() != 0);
         c.out(h.fp ? state().indexes.add(std::move(h)) : 0);
       }},
      {"search_open_thematic_index", [](Call& c) {
         thematic_index_handle& h = state().indexes.get(c);
         if (!h.fp) throw std::runtime_error("the index is closed");
         const Key k = key_arg(c);
         out_set(c, search_open_thematic_index(h, k.of(h.h.column_type)));
       }},
      {"close_thematic_index", [](Call& c) { close_thematic_index(state().indexes.get(c)); }},
  });
  // clang-format on
}

void routines_from_read_thematic_index_header(Table& into) {
  // clang-format off
  into.insert({
      // a header is kept under a handle: the handle, the result, bytes, bins,
      // rows, type count, "index-type column-type id-type sort", table, column
      {"read_thematic_index_header", [](Call& c) {
         std::FILE* f = file_arg(c);
         thematic_index_header h;
         const int rc = read_thematic_index_header(h, f, vpf_byte_order());
         c.out(state().headers.add(h));
         c.out(rc);
         out_header(c, h);
       }},
      {"write_thematic_index_header", [](Call& c) {
         const thematic_index_header& h = state().headers.get(c);
         c.out(write_thematic_index_header(h, file_arg(c), vpf_byte_order()));
       }},
      // the header, an open index handle whose directory is in memory, the
      // row-id width and the file
      {"write_thematic_index_directory", [](Call& c) {
         const thematic_index_header& h = state().headers.get(c);
         thematic_index_handle& ix = state().indexes.get(c);
         if (static_cast<int64_t>(ix.d.size()) < h.nbins) throw std::runtime_error("the directory holds fewer entries than the header's bins");
         const int width = c.integer();
         c.out(write_thematic_index_directory(h, ix.d, width, file_arg(c), vpf_byte_order()));
       }},
      // the header and the file; the directory's handle, the result and its
      // letters
      {"read_gazetteer_index_directory", [](Call& c) {
         const thematic_index_header& h = state().headers.get(c);
         std::FILE* f = file_arg(c);
         std::vector<gazetteer_directory_entry> d;
         const int rc = read_gazetteer_index_directory(d, h, f, vpf_byte_order());
         std::string letters;
         for (const gazetteer_directory_entry& e : d) letters += e.value;
         c.out(state().gazetteers.add(std::move(d)));
         c.out(rc);
         c.out_text(letters);
       }},
      // the header, the directory, the bytes of each bit array and the file
      {"write_gazetteer_index_directory", [](Call& c) {
         const thematic_index_header& h = state().headers.get(c);
         const std::vector<gazetteer_directory_entry>& d = state().gazetteers.get(c);
         if (static_cast<int64_t>(d.size()) < h.nbins) throw std::runtime_error("the directory holds fewer entries than the header's bins");
         const int32_t bytes = c.integer();
         c.out(write_gazetteer_index_directory(h, d, bytes, file_arg(c), vpf_byte_order()));
       }},

      // relate chains
      {"count_relate_matches", [](Call& c) {
         const std::string start = c.text(), end = c.text(), fc = c.text();
         c.out(count_relate_matches(start, end, fc, state().tables.get(table_id(c))));
       }},
      // the chain's handle, its number of tables and the coverage trimmed
      {"select_feature_class_relate", [](Call& c) {
         std::string cov = c.text();
         const std::string fc = c.text(), start = c.text(), end = c.text();
         fc_relate_chain chain = select_feature_class_relate(cov, fc, start, end, c.integer());
         const int32_t n = chain.nchain;
         c.out(state().chains.add(std::move(chain)));
         c.out(n);
         c.out_text(cov);
       }},
      // a row of the start table, the chain (its tables and relate list)
      // and the tile
      {"relate_one_row", [](Call& c) {
         const fc_relate_chain* chain = nullptr;
         const vpf_row& row = start_row(c, chain);
         c.out(relate_one_row(&row, *chain, c.integer()));
       }},
      {"relate_row_list", [](Call& c) {
         const fc_relate_chain* chain = nullptr;
         const vpf_row& row = start_row(c, chain);
         c.out_array(relate_row_list(&row, *chain, c.integer()));
       }},
      {"close_feature_class_relate", [](Call& c) { close_feature_class_relate(chain_arg(c)); }},
      {"fcs_rows_from_table", [](Call& c) {
         const vpf_table_rec& fcs = state().tables.get(table_id(c));
         const std::string fc = c.text();
         out_set(c, fcs_rows_from_table(fcs, fc, c.text()));
       }},
      {"fcs_relate_path_exists", [](Call& c) {
         const std::string fc = c.text(), from = c.text(), to = c.text();
         const int32_t row = c.integer();
         const vpf_table_rec& fcs = state().tables.get(table_id(c));
         const bool first = c.integer() != 0;
         c.out(fcs_relate_path_exists(fc, from, to, row, fcs, first, state().search_start));
       }},
      {"fcs_relate_list", [](Call& c) {
         const std::string fc = c.text(), start = c.text(), end = c.text();
         const vpf_table_rec& fcs = state().tables.get(table_id(c));
         out_relates(c, fcs_relate_list(fc, start, end, fcs, c.integer()));
       }},
      {"fcs_next_relate_row", [](Call& c) {
         const vpf_table_rec& fcs = state().tables.get(table_id(c));
         const std::string fc = c.text(), table_name = c.text();
         c.out(fcs_next_relate_row(fcs, fc, table_name, c.text()));
       }},
      // a table name and a chain (its relate list)
      {"relate_list_has_table", [](Call& c) {
         const std::string table_name = c.text();
         c.out(relate_list_has_table(table_name, chain_arg(c).relate_list));
       }},
      // a key (a number, or a text for text key columns), a table, the key
      // column and the tile
      {"find_related_row", [](Call& c) {
         related(c, [&](const void* k, const vpf_table_rec& t, const std::string& col, int32_t tile) {
           c.out(find_related_row(k, t, col, tile));
         });
       }},
      {"find_related_rows", [](Call& c) {
         related(c, [&](const void* k, const vpf_table_rec& t, const std::string& col, int32_t tile) {
           c.out_array(find_related_rows(k, t, col, tile));
         });
       }},
      {"vpf_file_access", [](Call& c) {
         const std::string path = c.text();
         c.out(vpf_file_access(path, c.integer()));
       }},

      // faces and edge loops
      {"face_contains_point", [](Call& c) {
         const double x = c.num(), y = c.num();
         const int32_t face = c.integer();
         const vpf_table_rec& fac = state().tables.get(table_id(c));
         const vpf_table_rec& rng = state().tables.get(table_id(c));
         const vpf_table_rec& edg = state().tables.get(table_id(c));
         c.out(face_contains_point(x, y, face, fac, rng, edg, transform_arg(c)));
       }},
      {"face_table_contains_point", [](Call& c) {
         const double x = c.num(), y = c.num();
         const int32_t face = c.integer();
         const std::string path = c.text();
         c.out(face_table_contains_point(x, y, face, path, transform_arg(c)));
       }},
      {"ring_crossings", [](Call& c) {
         const double x = c.num(), y = c.num();
         const int32_t face = c.integer(), start = c.integer();
         const vpf_table_rec& edg = state().tables.get(table_id(c));
         c.out(ring_crossings(x, y, face, start, edg, transform_arg(c)));
       }},
      // an edge record, the current node and the face; the next edge, the
      // node after it and the direction
      {"next_ring_edge", [](Call& c) {
         edge_rec& e = edge_arg(c);
         int32_t node = c.integer();
         const int32_t face = c.integer();
         c.out(next_ring_edge(e, node, face));
         c.out(node);
         c.out_text(std::string(1, e.dir));
       }},
      {"ray_crossings", [](Call& c) {
         const double x = c.num(), y = c.num();
         c.out(ray_crossings(x, y, edge_arg(c)));
       }},
      {"cut_to_directory", [](Call& c) {
         std::string p = c.text();
         cut_to_directory(p);
         c.out_text(p);
       }},
      {"point_polyline_distance", [](Call& c) {
         const double x = c.num(), y = c.num();
         edge_rec& e = edge_arg(c);
         const int geo = c.integer();
         c.out(point_polyline_distance(x, y, e, geo, c.integer()));
       }},
      {"point_edge_distance", [](Call& c) {
         const double x = c.num(), y = c.num();
         const int32_t id = c.integer();
         const vpf_table_rec& edg = state().tables.get(table_id(c));
         const vpf_projection_type tr = transform_arg(c);
         c.out(point_edge_distance(x, y, id, edg, tr, c.integer()));
       }},
      {"point_edge_table_distance", [](Call& c) {
         const double x = c.num(), y = c.num();
         const int32_t id = c.integer();
         const std::string path = c.text();
         const vpf_projection_type tr = transform_arg(c);
         c.out(point_edge_table_distance(x, y, id, path, tr, c.integer()));
       }},
      {"clip_edge_table", [](Call& c) {
         const std::string from = c.text();
         const std::vector<double> v = c.numbers(4);
         clip_edge_table(from, v[0], v[1], v[2], v[3], c.text());
       }},
      // a segment and a box [xmin ymin xmax ymax]; the result and the point
      {"segment_box_crossing", [](Call& c) {
         const std::vector<double> s = c.numbers(4), b = c.numbers(4);
         coord_xy p{0, 0};
         c.out(segment_box_crossing(s[0], s[1], s[2], s[3], b[0], b[1], b[2], b[3], p));
         out_xy(c, p);
       }},
      // the new id, [x y ...], the number of points, a row of the source
      // table, the target table and the source table (whose columns the
      // row has)
      {"write_clipped_edge", [](Call& c) {
         const int32_t id = c.integer();
         const std::vector<double> xy = c.array();
         const int32_t n = c.integer();
         if (n < 0 || static_cast<std::size_t>(n) * 2 > xy.size())
           throw std::runtime_error("fewer points were given than their number");
         const int r = c.integer();
         vpf_table_rec& target = state().tables.get(table_id(c));
         const vpf_table_rec& source = state().tables.get(table_id(c));
         const vpf_row& row = row_for(r, source);
         if (target.header.size() != source.header.size()) throw std::runtime_error("the target's columns are not the source's");
         std::vector<coord_xy> pts;
         for (int32_t k = 0; k < n; ++k) pts.push_back({xy[2 * static_cast<std::size_t>(k)], xy[2 * static_cast<std::size_t>(k) + 1]});
         write_clipped_edge(id, pts, &row, source, target);
       }},
      // the copy's handle and path
      {"open_table_copy", [](Call& c) {
         const vpf_table_rec& t = state().tables.get(table_id(c));
         std::string path;
         vpf_table_rec copy = open_table_copy(t, path);
         c.out(copy.status == 1 ? state().tables.add(std::move(copy)) : 0);
         c.out_text(path);
       }},
      {"replace_table", [](Call& c) {
         const std::string table_name = c.text(), copy = c.text();
         c.out(replace_table(table_name, copy, c.integer()));
       }},
  });
  // clang-format on
}

const Table& make() {
  static const Table table = [] {
    Table all;
    routines_from_parse_vpf_path(all);
    routines_from_read_thematic_index_header(all);
    return all;
  }();
  return table;
}

}  // namespace

const Table& property_routines() { return make(); }

}  // namespace vokdev::vpf_script
