// Small VPF primitive tables for the import tests and the import fuzzer,
// written through the VPF table library from a header and rows of texts (one
// text per column: "|" between elements, "^" between the parts of a
// coordinate).
#pragma once

#include <string>
#include <vector>

#include "vpf/vpf_table.hpp"
#include "vpf/vpf_text.hpp"

namespace primfix {

struct table_spec {
  std::string name;
  std::string header;  // without the byte-order letter
  std::vector<std::vector<std::string>> rows;
};

inline std::string column(const std::string& name, const std::string& type) {
  return name + "=" + type + ",N," + name + ",-,-,-,:";
}

inline std::string header(const std::string& description, const std::vector<std::string>& cols,
                          const std::string& narrative = "-") {
  std::string h = ";" + description + ";" + narrative + ";id=I,1,P,Row Identifier,-,-,-,:";
  for (const std::string& c : cols) h += c;
  return h + ";";
}

inline bool write_table(const std::string& dir, const table_spec& spec) {
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir + "/" + spec.name, vpf::DISK, "wb", "L" + spec.header);
  if (t.status != 1) return false;
  bool ok = true;
  for (const auto& texts : spec.rows) {
    vpf::row_type row = vpf::row_malloc_init(t);
    for (int f = 0; f < t.nfields && static_cast<std::size_t>(f) < texts.size(); ++f)
      if (vpf::init_vpf_field(t, row.get(), f, texts[static_cast<std::size_t>(f)]) < 0) ok = false;
    if (vpf::write_next_row(row.get(), t) <= 0) ok = false;
  }
  vpf::vpf_close_table(t);
  return ok;
}

struct coverage_spec {
  std::vector<table_spec> tables;
  table_spec* find(const std::string& name) {
    for (table_spec& t : tables)
      if (t.name == name) return &t;
    return nullptr;
  }
  bool write(const std::string& dir) const {
    for (const table_spec& t : tables)
      if (!write_table(dir, t)) return false;
    return true;
  }
};

inline std::string edge_header() {
  return header(
      "Edge Primitive Table",
      {column("start_node", "I,1"), column("end_node", "I,1"), column("right_face", "I,1"), column("left_face", "I,1"),
       column("right_edge", "I,1"), column("left_edge", "I,1"), column("coordinates", "C,*")});
}

inline std::string node_header(const char* description) {
  return header(description,
                {column("containing_face", "I,1"), column("first_edge", "I,1"), column("coordinate", "C,1")});
}

// Faces of a level-3 coverage: a 4 by 4 square (face 2) holding a 2 by 2
// island (face 3), and a 2 by 2 square apart (face 4); face 1 the universe.
// Edges 1 to 3 are closed loops, clockwise, with their face on the right.
// Edge 4 is a dangle from node 1 into face 2. Three texts, three entity
// nodes, four connected nodes.
inline coverage_spec island_coverage() {
  coverage_spec c;
  c.tables.push_back({"edg",
                      edge_header(),
                      {{"1", "1", "1", "2", "1", "4", "1", "0^0|0^4|4^4|4^0|0^0"},
                       {"2", "2", "2", "3", "2", "2", "2", "1^1|1^3|3^3|3^1|1^1"},
                       {"3", "3", "3", "4", "1", "3", "3", "10^10|10^12|12^12|12^10|10^10"},
                       {"4", "1", "4", "2", "2", "1", "4", "0^0|0.5^0.5"}}});
  c.tables.push_back({"fac",
                      header("Face Primitive Table", {column("ring_ptr", "I,1")}),
                      {{"1", "1"}, {"2", "3"}, {"3", "5"}, {"4", "6"}}});
  c.tables.push_back(
      {"rng",
       header("Ring Table", {column("face_id", "I,1"), column("start_edge", "I,1")}),
       {{"1", "1", "1"}, {"2", "1", "3"}, {"3", "2", "1"}, {"4", "2", "2"}, {"5", "3", "2"}, {"6", "4", "3"}}});
  c.tables.push_back({"fbr",
                      header("Face Bounding Rectangle Table", {column("xmin", "F,1"), column("ymin", "F,1"),
                                                               column("xmax", "F,1"), column("ymax", "F,1")}),
                      {{"1", "0", "0", "12", "12"},
                       {"2", "0", "0", "4", "4"},
                       {"3", "1", "1", "3", "3"},
                       {"4", "10", "10", "12", "12"}}});
  c.tables.push_back(
      {"cnd",
       node_header("Connected Node Primitive Table"),
       {{"1", "0", "1", "0^0"}, {"2", "0", "2", "1^1"}, {"3", "0", "3", "10^10"}, {"4", "0", "4", "0.5^0.5"}}});
  c.tables.push_back({"end",
                      node_header("Entity Node Primitive Table"),
                      {{"1", "2", "0", "0.5^3.5"}, {"2", "3", "0", "2^2"}, {"3", "1", "0", "20^20"}}});
  c.tables.push_back({"txt",
                      header("Text Primitive Table", {column("string", "T,*"), column("shape_line", "C,*")}),
                      {{"1", "ALPHA", "1^1|2^1|3^1"}, {"2", "B", "5^5"}, {"3", "GAMMA RIVER", "0^0|1^1|2^2|3^3"}}});
  return c;
}

// One edge of `npts` vertices along a gentle zigzag, between nodes 1 and 2,
// and a connected node table of `cnd_rows` rows (none when 0).
inline coverage_spec long_edge_coverage(int npts, int cnd_rows) {
  coverage_spec c;
  std::string coords;
  for (int k = 0; k < npts; ++k) coords += (k ? "|" : "") + std::to_string(k) + "^" + std::to_string(k % 2);
  c.tables.push_back({"edg", edge_header(), {{"1", "1", "2", "1", "1", "1", "1", coords}}});
  if (cnd_rows > 0) {
    table_spec cnd{"cnd", node_header("Connected Node Primitive Table"), {}};
    for (int r = 1; r <= cnd_rows; ++r) cnd.rows.push_back({std::to_string(r), "0", "1", "0^0"});
    c.tables.push_back(cnd);
  }
  return c;
}

}  // namespace primfix
