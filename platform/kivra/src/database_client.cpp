// The spatial client on a real database: a SpatiaLite file or a PostGIS
// server, chosen by the server word of the connection.
//
// Layers are the tables registered as geometry columns; our table
// "kivra_layers" gives each its layer number, grid sizes, entity mask and
// configuration keyword, and "kivra_meta" keeps the dataset's coordinate
// unit factor. Feature numbers are the tables' primary keys; attributes
// their other columns. Names of tables and columns are always quoted
// identifiers and values always bound parameters; the only text that is
// placed into a statement as it comes is a caller's condition (the layer's
// query), and the engines accept exactly one statement.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "db.hpp"
#include "kivra/kivra.hpp"
#include "wkb.hpp"

namespace kivra {

namespace {

using sql::as_int;
using sql::as_real;
using sql::as_text;
using sql::quote_ident;
using sql::Row;
using sql::Value;

// Stored in Feature::spare by kivra_shape_buffer and looked for by condition() and bounds(). It
// tells them that range[0] holds a distance in client units. Without the mark, range[0] is
// ignored.
constexpr std::int16_t kBufferedMark = 0x4B42;  // a shape that carries a search distance
// The marker grid() gives for a coordinate that does not fit. It is the lowest 32-bit value, so
// real coordinates start one above it; kivra_shape_verify refuses a shape that holds it.
constexpr std::int32_t kOutOfRange = std::numeric_limits<std::int32_t>::min();

// Compares without regard to letter case. Both engines' catalogues and the callers may spell one
// table or column differently, so names are matched with this and then written in the database's
// own spelling.
bool iequal(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which bytes of
// non-ASCII names can be.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An attribute column as the catalogue describes it, already translated to a ColumnType and a byte
// width by column_type().
struct TableColumn {
  std::string name;
  std::int16_t type = 0, width = 0;
};

// A registered geometry table. "desc" is what callers see; the other fields are what the
// statements are built from. The name in desc is cut to 63 characters, so statements must use
// "table", which is whole.
struct Layer {
  LayerDesc desc;
  std::string table, geom, pk, kind;  // kind: POINT, LINESTRING, ..., GEOMETRY
  int srid = 0;
  // "index" says whether box_test() may go through SpatiaLite's index table. "attributes" is false
  // for a layer just made by kivra_layer_finish, and listed_columns() then answers
  // kNoAttributeTable until columns are added.
  bool index = false, attributes = true;
  std::vector<TableColumn> columns;  // read once per catalogue
  // Tells a table with no attribute columns (read, and empty) from one not looked at yet.
  // catalogue() builds new Layer values, which sets it back to false.
  bool columns_read = false;
};

// The entity mask that a geometry type admits.
int mask_of(const std::string& kind) {
  if (kind.find("POINT") != std::string::npos) return 0x01;
  if (kind.find("LINE") != std::string::npos) return 0x0E;
  if (kind.find("POLYGON") != std::string::npos) return 0x30;
  // GEOMETRY and GEOMETRYCOLLECTION name no single shape, so points, lines and areas are all
  // admitted.
  return 0x3F;
}

// Turns SpatiaLite's numeric geometry type into the name that PostGIS gives as text, so that the
// rest of the code deals with names alone.
std::string kind_of_code(int code) {
  static const char* names[] = {"GEOMETRY",   "POINT",           "LINESTRING",   "POLYGON",
                                "MULTIPOINT", "MULTILINESTRING", "MULTIPOLYGON", "GEOMETRYCOLLECTION"};
  // The thousands tell the coordinate dimensions (Z, M) and are dropped: 1003, a polygon with Z,
  // becomes 3 and so POLYGON. What is left outside 0 to 7 counts as GEOMETRY.
  code %= 1000;
  return code >= 0 && code <= 7 ? names[code] : "GEOMETRY";
}

// A declared column type as the client's type and width.
void column_type(const std::string& declared, int length, TableColumn& c) {
  // The tests look for parts of the name and the first that fits wins, so their order is part of
  // the result: "smallint" and "int2" must be tried before the plain "int" that they contain.
  const std::string t = lower(declared);
  int width = length;
  // A length written in the type wins over the one passed in. SpatiaLite hands over 0 and has it
  // in the text, as in "VARCHAR(40)"; PostGIS gives a bare "varchar" and the length apart.
  if (const auto at = t.find('('); at != std::string::npos) width = std::atoi(t.c_str() + at + 1);
  const auto has = [&](const char* w) { return t.find(w) != std::string::npos; };
  if (has("char") || has("text") || has("clob") || has("string")) {
    c.type = ColumnType::string;
    // A text without a length gets 254; longer ones are held to 4000. So "TEXT" gives 254,
    // "VARCHAR(40)" 40 and "VARCHAR(9000)" 4000.
    c.width = static_cast<std::int16_t>(std::clamp(width > 0 ? width : 254, 1, 4000));
  } else if (has("blob") || has("bytea") || has("raw") || has("image") || has("byte")) {
    c.type = ColumnType::blob, c.width = 16;
  } else if (has("date") || has("time")) {
    // Twelve bytes are three 32-bit integers, year, month and day, as value_of() and put_value()
    // lay them out. Timestamps land here too, through "time", and lose their time of day.
    c.type = ColumnType::date, c.width = 12;
  } else if (has("smallint") || has("int2")) {
    c.type = ColumnType::small_integer, c.width = 2;
  } else if (has("int") || has("bool") || has("serial")) {
    c.type = ColumnType::integer, c.width = 4;
  } else if (t == "float" || t == "real" || has("float4") || has("smallfloat")) {
    // "float" and "real" must be the whole name, because "float8" is a double and has to fall
    // through to the last branch.
    c.type = ColumnType::single, c.width = 4;
  } else {
    c.type = ColumnType::double_precision, c.width = 8;  // double precision, numeric and the rest
  }
}

// A type name of the column definitions (any of the dialects' names) as
// the engine's type; empty when unknown.
std::string engine_type(const std::string& name, bool postgis) {
  // The text is lowered and cut at the bracket before it is compared, so "VARCHAR2(40)" is looked
  // up as "varchar2" with width 40.
  std::string t = lower(name);
  int width = 0;
  if (const auto at = t.find('('); at != std::string::npos) {
    width = std::atoi(t.c_str() + at + 1);
    t = t.substr(0, at);
  }
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // These comparisons take the whole name. kivra_layer_create depends on that: it tries ever
  // shorter endings of a definition until one is exactly a type name.
  if (t == "smallint") return "SMALLINT";
  if (t == "integer" || t == "int") return "INTEGER";
  // SpatiaLite keeps the declared word, and column_type() reads "FLOAT" back as single precision.
  // In PostGIS a bare FLOAT would be a double, hence REAL.
  if (t == "float" || t == "real" || t == "smallfloat") return postgis ? "REAL" : "FLOAT";
  if (t == "double precision" || t == "double") return "DOUBLE PRECISION";
  // A character type without a usable width becomes TEXT; a width above 65535 is cut to that.
  if (t == "varchar2" || t == "varchar" || t == "long varchar" || t == "char")
    return width > 0 ? "VARCHAR(" + std::to_string(std::min(width, 65535)) + ")" : std::string("TEXT");
  if (t == "long raw" || t == "image" || t == "byte" || t == "blob") return postgis ? "BYTEA" : "BLOB";
  if (t == "date") return "DATE";
  // The empty string means "no such type"; the caller relies on it to go on searching.
  return {};
}

// The client while a database is open. Most routines use db_ without a test, so they may be
// reached only when connected() is true; DatabaseClient sees to that. Layers are held in memory by
// catalogue(), spatial conditions are collected by the kivra_layer_set_ routines and spent by the
// next query, and tx_ records which transaction is open.
class Connection : public Client {
 public:
  bool connected() const { return db_ != nullptr; }
  int kivra_connect(const std::string& server, const std::string& instance, const std::string& user,
                    const std::string& password) override {
    // A second connect first ends the one before it, its transaction included, even when the new
    // server word turns out to be unknown.
    kivra_disconnect();
    sql::Failure why;
    if (iequal(server, "spatialite")) {
      db_ = sql::open_spatialite(instance, why);
      // A file that cannot be opened is a missing dataset here, whatever the cause; the cause
      // itself stays in failure_ for kivra_error_message.
      if (!db_) return refuse(kNoDataset, why);
    } else if (iequal(server, "postgis")) {
      db_ = sql::open_postgis(instance, user, password, why);
      if (!db_) return refuse(why.auth ? kLoginRefused : kNoConnection, why);
    } else {
      // The base class gives the refusal for an unknown server word, so the status is defined in
      // one place.
      return Client::kivra_connect(server, instance, user, password);
    }
    // Without its layers a connection is of no use, so a failure here closes it again. The reason
    // is copied out first, because it belongs to the object that db_.reset() destroys.
    if (!catalogue()) {
      why = db_->failure();
      db_.reset();
      return refuse(kDbError, why);
    }
    return 0;
  }
  // Ends everything that hangs on the connection, in order: the cursor, which was made by db_,
  // then the open transaction, then db_ itself. A call without a connection does nothing.
  void kivra_disconnect() override {
    if (!db_) return;
    cursor_.reset();
    // Leaving in the middle of a load discards it, while single updates and deletions, for which
    // the caller may not have asked a commit, are kept.
    if (tx_ == Tx::Load) db_->run("ROLLBACK");  // a load that did not end
    else if (tx_ == Tx::Implicit) db_->run("COMMIT");
    tx_ = Tx::None;
    db_.reset();
    layers_.clear();
    // The lists belong to the caller. Dropping the pointers keeps a later connection from writing
    // into a list that may be gone by then.
    insert_bind_ = query_bind_ = nullptr;
  }
  int kivra_server_version(ServerVersion& v) override {
    // The protocol of this client (buffered loads); the database system
    // named with its own version.
    v = ServerVersion{};
    v.major = 4;
    int a = 0, b = 0, c = 0;
    std::string dbms;
    // The three numbers have to be received but are not passed on; only the text naming the system
    // reaches the caller, cut to the 67 characters that fit.
    db_->version(a, b, c, dbms);
    std::snprintf(v.dbms, sizeof v.dbms, "%s", dbms.c_str());
    return 0;
  }
  int kivra_dataset_describe(DatasetDesc& d) override {
    d = DatasetDesc{};
    std::snprintf(d.name, sizeof d.name, "%s", db_->dataset().c_str());
    // Client units per dataset unit. With a factor of 1000 a coordinate of 12.345 is 12345 in a
    // Point.
    d.unit_factor = factor_;
    return 0;
  }
  // Needs the test of db_ because DatabaseClient calls it directly, connected or not.
  int kivra_dbms_error() override { return db_ ? failure_.number : 0; }
  std::string kivra_error_message() override { return failure_.text; }
  // Zero can be right without looking at db_, because DatabaseClient sends the call here only
  // while a connection is open; otherwise the base class answers kOutOfContext.
  int kivra_connect_check() override { return 0; }
  void kivra_error_clear() override { failure_ = {}; }

  int kivra_layer_list(std::vector<LayerDesc>& out) override {
    out.clear();
    // The map is ordered by layer number, so the list comes in rising numbers.
    for (const auto& [n, l] : layers_) out.push_back(l.desc);
    return 0;
  }
  int kivra_layer_by_number(int n, LayerDesc& d) override {
    const Layer* l = layer(n);
    if (!l) return kNoLayer;
    d = l->desc;
    return 0;
  }
  int kivra_layer_by_name(const std::string& name, LayerDesc& d) override {
    const Layer* found = nullptr;
    // The exact spelling is tried over all layers before letter case is ignored. In PostGIS
    // "Roads" and "roads" can be two tables, and each is then found by its own name.
    for (const auto& [n, l] : layers_)
      if (name == l.desc.name) found = &l;
    if (!found)
      for (const auto& [n, l] : layers_)
        if (iequal(name, l.desc.name)) found = &l;
    if (!found) return kNoLayer;
    d = found->desc;
    return 0;
  }

  // Makes the table of a new layer with a key and a geometry column of any kind, registers it and
  // reads the catalogue again. The arguments are checked before a transaction begins, so these
  // refusals leave the database as it was.
  int kivra_layer_finish(const LayerDesc& d, int, int) override {
    // The name is a fixed array that a caller may have filled to the last byte; strnlen stops at
    // its end when there is no closing zero.
    const std::string name(d.name, strnlen(d.name, sizeof d.name));
    if (name.empty()) return kNoLayerName;
    if (d.grid[0] <= 0) return kBadGridSize;
    // At least one of the low seven bits, one for each entity, must be set, and beyond them only
    // bits 16, 17 and 20 may be. So 0x01 passes, 0 and 0x80 do not. Bit 20 is the one
    // kivra_layer_set_mode switches.
    if ((d.mask & 0x7F) == 0 || (d.mask & ~(0x7F | (1 << 16) | (1 << 17) | (1 << 20)))) return kBadEntityMask;
    if (d.number < 1) return kBadLayerNumber;
    if (layers_.count(d.number)) return kLayerExists;
    for (const auto& [n, l] : layers_)
      if (iequal(l.table, name)) return kLayerExists;
    // The loop above knows only layers. This also finds plain tables without geometry, which would
    // make CREATE TABLE fail.
    if (exists_table(name)) return kLayerExists;
    if (!begin_own()) return failed();
    const std::string t = quote_ident(name);
    bool ok = false;
    if (db_->postgis()) {
      ok = db_->run("CREATE TABLE " + t + " (\"fid\" SERIAL PRIMARY KEY, \"geom\" geometry(Geometry, 0))") &&
           db_->run("CREATE INDEX ON " + t + " USING GIST (\"geom\")");
    } else {
      // SpatiaLite adds geometry and index by functions that report success as a result of 1, not
      // by failing the statement, hence check_one() instead of run().
      ok = db_->run("CREATE TABLE " + t + " (\"fid\" INTEGER PRIMARY KEY AUTOINCREMENT)") &&
           check_one("SELECT AddGeometryColumn(?, 'geom', 0, 'GEOMETRY', 'XY')", {name}) &&
           check_one("SELECT CreateSpatialIndex(?, 'geom')", {name});
    }
    // The 0 says "no attributes yet". The factor is stored in the same transaction because
    // catalogue() below would otherwise work one out from the empty table: with no coordinates it
    // would take 10000000 in place of the 1000000 in use, and points already converted would mean
    // something else.
    ok = ok && register_layer(d, name, 0) && store_factor();
    if (!ok) {
      // Copied before the ROLLBACK, which is a statement of its own and could replace the error
      // that the caller has to see.
      const sql::Failure f = db_->failure();
      db_->run("ROLLBACK");
      tx_ = Tx::None;
      failure_ = f;
      return kDbError;
    }
    if (!end_own()) return failed();
    return catalogue() ? 0 : failed();
  }
  // Adds attribute columns to a layer. The whole definition text is read before the first ALTER
  // TABLE, so a type that is not known gives kBadParameter with no column added.
  int kivra_layer_create(int number, const std::string& definitions) override {
    const Layer* l = layer(number);
    if (!l) return kNoLayer;
    // "NAME TYPE, NAME TYPE ...": each name quoted, each type one of the
    // known type names.
    std::vector<std::pair<std::string, std::string>> columns;
    std::size_t at = 0;
    while (at < definitions.size()) {
      std::size_t end = definitions.find(", ", at);
      if (end == std::string::npos) end = definitions.size();
      std::string def = definitions.substr(at, end - at);
      // Steps over the comma and blank. After the last definition this lies beyond the end of the
      // text, which ends the loop.
      at = end + 2;
      while (!def.empty() && def.front() == ' ') def.erase(0, 1);
      if (def.empty()) continue;
      // The type is the longest known type name at the end; the name (which
      // may hold blanks) everything before it.
      std::string type;
      std::size_t cut = std::string::npos;
      // Starts at the first blank and moves right, so the longest ending is tried first. "HEIGHT
      // DOUBLE PRECISION" matches "DOUBLE PRECISION" at once. For "OWNER NAME VARCHAR(40)" the
      // ending "NAME VARCHAR(40)" is no type, the next one is, and the column is called "OWNER
      // NAME".
      for (std::size_t b = def.find(' '); b != std::string::npos; b = def.find(' ', b + 1)) {
        type = engine_type(def.substr(b + 1), db_->postgis());
        if (!type.empty()) {
          cut = b;
          break;
        }
      }
      if (cut == std::string::npos || cut == 0) return kBadParameter;
      columns.emplace_back(def.substr(0, cut), type);
    }
    if (!begin_own()) return failed();
    bool ok = true;
    // Once one statement has failed, "ok &&" keeps the others from running, so the error of the
    // first is the one reported.
    for (const auto& [name, type] : columns)
      ok = ok && db_->run("ALTER TABLE " + quote_ident(l->table) + " ADD COLUMN " + quote_ident(name) + " " + type);
    // From here on listed_columns() lets callers see the columns of this layer.
    ok = ok && db_->run("UPDATE kivra_layers SET attributes = 1 WHERE number = ?", {std::int64_t{number}});
    return finish_own(ok);
  }
  // Mode 0 empties the layer and keeps it; other modes remove the table and its registration.
  int kivra_layer_delete(int number, int mode) override {
    const Layer* l = layer(number);
    if (!l) return kNoLayer;
    // A copy, so that the name does not depend on the Layer, which catalogue() destroys inside
    // finish_own().
    const std::string table = l->table;
    if (!begin_own()) return failed();
    bool ok = true;
    if (mode == 0) {
      ok = db_->run("DELETE FROM " + quote_ident(table));
    } else {
      if (db_->postgis()) ok = db_->run("DROP TABLE " + quote_ident(table));
      else ok = check_one("SELECT DropTable(NULL, ?)", {table});
      ok = ok && db_->run("DELETE FROM kivra_layers WHERE number = ?", {std::int64_t{number}});
    }
    return finish_own(ok);
  }
  // Switches bit 20 of the mask and leaves the others: a mask of 0x01 becomes 0x100001 and goes
  // back to 0x01. The copy in memory changes only after the database has accepted the new value.
  int kivra_layer_set_mode(int number, int load_only) override {
    Layer* l = layer(number);
    if (!l) return kNoLayer;
    const int mask = load_only ? (l->desc.mask | (1 << 20)) : (l->desc.mask & ~(1 << 20));
    if (!db_->run("UPDATE kivra_layers SET mask = ? WHERE number = ?", {std::int64_t{mask}, std::int64_t{number}}))
      return failed();
    l->desc.mask = mask;
    return 0;
  }
  int kivra_layer_columns(int number, ColumnList& list) override { return listed_columns(number, list, nullptr); }
  int kivra_stream_query_ids(int number, ColumnList& list, const std::vector<std::string>& names) override {
    return listed_columns(number, list, &names);
  }
  // Keeps the caller's pointer, not a copy. The list has to outlive its use: mode 1 is read by
  // insertions and updates, any other mode is filled by each fetch. Null ends the binding.
  int kivra_columns_bind(int, ColumnList* list, int mode) override {
    (mode == 1 ? insert_bind_ : query_bind_) = list;
    return 0;
  }

  int kivra_shape_create(Feature& f) override {
    f = Feature{};
    // The shape accessors of Client (kivra_shape_get and its like) refuse a Feature without this
    // mark.
    f.created = true;
    return 0;
  }
  void kivra_shape_free(Feature& f) override { f = Feature{}; }
  int kivra_shape_copy(Feature& to, const Feature& from) override {
    to = from;
    return 0;
  }
  // Converts dataset units to client units. It has no status to give, so a coordinate that does
  // not fit is stored as kOutOfRange and comes to light in kivra_shape_verify.
  void kivra_point_put(Point& p, double x, double y) override {
    p.x = grid(x);
    p.y = grid(y);
  }
  void kivra_point_get(const Point& p, double& x, double& y) override {
    // The way back from grid(), by a floating division: with a factor of 1000, 12345 gives 12.345
    // and not 12.
    x = p.x / static_cast<double>(factor_);
    y = p.y / static_cast<double>(factor_);
  }
  // Tests the first "count" points. The count is the caller's word and is checked against the
  // points really there: a negative one counts as 0, and 0 or more than there are is kInvalid.
  int kivra_shape_verify(Feature& f) override {
    const auto n = static_cast<std::size_t>(std::max(f.count, 0));
    if (n == 0 || n > f.points.size()) return kInvalid;
    for (std::size_t i = 0; i < n; ++i)
      if (f.points[i].x == kOutOfRange || f.points[i].y == kOutOfRange) return kInvalid;
    switch (f.entity) {
      case 1:
      case 7: return 0;
      case 2:
      case 3:
      // A line needs two points; a single one would be a geometry that the engines refuse.
      case 4: return n >= 2 ? 0 : kInvalid;
      case 5:
      case 6: {
        std::vector<std::vector<Point>> rings;
        const std::vector<Point> pts(f.points.begin(), f.points.begin() + static_cast<long>(n));
        // For areas the points of all rings stand in one list, and the shape is valid when it can
        // be cut into rings. The rings themselves are not kept.
        return wkb::split_rings(pts, rings) ? 0 : kInvalid;
      }
      default: return kBadEntity;
    }
  }
  int kivra_feature_insert(Feature& f) override { return insert(f, nullptr); }
  int kivra_feature_insert_attrs(Feature& f) override { return insert(f, insert_bind_); }
  // Writes the bound attribute columns of one row; the geometry stays as it is. Bound columns that
  // the table does not have are passed over, and when none is left the answer is kNoColumn.
  int kivra_feature_update(int number, int feature, int) override {
    const Layer* l = layer(number);
    if (!l) return kNoLayer;
    if (!insert_bind_ || insert_bind_->columns.empty()) return kNoColumn;
    std::vector<TableColumn> cols;
    if (!table_columns(*l, cols)) return failed();
    std::string set;
    std::vector<Value> values;
    for (const Column& c : insert_bind_->columns)
      for (const TableColumn& t : cols)
        if (iequal(t.name, c.name)) {
          // The name and its value are added together, so the marks in the text and the list of
          // values stay in the same order.
          set += (set.empty() ? "" : ", ") + quote_ident(t.name) + " = ?";
          values.push_back(value_of(c));
        }
    if (set.empty()) return kNoColumn;
    // The feature number goes last because its mark is in the WHERE clause, after those of the SET
    // list.
    values.emplace_back(std::int64_t{feature});
    if (!implicit()) return failed();
    if (!db_->run("UPDATE " + quote_ident(l->table) + " SET " + set + " WHERE " + quote_ident(l->pk) + " = ?", values))
      return failed();
    return 0;
  }
  int kivra_feature_delete(int number, int feature) override {
    const Layer* l = layer(number);
    if (!l) return kNoLayer;
    if (!implicit()) return failed();
    if (!db_->run("DELETE FROM " + quote_ident(l->table) + " WHERE " + quote_ident(l->pk) + " = ?",
                  {std::int64_t{feature}}))
      return failed();
    return 0;
  }

  // A load runs in one transaction: begun by asking for a buffer (or the
  // direct mode), ended by the end of the load (or a flush).
  int kivra_stream_set_buffer(int, int, int) override { return begin_load(); }
  // Begins a load just as kivra_stream_set_buffer does. When one is under way already, it goes on.
  int kivra_stream_done() override { return begin_load(); }
  int kivra_stream_flush() override { return end_load(); }
  int kivra_load_end() override { return end_load(); }
  void kivra_commit() override {
    // Only the implicit transaction ends here. A load stays open, as it must succeed or fail as a
    // whole.
    if (db_ && tx_ == Tx::Implicit) {
      db_->run("COMMIT");
      tx_ = Tx::None;
    }
  }

  // Lets the database work out the box of a layer, or of the features matching a condition. The
  // condition counts only when "whole" is 0. The two extra results are set to 0.
  int kivra_layer_envelope(int number, int whole, Box& b, std::int32_t& w1, std::int32_t& w2,
                           const std::string& query) override {
    const Layer* l = layer(number);
    if (!l) return kNoLayer;
    const std::string g = quote_ident(l->geom);
    std::string sql = db_->postgis() ? "SELECT ST_XMin(e), ST_YMin(e), ST_XMax(e), ST_YMax(e) FROM (SELECT "
                                       "ST_Extent(" +
                                           g + ")::box2d AS e FROM " + quote_ident(l->table)
                                     : "SELECT Min(MbrMinX(" + g + ")), Min(MbrMinY(" + g + ")), Max(MbrMaxX(" + g +
                                           ")), Max(MbrMaxY(" + g + ")) FROM " + quote_ident(l->table);
    if (!whole && !trim(query).empty()) sql += " WHERE (" + query + ")";
    // Closes the inner SELECT opened above, so the caller's condition has to be placed before it,
    // where it filters the features and not the finished box.
    if (db_->postgis()) sql += ") AS x";
    auto c = db_->query(sql);
    Row r;
    if (!c) return failed();
    b = Box{};
    w1 = w2 = 0;
    // With no features the engines still give one row, of nulls. The box then stays all zero and
    // the status is 0.
    if (c->next(r) && r.size() == 4 && !sql::is_null(r[0])) {
      b.lo = Point{grid(as_real(r[0])), grid(as_real(r[1]))};
      b.hi = Point{grid(as_real(r[2])), grid(as_real(r[3]))};
    }
    return c->ok() ? 0 : failed();
  }
  int kivra_layer_set_envelope(const Box& b) override {
    // A box of no width or height is accepted, so a single point can serve as an envelope.
    if (b.lo.x > b.hi.x || b.lo.y > b.hi.y) return kBadEnvelope;
    // This and the two conditions set below wait for the next query, which uses them up whether it
    // succeeds or not.
    envelope_ = b;
    return 0;
  }
  int kivra_layer_set_spec(const Feature& f) override {
    if (const int r = shape_check(f)) return r;
    // The shape is copied, so the caller may free it at once. The 1 is "truth": features must meet
    // the relation, not fail it. run_select() replaces the method 0.
    spec_ = Condition{f, 0, 1};  // its method comes with the fetch
    return 0;
  }
  // A second condition beside the search shape, with its own method from 0 to 15. A "truth" of 0
  // turns the relation round.
  int kivra_layer_set_kind(const Feature& f, int method, int truth) override {
    if (const int r = shape_check(f)) return r;
    if (method < 0 || method > 15) return kBadSearchMethod;
    filter_ = Condition{f, method, truth};
    return 0;
  }
  // The buffered shape keeps its outline and carries the distance: the
  // query then tests the distance itself, exactly.
  int kivra_shape_buffer(const Feature& f, double distance, Feature& out) override {
    // The distance is in client units and is cut to a whole number when stored: 12.9 is kept as
    // 12.
    if (distance < 0 || distance > std::numeric_limits<std::int32_t>::max()) return kBadEntity;
    if (const int r = shape_check(f)) return r;
    out = f;
    out.spare = kBufferedMark;
    out.range[0] = static_cast<std::int32_t>(distance);
    return 0;
  }
  // Starts a query and gives its first feature; kivra_stream_next gives the others. The layer's
  // number is remembered with the cursor, so the later calls need no arguments.
  int kivra_stream_fetch(int number, int method, Feature& f, const std::string& query, int) override {
    return open_query(number, method, true, query, f, kSearchDone);
  }
  int kivra_stream_next(Feature& f) override { return fetch(f, kSearchDone); }
  // Passes false for "spatial", so only the caller's text selects. Conditions still waiting are
  // dropped by this query without being applied.
  int kivra_log_fetch(int number, Feature& f, const std::string& query) override {
    return open_query(number, 0, false, query, f, kStreamDone);
  }
  int kivra_log_next(Feature& f) override { return fetch(f, kStreamDone); }
  void kivra_query_end() override { end_query(); }
  void kivra_log_end() override { end_query(); }
  // Reads one feature by its number with a cursor of its own, so a query under way is not
  // disturbed. Bound columns are not filled. A row that is there but whose geometry cannot be read
  // is kInvalid, not kNoFeature.
  int kivra_stream_query(int number, int feature, Feature& f) override {
    const Layer* l = layer(number);
    if (!l) return kNoLayer;
    auto c = db_->query("SELECT " + quote_ident(l->pk) + ", ST_AsBinary(" + quote_ident(l->geom) + ") FROM " +
                            quote_ident(l->table) + " WHERE " + quote_ident(l->pk) + " = ?",
                        {std::int64_t{feature}});
    if (!c) return failed();
    Row r;
    if (!c->next(r)) return c->ok() ? kNoFeature : failed();
    return to_feature(number, r, f) ? 0 : kInvalid;
  }
  // Checks the mode and the layer's number and sets no lock in the database.
  int kivra_object_lock(int number, int mode) override {
    if (mode != 1 && mode != 2) return kBadLockMode;
    return layer(number) ? 0 : kNoLayer;
  }
  int kivra_object_lock_area(int number, int mode, const Box& b) override {
    if (b.lo.x > b.hi.x || b.lo.y > b.hi.y) return kBadEnvelope;
    return kivra_object_lock(number, mode);
  }
  int kivra_object_delete(int number) override { return layer(number) ? 0 : kNoLayer; }

  // Logs: named lists of feature numbers of one layer, kept in our table
  // "kivra_logs"; streams are open logs, walks lists read one by one.
  int kivra_stream_create(const std::string& log, int mode, int& stream) override {
    if (!logs_table()) return failed();
    if (mode == 1) {
      if (!db_->run("DELETE FROM kivra_logs WHERE name = ?", {log})) return failed();
    } else {
      const Row r = db_->one("SELECT count(*) FROM kivra_logs WHERE name = ?", {log});
      if (r.empty()) return failed();
      // A log without entries has no row in the table, so its existence cannot be read there.
      // created_logs_ remembers the names opened earlier.
      if (as_int(r[0]) == 0 && !created_logs_.count(log)) return kNoLog;
    }
    created_logs_.insert(log);
    // Numbers start at 1 and only rise, so one that was closed does not come to mean another log.
    stream = ++last_stream_;
    streams_[stream] = log;
    return 0;
  }
  // Gives the number of entries in the log as its result. The error codes are negative, so the two
  // cannot be confused, and an empty log gives 0.
  int kivra_stream_reset(int stream) override {
    auto it = streams_.find(stream);
    if (it == streams_.end()) return kLogNotOpen;
    const Row r = db_->one("SELECT count(*) FROM kivra_logs WHERE name = ?", {it->second});
    return r.empty() ? failed() : static_cast<int>(as_int(r[0]));
  }
  void kivra_stream_free(int stream) override { streams_.erase(stream); }
  int kivra_log_query(int stream, int number, const std::string& query) override {
    return log_numbers(stream, number, 0, false, query);
  }
  int kivra_layer_query(int stream, int number, int method, const std::string& query) override {
    return log_numbers(stream, number, method, true, query);
  }
  // Starts a walk over feature numbers and gives the first. kivra_query_kind does the same with
  // the spatial conditions and the other end status.
  int kivra_log_query_prepare(int number, std::int32_t& feature, const std::string& query) override {
    return start_walk(number, 0, false, query, feature, kStreamDone);
  }
  int kivra_query_kind(int number, int method, std::int32_t& feature, const std::string& query, int) override {
    return start_walk(number, method, true, query, feature, kSearchDone);
  }
  int kivra_query_prepare(int stream, int number, int feature) override {
    auto it = streams_.find(stream);
    if (it == streams_.end()) return kLogNotOpen;
    const Row r = db_->one("SELECT count(*) FROM kivra_logs WHERE name = ?", {it->second});
    if (r.empty()) return failed();
    // Adds one entry at the end. Entries are numbered from 1 without gaps and a log is only ever
    // emptied whole, so the count plus one is free: a log of three gets entry 4.
    if (!db_->run("INSERT INTO kivra_logs (name, seq, layer, fid) VALUES (?, ?, ?, ?)",
                  {it->second, as_int(r[0]) + 1, std::int64_t{number}, std::int64_t{feature}}))
      return failed();
    return 0;
  }
  // This and kivra_stream_describe move the same walk on and differ only in the status at its end.
  // There is one walk for the connection, and starting another replaces it.
  int kivra_log_describe(int, std::int32_t& feature) override { return next_walk(feature, kStreamDone); }
  int kivra_stream_describe(std::int32_t& feature) override { return next_walk(feature, kSearchDone); }
  int kivra_log_open(const std::string& log, std::int32_t& number, std::int32_t& first, int) override {
    walk_.clear();
    walk_at_ = 0;
    // The table may never have been made in this database, and reading a missing table would be an
    // error instead of an empty log.
    if (!logs_table()) return failed();
    auto c = db_->query("SELECT layer, fid FROM kivra_logs WHERE name = ? ORDER BY seq", {log});
    if (!c) return failed();
    for (Row r; c->next(r);) {
      // Overwritten with each row, as a log is of one layer. For a log without entries the
      // caller's number stays as it was.
      number = static_cast<std::int32_t>(as_int(r[0]));
      walk_.push_back(static_cast<std::int32_t>(as_int(r[1])));
    }
    if (!c->ok()) return failed();
    return next_walk(first, kStreamDone);
  }
  // Gives the same content as kivra_log_open but in one piece, and leaves a walk under way alone.
  int kivra_layer_log_get(const std::string& log, std::int32_t& number, std::vector<std::int32_t>& features) override {
    features.clear();
    if (!logs_table()) return failed();
    auto c = db_->query("SELECT layer, fid FROM kivra_logs WHERE name = ? ORDER BY seq", {log});
    if (!c) return failed();
    for (Row r; c->next(r);) {
      number = static_cast<std::int32_t>(as_int(r[0]));
      features.push_back(static_cast<std::int32_t>(as_int(r[1])));
    }
    if (!c->ok()) return failed();
    return features.empty() ? kStreamDone : 0;
  }
  int kivra_log_release(const std::string&) override { return 0; }
  void kivra_log_delete(const std::string& log) override {
    if (!logs_table()) return;
    // The name must leave this set too, or a later kivra_stream_create would still take the log
    // for an existing one.
    created_logs_.erase(log);
    db_->run("DELETE FROM kivra_logs WHERE name = ?", {log});
  }

 private:
  // The transaction now open. Implicit is begun by the first change and stays open until a commit,
  // Own spans a single routine that changes the catalogue, and Load lasts from the start to the
  // end of a load. BEGIN is sent only when no transaction is left open, as they do not nest.
  enum class Tx { None, Implicit, Own, Load };
  // A shape and the relation that features must have to it, or must not have when truth is 0.
  struct Condition {
    Feature shape;
    int method = 0;
    int truth = 1;
  };

  std::unique_ptr<sql::Db> db_;
  // Shared by all conversions between a Point and the database. The value here holds until
  // choose_factor() finds a stored one or works one out.
  std::int32_t factor_ = 1000000;
  std::map<int, Layer> layers_;
  ColumnList* insert_bind_ = nullptr;
  ColumnList* query_bind_ = nullptr;
  std::optional<Box> envelope_;
  std::optional<Condition> spec_, filter_;
  std::unique_ptr<sql::Cursor> cursor_;
  int cursor_layer_ = 0;
  // Filled by select_sql() for the open cursor and read by fetch() for each row.
  std::vector<std::pair<std::size_t, std::size_t>> cursor_columns_;  // bound column, row field
  Tx tx_ = Tx::None;
  sql::Failure failure_;
  std::map<int, std::string> streams_;
  std::set<std::string> created_logs_;
  int last_stream_ = 0;
  // The numbers are read in full when the walk starts, so changes made to the layer while walking
  // do not disturb it.
  std::vector<std::int32_t> walk_;
  std::size_t walk_at_ = 0;

  bool logs_table() {
    return db_->run(
        "CREATE TABLE IF NOT EXISTS kivra_logs (name TEXT NOT NULL, seq INTEGER NOT NULL, layer INTEGER, fid "
        "INTEGER, PRIMARY KEY (name, seq))");
  }
  // Adds the numbers a query selects to an open log and gives how many there were. They are all
  // read before the first INSERT, so the query is finished by then.
  int log_numbers(int stream, int number, int method, bool spatial, const std::string& query) {
    auto it = streams_.find(stream);
    if (it == streams_.end()) return kLogNotOpen;
    std::vector<std::int32_t> fids;
    if (const int r = numbers(number, method, spatial, query, fids)) return r;
    // Begins a transaction only when none is open, so that the numbers go in together or not at
    // all. Inside another transaction the caller of that one decides.
    const bool own = tx_ == Tx::None;
    if (own && !db_->run("BEGIN")) return failed();
    const Row r = db_->one("SELECT count(*) FROM kivra_logs WHERE name = ?", {it->second});
    std::int64_t seq = r.empty() ? 0 : as_int(r[0]);
    for (std::int32_t f : fids)
      if (!db_->run("INSERT INTO kivra_logs (name, seq, layer, fid) VALUES (?, ?, ?, ?)",
                    {it->second, ++seq, std::int64_t{number}, std::int64_t{f}})) {
        // The error is taken before the ROLLBACK, which could replace it.
        const int e = failed();
        if (own) db_->run("ROLLBACK");
        return e;
      }
    if (own && !db_->run("COMMIT")) return failed();
    return static_cast<int>(fids.size());
  }
  int start_walk(int number, int method, bool spatial, const std::string& query, std::int32_t& feature, int end) {
    walk_at_ = 0;
    // Reads straight into walk_, which numbers() clears first, so after a failed query no old
    // numbers are left to walk.
    if (const int r = numbers(number, method, spatial, query, walk_)) return r;
    return next_walk(feature, end);
  }
  int next_walk(std::int32_t& feature, int end) {
    // At the end the feature number is left untouched, and further calls go on giving the end
    // status.
    if (walk_at_ >= walk_.size()) return end;
    feature = walk_[walk_at_++];
    return 0;
  }

  // Keeps the error of a connection that did not come about. There is no db_ to ask at that point,
  // so it is passed in, unlike in failed().
  int refuse(int code, const sql::Failure& why) {
    failure_ = why;
    return code;
  }
  // Takes over the database's last error. It has to be called before another statement runs, as
  // that may bring an error of its own.
  int failed() {
    failure_ = db_ ? db_->failure() : sql::Failure{};
    return kDbError;
  }
  // Used to see whether a condition is blank; the condition itself goes into the statement as it
  // was given.
  static std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
  }
  std::int32_t grid(double v) const {
    const double s = std::round(v * factor_);
    // Written as "not inside" so that a NaN, for which comparisons are false, is refused too. The
    // lower bound is strict because that value is the marker. With a factor of 1000, 12.3456 is
    // rounded to 12346, while 3000000 would need 3000000000 and gives the marker.
    if (!(s > std::numeric_limits<std::int32_t>::min() && s <= std::numeric_limits<std::int32_t>::max()))
      return kOutOfRange;
    return static_cast<std::int32_t>(s);
  }
  // The pointer is into layers_ and dies when catalogue() runs. A routine that changes the
  // catalogue must not use it after that.
  Layer* layer(int n) {
    auto it = layers_.find(n);
    return it == layers_.end() ? nullptr : &it->second;
  }
  bool check_one(const std::string& sql, const std::vector<Value>& values) {
    auto c = db_->query(sql, values);
    Row r;
    if (!c || !c->next(r)) return false;
    if (r.empty() || as_int(r[0]) != 1) {
      // The statement succeeded, so the database has no error to show and one is set here. The
      // text is the function's name, between "SELECT " (7 characters) and the bracket: "SELECT
      // DropTable(NULL, ?)" gives DropTable.
      db_->fail(1, "the spatial extension refused: " + sql.substr(7, sql.find('(') - 7));
      return false;
    }
    return true;
  }
  bool exists_table(const std::string& name) {
    const Row r = db_->postgis() ? db_->one(
                                       "SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                       "current_schema() AND lower(table_name) = lower(?)",
                                       {name})
                                 : db_->one("SELECT count(*) FROM sqlite_master WHERE lower(name) = lower(?)", {name});
    return !r.empty() && as_int(r[0]) > 0;
  }

  // Transactions of our own (layer creation and removal) and the implicit
  // one of updates and deletions outside a load.
  bool begin_own() {
    if (tx_ == Tx::Load) return true;  // part of the load
    // Earlier updates are committed first, so that undoing a change to the catalogue does not take
    // them along.
    if (tx_ == Tx::Implicit && !db_->run("COMMIT")) return false;
    if (!db_->run("BEGIN")) return false;
    tx_ = Tx::Own;
    return true;
  }
  bool end_own() {
    // Within a load nothing is committed here; the end of the load does that.
    if (tx_ != Tx::Own) return true;
    tx_ = Tx::None;
    return db_->run("COMMIT");
  }
  // The end of a change to the catalogue: committed and read again, or
  // undone.
  int finish_own(bool ok) {
    if (!ok) return rollback_own();
    if (!end_own()) return failed();
    return catalogue() ? 0 : failed();
  }
  // Undoes a change of our own and reads the catalogue anew, as layers_ may no longer fit the
  // database. Within a load no ROLLBACK is sent.
  int rollback_own() {
    const sql::Failure f = db_->failure();
    if (tx_ == Tx::Own) db_->run("ROLLBACK"), tx_ = Tx::None;
    failure_ = f;
    catalogue();
    return kDbError;
  }
  // Called before each single change. The first one begins the transaction and the later ones join
  // whichever is open, a load included.
  bool implicit() {
    if (tx_ != Tx::None) return true;
    if (!db_->run("BEGIN")) return false;
    tx_ = Tx::Implicit;
    return true;
  }
  int begin_load() {
    if (tx_ == Tx::Load) return 0;
    // Updates made before the load are committed, so that a load given up later does not undo
    // them.
    if (tx_ == Tx::Implicit && !db_->run("COMMIT")) return failed();
    if (!db_->run("BEGIN")) return failed();
    tx_ = Tx::Load;
    return 0;
  }
  int end_load() {
    // Also ends the implicit transaction, so a flush outside a load commits the single changes
    // made so far.
    if (tx_ != Tx::Load && tx_ != Tx::Implicit) return 0;
    tx_ = Tx::None;
    if (!db_->run("COMMIT")) {
      const int r = failed();
      db_->run("ROLLBACK");
      return r;
    }
    return 0;
  }

  // Our two tables, the geometry tables registered, and the unit factor.
  bool catalogue() {
    const bool pg = db_->postgis();
    db_->run("CREATE TABLE IF NOT EXISTS kivra_meta (key TEXT PRIMARY KEY, value TEXT)");
    db_->run(
        "CREATE TABLE IF NOT EXISTS kivra_layers (number INTEGER PRIMARY KEY, table_name TEXT UNIQUE NOT NULL, "
        "grid1 INTEGER, grid2 INTEGER, grid3 INTEGER, mask INTEGER, keyword TEXT, attributes INTEGER)");
    layers_.clear();
    struct Geo {
      std::string table, geom, kind;
      int srid = 0;
      bool index = false;
    };
    std::vector<Geo> geos;
    {
      auto c = pg ? db_->query(
                        "SELECT f_table_name, f_geometry_column, type, srid FROM geometry_columns WHERE "
                        "f_table_schema = current_schema() ORDER BY f_table_name")
                  : db_->query(
                        "SELECT f_table_name, f_geometry_column, geometry_type, srid, spatial_index_enabled "
                        "FROM geometry_columns ORDER BY f_table_name");
      if (!c) return false;
      for (Row r; c->next(r);) {
        Geo g{as_text(r[0]), as_text(r[1]), pg ? as_text(r[2]) : kind_of_code(static_cast<int>(as_int(r[2]))),
              static_cast<int>(as_int(r[3])), pg ? true : as_int(r[4]) == 1};
        for (char& ch : g.kind) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Only the first geometry column met for a table makes a layer, as a layer is found by its
        // table's name.
        if (std::none_of(geos.begin(), geos.end(), [&](const Geo& o) { return iequal(o.table, g.table); }))
          geos.push_back(g);
      }
      if (!c->ok()) return false;
    }
    // SpatiaLite keeps the names in its catalogue in lower case: the
    // tables' own spelling.
    if (!pg) {
      std::map<std::string, std::string> spelt;
      if (auto c = db_->query("SELECT name FROM sqlite_master WHERE type = 'table'"))
        for (Row r; c->next(r);) spelt[lower(as_text(r[0]))] = as_text(r[0]);
      for (Geo& g : geos)
        if (auto it = spelt.find(lower(g.table)); it != spelt.end()) g.table = it->second;
    }
    std::map<std::string, Row> registered;  // lower-case table name
    {
      auto c =
          db_->query("SELECT number, table_name, grid1, grid2, grid3, mask, keyword, attributes FROM kivra_layers");
      if (c)
        for (Row r; c->next(r);) registered[lower(as_text(r[1]))] = r;
    }
    int next = 2;
    // Registrations whose table is gone count as well, so their numbers are not given to another
    // table. With 5 as the highest, the next is 6; with none, numbering starts at 2.
    for (const auto& [t, r] : registered) next = std::max(next, static_cast<int>(as_int(r[0])) + 1);
    for (const Geo& g : geos) {
      Layer l;
      l.table = g.table, l.geom = g.geom, l.kind = g.kind, l.srid = g.srid, l.index = g.index;
      // A table whose features cannot be told apart by a key is left out of the layers.
      if (!primary_key(l)) continue;
      auto it = registered.find(lower(g.table));
      if (it != registered.end()) {
        const Row& r = it->second;
        l.desc.number = static_cast<std::int32_t>(as_int(r[0]));
        l.desc.grid[0] = static_cast<std::int32_t>(as_int(r[2]));
        l.desc.grid[1] = static_cast<std::int32_t>(as_int(r[3]));
        l.desc.grid[2] = static_cast<std::int32_t>(as_int(r[4]));
        l.desc.mask = static_cast<std::int32_t>(as_int(r[5]));
        std::snprintf(l.desc.keyword, sizeof l.desc.keyword, "%s", as_text(r[6]).c_str());
        l.attributes = as_int(r[7]) != 0;
      } else {
        // A table made elsewhere: registered with the next number (kept
        // in memory when the database is read-only).
        l.desc.number = next++;
        l.desc.grid[0] = 1;
        l.desc.mask = mask_of(g.kind);
        LayerDesc d = l.desc;
        // The 1 says that the columns such a table already has are open to callers as attributes.
        // The result is not looked at, so a failed write does not stop the layer from being used.
        register_layer(d, g.table, 1);
      }
      std::snprintf(l.desc.name, sizeof l.desc.name, "%s", g.table.c_str());
      l.desc.byte50 = 50;
      l.desc.two = 2;
      layers_[l.desc.number] = l;
    }
    choose_factor();
    return true;
  }
  bool register_layer(const LayerDesc& d, const std::string& table, int attributes) {
    return db_->run(
        "INSERT INTO kivra_layers (number, table_name, grid1, grid2, grid3, mask, keyword, attributes) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?)",
        {std::int64_t{d.number}, table, std::int64_t{d.grid[0]}, std::int64_t{d.grid[1]}, std::int64_t{d.grid[2]},
         std::int64_t{d.mask}, std::string(d.keyword, strnlen(d.keyword, sizeof d.keyword)), std::int64_t{attributes}});
  }
  bool primary_key(Layer& l) {
    if (db_->postgis()) {
      const Row r = db_->one(
          "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = "
          "ANY(i.indkey) WHERE i.indrelid = to_regclass(quote_ident(?)) AND i.indisprimary",
          {l.table});
      // In PostGIS a table without a primary key is refused. SpatiaLite tables always have a key
      // to fall back on, the hidden rowid.
      if (r.empty()) return false;
      l.pk = as_text(r[0]);
      return true;
    }
    const Row r = db_->one("SELECT name FROM pragma_table_info(?) WHERE pk = 1", {l.table});
    l.pk = r.empty() ? "rowid" : as_text(r[0]);
    return true;
  }
  // The stored factor, or the largest power of ten that keeps every
  // layer's coordinates inside the client's integer range.
  void choose_factor() {
    const Row stored = db_->one("SELECT value FROM kivra_meta WHERE key = 'unit_factor'");
    // A stored factor is always preferred: changing it would give new meaning to coordinates that
    // callers have kept. It is held to 1000000000, which fits the 32-bit field.
    if (!stored.empty() && as_int(stored[0]) > 0) {
      factor_ = static_cast<std::int32_t>(std::min<std::int64_t>(as_int(stored[0]), 1000000000));
      return;
    }
    double most = 0;
    for (const auto& [n, l] : layers_) {
      const std::string g = quote_ident(l.geom);
      const Row r = db_->postgis() ? db_->one(
                                         "SELECT ST_XMin(e), ST_YMin(e), ST_XMax(e), ST_YMax(e) FROM (SELECT "
                                         "ST_Extent(" +
                                         g + ")::box2d AS e FROM " + quote_ident(l.table) + ") x")
                                   : db_->one("SELECT Min(MbrMinX(" + g + ")), Min(MbrMinY(" + g + ")), Max(MbrMaxX(" +
                                              g + ")), Max(MbrMaxY(" + g + ")) FROM " + quote_ident(l.table));
      for (const Value& v : r)
        if (!sql::is_null(v)) most = std::max(most, std::fabs(as_real(v)));
    }
    if (layers_.empty()) return;  // the default until a layer is made
    // Starts at seven decimals and gives up one at a time until the largest coordinate stays below
    // 2.0e9, a little under the 32-bit limit. Degrees up to 180 keep 10000000 (1.8e9); metres up
    // to 500000 end at 1000 (5.0e8). It does not go below 1.
    std::int32_t f = 10000000;
    while (f > 1 && most * f >= 2.0e9) f /= 10;
    factor_ = f;
    store_factor();
  }
  bool store_factor() {
    const Row stored = db_->one("SELECT value FROM kivra_meta WHERE key = 'unit_factor'");
    // The first value stays; one already there counts as success.
    if (!stored.empty()) return true;
    return db_->run("INSERT INTO kivra_meta (key, value) VALUES ('unit_factor', ?)", {std::to_string(factor_)});
  }

  // Reads the attribute columns of a layer, from memory after the first time. The key and the
  // geometry are left out, as they are handled apart and must not be bound like attributes.
  bool table_columns(const Layer& l, std::vector<TableColumn>& out) {
    if (l.columns_read) {
      out = l.columns;
      return true;
    }
    out.clear();
    auto c = db_->postgis() ? db_->query(
                                  "SELECT column_name, udt_name, character_maximum_length FROM "
                                  "information_schema.columns WHERE table_schema = current_schema() AND "
                                  "table_name = ? ORDER BY ordinal_position",
                                  {l.table})
                            : db_->query("SELECT name, type, 0 FROM pragma_table_info(?) ORDER BY cid", {l.table});
    if (!c) return false;
    for (Row r; c->next(r);) {
      TableColumn t;
      t.name = as_text(r[0]);
      if (iequal(t.name, l.geom) || iequal(t.name, l.pk)) continue;
      column_type(as_text(r[1]), static_cast<int>(as_int(r[2])), t);
      out.push_back(t);
    }
    if (!c->ok()) return false;
    // The argument is const, so the result is kept in the entry of layers_ found by its number.
    if (Layer* own = layer(l.desc.number)) own->columns = out, own->columns_read = true;
    return true;
  }
  // The layer's attribute columns, all or the named ones in their order.
  int listed_columns(int number, ColumnList& list, const std::vector<std::string>* names) {
    const Layer* l = layer(number);
    if (!l) return kNoLayer;
    if (!l->attributes) return kNoAttributeTable;
    std::vector<TableColumn> cols;
    if (!table_columns(*l, cols)) return failed();
    list.columns.clear();
    if (!names) {
      for (const TableColumn& c : cols) list.columns.push_back(column(c));
      return 0;
    }
    // The order follows the names asked for. A name that the layer does not have is left out
    // without an error, so the list can be shorter than the names.
    for (const std::string& n : *names)
      for (const TableColumn& c : cols)
        if (iequal(c.name, n)) {
          list.columns.push_back(column(c));
          break;
        }
    return 0;
  }
  // Describes the column and leaves its value buffer empty. Except for blobs, whoever binds it for
  // reading has to size the buffer first, as put_value() writes only into what is there.
  static Column column(const TableColumn& t) {
    Column c;
    c.name = t.name;
    c.type = t.type;
    c.width = t.width;
    return c;
  }

  // A bound column's value buffer as a statement value.
  static Value value_of(const Column& c) {
    // A negative indicator means null. A buffer too short for its type is sent as null as well, so
    // bytes beyond its end are not read.
    if (c.indicator < 0) return std::monostate{};
    const unsigned char* p = c.value.data();
    const std::size_t n = c.value.size();
    switch (c.type) {
      case ColumnType::small_integer: {
        std::int16_t x = 0;
        if (n < 2) return std::monostate{};
        // Copied and not cast, because a byte buffer need not be aligned for the number.
        std::memcpy(&x, p, 2);
        return std::int64_t{x};
      }
      case ColumnType::integer: {
        std::int32_t x = 0;
        if (n < 4) return std::monostate{};
        std::memcpy(&x, p, 4);
        return std::int64_t{x};
      }
      case ColumnType::single: {
        float x = 0;
        if (n < 4) return std::monostate{};
        std::memcpy(&x, p, 4);
        return static_cast<double>(x);
      }
      case ColumnType::double_precision: {
        double x = 0;
        if (n < 8) return std::monostate{};
        std::memcpy(&x, p, 8);
        return x;
      }
      case ColumnType::string:
        return std::string(
            reinterpret_cast<const char*>(p),
            strnlen(reinterpret_cast<const char*>(p), std::min<std::size_t>(n, std::max<int>(c.width, 0))));
      case ColumnType::blob:
        // An unset value (the zeroed pair of a fresh buffer) is no value.
        if (n == 0 || (n == 16 && std::all_of(c.value.begin(), c.value.end(), [](unsigned char b) { return !b; })))
          return std::monostate{};
        return sql::Blob{c.value};
      case ColumnType::date: {
        std::int32_t ymd[3] = {};
        if (n < 12) return std::monostate{};
        std::memcpy(ymd, p, 12);
        // Years count from 1900 and months from 0, as in the C library's tm: 124, 1, 29 gives
        // "2024-02-29". A buffer of zeros has day 0 and so becomes null.
        if (ymd[1] < 0 || ymd[1] > 11 || ymd[2] < 1 || ymd[2] > 31) return std::monostate{};
        char b[32];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", ymd[0] + 1900, ymd[1] + 1, ymd[2]);
        return std::string(b);
      }
      default: return std::monostate{};
    }
  }
  // A field of a row into a bound column's value buffer.
  static void put_value(Column& c, const Value& v) {
    // A blob replaces the buffer with one of its own length; the other types write into the buffer
    // that the caller has sized.
    if (c.type == ColumnType::blob) {
      c.indicator = sql::is_null(v) ? -1 : 0;
      if (auto b = std::get_if<sql::Blob>(&v)) c.value = b->bytes;
      else if (auto s = std::get_if<std::string>(&v)) c.value.assign(s->begin(), s->end());
      else c.value.clear();
      return;
    }
    // Cleared first, so that nothing of the row before shows through and a shorter text is
    // followed by zeros.
    std::fill(c.value.begin(), c.value.end(), 0);
    c.indicator = sql::is_null(v) ? -1 : 0;
    if (sql::is_null(v)) return;
    unsigned char* p = c.value.data();
    const std::size_t n = c.value.size();
    switch (c.type) {
      case ColumnType::small_integer: {
        const auto x = static_cast<std::int16_t>(as_int(v));
        if (n >= 2) std::memcpy(p, &x, 2);
        break;
      }
      case ColumnType::integer: {
        const auto x = static_cast<std::int32_t>(as_int(v));
        if (n >= 4) std::memcpy(p, &x, 4);
        break;
      }
      case ColumnType::single: {
        const auto x = static_cast<float>(as_real(v));
        if (n >= 4) std::memcpy(p, &x, 4);
        break;
      }
      case ColumnType::double_precision: {
        const double x = as_real(v);
        if (n >= 8) std::memcpy(p, &x, 8);
        break;
      }
      case ColumnType::string: {
        const std::string t = as_text(v);
        // Cut to the smaller of width and buffer. A text that fills the buffer has no closing
        // zero, which is why value_of() reads with a limit.
        std::memcpy(p, t.data(),
                    std::min<std::size_t>({t.size(), static_cast<std::size_t>(std::max<int>(c.width, 0)), n}));
        break;
      }
      case ColumnType::date: {
        int y = 0, m = 0, d = 0;
        const std::string t = as_text(v);
        // Reads the first three numbers and ignores the rest, so a timestamp gives its date.
        // "2024-02-29" is stored as 124, 1, 29; a text in neither form leaves the zeros.
        if (std::sscanf(t.c_str(), "%d-%d-%d", &y, &m, &d) == 3 ||
            std::sscanf(t.c_str(), "%d/%d/%d", &y, &m, &d) == 3) {
          const std::int32_t ymd[3] = {y - 1900, m - 1, d};
          if (n >= 12) std::memcpy(p, ymd, 12);
        }
        break;
      }
      default: break;
    }
  }

  // The expression for a geometry being inserted, with one mark for its bytes. A table of a MULTI
  // kind refuses a single polygon or line, so the value is cast for it.
  std::string geometry_value(const Layer& l) const {
    const std::string g = (db_->postgis() ? "ST_GeomFromWKB(?, " : "GeomFromWKB(?, ") + std::to_string(l.srid) + ")";
    if (l.kind.rfind("MULTI", 0) == 0) return (db_->postgis() ? "ST_Multi(" : "CastToMulti(") + g + ")";
    return g;
  }

  // Writes a feature, with attributes when "bound" is given, and puts the new number into f. The
  // number is given by the database; one already in f is not used.
  int insert(Feature& f, const ColumnList* bound) {
    const Layer* l = layer(f.layer);
    if (!l) return kNoLayer;
    if (const int r = kivra_shape_verify(f)) return r;
    std::vector<unsigned char> geometry = wkb::encode(f, factor_);
    if (geometry.empty()) return kInvalid;
    // The two texts and the list of values grow in step, geometry first: the n-th name, the n-th
    // mark and the n-th value belong together.
    std::string names = quote_ident(l->geom), marks = geometry_value(*l);
    std::vector<Value> values{sql::Blob{std::move(geometry)}};
    if (bound && !bound->columns.empty()) {
      std::vector<TableColumn> cols;
      if (!table_columns(*l, cols)) return failed();
      for (const Column& c : bound->columns)
        for (const TableColumn& t : cols)
          if (iequal(t.name, c.name)) {
            names += ", " + quote_ident(t.name);
            marks += ", ?";
            values.push_back(value_of(c));
            break;
          }
    }
    std::string sql = "INSERT INTO " + quote_ident(l->table) + " (" + names + ") VALUES (" + marks + ")";
    // The new number comes back with the insertion itself in PostGIS; in SpatiaLite it is asked
    // for afterwards.
    if (db_->postgis()) sql += " RETURNING " + quote_ident(l->pk);
    if (tx_ == Tx::None && !implicit()) return failed();
    auto c = db_->query(sql, values);
    if (!c) return failed();
    Row r;
    if (db_->postgis()) {
      if (!c->next(r) || r.empty()) return failed();
    } else {
      // The statement runs when it is stepped, so next() is needed although no row is expected.
      // The cursor is released before the number is asked for.
      c->next(r);
      if (!c->ok()) return failed();
      c.reset();
      r = db_->one("SELECT last_insert_rowid()");
      if (r.empty()) return failed();
    }
    f.feature = static_cast<std::int32_t>(as_int(r[0]));
    return 0;
  }

  int shape_check(const Feature& f) {
    // A copy, because kivra_shape_verify takes a Feature that may be changed. An entity of 0, a
    // shape never filled, is kBadEntity; the other refusals become kInvalid.
    Feature copy = f;
    if (copy.entity == 0) return kBadEntity;
    return kivra_shape_verify(copy) == 0 ? 0 : kInvalid;
  }
  // The condition that a feature's geometry g meets a shape.
  std::string condition(const Layer& l, const Condition& c, std::vector<Value>& values) {
    const bool pg = db_->postgis();
    const std::string g = quote_ident(l.geom);
    Feature shape = c.shape;
    // Back to dataset units: with a factor of 1000 a stored 2500 is 2.5. The mark is then removed,
    // so that the copy encoded below is a plain shape.
    const double distance = shape.spare == kBufferedMark ? shape.range[0] / static_cast<double>(factor_) : 0.0;
    shape.spare = 0;
    const std::string s = (pg ? "ST_GeomFromWKB(?, " : "GeomFromWKB(?, ") + std::to_string(l.srid) + ")";
    // The shape (grown by the distance where the relation needs an area);
    // each use binds its own values, in the order of the text.
    const auto shape_expr = [&](bool grow) -> std::string {
      values.emplace_back(sql::Blob{wkb::encode(shape, factor_)});
      if (!grow || distance <= 0) return s;
      values.emplace_back(distance);
      return "ST_Buffer(" + s + ", ?)";
    };
    const auto pred = [&](const char* fn, const std::string& a, const std::string& b) {
      return std::string(fn) + "(" + a + ", " + b + ")";
    };
    std::string e;
    switch (c.method) {
      case 0: {
        // Envelopes that meet.
        const Box b = wkb::envelope_of(shape.points);
        const double d = distance, f = factor_;
        // The distance widens the envelope on all sides. With a factor of 1000, a low x of 2000
        // and a distance of 0.5, the bound is 1.5.
        values.insert(values.end(), {b.lo.x / f - d, b.lo.y / f - d, b.hi.x / f + d, b.hi.y / f + d});
        e = pg ? g + " && ST_MakeEnvelope(?, ?, ?, ?, " + std::to_string(l.srid) + ")"
               : "MbrIntersects(" + g + ", BuildMbr(?, ?, ?, ?, " + std::to_string(l.srid) + "))";
        break;
      }
      case 8: {
        // The shape occurs twice in the text, so it is asked for twice. Separate statements fix
        // the order of the two calls, which C++ leaves open for the arguments of one call.
        const std::string a = shape_expr(true);
        const std::string b = shape_expr(true);
        e = pred("ST_Intersects", g, a) + " AND NOT " + pred("ST_Touches", g, b);
        break;
      }
      case 9: e = pred("ST_Contains", g, shape_expr(true)); break;
      case 10:
      case 11: e = pred("ST_Within", g, shape_expr(true)); break;
      case 12: {
        const std::string a = shape_expr(true);
        const std::string b = shape_expr(true);
        // Within the shape and clear of its outline, which is stricter than methods 10 and 11.
        e = pred("ST_Within", g, a) + " AND NOT ST_Intersects(" + g + ", ST_Boundary(" + b + "))";
        break;
      }
      case 13: e = "ST_Intersects(ST_PointOnSurface(" + g + "), " + shape_expr(true) + ")"; break;
      case 14: e = "ST_Intersects(ST_Centroid(" + g + "), " + shape_expr(true) + ")"; break;
      case 15: e = pred("ST_Equals", g, shape_expr(true)); break;
      default: {
        // Any contact (the search shape, and the methods of touching,
        // crossing and meeting): within the distance when one is given.
        const std::string a = shape_expr(false);
        if (distance > 0) {
          values.emplace_back(distance);
          e = pg ? "ST_DWithin(" + g + ", " + a + ", ?)" : "ST_Distance(" + g + ", " + a + ") <= ?";
        } else {
          e = pred("ST_Intersects", g, a);
        }
        break;
      }
    }
    // The brackets are needed because some relations hold an AND; without them NOT would reach
    // only the first part.
    return c.truth ? "(" + e + ")" : "NOT (" + e + ")";
  }
  // The bounds a condition's features must meet (none when the condition
  // is negated).
  std::optional<Box> bounds(const Condition& c) const {
    // A negated condition is met by features far away from the shape, so no box may narrow the
    // search.
    if (!c.truth) return std::nullopt;
    Box b = wkb::envelope_of(c.shape.points);
    if (c.shape.spare == kBufferedMark) {
      // Added in 64 bits and then held to the 32-bit range, as a large distance near the edge
      // would overflow. The lower limit is one above the kOutOfRange marker.
      const std::int64_t d = c.shape.range[0];
      b.lo.x = static_cast<std::int32_t>(std::max<std::int64_t>(b.lo.x - d, INT32_MIN + 1));
      b.lo.y = static_cast<std::int32_t>(std::max<std::int64_t>(b.lo.y - d, INT32_MIN + 1));
      b.hi.x = static_cast<std::int32_t>(std::min<std::int64_t>(b.hi.x + d, INT32_MAX));
      b.hi.y = static_cast<std::int32_t>(std::min<std::int64_t>(b.hi.y + d, INT32_MAX));
    }
    return b;
  }
  // Features whose bounds meet the box, through the spatial index.
  std::string box_test(const Layer& l, const Box& b, std::vector<Value>& values) const {
    const double f = factor_;
    const std::string g = quote_ident(l.geom);
    const std::vector<Value> corners{b.lo.x / f, b.lo.y / f, b.hi.x / f, b.hi.y / f};
    if (db_->postgis()) {
      values.insert(values.end(), corners.begin(), corners.end());
      // The && operator compares bounding boxes and can use the GiST index.
      return g + " && ST_MakeEnvelope(?, ?, ?, ?, " + std::to_string(l.srid) + ")";
    }
    std::string e;
    if (l.index) {
      // Order of the marks in the text below: a feature meets the box when its minimum is not
      // above the box's maximum and its maximum not below the box's minimum, for x and then for y.
      // Hence high x, low x, high y, low y.
      values.insert(values.end(), {corners[2], corners[0], corners[3], corners[1]});
      e = quote_ident(l.table) + ".ROWID IN (SELECT pkid FROM " + quote_ident("idx_" + l.table + "_" + l.geom) +
          " WHERE xmin <= ? AND xmax >= ? AND ymin <= ? AND ymax >= ?) AND ";
    }
    values.insert(values.end(), corners.begin(), corners.end());
    // Follows the index too, because its table holds bounds in single precision, rounded outwards,
    // and may let through features just outside the box.
    return e + "MbrIntersects(" + g + ", BuildMbr(?, ?, ?, ?))";
  }

  // The statement of a query: the pending spatial conditions (used up),
  // the caller's condition, and the feature numbers first.
  bool select_sql(const Layer& l, bool spatial, const std::string& query, bool numbers_only, std::string& sql,
                  std::vector<Value>& values) {
    const auto envelope = envelope_;
    const auto spec = spec_;
    const auto filter = filter_;
    // Taken and cleared before anything can fail, so that conditions serve one query and do not
    // leak into the next.
    envelope_.reset(), spec_.reset(), filter_.reset();
    std::vector<std::string> where;
    if (spatial) {
      // The index narrows first (the envelope, the shapes' bounds); the
      // exact relations follow.
      std::optional<Box> box = envelope;
      for (const auto* c : {&spec, &filter})
        if (*c)
          if (auto b = bounds(**c)) {
            if (!box) box = *b;
            else {
              box->lo.x = std::max(box->lo.x, b->lo.x), box->lo.y = std::max(box->lo.y, b->lo.y);
              box->hi.x = std::min(box->hi.x, b->hi.x), box->hi.y = std::min(box->hi.y, b->hi.y);
            }
          }
      if (box) {
        if (box->lo.x > box->hi.x || box->lo.y > box->hi.y) where.push_back("0 = 1");
        else where.push_back(box_test(l, *box, values));
      }
      // The conditions are written in the order in which their values were added: box, search
      // shape, filter.
      if (spec) where.push_back(condition(l, *spec, values));
      if (filter) where.push_back(condition(l, *filter, values));
    }
    // The brackets keep an OR in the caller's text from undoing the conditions joined to it by
    // AND.
    if (!trim(query).empty()) where.push_back("(" + query + ")");
    sql = "SELECT " + quote_ident(l.pk);
    if (!numbers_only) {
      sql += ", ST_AsBinary(" + quote_ident(l.geom) + ")";
      // Inside the test on purpose: a query for numbers alone must not touch the columns of a
      // cursor that is still being read.
      cursor_columns_.clear();
      if (query_bind_ && l.attributes) {
        std::vector<TableColumn> cols;
        if (!table_columns(l, cols)) return false;
        for (std::size_t i = 0; i < query_bind_->columns.size(); ++i)
          for (const TableColumn& t : cols)
            if (iequal(t.name, query_bind_->columns[i].name)) {
              sql += ", " + quote_ident(t.name);
              // Fields 0 and 1 of a row are the key and the geometry, so the first bound column
              // found is field 2, the next 3. Bound columns the table lacks take no field.
              cursor_columns_.emplace_back(i, cursor_columns_.size() + 2);
              break;
            }
      }
    }
    sql += " FROM " + quote_ident(l.table);
    for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
    // Gives features and walks in rising key order, so a repeated query comes in the same order.
    sql += " ORDER BY " + quote_ident(l.pk);
    return true;
  }
  // The cursor of a query on a layer (its features, or only their numbers);
  // null with the status.
  std::unique_ptr<sql::Cursor> run_select(int number, int method, bool spatial, const std::string& query,
                                          bool numbers_only, int& status) {
    status = 0;
    // The search shape was set before its method was known; a method outside 0 to 15 counts as 0,
    // the test of envelopes.
    if (spec_) spec_->method = method >= 0 && method <= 15 ? method : 0;  // the search shape by the fetch's method
    const Layer* l = layer(number);
    if (!l) {
      // No statement is built on this path, so the conditions have to be dropped here.
      envelope_.reset(), spec_.reset(), filter_.reset();
      status = kNoLayer;
      return nullptr;
    }
    std::string sql;
    std::vector<Value> values;
    if (!select_sql(*l, spatial, query, numbers_only, sql, values)) {
      status = failed();
      return nullptr;
    }
    auto c = db_->query(sql, values);
    if (!c) {
      status = failed();
      // With a caller's condition in the statement a refusal is put down to it. failed() has run
      // before, so the database's own message is kept.
      if (!trim(query).empty()) status = kBadCondition;
    }
    return c;
  }
  int open_query(int number, int method, bool spatial, const std::string& query, Feature& f, int end) {
    // Must come before run_select(), which fills cursor_columns_ for the new cursor; afterwards it
    // would wipe them.
    end_query_cursor();
    int status = 0;
    cursor_ = run_select(number, method, spatial, query, false, status);
    if (!cursor_) return status;
    cursor_layer_ = number;
    return fetch(f, end);
  }
  // The feature numbers a query selects (a walk or a log's content).
  int numbers(int number, int method, bool spatial, const std::string& query, std::vector<std::int32_t>& out) {
    out.clear();
    int status = 0;
    auto c = run_select(number, method, spatial, query, true, status);
    if (!c) return status;
    for (Row r; c->next(r);) out.push_back(static_cast<std::int32_t>(as_int(r[0])));
    return c->ok() ? 0 : failed();
  }
  int fetch(Feature& f, int end) {
    // After the end, or before a query, there is no cursor and the answer is the end status, so
    // calling again does no harm.
    if (!cursor_) return end;
    Row r;
    for (;;) {
      if (!cursor_->next(r)) {
        // next() gives false both at the end and on an error. ok() tells which, and has to be
        // asked before the cursor goes.
        const bool ok = cursor_->ok();
        end_query_cursor();
        return ok ? end : failed();
      }
      if (!to_feature(cursor_layer_, r, f)) continue;  // no geometry: not a feature of the layer
      if (query_bind_)
        for (const auto& [col, field] : cursor_columns_)
          if (col < query_bind_->columns.size() && field < r.size()) put_value(query_bind_->columns[col], r[field]);
      return 0;
    }
  }
  bool to_feature(int number, const Row& r, Feature& f) {
    if (r.size() < 2) return false;
    const auto* blob = std::get_if<sql::Blob>(&r[1]);
    // Built apart and moved over at the end, so the caller's feature stays as it was when the
    // geometry is null or cannot be read.
    Feature out;
    out.created = true;
    if (!blob || !wkb::decode(blob->bytes.data(), blob->bytes.size(), factor_, out)) return false;
    out.layer = number;
    out.feature = static_cast<std::int32_t>(as_int(r[0]));
    f = std::move(out);
    return true;
  }
  void end_query_cursor() {
    cursor_.reset();
    cursor_columns_.clear();
  }
  // Ends the cursor and the walk and drops conditions that were set but not used, so the next
  // query starts clear.
  void end_query() {
    end_query_cursor();
    walk_.clear();
    walk_at_ = 0;
    envelope_.reset(), spec_.reset(), filter_.reset();
  }
};

// The installed client: every call goes to the connection once one is
// open; before, a call is the unconnected client's (its refusal, or for
// the shape and point routines their plain work).
class DatabaseClient : public Client {
  template <auto Call, class... A>
  decltype(auto) route(A&&... a) {
    // The cast gives both branches one type. The call through the member pointer is virtual, so it
    // reaches Connection's override although it names Client's routine.
    Client& to = connection_.connected() ? static_cast<Client&>(connection_) : unconnected_;
    return (to.*Call)(std::forward<A>(a)...);
  }

 public:
  int kivra_connect(const std::string& server, const std::string& instance, const std::string& user,
                    const std::string& password) override {
    // Not routed: this is the call that opens the connection, and until it has succeeded the
    // routing would lead to the unconnected client.
    return connection_.kivra_connect(server, instance, user, password);
  }
  void kivra_disconnect() override { connection_.kivra_disconnect(); }
  int kivra_server_version(ServerVersion& v) override { return route<&Client::kivra_server_version>(v); }
  int kivra_dataset_describe(DatasetDesc& d) override { return route<&Client::kivra_dataset_describe>(d); }
  int kivra_dbms_error() override { return connection_.kivra_dbms_error(); }
  // Goes straight to connection_ so that the text of a refused connection can be read, when
  // routing would lead to the empty text of the base class.
  std::string kivra_error_message() override { return connection_.kivra_error_message(); }
  int kivra_connect_check() override { return route<&Client::kivra_connect_check>(); }
  void kivra_error_clear() override { connection_.kivra_error_clear(); }
  int kivra_layer_list(std::vector<LayerDesc>& out) override { return route<&Client::kivra_layer_list>(out); }
  int kivra_layer_by_number(int n, LayerDesc& d) override { return route<&Client::kivra_layer_by_number>(n, d); }
  int kivra_layer_by_name(const std::string& name, LayerDesc& d) override {
    return route<&Client::kivra_layer_by_name>(name, d);
  }
  int kivra_layer_finish(const LayerDesc& d, int arg1, int arg2) override {
    return route<&Client::kivra_layer_finish>(d, arg1, arg2);
  }
  int kivra_layer_create(int number, const std::string& definitions) override {
    return route<&Client::kivra_layer_create>(number, definitions);
  }
  int kivra_layer_delete(int number, int mode) override { return route<&Client::kivra_layer_delete>(number, mode); }
  int kivra_layer_set_mode(int number, int load_only) override {
    return route<&Client::kivra_layer_set_mode>(number, load_only);
  }
  int kivra_layer_columns(int number, ColumnList& list) override {
    return route<&Client::kivra_layer_columns>(number, list);
  }
  int kivra_stream_query_ids(int number, ColumnList& list, const std::vector<std::string>& names) override {
    return route<&Client::kivra_stream_query_ids>(number, list, names);
  }
  int kivra_columns_bind(int arg0, ColumnList* list, int mode) override {
    return route<&Client::kivra_columns_bind>(arg0, list, mode);
  }
  int kivra_shape_create(Feature& f) override { return route<&Client::kivra_shape_create>(f); }
  // Emptying a shape needs no database, so the choice of client makes no difference here.
  void kivra_shape_free(Feature& f) override { connection_.kivra_shape_free(f); }
  int kivra_shape_copy(Feature& to, const Feature& from) override { return route<&Client::kivra_shape_copy>(to, from); }
  void kivra_point_put(Point& p, double x, double y) override { route<&Client::kivra_point_put>(p, x, y); }
  void kivra_point_get(const Point& p, double& x, double& y) override { route<&Client::kivra_point_get>(p, x, y); }
  int kivra_shape_verify(Feature& f) override { return route<&Client::kivra_shape_verify>(f); }
  int kivra_feature_insert(Feature& f) override { return route<&Client::kivra_feature_insert>(f); }
  int kivra_feature_insert_attrs(Feature& f) override { return route<&Client::kivra_feature_insert_attrs>(f); }
  int kivra_feature_update(int number, int feature, int arg2) override {
    return route<&Client::kivra_feature_update>(number, feature, arg2);
  }
  int kivra_feature_delete(int number, int feature) override {
    return route<&Client::kivra_feature_delete>(number, feature);
  }
  int kivra_stream_set_buffer(int arg0, int arg1, int arg2) override {
    return route<&Client::kivra_stream_set_buffer>(arg0, arg1, arg2);
  }
  int kivra_stream_done() override { return route<&Client::kivra_stream_done>(); }
  int kivra_stream_flush() override { return route<&Client::kivra_stream_flush>(); }
  int kivra_load_end() override { return route<&Client::kivra_load_end>(); }
  // Can go direct because Connection tests for an open database itself.
  void kivra_commit() override { connection_.kivra_commit(); }
  int kivra_layer_envelope(int number, int whole, Box& b, std::int32_t& w1, std::int32_t& w2,
                           const std::string& query) override {
    return route<&Client::kivra_layer_envelope>(number, whole, b, w1, w2, query);
  }
  int kivra_layer_set_envelope(const Box& b) override { return route<&Client::kivra_layer_set_envelope>(b); }
  int kivra_layer_set_spec(const Feature& f) override { return route<&Client::kivra_layer_set_spec>(f); }
  int kivra_layer_set_kind(const Feature& f, int method, int truth) override {
    return route<&Client::kivra_layer_set_kind>(f, method, truth);
  }
  int kivra_shape_buffer(const Feature& f, double distance, Feature& out) override {
    return route<&Client::kivra_shape_buffer>(f, distance, out);
  }
  int kivra_stream_fetch(int number, int method, Feature& f, const std::string& query, int arg4) override {
    return route<&Client::kivra_stream_fetch>(number, method, f, query, arg4);
  }
  int kivra_stream_next(Feature& f) override { return route<&Client::kivra_stream_next>(f); }
  int kivra_log_fetch(int number, Feature& f, const std::string& query) override {
    return route<&Client::kivra_log_fetch>(number, f, query);
  }
  int kivra_log_next(Feature& f) override { return route<&Client::kivra_log_next>(f); }
  // Only clears what is held in memory, so it needs no connection.
  void kivra_query_end() override { connection_.kivra_query_end(); }
  void kivra_log_end() override { connection_.kivra_log_end(); }
  int kivra_stream_query(int number, int feature, Feature& f) override {
    return route<&Client::kivra_stream_query>(number, feature, f);
  }
  int kivra_object_lock(int number, int mode) override { return route<&Client::kivra_object_lock>(number, mode); }
  int kivra_object_lock_area(int number, int mode, const Box& b) override {
    return route<&Client::kivra_object_lock_area>(number, mode, b);
  }
  int kivra_object_delete(int number) override { return route<&Client::kivra_object_delete>(number); }
  int kivra_stream_create(const std::string& log, int mode, int& stream) override {
    return route<&Client::kivra_stream_create>(log, mode, stream);
  }
  int kivra_stream_reset(int stream) override { return route<&Client::kivra_stream_reset>(stream); }
  void kivra_stream_free(int stream) override { connection_.kivra_stream_free(stream); }
  int kivra_log_query(int stream, int number, const std::string& query) override {
    return route<&Client::kivra_log_query>(stream, number, query);
  }
  int kivra_layer_query(int stream, int number, int method, const std::string& query) override {
    return route<&Client::kivra_layer_query>(stream, number, method, query);
  }
  int kivra_log_query_prepare(int number, std::int32_t& feature, const std::string& query) override {
    return route<&Client::kivra_log_query_prepare>(number, feature, query);
  }
  int kivra_query_kind(int number, int method, std::int32_t& feature, const std::string& query, int arg4) override {
    return route<&Client::kivra_query_kind>(number, method, feature, query, arg4);
  }
  int kivra_query_prepare(int stream, int number, int feature) override {
    return route<&Client::kivra_query_prepare>(stream, number, feature);
  }
  int kivra_log_describe(int arg0, std::int32_t& feature) override {
    return route<&Client::kivra_log_describe>(arg0, feature);
  }
  int kivra_stream_describe(std::int32_t& feature) override { return route<&Client::kivra_stream_describe>(feature); }
  int kivra_log_open(const std::string& log, std::int32_t& number, std::int32_t& first, int arg3) override {
    return route<&Client::kivra_log_open>(log, number, first, arg3);
  }
  int kivra_layer_log_get(const std::string& log, std::int32_t& number, std::vector<std::int32_t>& features) override {
    return route<&Client::kivra_layer_log_get>(log, number, features);
  }
  int kivra_log_release(const std::string& arg0) override { return route<&Client::kivra_log_release>(arg0); }
  // Routed, unlike the other routines without a status around it, because it runs statements on
  // db_.
  void kivra_log_delete(const std::string& log) override { route<&Client::kivra_log_delete>(log); }

 private:
  // Lives as long as this client; connecting and disconnecting change what is inside it. That is
  // how the last error outlasts a connection that failed.
  Connection connection_;
  Client unconnected_;
};

}  // namespace

// Each call gives a separate client, not yet connected, which the caller owns.
std::unique_ptr<Client> make_database_client() { return std::make_unique<DatabaseClient>(); }

}  // namespace kivra
