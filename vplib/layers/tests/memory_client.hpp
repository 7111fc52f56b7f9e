// A database client of our own, in memory, for the tests of the database
// layer source: one dataset of layers with attribute columns and features.
// Queries ignore their text; spatial queries keep the features whose
// envelope meets the envelope set before them.
#pragma once

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kivra/kivra.hpp"

namespace layertest {

class MemoryClient : public kivra::Client {
 public:
  struct Layer {
    kivra::LayerDesc desc;
    std::vector<kivra::Column> columns;  // definitions (no values)
    bool has_table = true;
    struct Row {
      kivra::Feature feature;
      std::vector<std::vector<unsigned char>> values;
    };
    std::vector<Row> rows;
  };
  std::map<int, Layer> layers;
  // The feature count and points per feature of each finished layer.
  std::vector<std::pair<int, int>> finished;
  std::string dataset = "ds1";
  std::string dbms = "Oracle 8";
  int factor = 1000;
  int inserts = 0, flushes = 0;
  int refuse_areas = 0;         // area verifications still to refuse with kivra::kInvalid
  bool buffer_refused = false;  // the client buffers no inserts: loads go direct
  std::vector<std::string> calls;

  Layer& add_layer(int number, const std::string& name, int mask, std::vector<kivra::Column> columns) {
    Layer& l = layers[number];
    l.desc.number = number;
    std::strncpy(l.desc.name, name.c_str(), sizeof l.desc.name - 1);
    l.desc.mask = mask;
    l.columns = std::move(columns);
    return l;
  }
  static kivra::Column column(const std::string& name, int type, int width) {
    kivra::Column c;
    c.name = name;
    c.type = static_cast<std::int16_t>(type);
    c.width = static_cast<std::int16_t>(width);
    return c;
  }

  int kivra_connect(const std::string&, const std::string&, const std::string&, const std::string&) override {
    calls.push_back("connect");
    return 0;
  }
  void kivra_disconnect() override { calls.push_back("disconnect"); }
  int kivra_server_version(kivra::ServerVersion& v) override {
    v.major = 2, v.minor = 1, v.release = 1;
    std::strncpy(v.dbms, dbms.c_str(), sizeof v.dbms - 1);
    return 0;
  }
  int kivra_dataset_describe(kivra::DatasetDesc& d) override {
    std::strncpy(d.name, dataset.c_str(), sizeof d.name - 1);
    d.unit_factor = factor;
    return 0;
  }
  int kivra_layer_list(std::vector<kivra::LayerDesc>& out) override {
    out.clear();
    for (auto& [n, l] : layers) out.push_back(l.desc);
    return 0;
  }
  int kivra_layer_by_number(int n, kivra::LayerDesc& d) override {
    auto it = layers.find(n);
    if (it == layers.end()) return kivra::kNoLayer;
    d = it->second.desc;
    return 0;
  }
  int kivra_layer_by_name(const std::string& name, kivra::LayerDesc& d) override {
    for (auto& [n, l] : layers)
      if (name == l.desc.name) {
        d = l.desc;
        return 0;
      }
    return kivra::kNoLayer;
  }
  int kivra_layer_finish(const kivra::LayerDesc& d, int features, int points) override {
    if (layers.count(d.number)) return kivra::kLayerExists;
    finished.push_back({features, points});
    layers[d.number].desc = d;
    layers[d.number].has_table = false;
    return 0;
  }
  int kivra_layer_create(int number, const std::string& defs) override {
    calls.push_back("create " + defs);
    layers[number].has_table = true;
    return 0;
  }
  int kivra_layer_delete(int number, int mode) override {
    if (mode == 1) layers.erase(number);
    else layers[number].rows.clear();
    return 0;
  }
  int kivra_layer_set_mode(int number, int load_only) override {
    auto& m = layers[number].desc.mask;
    m = load_only ? (m | (1 << 20)) : (m & ~(1 << 20));
    return 0;
  }
  int kivra_layer_columns(int number, kivra::ColumnList& l) override {
    auto it = layers.find(number);
    if (it == layers.end()) return kivra::kNoLayer;
    if (!it->second.has_table) return kivra::kNoAttributeTable;
    l.columns = it->second.columns;
    return 0;
  }
  int kivra_stream_query_ids(int number, kivra::ColumnList& l, const std::vector<std::string>& names) override {
    auto it = layers.find(number);
    if (it == layers.end()) return kivra::kNoLayer;
    l.columns.clear();
    for (const auto& n : names)
      for (const auto& c : it->second.columns)
        if (strcasecmp(c.name.c_str(), n.c_str()) == 0) l.columns.push_back(c);
    return 0;
  }
  int kivra_columns_bind(int, kivra::ColumnList* l, int mode) override {
    (mode == 1 ? insert_binding : query_binding) = l;
    return 0;
  }
  int kivra_shape_create(kivra::Feature& f) override {
    f = kivra::Feature{};
    f.created = true;
    return 0;
  }
  void kivra_shape_free(kivra::Feature& f) override { f = kivra::Feature{}; }
  int kivra_shape_copy(kivra::Feature& to, const kivra::Feature& from) override {
    to = from;
    return 0;
  }
  void kivra_point_put(kivra::Point& p, double x, double y) override {
    p.x = static_cast<std::int32_t>(std::lround(x * factor));
    p.y = static_cast<std::int32_t>(std::lround(y * factor));
  }
  void kivra_point_get(const kivra::Point& p, double& x, double& y) override {
    x = static_cast<double>(p.x) / factor;
    y = static_cast<double>(p.y) / factor;
  }
  int kivra_shape_verify(kivra::Feature& f) override {
    if (f.entity == 5 && refuse_areas > 0) {
      --refuse_areas;
      return kivra::kInvalid;
    }
    if (f.count < 1 || f.entity < 1 || f.entity > 7) return kivra::kInvalid;
    if (f.entity == 5 && f.count < 4) return kivra::kInvalid;
    return 0;
  }
  int kivra_feature_insert(kivra::Feature& f) override { return insert(f, false); }
  int kivra_feature_insert_attrs(kivra::Feature& f) override { return insert(f, true); }
  int kivra_stream_set_buffer(int, int, int) override { return buffer_refused ? kivra::kBadParameter : 0; }
  int kivra_stream_flush() override {
    ++flushes;
    return 0;
  }
  int kivra_stream_done() override { return 0; }
  int kivra_load_end() override { return 0; }
  int kivra_layer_envelope(int number, int, kivra::Box& b, std::int32_t& w1, std::int32_t& w2,
                           const std::string&) override {
    auto it = layers.find(number);
    if (it == layers.end()) return kivra::kNoLayer;
    bool first = true;
    for (const auto& r : it->second.rows) {
      const auto& e = r.feature.envelope;
      if (first) b = e;
      b.lo.x = std::min(b.lo.x, e.lo.x), b.lo.y = std::min(b.lo.y, e.lo.y);
      b.hi.x = std::max(b.hi.x, e.hi.x), b.hi.y = std::max(b.hi.y, e.hi.y);
      first = false;
    }
    w1 = w2 = 0;
    return 0;
  }
  int kivra_layer_set_envelope(const kivra::Box& b) override {
    envelope = b;
    has_envelope = true;
    return 0;
  }
  int kivra_layer_set_spec(const kivra::Feature&) override { return 0; }
  int kivra_layer_set_kind(const kivra::Feature&, int, int) override { return 0; }
  int kivra_shape_buffer(const kivra::Feature&, double, kivra::Feature&) override { return kivra::kBadEntity; }
  int kivra_stream_fetch(int number, int, kivra::Feature& f, const std::string&, int) override {
    return start(number, f, true) ? 0 : kivra::kSearchDone;
  }
  int kivra_stream_next(kivra::Feature& f) override { return advance(f) ? 0 : kivra::kSearchDone; }
  int kivra_log_fetch(int number, kivra::Feature& f, const std::string&) override {
    return start(number, f, false) ? 0 : kivra::kStreamDone;
  }
  int kivra_log_next(kivra::Feature& f) override { return advance(f) ? 0 : kivra::kStreamDone; }
  void kivra_query_end() override { has_envelope = false; }
  void kivra_log_end() override {}
  int kivra_stream_query(int number, int feature, kivra::Feature& f) override {
    auto it = layers.find(number);
    if (it == layers.end()) return kivra::kNoLayer;
    for (const auto& r : it->second.rows)
      if (r.feature.feature == feature) {
        f = r.feature;
        return 0;
      }
    return kivra::kNoFeature;
  }
  // The values bound for writing go into the row of that feature.
  int kivra_feature_update(int number, int feature, int) override {
    auto it = layers.find(number);
    if (it == layers.end()) return kivra::kNoLayer;
    for (auto& r : it->second.rows) {
      if (r.feature.feature != feature) continue;
      if (insert_binding)
        for (const auto& b : insert_binding->columns)
          for (std::size_t k = 0; k < it->second.columns.size(); ++k)
            if (strcasecmp(b.name.c_str(), it->second.columns[k].name.c_str()) == 0) r.values[k] = b.value;
      return 0;
    }
    return kivra::kNoFeature;
  }
  int kivra_feature_delete(int number, int feature) override {
    auto& rows = layers[number].rows;
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&](const Layer::Row& r) { return r.feature.feature == feature; }),
        rows.end());
    return 0;
  }

 private:
  kivra::ColumnList* insert_binding = nullptr;
  kivra::ColumnList* query_binding = nullptr;
  kivra::Box envelope;
  bool has_envelope = false;
  int scan_layer = 0;
  std::size_t scan_at = 0;
  bool scan_spatial = false;

  int insert(kivra::Feature& f, bool attrs) {
    auto it = layers.find(f.layer);
    if (it == layers.end()) return kivra::kNoLayer;
    Layer::Row r;
    f.feature = static_cast<int>(it->second.rows.size()) + 1;
    r.feature = f;
    auto& e = r.feature.envelope;
    e.lo = e.hi = f.points.empty() ? kivra::Point{} : f.points[0];
    for (const auto& p : f.points) {
      e.lo.x = std::min(e.lo.x, p.x), e.lo.y = std::min(e.lo.y, p.y);
      e.hi.x = std::max(e.hi.x, p.x), e.hi.y = std::max(e.hi.y, p.y);
    }
    for (const auto& c : it->second.columns) {
      std::vector<unsigned char> v;
      if (attrs && insert_binding)
        for (const auto& b : insert_binding->columns)
          if (strcasecmp(b.name.c_str(), c.name.c_str()) == 0) v = b.value;
      r.values.push_back(v);
    }
    it->second.rows.push_back(std::move(r));
    ++inserts;
    return 0;
  }
  bool meets(const kivra::Box& a) const {
    return !(a.hi.x < envelope.lo.x || a.lo.x > envelope.hi.x || a.hi.y < envelope.lo.y || a.lo.y > envelope.hi.y);
  }
  bool start(int number, kivra::Feature& f, bool spatial) {
    scan_layer = number;
    scan_at = 0;
    scan_spatial = spatial && has_envelope;
    return advance(f);
  }
  bool advance(kivra::Feature& f) {
    auto it = layers.find(scan_layer);
    if (it == layers.end()) return false;
    auto& rows = it->second.rows;
    while (scan_at < rows.size()) {
      const Layer::Row& r = rows[scan_at++];
      if (scan_spatial && !meets(r.feature.envelope)) continue;
      f = r.feature;
      if (query_binding)
        for (auto& b : query_binding->columns)
          for (std::size_t k = 0; k < it->second.columns.size(); ++k)
            if (strcasecmp(b.name.c_str(), it->second.columns[k].name.c_str()) == 0) {
              const auto& v = r.values[k];
              if (b.type == 6) {
                b.value = v;  // a BLOB comes whole
                continue;
              }
              std::fill(b.value.begin(), b.value.end(), 0);
              std::copy(v.begin(), v.begin() + static_cast<long>(std::min(v.size(), b.value.size())), b.value.begin());
            }
      return true;
    }
    return false;
  }
};

}  // namespace layertest
