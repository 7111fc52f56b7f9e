// The KIVRA layer source: layers (kind 1) held by the KIVRA spatial
// database engine, reached through its client (kivra/kivra.hpp). One
// connection for the whole run; the catalogue, channels over layers and
// loads of coverage features into a layer.
//
// Statuses: 0 success; -2 not connected; the others as each operation
// says. Client failures are reported through kivrasrc_report_error before
// the source's own status is returned.
#pragma once

#include <string>
#include <vector>

#include "kivra/kivra.hpp"
#include "vplib/layers/records.hpp"

namespace vp {

// ---- texts ----
// The message template of a client status code ("KIVRA Error(%1%)" for a
// code without one of its own).
const char* kivrasrc_error_text(int code);
void kivrasrc_report_error(int code);
// Chooses the seven column type names for the connected server's database
// system; the names: small integer, integer, single, double, character,
// BLOB, date.
void kivrasrc_type_names();
const std::vector<std::string>& kivrasrc_type_name_table();
// Picks the names for a database system's name (any case).
std::vector<std::string> kivrasrc_type_names_for(const std::string& dbms);
int kivrasrc_is_reserved(const std::string& name);
// The client search method of a relation code.
int kivrasrc_search_method(int relation);

// ---- connection and catalogue ----
int kivrasrc_connect(const std::string& server, const std::string& instance, const std::string& user,
                     const std::string& password);
int kivrasrc_disconnect(const std::string& dataset);
int kivrasrc_connected();
int kivrasrc_dataset_name(std::string& name);
int kivrasrc_layer_exists(const std::string& layer);
int kivrasrc_layer_has_class(const std::string& layer, int class_code);
int kivrasrc_list_layers(const std::string& dataset, std::vector<std::string>& names);
int kivrasrc_describe_layer(const std::string& dataset, const std::string& layer, std::string& text);
int kivrasrc_report_layers(const std::string& dataset);
int kivrasrc_report_columns(const std::string& layer);
int kivrasrc_items(const LayerRecord& layer, std::vector<ItemDef>& items);
int kivrasrc_get_access(const LayerRecord& layer, int& mode);
int kivrasrc_set_access(const LayerRecord& layer, int mode);
int kivrasrc_lock(const LayerRecord& layer, int kind, const double (&box)[4], int set);
int kivrasrc_release_log(const LayerRecord& layer, const std::string& log);
int kivrasrc_log_fid(const std::string& log, int position, int& feature);
int kivrasrc_log_count(const std::string& log, int& count);
int kivrasrc_drop_layer(const std::string& dataset, const std::string& layer);

// ---- channels ----
int kivrasrc_open(LayerRecord& layer, const std::vector<std::string>& items, int& channel);
int kivrasrc_close(int channel);
int kivrasrc_channel_items(int channel, std::vector<ItemDef>& items);
int kivrasrc_set_window(int channel, double xmin, double ymin, double xmax, double ymax);
int kivrasrc_first(int channel, int& feature);
int kivrasrc_first_for_update(int channel, int& feature);
int kivrasrc_first_near(int channel, double x, double y, double tolerance, int& feature);
int kivrasrc_next(int channel, int& feature);
int kivrasrc_get_shape(int channel, ShapeRef& shape);
int kivrasrc_get_item(int channel, const std::string& item, ItemValue& value);
int kivrasrc_put_item(int channel, const std::string& item, double number, const std::string& text);
int kivrasrc_delete_selected(LayerRecord& layer);
int kivrasrc_delete_feature(const LayerRecord& layer, int feature);
int kivrasrc_feature_shape(const LayerRecord& layer, int feature, ShapeRef& shape);
int kivrasrc_extent(LayerRecord& layer, LayerExtent& extent);
// Client features and layer shapes.
ShapeRef kivrasrc_shape_to_layer(const kivra::Feature& feature);
int kivrasrc_layer_shape_to_client(const LayerShape& shape, kivra::Feature& feature);

// ---- loads ----
int kivrasrc_load_begin(const LayerRecord& layer, int with_attributes);
int kivrasrc_load_end();
int kivrasrc_load_map_items(int table, const std::vector<std::string>& old_names,
                            const std::vector<std::string>& new_names);
int kivrasrc_load_record(int table, int record);
int kivrasrc_load_label(int channel, int label, int& feature);
int kivrasrc_load_arc(int channel, int arc, int& feature);
int kivrasrc_load_line(const void* arc_record, int& feature);
int kivrasrc_load_polygon(int polygon_channel, int arc_channel, int polygon, int& feature);
int kivrasrc_load_tic(int channel, int tic, int& feature);
// The node's point through the arc that the node record's "ARC#" item
// names: its first point when the node is the arc's from-node, else its
// last.
int kivrasrc_load_node(int table, int arc_channel, int node, int& feature);
int kivrasrc_load_region(int memory, int count, int arc_channel, int& feature);
int kivrasrc_load_annotation(int channel, int number, int& feature);
// The annotation writer: records into a layer's BLOB column.
int kivrasrc_annotation_begin(const LayerRecord& layer, const std::string& column);
int kivrasrc_annotation_end();
int kivrasrc_put_annotation(const void* record, int words, int& feature);

// ---- log files ----
int kivrasrc_save_log(LayerRecord& layer, const std::string& log);
int kivrasrc_delete_log(const std::string& log);

// The rings of an area (ring i ends before ends[i]; each closed) joined
// where they share a vertex: every ring is kept, each joined ring goes
// into the ring before it at the shared vertex, and every result ring is
// closed.
std::vector<kivra::Point> kivrasrc_merge_rings(const std::vector<kivra::Point>& points,
                                               const std::vector<std::size_t>& ends);

// ---- creation ----
int kivrasrc_create_layer(const std::string& dataset, const std::string& layer, const std::string& coverage,
                          const std::string& class_text, double grid, const std::string& keyword, int count,
                          const std::vector<std::string>& old_names, const std::vector<std::string>& new_names);
int kivrasrc_column_definitions(int table, const std::vector<std::string>& old_names,
                                const std::vector<std::string>& new_names, int room, std::string& text);

SourceDriver& kivra_driver();

}  // namespace vp
