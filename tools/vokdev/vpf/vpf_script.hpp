// The state of "vokdev vpf run SCRIPT": what a script opens or makes (tables,
// rows, lists and their positions, bit sets, edge records, files, index
// handles and headers, relate chains) is kept under numbers that the
// routine prints and later lines pass back (@names of kept outputs).
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vpf/vpf.hpp"

namespace vokdev::vpf_script {

using gkscript::Call;
using gkscript::Table;

// Things of one kind under the numbers 1, 2, ...; 0 is never a handle.
template <class T>
class Store {
 public:
  explicit Store(const char* what) : what_(what) {}
  int add(T v) {
    const int id = next_++;
    items_.emplace(id, std::move(v));
    return id;
  }
  T& get(int id) {
    const auto it = items_.find(id);
    if (it == items_.end()) throw std::runtime_error(std::string("no such ") + what_ + " " + std::to_string(id));
    return it->second;
  }
  T& get(Call& c) { return get(c.integer()); }
  bool has(int id) const { return items_.count(id) != 0; }
  void drop(int id) { items_.erase(id); }
  void clear() { items_.clear(); }
  std::map<int, T>& all() { return items_; }

 private:
  const char* what_;
  int next_ = 1;
  std::map<int, T> items_;
};

// A row and the column types and counts of the table it was made for, so
// that a row is never read or written through a table of another shape.
struct KeptRow {
  vpf::vpf_row row;
  std::string types;
  std::vector<int32_t> counts;
};

// An edge record and the table whose file it may read its points from.
struct KeptEdge {
  vpf::edge_rec edge;
  int table = 0;
};

// A list position: the list it belongs to and its node (checked to be still
// in the list before each use).
struct KeptPosition {
  int list = 0;
  vpf::vpf_list* node = nullptr;
};

struct State {
  Store<vpf::vpf_table_rec> tables{"table"};
  Store<KeptRow> rows{"row"};
  Store<std::unique_ptr<vpf::vpf_list>> lists{"list"};
  Store<KeptPosition> positions{"position"};
  Store<vpf::vpf_bitset> sets{"set"};
  Store<KeptEdge> edges{"edge record"};
  Store<vpf::file_handle> files{"file"};
  Store<vpf::thematic_index_handle> indexes{"index handle"};
  Store<vpf::thematic_index_header> headers{"index header"};
  Store<std::vector<vpf::gazetteer_directory_entry>> gazetteers{"gazetteer directory"};
  Store<vpf::fc_relate_chain> chains{"relate chain"};
  std::string search_start;  // of fcs_relate_path_exists
};
State& state();

// The open table of a handle.
vpf::vpf_table_rec& table_arg(Call& c);
// The row of a handle, checked to fit the table.
vpf::vpf_row& row_for(int row, const vpf::vpf_table_rec& t);
vpf::vpf_row& row_arg(Call& c, const vpf::vpf_table_rec& t);
// A column number of the table.
int field_arg(Call& c, const vpf::vpf_table_rec& t);
// Keeps a row made for the table; its handle.
int keep_row(vpf::vpf_row row, const vpf::vpf_table_rec& t);
// An open file of a handle.
std::FILE* file_arg(Call& c);
// The coordinate transform argument: only 0 (none) can be given in a script.
vpf::vpf_projection_type transform_arg(Call& c);
// Prints the COUNT elements of a column of type TYPE held at P: a text for
// T, one text per date, numbers (the parts of each element in a row; a
// triplet as widths byte, id, tile id, external id) otherwise.
void out_elements(Call& c, char type, const unsigned char* p, int32_t count);
// A value input: a text or numbers, read before its type is known.
struct RawValue {
  bool is_text = false;
  std::string text;
  std::vector<double> numbers;
};
RawValue raw_arg(Call& c);
// COUNT elements (-1: as many as given) of type TYPE from a value (a text
// for T and D, several dates separated by "|"; numbers otherwise), in their
// in-memory form.
std::vector<unsigned char> elements_of(const RawValue& raw, char type, int32_t count);
// Prints texts as one "a|b|c" text and their count before it.
void out_names(Call& c, const std::vector<std::string>& names, int32_t count);
// Keeps a bit set and prints its handle, then its members as one text.
void out_set(Call& c, vpf::vpf_bitset set);
std::string members_text(const vpf::vpf_bitset& set);
// Keeps an edge record and prints its handle, then its id, start and end
// node, right and left face, right and left edge and number of points.
void out_edge(Call& c, vpf::edge_rec e, int table);

const Table& table_routines();     // table files, rows, elements, writing
const Table& utility_routines();   // lists, sets, memory, texts, geometry, names, codes
const Table& property_routines();  // paths, primitives, properties, indexes, relates, faces

}  // namespace vokdev::vpf_script
