/*
 * Serves layers from a kivra server over one connection shared by the whole process. After
 * kivrasrc_connect, a caller opens a channel on a layer, starts a scan with one of the first
 * calls, and steps through it with kivrasrc_next; shapes and items are read from the feature last
 * fetched. The server does the selecting: the layer's query, search shape, filter shape and window
 * are handed to it before the first fetch. Own statuses are negative, 1 marks the end of a scan,
 * and most client errors are reported as messages before a status is returned. The driver class at
 * the end forwards the common source interface to these functions.
 */
#include "vplib/layers/kivrasrc.hpp"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "vmbase/cforms.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "node_point.hpp"

#include "kivrasrc_state.hpp"

namespace vp {

namespace kivra_detail {
// The connection's state: its version, unit factor, scratch shape and channel table. Everything
// below reads it, so there is one connection at a time.
Source src;
}  // namespace kivra_detail

using namespace kivra_detail;

// ---------------------------------------------------------------- connection

void kivrasrc_type_names() {
  // Without a known server version the names are built for an empty database name.
  kivra_detail::names() =
      kivrasrc_type_names_for(src.version ? text_of(src.version->dbms, sizeof src.version->dbms) : std::string());
}

int kivrasrc_connected() { return src.connected; }

int kivrasrc_connect(const std::string& server, const std::string& instance, const std::string& user,
                     const std::string& password) {
  // Connecting again first drops the present connection together with its channels. Each failure
  // below undoes the steps before it, and connected is set last, so a failed call leaves no
  // half-open connection marked as usable.
  if (src.connected) kivrasrc_disconnect("");
  int r = K().kivra_connect(server, instance, user, password);
  if (r != 0) {
    vm::meschrC(server.c_str());
    vm::meschrC(instance.c_str());
    vm::meschrC(user.c_str());
    vm::nonftlC("Unable to connect to %1%, %2%, for %3%");
    kivrasrc_report_error(r);
    return -1;
  }
  kivra::DatasetDesc d;
  if ((r = K().kivra_dataset_describe(d)) != 0) {
    vm::nonftlC("Unable to describe dataset.");
    K().kivra_disconnect();
    kivrasrc_report_error(r);
    return -4;
  }
  // Turns map distances into the client's whole units; the search and filter distances are
  // multiplied by it.
  src.unit_factor = d.unit_factor;
  if ((r = K().kivra_shape_create(src.connection)) != 0) {
    vm::nonftlC("Unable to allocate feature memory.");
    K().kivra_disconnect();
    kivrasrc_report_error(r);
    return -11;
  }
  src.channels.clear();
  src.channels.resize(5);
  if (!src.version) src.version = std::make_unique<kivra::ServerVersion>();
  if ((r = K().kivra_server_version(*src.version)) != 0) {
    vm::nonftlC("Unable to get Server version information.");
    K().kivra_shape_free(src.connection);
    K().kivra_disconnect();
    kivrasrc_report_error(r);
    return -11;
  }
  if (kivra_detail::names().empty()) kivrasrc_type_names();
  // The cast matters because std::tolower is undefined for a negative char value.
  for (char& c : src.version->dbms) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  src.connected = 1;
  return 0;
}

namespace {

// The connected dataset's description; when it cannot be had, says so,
// drops the connection and returns false.
bool describe_dataset(kivra::DatasetDesc& d) {
  const int r = K().kivra_dataset_describe(d);
  if (r == 0) return true;
  vm::mesintC(r);
  vm::nonftlC("Unable to describe dataset, error (%1%).");
  src.connected = 0;
  K().kivra_disconnect();
  kivrasrc_report_error(r);
  return false;
}

}  // namespace

// An empty name closes whatever is connected. Another dataset's name answers 1 and leaves the
// connection open, and a call without a connection succeeds.
int kivrasrc_disconnect(const std::string& dataset) {
  if (!src.connected) return 0;
  if (!dataset.empty()) {
    kivra::DatasetDesc d;
    if (!describe_dataset(d)) return -4;
    if (text_of(d.name, sizeof d.name) != dataset) return 1;
  }
  src.channels.clear();
  K().kivra_shape_free(src.connection);
  K().kivra_disconnect();
  src.connected = 0;
  src.version.reset();
  kivra_detail::names().clear();
  return 0;
}

int kivrasrc_dataset_name(std::string& name) {
  name.clear();
  // Being unconnected is not an error here: the name stays empty and the status is 0.
  if (!src.connected) return 0;
  kivra::DatasetDesc d;
  if (!describe_dataset(d)) return -4;
  name = text_of(d.name, sizeof d.name);
  return 0;
}

int kivrasrc_layer_exists(const std::string& layer) {
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  const int r = lookup(layer, d);
  if (r == kivra::kNoPermission) return -2;
  if (r == kivra::kNoLayer) return 0;
  if (r == 0) return 1;
  // Moves other client errors out of the range of the statuses used here: a client status of -51
  // comes back as -9051. Both existence tests do this, so 0 and 1 stay plain answers.
  return r - 9000;
}

int kivrasrc_layer_has_class(const std::string& layer, int class_code) {
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  const int r = lookup(layer, d);
  if (r == kivra::kNoPermission) return -2;
  if (r == kivra::kNoLayer) return 0;
  if (r != 0) return r - 9000;
  // Each class accepts a set of bits in the layer's mask. They agree with the entities in
  // kivrasrc_shape_to_layer if bit e - 1 stands for entity e: class 1 takes entities 1 and 7,
  // class 3 takes 5 and 6, class 2 takes 2 to 6. A mask of 0x10 thus has classes 2, 3 and 6 but
  // not 1, and an unlisted class code answers 0.
  const int mask = class_code == 1   ? 0x41
                   : class_code == 2 ? 0x3E
                   : class_code == 3 ? 0x30
                   : class_code == 6 ? 0x7F
                                     : 0;
  return (d.mask & mask) != 0 ? 1 : 0;
}

int kivrasrc_list_layers(const std::string& dataset, std::vector<std::string>& names) {
  names.clear();
  if (!src.connected) return -2;
  if (const int c = dataset_check(dataset, true)) return c;
  std::vector<kivra::LayerDesc> list;
  if (const int r = K().kivra_layer_list(list)) {
    kivrasrc_report_error(r);
    return -30;
  }
  for (const auto& d : list) names.push_back(text_of(d.name, sizeof d.name));
  return 0;
}

int kivrasrc_describe_layer(const std::string& dataset, const std::string& layer, std::string& text) {
  if (!src.connected) return -2;
  if (const int c = dataset_check(dataset, false)) return c;
  kivra::LayerDesc d;
  if (const int r = lookup(layer, d)) {
    kivrasrc_report_error(r);
    return -4;
  }
  kivra::Box box;
  std::int32_t w1 = 0, w2 = 0;
  // The envelope itself is not used; fetching it shows whether the layer's data can be read. Lack
  // of permission gives -5 without a message, other errors are reported as well.
  if (const int r = K().kivra_layer_envelope(d.number, 1, box, w1, w2, "")) {
    if (r != kivra::kNoPermission) kivrasrc_report_error(r);
    return -5;
  }
  // Layer number, entity letters and dimension, with bit 16 of the mask marking 3D, cut to 30
  // characters.
  text = std::to_string(d.number) + " " + entity_letters(d.mask) + " " + ((d.mask & (1 << 16)) ? "3D" : "2D");
  if (text.size() > 30) text.resize(30);
  return 0;
}

int kivrasrc_report_layers(const std::string& dataset) {
  if (!src.connected) return -2;
  if (const int c = dataset_check(dataset, true)) return c;
  std::vector<kivra::LayerDesc> list;
  if (const int r = K().kivra_layer_list(list)) {
    kivrasrc_report_error(r);
    return -30;
  }
  vm::P23INI();
  const auto put_line = [](std::string_view l) {
    int stop = 0;
    vm::P23WRT(vm::CFStr(l), static_cast<int>(l.size()), stop);
    return stop == 0;
  };
  // A line of the listing from a template, in 80 characters.
  const auto line = [&put_line](const char* tmpl, std::initializer_list<std::string> values) {
    // The values are queued in order before messubC runs, which puts them in place of %1, %2 and
    // so on.
    for (const std::string& v : values) vm::MESCHR(v, static_cast<int>(v.size()));
    char b[81];
    const int n = vm::messubC(tmpl, b, sizeof b);
    // The buffer holds 80 characters and a terminator, so the view is limited to 80 even if a
    // greater length is returned.
    return put_line(std::string_view(b, static_cast<std::size_t>(std::min(n, 80))));
  };
  constexpr const char* kHead = "%1,56%  %2,6%  %3% %4%";
  // Once a line reports a stop, go turns false and the rest of the listing is skipped, but P23END
  // still closes it.
  bool go = line(kHead, {"LAYER_NAME", "LAYER#", "  FTYPES", " D"});
  go = go && line(kHead, {"--------------------------------------------------------", "------", "--------", "--"});
  go = go && put_line(" ");
  for (std::size_t i = 0; go && i < list.size(); ++i) {
    const auto& d = list[i];
    go = line("%1,56%  %2,-6%  %3% %4%", {text_of(d.name, sizeof d.name), std::to_string(d.number),
                                          entity_letters(d.mask), (d.mask & (1 << 16)) ? "3D" : "2D"});
  }
  if (go) put_line(" ");
  vm::P23END();
  return 0;
}

namespace {

const char* type_word(int type) {
  static const char* const w[] = {"????", "SMALLINT", "INTEGER", "FLOAT", "DOUBLE", "STRING", "BLOB", "DATE"};
  return type >= 1 && type <= 7 ? w[type] : w[0];
}

}  // namespace

int kivrasrc_report_columns(const std::string& layer) {
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  if (const int r = lookup(layer, d)) {
    kivrasrc_report_error(r);
    return -5;
  }
  kivra::ColumnList l;
  if (int r = K().kivra_layer_columns(d.number, l)) {
    // A general database error is replaced by the database's own code before the comparison. A
    // layer without an attribute table gives -9, any other failure -8.
    if (r == kivra::kDbError) r = K().kivra_dbms_error();
    return r == kivra::kNoAttributeTable ? -9 : -8;
  }
  vm::P23INI();
  const auto line = [](const std::string& s) {
    int stop = 0;
    vm::P23WRT(vm::CFStr(s.data(), static_cast<int>(s.size())), static_cast<int>(s.size()), stop);
    return stop == 0;
  };
  bool go = line(" ") && line("NAME                                      TYPE") &&
            line("----------------------------------------------");
  for (std::size_t i = 0; go && i < l.columns.size(); ++i) {
    const auto& c = l.columns[i];
    char t[32];
    // Strings show their width, such as STRING[20]; the other types show their word alone.
    if (c.type == 5) std::snprintf(t, sizeof t, "STRING[%d]", c.width);
    else std::snprintf(t, sizeof t, "%s", type_word(c.type));
    char b[200];
    std::snprintf(b, sizeof b, "%40s %s", c.name.c_str(), t);
    go = line(b);
  }
  if (go) line(" ");
  vm::P23END();
  return 0;
}

int kivrasrc_items(const LayerRecord& layer, std::vector<ItemDef>& items) {
  items.clear();
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  if (const int r = lookup(layer.source, d)) {
    kivrasrc_report_error(r);
    return -5;
  }
  kivra::ColumnList l;
  if (int r = K().kivra_layer_columns(d.number, l)) {
    if (r == kivra::kDbError) r = K().kivra_dbms_error();
    // Unlike kivrasrc_report_columns, a layer without an attribute table counts as success here,
    // with an empty list.
    return r == kivra::kNoAttributeTable ? 0 : -8;
  }
  items_of(l, items);
  return 0;
}

int kivrasrc_get_access(const LayerRecord& layer, int& mode) {
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  if (const int r = lookup(layer.source, d)) {
    kivrasrc_report_error(r);
    return -5;
  }
  // Bit 20 of the layer's mask separates the two access modes: set is 2, clear is 1.
  mode = (d.mask & (1 << 20)) ? 2 : 1;
  return 0;
}

int kivrasrc_set_access(const LayerRecord& layer, int mode) {
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  if (const int r = lookup(layer.source, d)) {
    kivrasrc_report_error(r);
    return -5;
  }
  const int now = (d.mask & (1 << 20)) ? 2 : 1;
  // A layer already in the wanted mode is left alone, without a call to change it.
  if (now == mode) return 0;
  if (const int r = K().kivra_layer_set_mode(d.number, mode == 2 ? 1 : 0)) {
    kivrasrc_report_error(r);
    return -6;
  }
  return 0;
}

// Kind 1 locks or unlocks the whole layer and kind 2 the given box, with set choosing which. Kind
// 3 deletes the lock object and uses neither set nor box.
int kivrasrc_lock(const LayerRecord& layer, int kind, const double (&box)[4], int set) {
  if (!src.connected) return -2;
  if (kind < 1 || kind > 3) return -1;
  kivra::LayerDesc d;
  if (const int r = lookup(layer.source, d)) {
    kivrasrc_report_error(r);
    return -5;
  }
  const int mode = set ? 1 : 2;
  int r = 0;
  if (kind == 1) r = K().kivra_object_lock(d.number, mode);
  else if (kind == 2) {
    kivra::Box b;
    kivrasrc_box_to_client(box, b);
    r = K().kivra_object_lock_area(d.number, mode, b);
  } else {
    r = K().kivra_object_delete(d.number);
  }
  if (r != 0) {
    kivrasrc_report_error(r);
    // The status tells the kinds apart: -15, -16 and -17 for kinds 1, 2 and 3.
    return -14 - kind;
  }
  return 0;
}

int kivrasrc_release_log(const LayerRecord& layer, const std::string& log) {
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  if (const int r = lookup(layer.source, d)) {
    kivrasrc_report_error(r);
    return -5;
  }
  std::int32_t log_layer = 0, count = 0;
  // The log is opened just to learn which layer it belongs to, and is ended again before the
  // release. kStreamDone at this point means that there is nothing to release and counts as
  // success.
  const int r = K().kivra_log_open(log, log_layer, count, 0);
  if (r == kivra::kStreamDone) return 0;
  if (r != 0) {
    kivrasrc_report_error(r);
    return -6;
  }
  K().kivra_log_end();
  // Keeps a log file of another layer from being released by mistake.
  if (log_layer != d.number) {
    vm::nonftlC("Logfile does not belong to given layer");
    return -100;
  }
  if (const int e = K().kivra_log_release(log)) {
    kivrasrc_report_error(e);
    return -70;
  }
  return 0;
}

int kivrasrc_log_fid(const std::string& log, int position, int& feature) {
  if (!src.connected) return -2;
  std::int32_t layer = 0, f = 0;
  if (const int r = K().kivra_log_open(log, layer, f, 0)) {
    kivrasrc_report_error(r);
    return -6;
  }
  // Opening the log has already delivered the first feature, so position 3 needs two more reads. A
  // position of 1 or less gives the first feature.
  for (int i = 2; i <= position; ++i)
    if (const int r = K().kivra_log_describe(layer, f)) {
      K().kivra_log_end();
      kivrasrc_report_error(r);
      return -19;
    }
  K().kivra_log_end();
  feature = f;
  return 0;
}

int kivrasrc_log_count(const std::string& log, int& count) {
  if (!src.connected) return -2;
  int stream = 0;
  if (const int r = K().kivra_stream_create(log, 2, stream)) {
    kivrasrc_report_error(r);
    return -7;
  }
  // The reset returns the number of entries, or a negative error. The stream is freed before the
  // result is judged, so both outcomes release it.
  count = K().kivra_stream_reset(stream);
  K().kivra_stream_free(stream);
  if (count < 0) {
    kivrasrc_report_error(count);
    count = 0;
    return -20;
  }
  return 0;
}

int kivrasrc_drop_layer(const std::string& dataset, const std::string& layer) {
  if (!src.connected) return -2;
  if (const int c = dataset_check(dataset, true)) return c;
  kivra::LayerDesc d;
  if (const int r = lookup(layer, d)) {
    kivrasrc_report_error(r);
    return -3;
  }
  // The second argument matters: 1 here drops the layer, while kivrasrc_delete_selected passes 0
  // to the same call.
  if (const int r = K().kivra_layer_delete(d.number, 1)) {
    kivrasrc_report_error(r);
    return -10;
  }
  return 0;
}

// ---------------------------------------------------------------- shapes

ShapeRef kivrasrc_shape_to_layer(const kivra::Feature& f) {
  // Several client entities share one layer type: 1 and 7 are points, 2 to 4 lines, 5 a polygon
  // and 6 a polygon with holes. Any other entity gives null, which callers report as -22.
  int type = 0;
  switch (f.entity) {
    case 1:
    case 7: type = 1; break;
    case 2:
    case 3:
    case 4: type = 2; break;
    case 5: type = 3; break;
    case 6: type = 4; break;
    default: return nullptr;
  }
  auto s = std::make_unique<LayerShape>();
  s->type = type;
  // The smaller of the stated count and the points actually present, so the copy cannot run past
  // the vector.
  const int n = std::min<int>(f.count, static_cast<int>(f.points.size()));
  if (shape_alloc_points(*s, n) != 0) return nullptr;
  s->count = n;
  for (int i = 0; i < n; ++i)
    K().kivra_point_get(f.points[static_cast<std::size_t>(i)], s->points[2 * static_cast<std::size_t>(i)],
                        s->points[2 * static_cast<std::size_t>(i) + 1]);
  K().kivra_point_get(f.envelope.lo, s->xmin, s->ymin);
  K().kivra_point_get(f.envelope.hi, s->xmax, s->ymax);
  s->zmin = f.range[0];
  s->zmax = f.range[1];
  K().kivra_point_get(f.label, s->centre_x, s->centre_y);
  if (type == 4) {
    // The first ring runs to the first repetition of the first point.
    int end = 1;
    while (end < n && (s->points[2 * end] != s->points[0] || s->points[2 * end + 1] != s->points[1])) ++end;
    s->outer_count = std::min(end + 1, n);
  }
  shape_reorient_rings(*s);
  return s;
}

// Fills the client feature from a layer shape and lets kivra_shape_verify decide whether it is
// acceptable. A refusal is reported and gives -10.
int kivrasrc_layer_shape_to_client(const LayerShape& s, kivra::Feature& f) {
  const bool box = s.type == 5;
  f.layer = 1;
  f.feature = 0;
  f.spare = 0;
  f.points.clear();
  if (box) {
    if (s.points.size() < 4) return -10;
    const double x0 = s.points[0], y0 = s.points[1], x1 = s.points[2], y1 = s.points[3];
    // The two corners of a box become a closed ring of five points, because the client is given it
    // as a polygon.
    const double corners[] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    for (int i = 0; i < 5; ++i) {
      kivra::Point p;
      K().kivra_point_put(p, corners[2 * i], corners[2 * i + 1]);
      f.points.push_back(p);
    }
  } else {
    // Bounded by the stored coordinates as well as by the count, so a count that is too large
    // reads nothing beyond them.
    for (int i = 0; i < s.count && 2 * static_cast<std::size_t>(i) + 1 < s.points.size(); ++i) {
      kivra::Point p;
      K().kivra_point_put(p, s.points[2 * static_cast<std::size_t>(i)], s.points[2 * static_cast<std::size_t>(i) + 1]);
      f.points.push_back(p);
    }
  }
  f.count = static_cast<int>(f.points.size());
  const int first = box ? 5 : s.type == 1 ? 1 : s.type == 2 ? 3 : s.type == 3 ? 5 : 2;
  f.entity = static_cast<std::int16_t>(first);
  int r = K().kivra_shape_verify(f);
  // Point and line shapes get a second try under the other entity of their kind: 1 then 7 for
  // points, 3 then 2 for lines. Other shapes fail at the first refusal.
  if (r != 0 && (first == 1 || first == 3)) {
    f.entity = static_cast<std::int16_t>(first == 1 ? 7 : 2);
    r = K().kivra_shape_verify(f);
  }
  if (r != 0) {
    kivrasrc_report_error(r);
    return -10;
  }
  return 0;
}

// ---------------------------------------------------------------- channels

int kivrasrc_open(LayerRecord& layer, const std::vector<std::string>& items, int& channel) {
  // The channel enters the table at the very end, so each earlier return leaves the slot free and
  // the channel is destroyed with its lists.
  if (!src.connected) return -2;
  std::size_t slot = 0;
  while (slot < src.channels.size() && src.channels[slot]) ++slot;
  if (slot == src.channels.size()) src.channels.resize(src.channels.size() + 5);
  auto c = std::make_unique<Channel>();
  // The channel keeps the address of the layer record, which must therefore outlive it. Query and
  // shapes are read from there at each first call.
  c->layer = &layer;
  if (const int r = lookup(layer.source, c->desc)) {
    kivrasrc_report_error(r);
    return -5;
  }
  if (!items.empty()) {
    if (const int r = K().kivra_stream_query_ids(c->desc.number, c->columns, items)) return columns_status(r);
    // The columns need room for their values before kivrasrc_prepare_search binds them.
    kivrasrc_alloc_values(c->columns);
    c->has_columns = true;
  }
  // Remembered so that kivrasrc_close knows whether there are bindings to remove.
  c->name_count = static_cast<int>(items.size());
  if (const int r = K().kivra_shape_create(c->feature)) {
    vm::nonftlC("Unable to allocate feature memory.");
    // Running out of feature memory ends the whole connection, not this channel alone.
    K().kivra_disconnect();
    src.connected = 0;
    kivrasrc_report_error(r);
    return -11;
  }
  channel = static_cast<int>(slot);
  src.channels[slot] = std::move(c);
  return 0;
}

int kivrasrc_close(int ch) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  // A scan that ran to its end has already cleared current; one abandoned midway still has its
  // query open and must be ended here.
  if (c->current) {
    end_query(*c);
    K().kivra_commit();
  }
  if (c->name_count > 0) {
    // Both bindings, 2 for the columns read and 1 for the column updated, refer to lists inside
    // the channel and have to go before it is destroyed.
    K().kivra_columns_bind(c->desc.number, nullptr, 2);
    K().kivra_columns_bind(c->desc.number, nullptr, 1);
  }
  K().kivra_shape_free(c->feature);
  if (!c->search.points.empty()) K().kivra_shape_free(c->search);
  if (!c->filter.points.empty()) K().kivra_shape_free(c->filter);
  src.channels[static_cast<std::size_t>(ch)].reset();
  return 0;
}

int kivrasrc_channel_items(int ch, std::vector<ItemDef>& items) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  items.clear();
  if (c->has_columns) items_of(c->columns, items);
  return 0;
}

int kivrasrc_set_window(int ch, double xmin, double ymin, double xmax, double ymax) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  // Cleared first, so a window that covers the whole layer also cancels an earlier, smaller one.
  // The window takes effect at the next first call.
  c->clip = 0;
  LayerRecord& l = *c->layer;
  if (!l.extent_known) {
    kivra::LayerDesc d;
    if (const int r = lookup(l.source, d)) {
      kivrasrc_report_error(r);
      return -5;
    }
    kivra::Box b;
    std::int32_t w1 = 0, w2 = 0;
    if (const int r = K().kivra_layer_envelope(d.number, 1, b, w1, w2, "")) {
      kivrasrc_report_error(r);
      return -18;
    }
    kivrasrc_box_to_map(b, l.extent);
    l.extent_known = 1;
  }
  // Clipping is needed just where the layer reaches outside the window. Extent 0 0 100 100 with
  // window 50 50 200 200 gives the clip box 50 50 100 100.
  if (l.extent[0] < xmin || l.extent[1] < ymin || l.extent[2] > xmax || l.extent[3] > ymax) {
    c->clip = 1;
    const double box[4] = {std::max(xmin, l.extent[0]), std::max(ymin, l.extent[1]), std::min(xmax, l.extent[2]),
                           std::min(ymax, l.extent[3])};
    kivrasrc_box_to_client(box, c->clip_box);
  }
  return 0;
}

namespace kivra_detail {

// The search or filter shape of a layer's feature or shape, buffered by d
// (client units) when d is at least 1. 0 or the status of the failure.
int build_shape(int feature, const std::string& other, const LayerShape* shape, int d, kivra::Feature& out,
                int undefined, int buffer_failure) {
  kivra::Feature scratch;
  // With a buffer the plain shape goes into scratch and the buffered one into out; without one the
  // shape is built in out directly. The distance was cut to whole units before, so less than one
  // unit means no buffer.
  kivra::Feature& into = d >= 1 ? scratch : out;
  if (feature != 0) {
    LayerRecord* o = lyr_find(other);
    if (!o) return undefined;
    // A feature of another kivra layer is fetched straight into client form. Other sources go
    // through a layer shape, which must then be converted.
    if (o->kind == kKivraSource) {
      kivra::LayerDesc od;
      if (const int r = lookup(o->source, od)) {
        kivrasrc_report_error(r);
        return -5;
      }
      K().kivra_shape_create(into);
      if (const int r = K().kivra_stream_query(od.number, feature, into)) {
        kivrasrc_report_error(r);
        return -23;
      }
    } else {
      ShapeRef s;
      if (lyr_feature_shape(other, feature, s) != 0 || !s) return -3;
      if (kivrasrc_layer_shape_to_client(*s, into) != 0) return -10;
    }
  } else if (shape) {
    if (kivrasrc_layer_shape_to_client(*shape, into) != 0) return -10;
  }
  if (d >= 1) {
    int r = K().kivra_shape_buffer(scratch, static_cast<double>(d), out);
    // A shape whose entity cannot be buffered is used as it is, without the distance.
    if (r == kivra::kBadEntity) r = K().kivra_shape_copy(out, scratch);
    K().kivra_shape_free(scratch);
    if (r != 0) {
      kivrasrc_report_error(r);
      return buffer_failure;
    }
  }
  return 0;
}

// Takes map units, as the corner pairs of kivrasrc_layer_shape_to_client do.
int kivrasrc_box_to_client_shape(const double (&m)[4], kivra::Feature& f) {
  LayerShape box;
  box.type = 5;
  box.points.assign(m, m + 4);
  box.count = 2;
  return kivrasrc_layer_shape_to_client(box, f) != 0 ? -10 : 0;
}

// Prepares everything the server needs before the first fetch. The order counts: the previous
// query is ended first, then the columns are bound, then the search is set, and the filter comes
// last. attribute_only starts at 1 and drops to 0 once a point, window or search shape is set;
// fetch_first chooses its kind of scan by it.
int kivrasrc_prepare_search(Channel& c, int update) {
  if (c.current) end_query(c);
  c.current = 0;
  c.attribute_only = 1;
  K().kivra_commit();
  // A channel without columns binds null, which removes what another scan on the layer may have
  // left bound.
  if (const int r = K().kivra_columns_bind(c.desc.number, c.has_columns ? &c.columns : nullptr, 2)) {
    kivrasrc_report_error(r);
    return -21;
  }
  // The update list holds just the first item named at opening, so kivrasrc_put_item can change
  // that item and no other.
  if (update && c.has_columns && !c.columns.columns.empty()) {
    c.update = kivra::ColumnList{};
    if (const int r = K().kivra_stream_query_ids(c.desc.number, c.update, {c.columns.columns[0].name}))
      return columns_status(r);
    kivrasrc_alloc_values(c.update);
    if (const int r = K().kivra_columns_bind(c.desc.number, &c.update, 1)) {
      kivrasrc_report_error(r);
      return -13;
    }
    c.has_update = true;
  }
  // A point search returns here, so the layer's own search shape, filter shape and window take no
  // part in it. The box reaches the tolerance out on all four sides.
  if (c.point_search) {
    const double box[4] = {c.px - c.ptol, c.py - c.ptol, c.px + c.ptol, c.py + c.ptol};
    kivrasrc_box_to_client(box, c.envelope);
    if (const int r = K().kivra_layer_set_envelope(c.envelope)) {
      kivrasrc_report_error(r);
      return -26;
    }
    c.attribute_only = 0;
    return 0;
  }
  const LayerRecord& l = *c.layer;
  bool clip_applied = false;
  // With no search shape, the window can take its place as the search envelope.
  if (l.search_relation == 0) {
    if (c.clip) {
      if (const int r = K().kivra_layer_set_envelope(c.clip_box)) {
        kivrasrc_report_error(r);
        return -26;
      }
      clip_applied = true;
      c.attribute_only = 0;
    }
  } else {
    // Cut to whole client units: 2.5 with a factor of 100 becomes 250, while 0.004 becomes 0 and
    // leaves the shape unbuffered.
    const int d = static_cast<int>(l.search_distance * src.unit_factor);
    // A box needs no client shape: it is widened by the distance on each side and then passed as
    // an envelope.
    if (l.search_feature == 0 && l.search_shape && l.search_shape->type == 5) {
      const LayerShape& s = *l.search_shape;
      kivra::Box b;
      const double box[4] = {s.points[0], s.points[1], s.points[2], s.points[3]};
      kivrasrc_box_to_client(box, b);
      b.lo.x -= d, b.lo.y -= d, b.hi.x += d, b.hi.y += d;
      // Pulls each corner into the other box: 10 to 50 cut by 20 to 40 becomes 20 to 40, and 0 to
      // 5 cut by the same range shrinks to 20 to 20.
      const auto cut = [](kivra::Box& e, const kivra::Box& by) {
        e.lo.x = std::clamp(e.lo.x, by.lo.x, by.hi.x), e.hi.x = std::clamp(e.hi.x, by.lo.x, by.hi.x);
        e.lo.y = std::clamp(e.lo.y, by.lo.y, by.hi.y), e.hi.y = std::clamp(e.hi.y, by.lo.y, by.hi.y);
      };
      if (c.clip) {
        cut(b, c.clip_box);
        // Noted so that the filter step below does not apply the window a second time.
        clip_applied = true;
      }
      if (l.extent_known) {
        kivra::Box e;
        kivrasrc_box_to_client(l.extent, e);
        cut(b, e);
      }
      c.envelope = b;
      if (const int r = K().kivra_layer_set_envelope(b)) {
        kivrasrc_report_error(r);
        return -26;
      }
    } else {
      // Other shapes, and features of other layers, are sent as a full client shape. The last two
      // arguments are the statuses for an unknown layer and a failed buffer, which differ from
      // those of the filter.
      if (const int r = build_shape(l.search_feature, l.search_layer, l.search_shape.get(), d, c.search, -28, -24))
        return r;
      if (const int r = K().kivra_layer_set_spec(c.search)) {
        K().kivra_shape_free(c.search);
        kivrasrc_report_error(r);
        return -26;
      }
    }
    c.attribute_only = 0;
  }
  if (l.filter_relation == 0) {
    // The search shape has taken the search's place, so a window still pending is sent as a filter
    // shape. The clip box is in client units and has to go back to map units, which the conversion
    // expects.
    if (c.clip && !clip_applied) {
      double m[4];
      kivrasrc_box_to_map(c.clip_box, m);
      K().kivra_shape_create(c.filter);
      if (kivrasrc_box_to_client_shape(m, c.filter) != 0) return -10;
      if (const int r = K().kivra_layer_set_kind(c.filter, 0, 1)) {
        K().kivra_shape_free(c.filter);
        kivrasrc_report_error(r);
        return -27;
      }
    }
    return 0;
  }
  const int d = static_cast<int>(l.filter_distance * src.unit_factor);
  if (const int r = build_shape(l.filter_feature, l.filter_layer, l.filter_shape.get(), d, c.filter, -29, -25))
    return r;
  // A filter truth of 0 asks for the features that do not pass the relation.
  if (const int r =
          K().kivra_layer_set_kind(c.filter, kivrasrc_search_method(l.filter_relation), l.filter_truth ? 1 : 0)) {
    K().kivra_shape_free(c.filter);
    kivrasrc_report_error(r);
    return -27;
  }
  return 0;
}

int fetch_first(Channel& c, int update, int& feature) {
  if (const int r = kivrasrc_prepare_search(c, update)) return r;
  int r = 0, end = 0;
  // The two kinds of scan use different calls and mark their end with different codes, -4 and -3.
  // Both are turned into 1 for the caller.
  if (c.attribute_only) {
    r = K().kivra_log_fetch(c.desc.number, c.feature, c.layer->query);
    end = -4;
  } else {
    // A point search has its own fixed method; other scans derive it from the layer's search
    // relation.
    const int method = c.point_search ? 6 : kivrasrc_search_method(c.layer->search_relation);
    r = K().kivra_stream_fetch(c.desc.number, method, c.feature, c.layer->query, 0);
    end = -3;
  }
  if (r == end) return 1;
  if (r != 0) {
    kivrasrc_report_error(r);
    return -32;
  }
  c.current = 1;
  feature = c.feature.feature;
  return 0;
}

// Writes a number into a numeric column in the machine's order: a 2- or
// 4-byte integer (cut toward zero), a float or a double by its type 1 to 4.
// Other types are left as they are.
void put_number(kivra::Column& col, double number) {
  unsigned char* p = col.value.data();
  const std::size_t n = col.value.size();
  switch (col.type) {
    case 1: {
      const auto x = static_cast<std::int16_t>(number);
      // A value buffer shorter than the type is left untouched, here and in the cases below.
      if (n >= 2) std::memcpy(p, &x, 2);
      break;
    }
    case 2: {
      const auto x = static_cast<std::int32_t>(number);
      if (n >= 4) std::memcpy(p, &x, 4);
      break;
    }
    case 3: {
      const auto x = static_cast<float>(number);
      if (n >= 4) std::memcpy(p, &x, 4);
      break;
    }
    case 4:
      if (n >= 8) std::memcpy(p, &number, 8);
      break;
    default: break;
  }
}

}  // namespace kivra_detail

int kivrasrc_first(int ch, int& feature) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  return fetch_first(*c, 0, feature);
}

int kivrasrc_first_for_update(int ch, int& feature) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  return fetch_first(*c, 1, feature);
}

int kivrasrc_first_near(int ch, double x, double y, double tolerance, int& feature) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  // Stays set for the life of the channel, so a later kivrasrc_first repeats this search with the
  // same point and tolerance.
  c->point_search = 1;
  c->px = x, c->py = y, c->ptol = tolerance;
  return fetch_first(*c, 0, feature);
}

int kivrasrc_next(int ch, int& feature) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  if (!c->current) return -14;
  // Cleared before the step, so after the end or an error the shape and item calls answer -14
  // until a new first call succeeds.
  c->current = 0;
  int r = 0, end = 0;
  // Must pair calls and end codes as fetch_first does; attribute_only has not changed since then,
  // so it still names the running scan.
  if (c->attribute_only) {
    r = K().kivra_log_next(c->feature);
    end = -4;
  } else {
    r = K().kivra_stream_next(c->feature);
    end = -3;
  }
  if (r == end) return 1;
  if (r != 0) {
    kivrasrc_report_error(r);
    return -33;
  }
  c->current = 1;
  feature = c->feature.feature;
  return 0;
}

int kivrasrc_get_shape(int ch, ShapeRef& shape) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  if (!c->current) return -14;
  shape = kivrasrc_shape_to_layer(c->feature);
  return shape ? 0 : -22;
}

// Reads from the values of the bound columns, not from the server. A name that was not given at
// opening answers 1. Text and date pointers refer to the channel and hold until the next item of
// that kind is read or the channel is closed.
int kivrasrc_get_item(int ch, const std::string& item, ItemValue& v) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  if (!c->current) return -14;
  if (!c->has_columns) return 1;
  for (const kivra::Column& col : c->columns.columns) {
    if (strcasecmp(col.name.c_str(), item.c_str()) != 0) continue;
    v = ItemValue{};
    v.type = col.type;
    const unsigned char* p = col.value.data();
    const std::size_t n = col.value.size();
    switch (col.type) {
      case 1: {
        std::int16_t x = 0;
        // Copied by bytes because the buffer need not be aligned for the type. A value that is too
        // short reads as 0.
        if (n >= 2) std::memcpy(&x, p, 2);
        v.number = x;
        break;
      }
      case 2: {
        std::int32_t x = 0;
        if (n >= 4) std::memcpy(&x, p, 4);
        v.number = x;
        break;
      }
      case 3: {
        float x = 0;
        if (n >= 4) std::memcpy(&x, p, 4);
        v.number = x;
        break;
      }
      case 4: {
        double x = 0;
        if (n >= 8) std::memcpy(&x, p, 8);
        v.number = x;
        break;
      }
      case 5: {
        // The length is bounded by both the buffer and the column width, because a full-width
        // value carries no terminator.
        c->text.assign(reinterpret_cast<const char*>(p),
                       strnlen(reinterpret_cast<const char*>(p), std::min<std::size_t>(n, col.width)));
        while (!c->text.empty() && (c->text.back() == ' ' || c->text.back() == '\0')) c->text.pop_back();
        // The caller may read the column's whole width: NULs after the text.
        const std::size_t used = c->text.size();
        c->text.resize(std::max<std::size_t>(used, static_cast<std::size_t>(std::max<int>(col.width, 0))), '\0');
        v.text = c->text.c_str();
        // The length is the column's width, not the text's: "AB" in a column of 8 gives length 8
        // with six NULs. A coverage item gives the trimmed length instead.
        v.length = col.width;
        break;
      }
      case 6: {
        // An annotation BLOB (71 first, big-endian) comes back in the
        // machine's order without its magic; other data as stored.
        std::vector<unsigned char> b(p, p + n);
        if (n >= 4 && big_endian_71(p)) {
          kivrasrc_swap_annotation(b);
          // The first four bytes hold the magic and are left out of the text and its length.
          c->text.assign(reinterpret_cast<const char*>(b.data()) + 4, b.size() - 4);
        } else {
          c->text.assign(reinterpret_cast<const char*>(b.data()), b.size());
        }
        v.text = c->text.data();
        v.length = static_cast<int>(c->text.size());
        break;
      }
      case 7: {
        // Three 4-byte numbers, handed on as stored; kivrasrc_put_item writes the year less 1900
        // and the month from 0.
        std::int32_t ymd[3] = {};
        if (n >= 12) std::memcpy(ymd, p, 12);
        c->date = LayerDate{ymd[0], ymd[1], ymd[2]};
        v.date = &c->date;
        break;
      }
      default: break;
    }
    return 0;
  }
  return 1;
}

int kivrasrc_put_item(int ch, const std::string& item, double number, const std::string& text) {
  Channel* c = nullptr;
  if (const int e = check_channel(ch, c)) return e;
  // An update list exists after kivrasrc_first_for_update on a channel with columns, so a plain
  // scan cannot write.
  if (!c->current || !c->has_update) return -14;
  for (kivra::Column& col : c->update.columns) {
    if (strcasecmp(col.name.c_str(), item.c_str()) != 0) continue;
    if (col.type == 5) {
      // Cleared first, so that a shorter text leaves no tail of the old value behind.
      std::fill(col.value.begin(), col.value.end(), 0);
      std::memcpy(col.value.data(), text.data(),
                  std::min<std::size_t>({text.size(), static_cast<std::size_t>(col.width), col.value.size()}));
    } else if (col.type == 7) {
      // The number read as a date yyyymmdd, stored broken down.
      const int y = static_cast<int>(std::trunc(number / 10000));
      const int m = static_cast<int>(std::trunc((number - y * 10000.0) / 100));
      const int d = static_cast<int>(std::trunc(number - y * 10000.0 - m * 100.0));
      const std::int32_t ymd[3] = {y - 1900, m - 1, d};
      if (col.value.size() >= sizeof ymd) std::memcpy(col.value.data(), ymd, sizeof ymd);
    } else {
      put_number(col, number);
    }
    // The new value has been placed in the bound update list; this call makes the server store it
    // for the current feature.
    if (const int r = K().kivra_feature_update(c->desc.number, c->feature.feature, 0)) {
      kivrasrc_report_error(r);
      return -10;
    }
  }
  return 0;
}

int kivrasrc_delete_selected(LayerRecord& layer) {
  if (!src.connected) return -2;
  // Without any condition the whole layer is emptied by one call. Otherwise the features are
  // scanned and deleted one at a time.
  if (layer.search_relation == 0 && layer.filter_relation == 0 && layer.query.empty()) {
    kivra::LayerDesc d;
    if (const int r = lookup(layer.source, d)) {
      kivrasrc_report_error(r);
      return -5;
    }
    if (const int r = K().kivra_layer_delete(d.number, 0)) {
      kivrasrc_report_error(r);
      return -10;
    }
    return 0;
  }
  int ch = 0;
  if (const int r = kivrasrc_open(layer, {}, ch)) return r;
  int f = 0, r = kivrasrc_first(ch, f);
  // Read while the channel is open, because it is gone after kivrasrc_close.
  const int number = channel_of(ch)->desc.number;
  const int first = r;
  for (; r == 0; r = kivrasrc_next(ch, f))
    if (const int e = K().kivra_feature_delete(number, f)) {
      kivrasrc_close(ch);
      kivrasrc_report_error(e);
      return -70;
    }
  kivrasrc_close(ch);
  // 1 when nothing was selected, 0 when the scan reached its end after deleting, else the status
  // that broke it off.
  return first == 1 ? 1 : (r == 1 ? 0 : r);
}

int kivrasrc_delete_feature(const LayerRecord& layer, int feature) {
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  if (const int r = lookup(layer.source, d)) {
    kivrasrc_report_error(r);
    return -5;
  }
  if (const int r = K().kivra_feature_delete(d.number, feature)) {
    kivrasrc_report_error(r);
    return -70;
  }
  return 0;
}

int kivrasrc_feature_shape(const LayerRecord& layer, int feature, ShapeRef& shape) {
  if (!src.connected) return -2;
  kivra::LayerDesc d;
  if (const int r = lookup(layer.source, d)) {
    kivrasrc_report_error(r);
    return -5;
  }
  kivra::Feature scratch;
  K().kivra_shape_create(scratch);
  if (const int r = K().kivra_stream_query(d.number, feature, scratch)) {
    K().kivra_shape_free(scratch);
    kivrasrc_report_error(r);
    return -70;
  }
  // The points are copied into the layer shape here, so scratch can be freed before the result is
  // judged.
  shape = kivrasrc_shape_to_layer(scratch);
  K().kivra_shape_free(scratch);
  return shape ? 0 : -22;
}

int kivrasrc_extent(LayerRecord& layer, LayerExtent& e) {
  e.fill(0);
  if (!src.connected) return -2;
  // The server can work out the envelope by itself, even under a query. Just a search or filter
  // shape makes it necessary to scan the features.
  if (layer.search_relation == 0 && layer.filter_relation == 0) {
    kivra::LayerDesc d;
    if (const int r = lookup(layer.source, d)) {
      kivrasrc_report_error(r);
      return -5;
    }
    kivra::Box b;
    std::int32_t w1 = 0, w2 = 0;
    if (const int r = K().kivra_layer_envelope(d.number, layer.query.empty() ? 1 : 0, b, w1, w2, layer.query)) {
      kivrasrc_report_error(r);
      return -18;
    }
    double m[4];
    kivrasrc_box_to_map(b, m);
    e = {m[0], m[1], m[2], m[3], static_cast<double>(w1), static_cast<double>(w2), 0, 0};
    return 0;
  }
  int ch = 0;
  if (const int r = kivrasrc_open(layer, {}, ch)) return r;
  int f = 0, r = kivrasrc_first(ch, f);
  bool first = true;
  const int start = r;
  for (; r == 0; r = kivrasrc_next(ch, f)) {
    ShapeRef s;
    if (const int g = kivrasrc_get_shape(ch, s)) {
      kivrasrc_close(ch);
      return g;
    }
    // A shape without points has no extent. Skipping it before first is cleared makes sure that
    // the box starts from a real one.
    if (s->points.empty()) continue;
    if (first) e = {s->xmin, s->ymin, s->xmax, s->ymax, s->zmin, s->zmax, s->mmin, s->mmax};
    else {
      e[0] = std::min(e[0], s->xmin), e[1] = std::min(e[1], s->ymin);
      e[2] = std::max(e[2], s->xmax), e[3] = std::max(e[3], s->ymax);
    }
    first = false;
  }
  kivrasrc_close(ch);
  if (start == 1) return 1;
  // 1 from kivrasrc_next is the normal end of the scan and becomes 0; an empty selection has
  // already answered 1 above.
  return r == 1 ? 0 : r;
}

// ---------------------------------------------------------------- driver

namespace {

// Init opens nothing, because kivrasrc_connect makes the connection. Subclasses do not exist for
// these layers, so class_exists ignores that argument.
class KivraDriver final : public SourceDriver {
 public:
  int init() override { return 0; }
  int term() override {
    // A running load and the annotation work are ended first, while the connection is still there.
    kivrasrc_load_end();
    kivrasrc_annotation_end();
    return kivrasrc_disconnect("");
  }
  int exists(const std::string& source) override { return kivrasrc_layer_exists(source); }
  int class_exists(const std::string& source, int code, const std::string&) override {
    return kivrasrc_layer_has_class(source, code);
  }
  int items(const LayerRecord& l, std::vector<ItemDef>& out) override { return kivrasrc_items(l, out); }
  int feature_shape(const LayerRecord& l, int f, ShapeRef& out) override { return kivrasrc_feature_shape(l, f, out); }
  int extent(LayerRecord& l, LayerExtent& out) override { return kivrasrc_extent(l, out); }
  int open(LayerRecord& l, const std::vector<std::string>& items, int& ch) override {
    return kivrasrc_open(l, items, ch);
  }
  int close(int ch) override { return kivrasrc_close(ch); }
  int channel_items(int ch, std::vector<ItemDef>& out) override { return kivrasrc_channel_items(ch, out); }
  int near_point(int ch, double x, double y, double d, int& f) override { return kivrasrc_first_near(ch, x, y, d, f); }
  int window(int ch, double a, double b, double c, double d) override { return kivrasrc_set_window(ch, a, b, c, d); }
  int first(int ch, int& f) override { return kivrasrc_first(ch, f); }
  int first_for_update(int ch, int& f) override { return kivrasrc_first_for_update(ch, f); }
  int next(int ch, int& f) override { return kivrasrc_next(ch, f); }
  int shape(int ch, ShapeRef& out) override { return kivrasrc_get_shape(ch, out); }
  int get_item(int ch, const std::string& item, ItemValue& out) override { return kivrasrc_get_item(ch, item, out); }
  int put_item(int ch, const std::string& item, double v, const std::string& t) override {
    return kivrasrc_put_item(ch, item, v, t);
  }
  int load_open(LayerRecord& l, int with) override { return kivrasrc_load_begin(l, with); }
  int load_close() override { return kivrasrc_load_end(); }
};

}  // namespace

SourceDriver& kivra_driver() {
  static KivraDriver d;
  return d;
}

}  // namespace vp
