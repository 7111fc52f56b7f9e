// The database layer source over real databases: SpatiaLite files and a
// private PostGIS server, with GDAL (ogr2ogr, ogrinfo) writing the fixtures
// from the VMAP sample and reading back what the source writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coverage_fixture.hpp"
#include "kivra/kivra.hpp"
#include "layer_fixture.hpp"
#include "vmbase/memchan.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/layers/kivrasrc.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "vplib/layers/shpwrite.hpp"

using namespace vp;

namespace {

// The path is used twice: have_tools() checks that the directory exists, and sample_database()
// puts "gltp:/vrf" before it to form the address that GDAL's OGDI driver opens.
const std::string kSample = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2/texash";
// The first of each pair is the table name that ogr2ogr writes (-nln), the second the layer name
// that it reads from the sample. The first test picks the shape class from the table name, so a
// new entry that is neither a line nor a polygon layer passes there as "point".
const std::vector<std::pair<std::string, std::string>> kSampleLayers = {{"roadl", "roadl@trans(*)_line"},
                                                                        {"treesa", "treesa@veg(*)_area"},
                                                                        {"buildp", "buildp@pop(*)_point"},
                                                                        {"poptxt", "poptxt@pop(*)_text"}};

// Wraps a word in single quotes for the shell. Inside them the shell takes every character as it
// stands except the quote itself, which has to close the string, add an escaped quote and open it
// again: a'b becomes 'a'\''b'.
std::string sh_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A private PostgreSQL server with PostGIS: a temporary data directory, its
// socket inside it, a password for the user "vok"; stopped at the end.
class PgServer {
 public:
  // The first call starts the server and later calls share it. A failed start is remembered as
  // null and not tried again, so each PostGIS test after it skips at once, with why() giving the
  // reason.
  static PgServer* get() {
    static std::unique_ptr<PgServer> s = [] {
      auto p = std::unique_ptr<PgServer>(new PgServer());
      return p->ok_ ? std::move(p) : nullptr;
    }();
    return s.get();
  }
  static std::string why() { return why_; }
  // The destructor body runs before the members are destroyed, so the server is down before dir_,
  // which holds its data and socket, goes away. An immediate stop leaves out the closing
  // checkpoint, which a throwaway cluster can do without.
  ~PgServer() { sh(as_ + bin_ + "/pg_ctl -D '" + data_ + "' -m immediate -w stop >/dev/null 2>&1"); }
  // The host part of the URI is empty and the socket directory goes in as a parameter. User and
  // password are left out because kivrasrc_connect() takes them as arguments of their own, whereas
  // the string from ogr() has to carry them.
  std::string conninfo(const std::string& db) const { return "postgresql:///" + db + "?host=" + sock_; }
  std::string ogr(const std::string& db) const {
    return "PG:host=" + sock_ + " dbname=" + db + " user=vok password=" + kPassword;
  }
  // The statement travels in a file, so its quotes never meet the shell. With -X no startup file
  // is read, and -q -At print bare rows, so one row holding 7 comes back as "7\n". Errors are
  // merged into the same text, which makes a failed statement show up in a comparison.
  std::string psql(const std::string& db, const std::string& sql) const {
    testkit::spit(dir_.path() + "/q.sql", sql);
    return testkit::run_shell("PGPASSWORD=" + std::string(kPassword) + " psql -X -q -At -h '" + sock_ + "' -U vok -d " +
                              db + " -f '" + dir_.path() + "/q.sql' 2>&1")
        .out;
  }
  // A new database, a copy of the template when one is named.
  std::string database(const std::string& from = "") {
    // The counter gives t1, t2 and so on, so names do not repeat while the server lives.
    // PostgreSQL copies a template only while no other session is connected to it. A copy already
    // has PostGIS from its template, so the extension is created only in a database made from
    // nothing.
    const std::string name = "t" + std::to_string(++count_);
    psql("postgres", "create database " + name + (from.empty() ? "" : " template " + from) + ";");
    if (from.empty()) psql(name, "create extension if not exists postgis;");
    return name;
  }
  static constexpr const char* kPassword = "s3cret-pw";

 private:
  PgServer() {
    // Version sort puts 9.6 before 14, where a plain sort would not, so tail picks the newest
    // installed version. With no match the output is empty, bin_ stays empty and the check below
    // reports it.
    const auto r = testkit::run_shell("ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1");
    bin_ = r.out.substr(0, r.out.find('\n'));
    if (bin_.empty() || ::access((bin_ + "/initdb").c_str(), X_OK) != 0) {
      why_ = "postgresql is not installed (no initdb)";
      return;
    }
    if (testkit::run_shell("ls /usr/share/postgresql/*/extension/postgis.control >/dev/null 2>&1").code != 0) {
      why_ = "PostGIS is not installed (postgresql-NN-postgis-3)";
      return;
    }
    ::chmod(dir_.path().c_str(), 0755);
    data_ = dir_.path() + "/data";
    sock_ = dir_.path() + "/sock";
    std::filesystem::create_directories(sock_);
    // PostgreSQL refuses to run as root. When the tests do, its commands go through the postgres
    // account, which must then own the socket directory, the password file and the data directory.
    const bool root = ::geteuid() == 0;
    as_ = root ? "runuser -u postgres -- " : "";
    testkit::spit(dir_.path() + "/pw", kPassword);
    if (root)
      sh("chown postgres '" + sock_ + "' '" + dir_.path() + "/pw' && mkdir -p '" + data_ + "' && chown postgres '" +
         data_ + "'");
    // Password checking is asked for on every kind of connection, the local socket included;
    // without it the wrong-password test would connect. An empty listen_addresses turns TCP off,
    // so servers of parallel runs cannot clash over a port. The start waits up to 60 seconds for
    // the server to answer, and is not tried when initdb fails.
    ok_ = sh(as_ + bin_ + "/initdb -D '" + data_ + "' -A scram-sha-256 -U vok --pwfile='" + dir_.path() +
             "/pw' >/dev/null 2>&1") &&
          sh(as_ + bin_ + "/pg_ctl -D '" + data_ + "' -o \"-c listen_addresses='' -k " + sock_ + "\" -l '" + sock_ +
             "/log' -w -t 60 start >/dev/null 2>&1");
    if (!ok_) why_ = "the private PostgreSQL server did not start";
  }
  static bool sh(const std::string& line) { return testkit::run_shell("timeout 120 " + line).code == 0; }

  testkit::TempDir dir_{"vok-pgis-"};
  std::string bin_, data_, sock_, as_;
  bool ok_ = false;
  int count_ = 0;
  // Static because get() discards the object whose start failed, and the reason has to outlive it.
  static inline std::string why_;
};

// One database of a backend: how the source connects and how GDAL reaches it.
struct Database {
  // The instance is what the source opens, ogr what GDAL opens, and dataset the name the source
  // reports. For SpatiaLite all three are the file's path. For PostGIS they are a URI, a "PG:"
  // string and the bare database name.
  std::string server, instance, user, password, ogr, dataset;
  testkit::TempDir* dir = nullptr;
  bool postgis() const { return server == "postgis"; }
  int connect() const { return kivrasrc_connect(server, instance, user, password); }
  // An ogrinfo reading of a layer or of a query.
  std::string ogrinfo(const std::string& args) const {
    // The arguments go to the shell as given, because callers pass several words at once, such as
    // a layer with -spat and four numbers. A caller that passes SQL must quote it with sh_quote().
    return testkit::run_shell("ogrinfo -ro -q " + sh_quote(ogr) + " " + args + " 2>&1").out;
  }
  // Rows of a statement run on the database by its own tool.
  std::string sql(const std::string& statement) const {
    // Both branches run a separate process, so they see what the database holds for other
    // connections and not what the source's own connection has pending.
    if (postgis()) return PgServer::get()->psql(dataset, statement);
    return testkit::run_shell("sqlite3 " + sh_quote(instance) + " " + sh_quote(statement) + " 2>&1").out;
  }
};

bool have_tools() {
  return layertest::have_gdal() && testkit::run_shell("ogrinfo --formats 2>/dev/null | grep -q OGDI").code == 0 &&
         std::filesystem::exists(kSample);
}

// The sample's four layers, written once per backend by ogr2ogr; each test
// gets its own copy.
Database sample_database(const std::string& backend, testkit::TempDir& dir) {
  Database d;
  d.server = backend;
  d.dir = &dir;
  const std::string source = "gltp:/vrf" + kSample;
  if (backend == "spatialite") {
    // The conversion is slow, so the master file is built once per process and each test works on
    // a copy, where its writes cannot reach the next test.
    static testkit::TempDir cache("vok-sdb-");
    static bool made = false;
    const std::string master = cache.path() + "/sample.sqlite";
    if (!made) {
      // The first round finds no file and creates it as a SpatiaLite database. The following
      // rounds find it and need -update, without which ogr2ogr would not add a layer to an
      // existing file.
      for (const auto& [name, layer] : kSampleLayers)
        testkit::run_shell("ogr2ogr -f SQLite -dsco SPATIALITE=YES " +
                           std::string(std::filesystem::exists(master) ? "-update " : "") + "-nln " + name + " " +
                           sh_quote(master) + " " + sh_quote(source) + " " + sh_quote(layer) + " >/dev/null 2>&1");
      made = true;
    }
    d.instance = d.ogr = d.dataset = dir.path() + "/sample.sqlite";
    std::filesystem::copy_file(master, d.instance);
    d.user = d.password = "-";
  } else {
    PgServer* pg = PgServer::get();
    // An empty name means that the master database is not made yet. It then serves as the template
    // for each test's copy, and nothing may stay connected to it; each ogr2ogr run has ended
    // before the copy starts.
    static std::string master;
    if (master.empty()) {
      master = pg->database();
      for (const auto& [name, layer] : kSampleLayers)
        testkit::run_shell("ogr2ogr -f PostgreSQL " + sh_quote(pg->ogr(master)) + " -nln " + name + " " +
                           sh_quote(source) + " " + sh_quote(layer) + " >/dev/null 2>&1");
    }
    d.dataset = pg->database(master);
    d.instance = pg->conninfo(d.dataset);
    d.ogr = pg->ogr(d.dataset);
    d.user = "vok";
    d.password = PgServer::kPassword;
  }
  return d;
}

// An empty database of a backend.
Database empty_database(const std::string& backend, testkit::TempDir& dir) {
  Database d;
  d.server = backend;
  d.dir = &dir;
  if (backend == "spatialite") {
    // Only the path is set and no file is made here, so the first tool or connection that opens it
    // finds nothing there.
    d.instance = d.ogr = d.dataset = dir.path() + "/empty.sqlite";
    d.user = d.password = "-";
  } else {
    PgServer* pg = PgServer::get();
    d.dataset = pg->database();
    d.instance = pg->conninfo(d.dataset);
    d.ogr = pg->ogr(d.dataset);
    d.user = "vok";
    d.password = PgServer::kPassword;
  }
  return d;
}

// A feature as ogrinfo lists it: its number, values and geometry.
struct OgrFeature {
  int fid = 0;
  std::map<std::string, std::string> values;
  std::string wkt;
};

std::vector<OgrFeature> ogr_features(const std::string& listing) {
  std::vector<OgrFeature> out;
  for (const layertest::Feature& f : layertest::parse_ogr_features(listing)) {
    OgrFeature o;
    // One is taken off the parser's number to get the number that the tests compare with the
    // source's feature numbers.
    o.fid = f.number - 1;
    // Putting the values in a map sorts them by column name, which the comparison of column lists
    // in the first test depends on.
    o.values.insert(f.values.begin(), f.values.end());
    o.wkt = f.wkt;
    out.push_back(std::move(o));
  }
  return out;
}

// The distinct points of a coordinate list, on the client's grid.
std::set<std::pair<long long, long long>> point_set(const std::vector<double>& xy) {
  kivra::DatasetDesc d;
  // Coordinates are rounded to whole grid units so that the digits lost in ogrinfo's text do not
  // count as differences: at a factor of 1e6, 10.0000004 and 10 both become 10000000. The same 1e6
  // is used when the client cannot describe its dataset. Being a set, the result also ignores
  // vertex order, the start of a ring and its repeated closing point.
  const double f = kivra::client().kivra_dataset_describe(d) == 0 ? d.unit_factor : 1e6;
  std::set<std::pair<long long, long long>> s;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) s.insert({std::llround(xy[i] * f), std::llround(xy[i + 1] * f)});
  return s;
}

// The feature numbers of a layer that its search selects.
std::vector<int> selected(const std::string& layer) {
  // Sorted, because the searches and GDAL's queries promise no common order; the lists are
  // compared as selections and not as sequences.
  std::vector<int> v = layertest::scan(layer);
  std::sort(v.begin(), v.end());
  return v;
}
std::vector<int> fids(const std::string& listing) {
  std::vector<int> v;
  for (const OgrFeature& f : ogr_features(listing)) v.push_back(f.fid);
  std::sort(v.begin(), v.end());
  return v;
}
std::vector<int> column_values(const std::string& listing, const std::string& column) {
  // A feature that lacks the column is left out instead of counted as 0, so a misspelt column
  // gives an empty list, which the callers' checks for non-empty results catch.
  std::vector<int> v;
  for (const OgrFeature& f : ogr_features(listing))
    if (f.values.count(column)) v.push_back(std::atoi(f.values.at(column).c_str()));
  std::sort(v.begin(), v.end());
  return v;
}

// The well records are chosen for the checks below. ORDER is an SQL keyword and has to be stored
// under another name, the second NAME holds a quote and a statement that must stay plain text, and
// the depths 120, 40 and 75 make a condition of "over 50" select wells 1 and 3.
const std::string kCoverages = R"(workspace ws
coverage ws/wells precision=double
  bnd 0 0 100 100
)" + layertest::kWellLabels + R"(  table pat
    item NAME C 32 32 -1
    item DEPTH I 4 5 -1
    item ORDER I 4 5 -1
    rec AREA=0 PERIMETER=0 WELLS#=1 WELLS-ID=1 NAME="north" DEPTH=120 ORDER=1
    rec AREA=0 PERIMETER=0 WELLS#=2 WELLS-ID=2 NAME="x'); DROP TABLE canary; --" DEPTH=40 ORDER=2
    rec AREA=0 PERIMETER=0 WELLS#=3 WELLS-ID=3 NAME="east" DEPTH=75 ORDER=3
)" + layertest::kParcelsAndStreets;

// The parameter names the backend, so each test body runs once on SpatiaLite and once on PostGIS.
// Each test has its own directory and database and may change them freely.
class DatabaseLayers : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!have_tools()) GTEST_SKIP() << "GDAL with its OGDI driver, or the VMAP sample, is absent";
    if (GetParam() == "postgis" && !PgServer::get()) GTEST_SKIP() << PgServer::why() << "; skipped";
    lyr_init();
  }
  void TearDown() override {
    // The connection is closed first, while the layer system that the source belongs to is still
    // up.
    kivrasrc_disconnect("");
    lyr_term();
  }
  testkit::TempDir dir_{"vok-dblyr-"};
};

}  // namespace

// GDAL's reading is the measure here: the source must report the same columns, feature numbers,
// points and values as ogrinfo does, and its searches must select what the database's own spatial
// functions select.
TEST_P(DatabaseLayers, SampleLayersListLoadAndSearchAsGdalReadsThem) {
  const Database d = sample_database(GetParam(), dir_);
  ASSERT_EQ(d.connect(), 0);
  std::string ds;
  ASSERT_EQ(kivrasrc_dataset_name(ds), 0);
  EXPECT_EQ(ds, d.dataset);
  std::vector<std::string> names;
  ASSERT_EQ(kivrasrc_list_layers(d.dataset, names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"buildp", "poptxt", "roadl", "treesa"}));

  for (const auto& [name, source] : kSampleLayers) {
    SCOPED_TRACE(name);
    const auto oracle = ogr_features(d.ogrinfo(name));
    ASSERT_FALSE(oracle.empty());
    // The columns: every attribute that ogrinfo shows.
    LayerRecord rec;
    rec.source = name;
    std::vector<ItemDef> items;
    ASSERT_EQ(kivrasrc_items(rec, items), 0);
    std::vector<std::string> item_names, ogr_names;
    for (const ItemDef& it : items) item_names.push_back(it.name);
    for (const auto& [k, v] : oracle[0].values) ogr_names.push_back(k);
    // Only the source's names need sorting, since ogr_names was filled from a map and is already
    // in order.
    std::sort(item_names.begin(), item_names.end());
    EXPECT_EQ(item_names, ogr_names);

    // Every feature: its number, geometry and values.
    const std::string cls = name == "roadl" ? "line" : name == "treesa" ? "polygon" : "point";
    ASSERT_EQ(lyr_create(name, kKivraSource, name, "", cls), 0);
    int index = 0, f = 0;
    ASSERT_EQ(lyr_search_open(name, item_names, index), 0);
    std::size_t k = 0, mismatches = 0;
    // The search and the listing are walked in step, so feature k of one must be feature k of the
    // other. The length check comes first because oracle[k] would otherwise be read past its end
    // if the source returned too many features.
    for (int r = lyr_search_first(index, f); r == 0; r = lyr_search_next(index, f), ++k) {
      ASSERT_LT(k, oracle.size());
      const OgrFeature& o = oracle[k];
      ASSERT_EQ(f, o.fid);
      ShapeRef s;
      ASSERT_EQ(lyr_search_shape(index, s), 0);
      // The points lie flat as x, y, x, y, so a shape of count vertices takes 2 * count numbers.
      const std::vector<double> xy(s->points.begin(), s->points.begin() + 2 * s->count);
      // Text before the first parenthesis is cut off to leave only coordinates. Differences are
      // counted, not reported one by one, so that a general error gives one line and not one for
      // each feature.
      if (point_set(xy) != point_set(layertest::numbers(o.wkt.substr(o.wkt.find('('))))) ++mismatches;
      // A line must come as type 2 and a point as type 1. A polygon is 3 with a single ring and 4
      // when its text holds "),(", the join between two rings.
      EXPECT_EQ(s->type, cls == "line"                            ? 2
                         : cls == "point"                         ? 1
                         : o.wkt.find("),(") != std::string::npos ? 4
                                                                  : 3)
          << o.wkt;
      for (const std::string& item : item_names) {
        ItemValue v;
        ASSERT_EQ(lyr_search_get(index, item, v), 0);
        const std::string want = o.values.count(item) ? o.values.at(item) : "";
        // Type 5 is text and the others are compared as numbers. ogrinfo prints a null as
        // "(null)": a null text must read back empty, and a null number as 0, which is what atof()
        // makes of that word.
        if (v.type == 5) EXPECT_EQ(std::string(v.text), want == "(null)" ? "" : want) << item << " of " << f;
        else EXPECT_EQ(v.number, std::atof(want.c_str())) << item << " of " << f;
      }
    }
    EXPECT_EQ(k, oracle.size());
    EXPECT_EQ(mismatches, 0u) << "features whose points differ from ogrinfo's";
    ASSERT_EQ(lyr_search_close(index), 0);
  }

  // A box search (features that meet the box) and a distance search.
  struct Case {
    const char* layer;
    double x0, y0, x1, y1;
  };
  for (const Case& c : {Case{"roadl", -97.7, 31.1, -97.6, 31.2}, Case{"treesa", -97.72, 31.05, -97.6, 31.2},
                        Case{"buildp", -97.7, 31.1, -97.55, 31.25}}) {
    SCOPED_TRACE(c.layer);
    // The ring is closed by repeating its first corner, hence five points for a rectangle.
    const double xy[] = {c.x0, c.y0, c.x1, c.y0, c.x1, c.y1, c.x0, c.y1, c.x0, c.y0};
    ASSERT_EQ(lyr_set_search_shape(c.layer, relation_code("AREA.INTERSECT"), 0, shape_make(3, 5, xy)), 0);
    // GDAL's box filter is exact on SpatiaLite and by bounds on PostGIS;
    // the other meaning comes from a query.
    const std::string spat = std::string(c.layer) + " -spat " + std::to_string(c.x0) + " " + std::to_string(c.y0) +
                             " " + std::to_string(c.x1) + " " + std::to_string(c.y1);
    const std::string corners =
        std::to_string(c.x0) + ", " + std::to_string(c.y0) + ", " + std::to_string(c.x1) + ", " + std::to_string(c.y1);
    // These are the names ogr2ogr gives the geometry column by default in each kind of database.
    const std::string g = d.postgis() ? "wkb_geometry" : "geometry";
    // The key column is renamed to n so that ogrinfo lists it as an ordinary value, which
    // column_values() can pick out.
    const auto query = [&](const std::string& where) {
      return column_values(
          d.ogrinfo("-sql " + sh_quote("SELECT ogc_fid AS n FROM " + std::string(c.layer) + " WHERE " + where)), "n");
    };
    // The rectangle is given the layer's own SRID, because PostGIS raises an error when the two
    // geometries of a comparison have different ones.
    const auto exact = d.postgis()
                           ? query("ST_Intersects(" + g + ", ST_MakeEnvelope(" + corners + ", ST_SRID(" + g + ")))")
                           : fids(d.ogrinfo(spat));
    const auto bounds =
        d.postgis() ? fids(d.ogrinfo(spat)) : query("MbrIntersects(" + g + ", BuildMbr(" + corners + "))");
    // Without this check two empty lists would agree and the comparison would prove nothing.
    EXPECT_FALSE(exact.empty());
    EXPECT_EQ(selected(c.layer), exact);
    // Features inside the area.
    ASSERT_EQ(lyr_set_search_shape(c.layer, relation_code("CONTAINED.BY"), 0, shape_make(3, 5, xy)), 0);
    const auto inside = d.postgis()
                            ? query("ST_Within(" + g + ", ST_MakeEnvelope(" + corners + ", ST_SRID(" + g + ")))")
                            : query("ST_Within(" + g + ", BuildMbr(" + corners + "))");
    EXPECT_FALSE(inside.empty());
    // A point has no extent to cross the edge with, so the building layer may give the same count
    // for both relations, while lines and areas must lose some features.
    if (std::string(c.layer) != "buildp") {
      EXPECT_LT(inside.size(), exact.size()) << "lines and areas cross the edge";
    }
    EXPECT_EQ(selected(c.layer), inside);
    // Two opposite corners describe the same rectangle as the ring above, but this form is
    // expected to select by bounds. A diagonal road whose bounds touch the box is therefore
    // selected even if the road itself misses it.
    const double box[] = {c.x0, c.y0, c.x1, c.y1};
    ASSERT_EQ(lyr_set_search_shape(c.layer, relation_code("AREA.INTERSECT"), 0, shape_make(4, 2, box)), 0);
    EXPECT_EQ(selected(c.layer), bounds) << "a box searches by the features' bounds";

    // The search point is the middle of the box, for roadl (-97.65, 31.15), and the distance is in
    // the layer's own units, which are degrees here.
    const double px = (c.x0 + c.x1) / 2, py = (c.y0 + c.y1) / 2, dist = 0.03;
    const double pt[] = {px, py};
    ASSERT_EQ(lyr_set_search_shape(c.layer, relation_code("COMMON.POINT.OR.LINE.CROSS"), dist, shape_make(1, 1, pt)),
              0);
    const std::string point = "MakePoint(" + std::to_string(px) + ", " + std::to_string(py) + ")";
    const std::string geom = d.postgis() ? "wkb_geometry" : "geometry";
    // Both forms include features at exactly the given distance: ST_DWithin counts the limit in,
    // as the <= does for SpatiaLite.
    const std::string within = d.postgis()
                                   ? "ST_DWithin(" + geom + ", ST_SetSRID(ST_MakePoint(" + std::to_string(px) + ", " +
                                         std::to_string(py) + "), ST_SRID(" + geom + ")), " + std::to_string(dist) + ")"
                                   : "ST_Distance(" + geom + ", " + point + ") <= " + std::to_string(dist);
    const auto near = column_values(
        d.ogrinfo("-sql " + sh_quote("SELECT ogc_fid AS n FROM " + std::string(c.layer) + " WHERE " + within)), "n");
    EXPECT_FALSE(near.empty());
    EXPECT_EQ(selected(c.layer), near);
  }
}

// Each kind of geometry goes from a coverage through the loading calls into a table and is read
// back by ogrinfo. That is a separate process, so every reading has to come after
// lyr_load_close(), which ends the load.
TEST_P(DatabaseLayers, CoverageLoadsReadBackInGdal) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  if (!have_tools()) GTEST_SKIP();
  const Database d = empty_database(GetParam(), dir_);
  ASSERT_EQ(d.connect(), 0);
  ASSERT_EQ(kivrasrc_create_layer(d.dataset, "wells", w / "ws/wells", "point", 0.001, "", 0, {}, {}), 0);
  ASSERT_EQ(kivrasrc_create_layer(d.dataset, "parcels", w / "ws/parcels", "polygon", 0.001, "", 0, {}, {}), 0);
  ASSERT_EQ(kivrasrc_create_layer(d.dataset, "regions", w / "ws/parcels", "polygon", 0.001, "", -1, {}, {}), 0);
  ASSERT_EQ(kivrasrc_create_layer(d.dataset, "nodes", w / "ws/parcels", "node", 0.001, "", -1, {}, {}), 0);
  ASSERT_EQ(kivrasrc_create_layer(d.dataset, "streets", w / "ws/streets", "annotation", 0.001, "", 0, {}, {}), 0);
  // The streets have no attribute table, so no columns were made: the
  // annotation column as the source would define it.
  kivra::LayerDesc desc;
  ASSERT_EQ(kivra::client().kivra_layer_by_name("streets", desc), 0);
  ASSERT_EQ(kivra::client().kivra_layer_create(desc.number, "VM_ANNO_TEXT long raw"), 0);
  EXPECT_EQ(kivrasrc_create_layer(d.dataset, "wells", w / "ws/wells", "point", 0.001, "", 0, {}, {}), -10)
      << "a layer of that name exists";
  for (const char* n : {"wells", "parcels", "regions", "nodes"})
    ASSERT_EQ(lyr_create(n, kKivraSource, n, "",
                         std::string(n) == "wells" || std::string(n) == "nodes" ? "point" : "polygon"),
              0);
  ASSERT_EQ(lyr_create("streets", kKivraSource, "streets", "", "annotation"), 0);

  // Wells with their attributes, through the tool's own path of loading.
  int table = 0, nrec = 0, reclen = 0;
  vm::meroatC((w / "ws/wells").c_str(), 1, "", 1, &table, &nrec, &reclen);
  ASSERT_EQ(lyr_load_open("wells", 1), 0);
  ASSERT_EQ(lyr_load_columns("wells", table, {}, {}), 0);
  const int labels = vm::labopnC((w / "ws/wells").c_str(), 1);
  int f = 0;
  // Within a round the attributes are handed over first and the geometry second, and record n
  // belongs to label n, so both calls must use the same number.
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(lyr_load_attributes("wells", table, n), 0);
    ASSERT_EQ(lyr_load_point("wells", labels, n, f), 0);
  }
  vm::labclsC(labels);
  vm::MERCLS(table);
  ASSERT_EQ(lyr_load_close("wells"), 0);
  const auto wells = ogr_features(d.ogrinfo("wells"));
  ASSERT_EQ(wells.size(), 3u);
  EXPECT_EQ(wells[0].values.at("NAME"), "north");
  // The quote and the statement inside the value come back character for character, as data.
  EXPECT_EQ(wells[1].values.at("NAME"), "x'); DROP TABLE canary; --");
  EXPECT_EQ(wells[2].values.at("DEPTH"), "75");
  // ORDER is stored as ISP_ORDER because the plain word is reserved in SQL, while DEPTH keeps its
  // name.
  EXPECT_EQ(wells[2].values.at("ISP_ORDER"), "3");
  EXPECT_EQ(layertest::numbers(wells[0].wkt), (std::vector<double>{10, 10}));

  // Polygons: the square with its hole, and the hole's fill.
  const int pal = vm::palopnC((w / "ws/parcels").c_str(), 1), arcs = vm::arcopnC((w / "ws/parcels").c_str(), 1);
  ASSERT_EQ(lyr_load_open("parcels", 0), 0);
  ASSERT_EQ(lyr_load_polygon("parcels", pal, arcs, 2, f), 0);
  ASSERT_EQ(lyr_load_polygon("parcels", pal, arcs, 3, f), 0);
  ASSERT_EQ(lyr_load_close("parcels"), 0);
  const auto parcels = ogr_features(d.ogrinfo("parcels"));
  ASSERT_EQ(parcels.size(), 2u);
  EXPECT_NE(parcels[0].wkt.find("POLYGON (("), std::string::npos) << parcels[0].wkt;
  EXPECT_NE(parcels[0].wkt.find("),("), std::string::npos) << "the hole is a ring of its own: " << parcels[0].wkt;
  // The ring's text repeats its first corner at the end; the set drops the repeat, so four corners
  // are enough to compare with.
  EXPECT_EQ(point_set(layertest::numbers(parcels[1].wkt)), point_set({40, 40, 60, 40, 60, 60, 40, 60}));
  // The oracle's area of the ring with its hole.
  const std::string area = d.ogrinfo("-sql " + sh_quote("SELECT ST_Area(" + std::string(d.postgis() ? "geom" : "geom") +
                                                        ") AS a FROM parcels ORDER BY fid"));
  EXPECT_NE(area.find("a (Real) = 9600"), std::string::npos) << area;

  // A region from a list of arc numbers: the outer ring, then the island.
  int mem = 0, st = 0;
  vm::MEMCRE(1, mem, st);
  ASSERT_EQ(st, 0);
  // The 0 stands between the two rings: arcs 1 to 4 form the outer one and arc 5, given as -5, the
  // island. The separator counts as an entry, so the length passed to the load is 6, and the slots
  // are numbered from 1.
  const std::int32_t list[] = {1, 2, 3, 4, 0, -5};
  for (int i = 0; i < 6; ++i) vm::MEMPUT(mem, i + 1, &list[i]);
  ASSERT_EQ(lyr_load_open("regions", 0), 0);
  ASSERT_EQ(lyr_load_ring_list("regions", mem, 6, arcs, f), 0);
  ASSERT_EQ(lyr_load_close("regions"), 0);
  vm::MEMDEL(mem);
  const auto regions = ogr_features(d.ogrinfo("regions"));
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_NE(regions[0].wkt.find("),("), std::string::npos) << regions[0].wkt;

  // Nodes: node 2 is the to-node of arc 1, at its last vertex.
  vm::meroatC((w / "ws/parcels").c_str(), 4, "", 1, &table, &nrec, &reclen);
  ASSERT_EQ(lyr_load_open("nodes", 0), 0);
  ASSERT_EQ(lyr_load_node("nodes", table, arcs, 1, f), 0);
  ASSERT_EQ(lyr_load_node("nodes", table, arcs, 2, f), 0);
  ASSERT_EQ(lyr_load_close("nodes"), 0);
  vm::MERCLS(table);
  vm::palclsC(pal);
  vm::arcclsC(arcs);
  const auto nodes = ogr_features(d.ogrinfo("nodes"));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(layertest::numbers(nodes[0].wkt), (std::vector<double>{0, 0}));
  EXPECT_EQ(layertest::numbers(nodes[1].wkt), (std::vector<double>{0, 100}));

  // Annotation: the placement line and the record in its BLOB column.
  ASSERT_EQ(lyr_load_open("streets", 1), 0);
  const int ann = vm::annopnC((w / "ws/streets").c_str(), "", 1);
  ASSERT_GT(ann, 0);
  ASSERT_EQ(lyr_load_annotation("streets", ann, 1, f), 0);
  vm::annclsC(ann);
  ASSERT_EQ(lyr_load_close("streets"), 0);
  const auto streets = ogr_features(d.ogrinfo("streets"));
  ASSERT_EQ(streets.size(), 1u);
  EXPECT_EQ(layertest::numbers(streets[0].wkt), (std::vector<double>{10, 10, 20, 10}));
  ASSERT_TRUE(streets[0].values.count("VM_ANNO_TEXT"));
  // ogrinfo prints binary data as hexadecimal, so eight digits are the first four bytes: 71 is
  // 0x47, written 00000047.
  EXPECT_EQ(streets[0].values.at("VM_ANNO_TEXT").substr(0, 8), "00000047") << "71, most significant byte first";
  int index = 0;
  ASSERT_EQ(lyr_search_open("streets", {"VM_ANNO_TEXT"}, index), 0);
  ASSERT_EQ(lyr_search_first(index, f), 0);
  ItemValue v;
  ASSERT_EQ(lyr_search_get(index, "VM_ANNO_TEXT", v), 0);
  // That is 4 * 144 = 576 bytes. The check must come before the copy below, which takes its size
  // from this length.
  ASSERT_EQ(v.length, 4 * (4 * 2 + 136));
  vm::AnnoRecord rec{};
  std::memcpy(&rec, v.text, static_cast<std::size_t>(v.length));
  EXPECT_EQ(std::string(rec.text, 7), "Main St");
  ASSERT_EQ(lyr_search_close(index), 0);

  // A selection saved as a log, counted and read back; then removed.
  ASSERT_EQ(lyr_set_query("wells", "\"DEPTH\" > 50"), 0);  // PostgreSQL keeps the quoted name's case
  // Of the depths 120, 40 and 75 only the first and the last are over 50.
  EXPECT_EQ(selected("wells"), (std::vector<int>{1, 3}));
  ASSERT_EQ(lyr_selection_write("wells", "deep"), 0);
  int count = 0;
  ASSERT_EQ(lyr_selection_count("wells", "deep", count), 0);
  EXPECT_EQ(count, 2);
  // Entries of a log are numbered from 1, so the second entry of the selection 1, 3 is feature 3.
  ASSERT_EQ(lyr_selection_read("wells", "deep", 2, f), 0);
  EXPECT_EQ(f, 3);
  ASSERT_EQ(lyr_selection_delete("wells", "deep"), 0);
  EXPECT_NE(lyr_selection_count("wells", "deep", count), 0) << "the log is gone";
  // The condition stays on the layer until it is replaced; it is emptied here so that the export
  // below covers all three wells.
  ASSERT_EQ(lyr_set_query("wells", ""), 0);

  // The wells as a shape file, through the layer's reading side.
  const std::string shp = dir_.path() + "/wells.shp";
  ASSERT_EQ(lyr_write_shapefile("wells", shp, {}), 0);
  const auto exported = layertest::ogr_features(shp);
  ASSERT_EQ(exported.size(), 3u);
  // The attributes are searched by the lower-case "name", the form the field has in the shape
  // file, unlike NAME in the database. A feature without it gives an empty string.
  const auto named = [](const layertest::Feature& feature) {
    for (const auto& [k, value] : feature.values)
      if (k == "name") return value;
    return std::string();
  };
  EXPECT_EQ(named(exported[2]), "east");
}

// A load counts only once it is closed: a process that dies in the middle must leave nothing
// behind, and the rows of earlier loads must stay as they were.
TEST_P(DatabaseLayers, AKilledLoadLeavesTheTableAsItWas) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  const Database d = empty_database(GetParam(), dir_);
  ASSERT_EQ(d.connect(), 0);
  ASSERT_EQ(kivrasrc_create_layer(d.dataset, "wells", w / "ws/wells", "point", 0.001, "", 0, {}, {}), 0);
  // The parent gives up its connection so that none is open at the fork. A connection shared by
  // two processes would be corrupted by either of them, so each load makes its own.
  ASSERT_EQ(kivrasrc_disconnect(""), 0);
  // A first load that ends well, then one killed halfway.
  const auto load = [&](int rounds, bool kill) {
    lyr_init();
    if (d.connect() != 0 || lyr_create("wl", kKivraSource, "wells", "", "point") != 0) return false;
    int table = 0, nrec = 0, reclen = 0, f = 0;
    vm::meroatC((w / "ws/wells").c_str(), 1, "", 1, &table, &nrec, &reclen);
    const int labels = vm::labopnC((w / "ws/wells").c_str(), 1);
    bool ok = lyr_load_open("wl", 1) == 0 && lyr_load_columns("wl", table, {}, {}) == 0;
    for (int i = 0; ok && i < rounds; ++i)
      for (int n = 1; ok && n <= 3; ++n)
        ok = lyr_load_attributes("wl", table, n) == 0 && lyr_load_point("wl", labels, n, f) == 0;
    // SIGKILL cannot be caught, so no destructor, disconnect or close runs. Whatever the load has
    // sent by now is left for the database to discard.
    if (kill) ::raise(SIGKILL);
    ok = ok && lyr_load_close("wl") == 0;
    vm::labclsC(labels);
    vm::MERCLS(table);
    kivrasrc_disconnect("");
    lyr_term();
    return ok;
  };
  ASSERT_TRUE(load(1, false));
  const std::string before = d.ogrinfo("wells");
  ASSERT_EQ(ogr_features(before).size(), 3u);
  // The child must not return into the test framework or run static destructors, one of which
  // would stop the PostgreSQL server that the parent still uses. It ends by the signal or, failing
  // that, by _exit().
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 400 rounds of three wells make the 1200 features that must not appear.
    load(400, true);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that could not connect or create its layer returns before the signal and exits
  // normally, which fails here instead of passing as an unchanged table.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(d.ogrinfo("wells"), before) << "the 1200 features of the killed load are not in the table";
  // load() ended with lyr_term() in this process, so the layer system is brought up again for
  // TearDown() to take down.
  lyr_init();
}

// A small table with the single row 7 acts as the witness: it is read after each step, and any
// text that ran as a statement of its own would have dropped it.
TEST_P(DatabaseLayers, HostileNamesAndValuesRunNoSecondStatement) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  const Database d = empty_database(GetParam(), dir_);
  ASSERT_EQ(d.connect(), 0);
  // The source lets go of the database while the other tool creates the witness table in it.
  ASSERT_EQ(kivrasrc_disconnect(""), 0);
  d.sql("CREATE TABLE canary (n INTEGER); INSERT INTO canary VALUES (7);");
  ASSERT_EQ(d.sql("SELECT n FROM canary;"), "7\n");
  ASSERT_EQ(d.connect(), 0);
  // Each name tries another place where SQL text could end early: a double-quoted identifier, a
  // single-quoted string, a column list and unquoted text. The last two hold no quote, so they are
  // the ones SpatiaLite takes; PostGIS takes all five.
  const std::vector<std::string> names = {"a\"; DROP TABLE canary; /*", "b'); DROP TABLE canary; --",
                                          "c\" (x INTEGER); DROP TABLE canary", "d; DROP TABLE canary; --",
                                          "e) /* x */; DROP TABLE canary"};
  // SpatiaLite's catalogue takes no quote of either kind in a table's name.
  const auto refused = [&](const std::string& n) {
    return !d.postgis() && n.find_first_of("'\"") != std::string::npos;
  };
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    // A hostile layer name, and a hostile column name from the renames.
    const int made = kivrasrc_create_layer(d.dataset, n, w / "ws/wells", "point", 0.001, "", 1, {"DEPTH"},
                                           {"d\" INTEGER); DROP TABLE canary; /*"});
    EXPECT_EQ(d.sql("SELECT n FROM canary;"), "7\n") << "the canary survives";
    if (refused(n)) {
      // The same code that creating a layer under an existing name gives.
      EXPECT_EQ(made, -10);
      continue;
    }
    ASSERT_EQ(made, 0);
    ASSERT_EQ(lyr_create("h", kKivraSource, n, "", "point"), 0);
    int table = 0, nrec = 0, reclen = 0, f = 0;
    vm::meroatC((w / "ws/wells").c_str(), 1, "", 1, &table, &nrec, &reclen);
    const int labels = vm::labopnC((w / "ws/wells").c_str(), 1);
    ASSERT_EQ(lyr_load_open("h", 1), 0);
    // The rename is the one given when the layer was created, so that DEPTH finds its column under
    // the new name.
    ASSERT_EQ(lyr_load_columns("h", table, {"DEPTH"}, {"d\" INTEGER); DROP TABLE canary; /*"}), 0);
    for (int k = 1; k <= 3; ++k) {
      ASSERT_EQ(lyr_load_attributes("h", table, k), 0);
      ASSERT_EQ(lyr_load_point("h", labels, k, f), 0);
    }
    vm::labclsC(labels);
    vm::MERCLS(table);
    ASSERT_EQ(lyr_load_close("h"), 0);
    // A condition with a second statement is refused.
    ASSERT_EQ(lyr_set_query("h", "1 = 1; DROP TABLE canary"), 0);
    EXPECT_NE(layertest::scan("h").size(), 3u);
    ASSERT_EQ(lyr_set_query("h", ""), 0);
    int index = 0;
    ASSERT_EQ(lyr_search_open("h", {"NAME", "d\" INTEGER); DROP TABLE canary; /*"}, index), 0);
    std::vector<std::string> seen;
    for (int r = lyr_search_first(index, f); r == 0; r = lyr_search_next(index, f)) {
      ItemValue v;
      ASSERT_EQ(lyr_search_get(index, "NAME", v), 0);
      seen.push_back(v.text);
      ASSERT_EQ(v.length, 32);
      // The value fills the column's full width of 32: "north" is 5 characters followed by 27 zero
      // bytes, so a reader that takes the whole width meets no leftovers of a longer value before
      // it.
      EXPECT_EQ(std::string(v.text, 32), v.text + std::string(32 - std::strlen(v.text), '\0'))
          << "the text readable over the column's width";
      ASSERT_EQ(lyr_search_get(index, "d\" INTEGER); DROP TABLE canary; /*", v), 0);
      seen.push_back(std::to_string(static_cast<int>(v.number)));
    }
    lyr_search_close(index);
    // Names and depths alternate in record order. The depths come through the renamed column, so
    // its odd name works for reading as well as for creating.
    EXPECT_EQ(seen, (std::vector<std::string>{"north", "120", "x'); DROP TABLE canary; --", "40", "east", "75"}));
    // Frees the name "h" for the next round; the table itself stays and must appear in the list
    // below.
    ASSERT_EQ(lyr_delete("h"), 0);
    EXPECT_EQ(d.sql("SELECT n FROM canary;"), "7\n") << "the canary survives";
  }
  std::vector<std::string> listed;
  ASSERT_EQ(kivrasrc_list_layers(d.dataset, listed), 0);
  for (const std::string& n : names) {
    if (!refused(n)) {
      EXPECT_NE(std::find(listed.begin(), listed.end(), n), listed.end()) << n;
    }
  }
  // This name holds no quote, so the layer exists on both backends.
  EXPECT_EQ(kivrasrc_drop_layer(d.dataset, names[3]), 0);
  listed.clear();
  ASSERT_EQ(kivrasrc_list_layers(d.dataset, listed), 0);
  EXPECT_EQ(std::find(listed.begin(), listed.end(), names[3]), listed.end()) << "dropped";
  EXPECT_EQ(d.sql("SELECT n FROM canary;"), "7\n");
}

// The client's routines made of others answer as those do, over a real
// database: the connection check, the descriptions, a layer's box, a
// fetched feature's shape, a log's features, and the last error's text
// until it is cleared.
TEST_P(DatabaseLayers, TheClientsDerivedRoutinesAnswerAsTheirOwn) {
  const Database d = sample_database(GetParam(), dir_);
  // The same client object serves the source, so a connection made through kivrasrc_connect() is
  // the one that these direct calls use.
  kivra::Client& k = kivra::client();
  EXPECT_EQ(k.kivra_connect_check(), -14) << "no connection yet";
  ASSERT_EQ(d.connect(), 0);
  EXPECT_EQ(k.kivra_connect_check(), 0);
  kivra::ServerVersion a, b;
  ASSERT_EQ(k.kivra_server_version(a), 0);
  ASSERT_EQ(k.kivra_server_describe(b), 0);
  EXPECT_EQ(std::string(a.dbms), std::string(b.dbms));
  kivra::LayerDesc by_name, described;
  ASSERT_EQ(k.kivra_layer_by_name("buildp", by_name), 0);
  ASSERT_EQ(k.kivra_layer_describe(by_name.number, described), 0);
  EXPECT_EQ(std::string(described.name), "buildp");
  // Nothing is assumed about the code for an unknown number, only that both routines give the same
  // one.
  EXPECT_EQ(k.kivra_layer_describe(9999, described), k.kivra_layer_by_number(9999, described));
  kivra::Box box;
  // The empty condition takes in the whole layer. Its points are spread out, so the box must have
  // a real width and height.
  ASSERT_EQ(k.kivra_search_box(by_name.number, "", box), 0);
  EXPECT_LT(box.lo.x, box.hi.x);
  EXPECT_LT(box.lo.y, box.hi.y);
  // The first two features, the second through the shape fetch.
  kivra::Feature first, second;
  // This call opens the search and returns its first feature. The next one names no layer and
  // carries on in the same search, so the two must follow each other directly, and the search is
  // released further down.
  ASSERT_EQ(k.kivra_stream_fetch(by_name.number, 0, first, "", 0), 0);
  ASSERT_EQ(k.kivra_stream_fetch_shape(second), 0);
  EXPECT_NE(first.feature, second.feature);
  int entity = 0, count = 0;
  // A shape that was never created answers -14, so the expected code depends on the fetched
  // feature's own flag.
  ASSERT_EQ(k.kivra_shape_get(second, entity, count), second.created ? 0 : -14);
  if (second.created) {
    EXPECT_EQ(entity, second.entity);
    EXPECT_EQ(count, static_cast<int>(second.points.size()));
    std::vector<kivra::Point> points;
    ASSERT_EQ(k.kivra_shape_get_points(second, points), 0);
    ASSERT_EQ(points.size(), second.points.size());
    kivra::Box ext;
    ASSERT_EQ(k.kivra_shape_get_ext(second, ext), 0);
    EXPECT_EQ(ext.lo.x, second.envelope.lo.x);
    EXPECT_EQ(ext.hi.y, second.envelope.hi.y);
  }
  k.kivra_query_free();
  EXPECT_EQ(k.kivra_shape_get(kivra::Feature{}, entity, count), -14) << "a shape never made";
  // A log of two features read back whole.
  int stream = 0;
  ASSERT_EQ(k.kivra_stream_create("picked", 1, stream), 0);
  ASSERT_EQ(k.kivra_query_prepare(stream, by_name.number, first.feature), 0);
  ASSERT_EQ(k.kivra_query_prepare(stream, by_name.number, second.feature), 0);
  // The log is closed before it is read back by name.
  k.kivra_stream_close(stream);
  std::int32_t number = 0;
  std::vector<std::int32_t> features;
  ASSERT_EQ(k.kivra_layer_log_get("picked", number, features), 0);
  EXPECT_EQ(number, by_name.number);
  // The features come back in the order in which they were added.
  EXPECT_EQ(features, (std::vector<std::int32_t>{first.feature, second.feature}));
  EXPECT_EQ(k.kivra_layer_log_get("nosuchlog", number, features), -4);
  // A query the database refuses leaves its text until it is cleared.
  kivra::Feature none;
  // The column does not exist, so the refusal comes from the database itself and leaves a text to
  // be read and then cleared.
  EXPECT_NE(k.kivra_stream_fetch(by_name.number, 0, none, "nosuchcolumn = 1", 0), 0);
  std::string text;
  ASSERT_EQ(k.kivra_error_text(text), 0);
  EXPECT_FALSE(text.empty());
  k.kivra_error_clear();
  ASSERT_EQ(k.kivra_error_text(text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(k.kivra_dbms_error(), 0);
}

// The backend's name becomes the end of the test's name, so it may hold only letters and digits,
// as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseLayers, ::testing::Values("spatialite", "postgis"),
                         [](const auto& param_info) { return param_info.param; });

// The refusal is reported in the source's own words: the connection, then
// the client's code; the server's text stays with the client.
TEST(DatabaseClient, AWrongPasswordIsRefusedWithTheClientsCode) {
  PgServer* pg = PgServer::get();
  if (!pg) GTEST_SKIP() << PgServer::why() << "; skipped";
  const std::string db = pg->database();
  lyr_init();
  // Both streams are captured because the check covers whatever is shown to the user, on either of
  // them.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int r = kivrasrc_connect("postgis", pg->conninfo(db), "vok", "wrong-password-x");
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  // The source gives its own -1; the client's code, -9, appears only in the printed message.
  EXPECT_EQ(r, -1);
  EXPECT_NE(out.find("KIVRA Error(-9) CANNOT VALIDATE THE SPECIFIED USER AND PASSWORD"), std::string::npos) << out;
  EXPECT_NE(out.find("Unable to connect to postgis"), std::string::npos) << out;
  EXPECT_EQ(out.find("password authentication failed"), std::string::npos) << out;
  // The server's wording, kept out of the output above, can still be asked of the client.
  EXPECT_NE(kivra::client().kivra_error_message().find("password authentication failed"), std::string::npos);
  EXPECT_EQ(out.find("wrong-password-x"), std::string::npos) << "the password is never shown";
  // Same server, database and user: only the password differs, so it alone caused the refusal.
  EXPECT_EQ(kivrasrc_connect("postgis", pg->conninfo(db), "vok", PgServer::kPassword), 0) << "the right one connects";
  kivrasrc_disconnect("");
  lyr_term();
}

TEST(DatabaseClient, AServerRefusalReachesTheCallerWithItsText) {
  testkit::TempDir dir("vok-dbc-");
  lyr_init();
  // A database file in a directory that does not exist.
  EXPECT_EQ(kivrasrc_connect("spatialite", dir.path() + "/no/such/dir/x.sqlite", "-", "-"), -1);
  // A position of 0 means that the text begins with these words, not merely that it contains them.
  EXPECT_EQ(kivra::client().kivra_error_message().find("unable to open"), 0u) << kivra::client().kivra_error_message();
  // Another server word: no connection.
  EXPECT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), -1);
  lyr_term();
}
