// The client of the KIVRA spatial database engine. Every routine hands its
// call to the installed client. The client installed at start speaks to a
// real database, chosen by the server word of kivra_connect: "spatialite"
// (the instance names a SQLite file with the spatial extension) or
// "postgis" (the instance is a libpq connection text, then user and
// password). Before a connection, and for any other server word, it refuses
// every call with a defined status: connecting kNoConnection (the I/O
// manager accepts no connection), fetches kSearchDone and kStreamDone (no
// feature), every other call kOutOfContext.
//
// A program (a test) can install a client of its own with
// kivra_install_client; the routines keep their arguments as the layer
// source passes them. Status 0 is success, anything else a client error
// code (the statuses below); after a refusal of the database itself
// (kDbError, or a refused connection) kivra_dbms_error gives its number and
// kivra_error_message its text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kivra {

// The client's statuses, by the engine's error numbers (0 is success).
inline constexpr int kSearchDone = -3;         // no more features
inline constexpr int kStreamDone = -4;         // the log's features all given
inline constexpr int kNoConnection = -8;       // the server accepts no connection
inline constexpr int kLoginRefused = -9;       // user and password not valid
inline constexpr int kOutOfContext = -14;      // the call is out of context (no connection, say)
inline constexpr int kNoDataset = -16;         // the dataset does not exist
inline constexpr int kLayerExists = -19;       // a layer of that number exists
inline constexpr int kNoLayer = -20;           // no layer of that number
inline constexpr int kNoFeature = -22;         // no feature of that number
inline constexpr int kNoPermission = -25;      // no permission to do it
inline constexpr int kInvalid = -27;           // a feature that cannot be verified
inline constexpr int kBadLayerNumber = -28;    // layer number out of range
inline constexpr int kBadEntity = -29;         // entity type (or a value) not valid
inline constexpr int kBadSearchMethod = -30;   // search method not valid
inline constexpr int kBadEntityMask = -31;     // entity type mask not valid
inline constexpr int kBadSecurityClass = -32;  // security class not valid
inline constexpr int kBadGridSize = -33;       // grid size not valid
inline constexpr int kBadLockMode = -34;       // lock mode not valid
inline constexpr int kNoAttributeTable = -37;  // the layer has no attribute table
inline constexpr int kNoColumn = -38;          // no attribute column to set
inline constexpr int kBadCondition = -42;      // the caller's condition is not valid
inline constexpr int kNoLog = -43;             // the log does not exist
inline constexpr int kLogNotOpen = -45;        // no stream of that number
inline constexpr int kDbError = -51;           // the database itself refused
inline constexpr int kBadEnvelope = -58;       // envelope null, negative or min > max
inline constexpr int kBadParameter = -66;      // a parameter's value is not valid
inline constexpr int kNoLayerName = -86;       // a layer name must not be empty

struct Point {
  std::int32_t x = 0, y = 0;
};

// A client box: minimum and maximum corner in client units.
struct Box {
  Point lo, hi;
};

struct Feature {
  std::int32_t layer = 0;
  std::int32_t feature = 0;
  std::int32_t count = 0;
  std::int16_t entity = 0;  // 1 point, 2 and 3 lines, 4 line, 5 area, 6 area of several rings, 7 point
  std::int16_t spare = 0;
  std::vector<Point> points;
  Box envelope;
  std::int32_t range[2] = {};
  Point label;
  bool created = false;
};

struct LayerDesc {
  std::int32_t number = 0;
  char name[64] = {};
  std::int32_t grid[3] = {};
  std::int32_t mask = 0;
  std::int32_t zero[3] = {};
  std::uint8_t byte0 = 0, byte50 = 0;
  std::int16_t two = 0;
  char keyword[32] = {};
};
static_assert(sizeof(LayerDesc) == 132);

// The types of a column's value.
struct ColumnType {
  static constexpr std::int16_t small_integer = 1, integer = 2, single = 3, double_precision = 4, string = 5, blob = 6,
                                date = 7;
};

struct Column {
  std::int16_t type = 0;  // a ColumnType
  std::int16_t width = 0;
  std::vector<unsigned char> value;  // the value buffer (none for width 0)
  std::int16_t indicator = 0;
  std::string name;
};

struct ColumnList {
  std::vector<Column> columns;
};

struct DatasetDesc {
  char name[128] = {};
  std::int32_t unit_factor = 1;
};

struct ServerVersion {
  std::int32_t major = 0, minor = 0, release = 0;
  char dbms[68] = {};
};
static_assert(sizeof(ServerVersion) == 80);

// The client's routines (kivra_connect ...). Every one of them refuses in
// this base class.
class Client {
 public:
  virtual ~Client() = default;
  virtual int kivra_connect(const std::string&, const std::string&, const std::string&, const std::string&) {
    return kNoConnection;
  }
  virtual void kivra_disconnect() {}
  virtual int kivra_server_version(ServerVersion&) { return kOutOfContext; }
  virtual int kivra_dataset_describe(DatasetDesc&) { return kOutOfContext; }
  virtual int kivra_dbms_error() { return 0; }
  virtual std::string kivra_error_message() { return {}; }
  virtual int kivra_layer_list(std::vector<LayerDesc>&) { return kOutOfContext; }
  virtual int kivra_layer_by_number(int, LayerDesc&) { return kOutOfContext; }
  virtual int kivra_layer_by_name(const std::string&, LayerDesc&) { return kOutOfContext; }
  virtual int kivra_layer_finish(const LayerDesc&, int, int) { return kOutOfContext; }
  virtual int kivra_layer_create(int, const std::string&) { return kOutOfContext; }
  virtual int kivra_layer_delete(int, int) { return kOutOfContext; }
  virtual int kivra_layer_set_mode(int, int) { return kOutOfContext; }
  virtual int kivra_layer_columns(int, ColumnList&) { return kOutOfContext; }
  virtual int kivra_stream_query_ids(int, ColumnList&, const std::vector<std::string>&) { return kOutOfContext; }
  virtual int kivra_columns_bind(int, ColumnList*, int) { return kOutOfContext; }
  virtual int kivra_shape_create(Feature& f) {
    f = Feature{};
    return kOutOfContext;
  }
  virtual void kivra_shape_free(Feature& f) { f = Feature{}; }
  virtual int kivra_shape_copy(Feature&, const Feature&) { return kOutOfContext; }
  virtual void kivra_point_put(Point& p, double x, double y) {
    p.x = static_cast<std::int32_t>(x);
    p.y = static_cast<std::int32_t>(y);
  }
  virtual void kivra_point_get(const Point& p, double& x, double& y) {
    x = p.x;
    y = p.y;
  }
  virtual int kivra_shape_verify(Feature&) { return kOutOfContext; }
  virtual int kivra_feature_insert(Feature&) { return kOutOfContext; }
  virtual int kivra_feature_insert_attrs(Feature&) { return kOutOfContext; }
  virtual int kivra_feature_update(int, int, int) { return kOutOfContext; }
  virtual int kivra_stream_set_buffer(int, int, int) { return kOutOfContext; }
  virtual int kivra_stream_flush() { return kOutOfContext; }
  virtual int kivra_stream_done() { return kOutOfContext; }
  virtual int kivra_load_end() { return kOutOfContext; }
  virtual void kivra_commit() {}
  virtual int kivra_layer_envelope(int, int, Box&, std::int32_t&, std::int32_t&, const std::string&) {
    return kOutOfContext;
  }
  virtual int kivra_layer_set_envelope(const Box&) { return kOutOfContext; }
  virtual int kivra_layer_set_spec(const Feature&) { return kOutOfContext; }
  virtual int kivra_layer_set_kind(const Feature&, int, int) { return kOutOfContext; }
  virtual int kivra_shape_buffer(const Feature&, double, Feature&) { return kOutOfContext; }
  virtual int kivra_stream_fetch(int, int, Feature&, const std::string&, int) { return kSearchDone; }
  virtual int kivra_stream_next(Feature&) { return kSearchDone; }
  virtual int kivra_log_fetch(int, Feature&, const std::string&) { return kStreamDone; }
  virtual int kivra_log_next(Feature&) { return kStreamDone; }
  virtual void kivra_query_end() {}
  virtual void kivra_log_end() {}
  virtual int kivra_stream_query(int, int, Feature&) { return kOutOfContext; }
  virtual int kivra_feature_delete(int, int) { return kOutOfContext; }
  virtual int kivra_object_lock(int, int) { return kOutOfContext; }
  virtual int kivra_object_lock_area(int, int, const Box&) { return kOutOfContext; }
  virtual int kivra_object_delete(int) { return kOutOfContext; }
  virtual int kivra_log_open(const std::string&, std::int32_t&, std::int32_t&, int) { return kOutOfContext; }
  virtual int kivra_log_describe(int, std::int32_t&) { return kStreamDone; }
  virtual int kivra_log_release(const std::string&) { return kOutOfContext; }
  virtual void kivra_log_delete(const std::string&) {}
  virtual int kivra_log_query(int, int, const std::string&) { return kOutOfContext; }
  virtual int kivra_layer_query(int, int, int, const std::string&) { return kOutOfContext; }
  virtual int kivra_log_query_prepare(int, std::int32_t&, const std::string&) { return kStreamDone; }
  virtual int kivra_query_kind(int, int, std::int32_t&, const std::string&, int) { return kSearchDone; }
  virtual int kivra_query_prepare(int, int, int) { return kOutOfContext; }
  virtual int kivra_stream_describe(std::int32_t&) { return kSearchDone; }
  virtual int kivra_stream_create(const std::string&, int, int&) { return kOutOfContext; }
  virtual int kivra_stream_reset(int) { return kOutOfContext; }
  virtual void kivra_stream_free(int) {}

  // 0 while a connection is open.
  virtual int kivra_connect_check() { return kOutOfContext; }
  // The last error forgotten: kivra_dbms_error gives 0 and the text is
  // empty until the next one.
  virtual void kivra_error_clear() {}
  // The feature numbers of a log in their order, and the layer they are of.
  virtual int kivra_layer_log_get(const std::string&, std::int32_t&, std::vector<std::int32_t>&) { return kStreamDone; }

  // The routines below are made of the ones above, for every client.
  // The client's last error text into TEXT (empty when none).
  int kivra_error_text(std::string& text) {
    text = kivra_error_message();
    return 0;
  }
  // The server's protocol and database system, as kivra_server_version.
  int kivra_server_describe(ServerVersion& v) { return kivra_server_version(v); }
  // A layer looked up by its number, as kivra_layer_by_number.
  int kivra_layer_describe(int number, LayerDesc& d) { return kivra_layer_by_number(number, d); }
  // The box that the features of a layer matching QUERY cover (the whole
  // layer when QUERY is blank).
  int kivra_search_box(int number, const std::string& query, Box& box) {
    std::int32_t w1 = 0, w2 = 0;
    return kivra_layer_envelope(number, 0, box, w1, w2, query);
  }
  // The envelope of the layer being made, given in dataset units.
  int kivra_layer_set_real(double xmin, double ymin, double xmax, double ymax) {
    Box b;
    kivra_point_put(b.lo, xmin, ymin);
    kivra_point_put(b.hi, xmax, ymax);
    return kivra_layer_set_envelope(b);
  }
  // Ends the query under way, as kivra_query_end.
  void kivra_query_free() { kivra_query_end(); }
  // Closes a stream over a log, as kivra_stream_free.
  void kivra_stream_close(int stream) { kivra_stream_free(stream); }
  // The columns of a layer named in NAMES, as kivra_stream_query_ids.
  int kivra_stream_query_list(int number, ColumnList& list, const std::vector<std::string>& names) {
    return kivra_stream_query_ids(number, list, names);
  }
  // The next feature of the query under way with its shape, as
  // kivra_stream_next.
  int kivra_stream_fetch_shape(Feature& f) { return kivra_stream_next(f); }
  // A shape's entity and point count; its points; its envelope. -14 for a
  // shape that was not made.
  int kivra_shape_get(const Feature& f, int& entity, int& count) {
    if (!f.created) return kOutOfContext;
    entity = f.entity;
    count = static_cast<int>(f.points.size());
    return 0;
  }
  int kivra_shape_get_points(const Feature& f, std::vector<Point>& points) {
    if (!f.created) return kOutOfContext;
    points = f.points;
    return 0;
  }
  int kivra_shape_get_ext(const Feature& f, Box& box) {
    if (!f.created) return kOutOfContext;
    box = f.envelope;
    return 0;
  }
};

// Installs a client (null: the database client again); the previous one is
// returned.
std::unique_ptr<Client> kivra_install_client(std::unique_ptr<Client> client);
Client& client();
// A new database client (the one installed at start).
std::unique_ptr<Client> make_database_client();

}  // namespace kivra
