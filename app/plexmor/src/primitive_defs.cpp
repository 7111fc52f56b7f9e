/*
 * Builds the VPF table definition of a primitive class and decides whether an export needs that
 * class. build_defstr starts with the table's header, takes the columns from fixed catalogues in
 * table order and passes each through primitive_column_def, where IGNORE and ITEMBECOMES
 * statements of the control file can drop or change it. Foreign keys to the feature tables come
 * last, from feature_key_columns. primitive_needed answers from the coverage's contents, the
 * topology level and the feature classes asked for. Only the constant catalogues are kept between
 * calls.
 */
#include "primitive_defs.hpp"

#include <array>

#include "export_common.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"

namespace plx {
namespace {

// One catalogue column. The marker is not part of the definition: it tells column_can_be_ignored
// when the column may be dropped. The row M1, start_node, I, 1, N, Start node comes out as
// "start_node=I,1,N,Start node,-,-,-,:".
struct cat_entry {
  const char* marker;
  const char* name;
  const char* type;
  const char* count;
  const char* key;
  const char* description;
  const char* tidx = "-";
};

// The order of the rows is the order of the columns in the table. The coordinate type C and the
// bounds type F are only defaults, which build_defstr replaces to suit the coverage. Both bounding
// rectangle tables share one list, and an unknown class gets an empty one.
const std::vector<cat_entry>& standard_columns(int cls) {
  // X is VPF's null type: first_edge here and containing_face in cnd are named in the table but
  // hold no value.
  static const std::vector<cat_entry> end = {
      {"M", "id", "I", "1", "P", "Entity node primary key"},
      {"M3", "containing_face", "I", "1", "N", "Face containing the entity point"},
      {"O", "first_edge", "X", "1", "N", "Null"},
      {"M", "coordinate", "C", "1", "N", "Entity point coordinates"}};
  static const std::vector<cat_entry> cnd = {{"M", "id", "I", "1", "P", "Node primary key"},
                                             {"O", "containing_face", "X", "1", "N", "Null"},
                                             {"M1", "first_edge", "I", "1", "N", "Edge key"},
                                             {"M", "coordinate", "C", "1", "N", "Node coordinates"}};
  static const std::vector<cat_entry> edg = {{"M", "id", "I", "1", "P", "Edge primary key"},
                                             {"M1", "start_node", "I", "1", "N", "Start node"},
                                             {"M1", "end_node", "I", "1", "N", "End node"},
                                             {"M3", "right_face", "K", "1", "N", "Right face"},
                                             {"M3", "left_face", "K", "1", "N", "Left face"},
                                             {"M1", "right_edge", "K", "1", "N", "Right edge from end node"},
                                             {"M1", "left_edge", "K", "1", "N", "Left edge from start node"},
                                             {"M", "coordinates", "C", "*", "N", "Edge coordinates"}};
  static const std::vector<cat_entry> fac = {{"M", "id", "I", "1", "P", "Face primary key"},
                                             {"M3", "ring_ptr", "I", "1", "N", "Ring pointer"}};
  static const std::vector<cat_entry> rng = {{"M", "id", "I", "1", "P", "Ring primary key"},
                                             {"M3", "face_id", "I", "1", "N", "Face id"},
                                             {"M3", "start_edge", "I", "1", "N", "First edge in the ring"}};
  static const std::vector<cat_entry> txt = {{"M", "id", "I", "1", "P", "Text primary key"},
                                             {"M", "string", "T", "*", "N", "The text string"},
                                             {"M", "shape_line", "C", "*", "N", "The shape line"}};
  static const std::vector<cat_entry> mbr = {{"M", "id", "I", "1", "P", "Row ID"},
                                             {"M", "xmin", "F", "1", "N", "Minimum x coordinate"},
                                             {"M", "ymin", "F", "1", "N", " Minimum y coordinate"},
                                             {"M", "xmax", "F", "1", "N", " Maximum x coordinate"},
                                             {"M", "ymax", "F", "1", "N", " Maximum y coordinate"}};
  static const std::vector<cat_entry> none;
  switch (cls) {
    case kPrimEnd: return end;
    case kPrimCnd: return cnd;
    case kPrimEdg: return edg;
    case kPrimFac: return fac;
    case kPrimRng: return rng;
    case kPrimTxt: return txt;
    case kPrimFbr:
    case kPrimEbr: return mbr;
    default: return none;
  }
}

// Columns beyond the standard ones, used only when build_defstr is called with extras. Their
// marker is O throughout, so an IGNORE statement can drop them at any level. Classes without
// extras get an empty list.
const std::vector<cat_entry>& extra_columns(int cls) {
  static const std::vector<cat_entry> end = {{"O", "matrix", "R", "4", "N", "VOK Label Matrix"},
                                             {"O", "cover-id", "I", "1", "N", "VOK coverage-id"}};
  static const std::vector<cat_entry> cnd = {{"O", "cover-id", "I", "1", "N", "VOK coverage-id"}};
  static const std::vector<cat_entry> edg = {{"O", "cover-id", "I", "1", "N", "VOK coverage-id"},
                                             {"O", "length", "R", "1", "N", "VOK length"}};
  static const std::vector<cat_entry> fac = {{"O", "area", "R", "1", "N", "Area of the face"},
                                             {"O", "perimeter", "R", "1", "N", "Perimeter of the face"},
                                             {"O", "cover-id", "I", "1", "N", "VOK coverage-id"}};
  static const std::vector<cat_entry> txt = {{"O", "subclass", "T", "16", "N", "VOK text subclass", "subclass.tti"},
                                             {"O", "level", "I", "1", "N", "Annotation level"},
                                             {"O", "textgap", "F", "1", "N", "Annotation character Gap Ratio"},
                                             {"O", "symbol", "I", "1", "N", "Annotation symbol Number"},
                                             {"O", "skip_ptr", "S", "*", "N", "Annotation skip pointers"},
                                             {"O", "pos_per_word", "S", "20", "N", "Annotation position per word"},
                                             {"O", "height", "R", "1", "N", "Annotation character height"},
                                             {"O", "offset", "C", "1", "N", "Annotation offset"},
                                             {"O", "arrow", "C", "*", "N", "Number of points defining arrow"}};
  static const std::vector<cat_entry> none;
  switch (cls) {
    case kPrimEnd: return end;
    case kPrimCnd: return cnd;
    case kPrimEdg: return edg;
    case kPrimFac: return fac;
    case kPrimTxt: return txt;
    default: return none;
  }
}

// A null table marks an illegal class, which build_defstr tests for. A null key marks a class that
// no feature table refers to by default, such as the ring table.
struct class_info {
  const char* table;
  const char* description;
  const char* key;  // default feature key column, or null
  const char* key_description;
};
class_info info(int cls) {
  switch (cls) {
    case kPrimEnd: return {"end", "Entity Node Primitive Table", "epoint.pft_id", "Point feature table id"};
    case kPrimEdg: return {"edg", "Edge Primitive Table", "line.lft_id", "Line feature table id"};
    case kPrimFac: return {"fac", "Face Primitive Table", "area.aft_id", "Area feature table id"};
    case kPrimCnd: return {"cnd", "Connected Node Primitive Table", "cpoint.pft_id", "Point feature table id"};
    case kPrimTxt: return {"txt", "Text Primitive Table", "text.tft_id", "Text feature table id"};
    case kPrimRng: return {"rng", "Ring Table", nullptr, nullptr};
    case kPrimFbr: return {"fbr", "Face Bounding Rectangle Table", nullptr, nullptr};
    case kPrimEbr: return {"ebr", "Edge Bounding Rectangle Table", nullptr, nullptr};
    default: return {nullptr, nullptr, nullptr, nullptr};
  }
}

// Feature class code of a primitive class.
int feature_code(int cls) {
  // These codes are compared with the type of the control file's feature class blocks, so they
  // have to stay in step with it.
  switch (cls) {
    case kPrimEnd: return 1;
    case kPrimEdg: return 2;
    case kPrimFac: return 3;
    case kPrimCnd: return 4;
    case kPrimTxt: return 6;
    default: return -1;
  }
}

// No CCF, or not every valid block of the code is an IGNORE block.
bool not_all_ignored(const ConvCtrl* cc, int code) {
  // Two valid blocks of which one is IGNORE give true; a single valid IGNORE block gives false.
  if (!cc) return true;
  int count = 0;
  const auto blocks = get_feacls(0, code, "", cc, count);
  bool any_valid = false;
  for (const ccf_feature_class* b : blocks) {
    if (!b->valid) continue;
    any_valid = true;
    if (!b->ignore) return true;
  }
  // A code without a valid block counts as not ignored, so a control file that says nothing about
  // a class leaves it in the export.
  return !any_valid;
}

// The letters are VPF's coordinate types: C and Z are single precision in two and three
// dimensions, B and Y the same in double. The first valid TIN statement with an argument decides
// on the third dimension, and any argument other than IGNORE asks for it. A double precision
// coverage without such a statement gives B.
std::string coordinate_type(std::string_view coverage, const ConvCtrl* cc) {
  const bool dbl = vm::ctypeC(std::string(coverage).c_str()) == 2;
  bool tin = false;
  if (cc)
    for (const ccf_statement& s : cc->export_statements)
      if (s.code == kTin && s.valid && !s.args.empty()) {
        tin = !xp::iequal(s.args[0], "IGNORE");
        break;
      }
  return dbl ? (tin ? "Y" : "B") : (tin ? "Z" : "C");
}

}  // namespace

// capacity is the caller's own count and includes one place for a terminator. Adding 20 characters
// to 90 with a capacity of 100 needs 111, so it grows to 161, which leaves 50 to spare for the
// next pieces.
void add_to_defstr(std::string& text, std::size_t& capacity, std::string_view piece) {
  if (text.size() + piece.size() + 1 > capacity) {
    capacity = text.size() + piece.size() + 51;
    text.reserve(capacity);
  }
  text += piece;
}

// Collects the foreign keys from the blocks of this class. A block with a table name gives a key
// named after it, so table ROADS gives roads_id; a block without one gives the default key. Text
// primitives get keys from schema statements only.
std::string feature_key_columns(const ConvCtrl* cc, int cls, const ccf_primitive_class* block, int level,
                                std::string_view tile, const prim_column* key, std::string_view table) {
  std::string out;
  // Set once a block has settled the default key, either by refusing it with IGNORE or by standing
  // for the feature table itself; the default at the end is then left out.
  bool suppressed = false;
  if (cc)
    for (const ccf_feature_class& b : cc->export_classes) {
      if (!b.valid || b.type != feature_code(cls)) continue;
      // A block reading a table of its own keys the primitive only by its
      // schema statements; the class's default feature table is still
      // written (from the coverage's attribute table) and needs its key.
      if (b.ignore || !b.source_table) suppressed = true;
      if (b.ignore) continue;
      if (b.source_table) {
        // A schema statement counts if it ties a column of this primitive table to the feature
        // table's ID. With the arguments edg, road_fk, any third one and id, the edge table gets a
        // column road_fk. A statement on the primitive's own ID is passed over, as that column is
        // already there. The size test has to come before args[3] is read.
        for (const ccf_statement& s : b.statements)
          if (s.code == kSchema && s.valid && s.args.size() > 3 && xp::iequal(s.args[0], table) &&
              !xp::iequal(s.args[1], "ID") && xp::iequal(s.args[3], "ID"))
            out +=
                primitive_column_def(block, level, tile, {"OF", s.args[1], "I", "1", "N", "Feature table foreign key"});
      } else if (cls != kPrimTxt) {
        if (b.table && !b.table->empty())
          out += primitive_column_def(block, level, tile,
                                      {"OF", xp::lower(*b.table) + "_id", "I", "1", "N", "Feature table foreign key"});
        else if (key) out += primitive_column_def(block, level, tile, *key);
      }
    }
  if (!suppressed && cls != kPrimTxt && key) out += primitive_column_def(block, level, tile, *key);
  return out;
}

// A coverage that cannot be opened gives the same empty list as one without subclasses. Names are
// kept as read, so primitive_needed trims them before it compares.
std::vector<std::string> coverage_subclasses(std::string_view coverage, int code) {
  std::vector<std::string> names;
  const int ch = vm::copenC(std::string(coverage).c_str(), code);
  if (ch <= 0) return names;
  char sub[64];
  int attr = 0;
  while (vm::centryC(ch, sub, &attr) == code) names.emplace_back(sub);
  vm::ccloseC(ch);
  return names;
}

std::vector<std::string> annotation_subclasses(std::string_view coverage) {
  std::vector<std::string> names = coverage_subclasses(coverage, 6);
  // Annotation without a subclass is listed first, under an empty name.
  if (vm::annexiC(std::string(coverage).c_str(), "")) names.insert(names.begin(), "");
  return names;
}

// Answers 1 or 0 for one class. Ring and bounding rectangle tables give 0 here, so a caller cannot
// use this to ask for them.
int primitive_needed(int cls, const ConvCtrl* cc, std::string_view coverage, std::string_view subclass, int level) {
  const std::string cov(coverage);
  switch (cls) {
    case kPrimEnd:
      // Labels become entity nodes only in a coverage without polygons.
      return export_class_asked_for(cc, 1, "") && vm::labexiC(cov.c_str()) && !vm::palexiC(cov.c_str()) ? 1 : 0;
    case kPrimFac: {
      // Faces exist only at level 3. There they are wanted unless each valid area block is IGNORE,
      // and even then if a subclass of code 11 is asked for.
      if (level != 3 || !vm::palexiC(cov.c_str())) return 0;
      if (!cc || cc->export_classes.empty() || not_all_ignored(cc, 3)) return 1;
      for (const std::string& s : coverage_subclasses(cov, 11))
        if (export_class_asked_for(cc, 11, xp::rtrim(s))) return 1;
      return 0;
    }
    case kPrimEdg:
    case kPrimCnd: {
      // Level 0 has no connected nodes, whatever the control file asks for.
      if (cls == kPrimCnd && level == 0) return 0;
      if (!vm::arcexiC(cov.c_str())) return 0;
      const int ch = vm::arcopnC(cov.c_str(), 1, 1);
      if (ch <= 0) return 0;
      const int records = vm::arcrecC(ch);
      vm::arcclsC(ch);
      if (records < 1) return 1;
      if (not_all_ignored(cc, cls == kPrimEdg ? 2 : 4)) return 1;
      for (int code : {8, 7})
        for (const std::string& s : coverage_subclasses(cov, code))
          if (export_class_asked_for(cc, code, xp::rtrim(s))) return 1;
      // Faces are bounded by edges, so edges and connected nodes are still needed when their own
      // features are ignored but the faces are exported. The recursion goes one step deep, since
      // the face case does not call back.
      return primitive_needed(kPrimFac, cc, coverage, "", level);
    }
    case kPrimTxt: return export_class_asked_for(cc, 6, subclass) ? 1 : 0;
    default: return 0;
  }
}

// A mandatory column may be dropped only below the level that needs it: right_face, marked M3, can
// go at level 2 but not at level 3, and start_node, marked M1, can go at level 0 but not at level
// 1. MT binds only in a tiled export. An unknown marker is reported and the column kept.
int column_can_be_ignored(int level, std::string_view tile, std::string_view marker) {
  if (marker == "O" || marker == "OF") return 1;
  if (marker == "M") return 0;
  if (marker == "M0") return level < 0;
  if (marker == "M1") return level <= 0;
  if (marker == "M2") return level < 2;
  if (marker == "M3") return level < 3;
  if (marker == "MT") return tile.empty();
  xp::inform("expprim:column_can_be_ignored: Illegal column level %1%", marker);
  return 0;
}

// Returns the text of one column, or an empty string for a column left out, which callers can
// append without a test. c is a copy, so changes made here do not reach the caller's column.
std::string primitive_column_def(const ccf_primitive_class* block, int level, std::string_view tile, prim_column c) {
  if (block) {
    // IGNORE is looked at before ITEMBECOMES, so a column that is dropped is never altered. One
    // that has to stay is reported and goes on to the second loop.
    for (const ccf_statement& s : block->statements) {
      if (s.code != kIgnore || !s.valid) continue;
      for (const std::string& a : s.args)
        if (xp::iequal(a, c.name)) {
          if (column_can_be_ignored(level, tile, c.marker)) return {};
          xp::inform("Primitive column %1% can not be ignored", c.name);
        }
    }
    for (const ccf_statement& s : block->statements) {
      if (s.code != kItemBecomes || !s.valid || s.args.empty() || !xp::iequal(s.args[0], c.name)) continue;
      if (s.args.size() > 1 && s.args[1] != "#" && !xp::iequal(s.args[1], c.name)) {
        xp::inform("Can't ITEMBECOMES primitive column %1% into %2%", s.args[0], s.args[1]);
        return {};
      }
      // Arguments 2 to 8 map to these seven fields in the order they are written out, and # keeps
      // the present value. The arguments length, #, F turn the length column into
      // "length=F,1,N,VOK length,-,-,-,:". The limit of 9 keeps the index inside the array.
      std::string* fields[] = {&c.type, &c.count, &c.key, &c.description, &c.vdt, &c.tidx, &c.narrative};
      for (std::size_t i = 2; i < s.args.size() && i < 9; ++i) {
        if (s.args[i] == "#") continue;
        if (xp::iequal(c.name, "id") && i == 2) {
          vm::informC("ERROR: Can not alter the primitive ID column type.");
          continue;
        }
        if (xp::iequal(c.name, "id") && i == 3) {
          vm::informC("ERROR: Can not alter the primitive ID column count.");
          continue;
        }
        // The value description table, thematic index and narrative table
        // are files beside the primitive table: plain VPF names only.
        if (i >= 6 && s.args[i] != "-" && vpf::vpfillegal_name(s.args[i], vpf::VPF_FILE_NAME) != 0) {
          // Only this argument is passed over: the field keeps its earlier value and the remaining
          // arguments still apply.
          xp::inform("Primitive column %1%: illegal VPF table name <%2%> ignored.", c.name, s.args[i]);
          continue;
        }
        *fields[i - 2] = s.args[i];
      }
      // The first matching ITEMBECOMES statement wins; later ones for the same column are not
      // read.
      break;
    }
  }
  std::string out = c.name;
  out += '=';
  // Each field is followed by a comma, the last one too, and the colon closes the column.
  for (const std::string* f : {&c.type, &c.count, &c.key, &c.description, &c.vdt, &c.tidx, &c.narrative}) {
    out += *f;
    out += ',';
  }
  out += ':';
  return out;
}

std::string primitive_header_start(std::string_view table, std::string_view description, const ConvCtrl* cc) {
  return xp::header_start(table, description, cc, 0);
}

// An illegal class gives an empty string. Otherwise the text runs in the order header, standard
// columns, extras, foreign keys, closing semicolon.
std::string build_defstr(int cls, const ConvCtrl* cc, int extras, std::string_view coverage, int level,
                         std::string_view tile, bool single_bounds) {
  const class_info ci = info(cls);
  if (!ci.table) {
    vm::informC("expprim:build_defstr: Illegal primitive class");
    return {};
  }
  std::string out = primitive_header_start(ci.table, ci.description, cc);
  const ccf_primitive_class* block = nullptr;
  if (cc)
    for (const ccf_primitive_class& p : cc->primitive_classes)
      if (p.type == cls) {
        block = &p;
        break;
      }
  const std::string ctype = coordinate_type(coverage, cc);
  const bool dbl = ctype == "B" || ctype == "Y";
  auto add = [&](const cat_entry& e) {
    // The two dashes stand for no value description table and no narrative table.
    prim_column c{e.marker, e.name, e.type, e.count, e.key, e.description, "-", e.tidx, "-"};
    const std::string name = c.name;
    // Set before primitive_column_def runs, so an ITEMBECOMES statement still has the last word on
    // the type. A two-dimensional double coverage turns the edge column into
    // "coordinates=B,*,N,Edge coordinates,-,-,-,:".
    if (name == "coordinate" || name == "coordinates" || name == "shape_line") c.type = ctype;
    // Bounds follow the coverage's precision unless single_bounds holds them at F. id is left out
    // because it is an integer.
    if ((cls == kPrimFbr || cls == kPrimEbr) && name != "id" && dbl && !single_bounds) c.type.assign(1, 'R');
    out += primitive_column_def(block, level, tile, c);
  };
  for (const cat_entry& e : standard_columns(cls)) add(e);
  if (extras)
    for (const cat_entry& e : extra_columns(cls)) add(e);
  if (cls == kPrimEnd || cls == kPrimEdg || cls == kPrimFac || cls == kPrimCnd || cls == kPrimTxt) {
    const prim_column key{"OF", ci.key ? ci.key : "", "I", "1", "N", ci.key_description ? ci.key_description : ""};
    out += feature_key_columns(cc, cls, block, level, tile, ci.key ? &key : nullptr, ci.table);
  }
  out += ";";
  return out;
}

}  // namespace plx
