// The shape-file source: layers over a shape file and its dBASE table, read
// through vmshape. Records are numbered from 1. Channel operations answer
// -3 for a channel that is not open and -2 while the source is not
// initialised. Errors of vmshape are reported as "SHAPE Error(N) ...".
#pragma once

#include <string>
#include <vector>

#include "vmshape/vmshape.hpp"
#include "vplib/layers/records.hpp"

namespace vp {

int shpsrc_init();
int shpsrc_term();
int shpsrc_exists(const std::string& file);
int shpsrc_class_exists(const std::string& file, int code);
int shpsrc_layer_items(const LayerRecord& layer, std::vector<ItemDef>& items);
int shpsrc_items(const std::string& file, std::vector<ItemDef>& items);
int shpsrc_list_items(const std::string& file);
int shpsrc_describe(const std::string& file, std::string& text);
int shpsrc_open(LayerRecord* layer, const std::vector<std::string>& items, int& channel);
int shpsrc_open_name(const std::string& file, int& channel);
int shpsrc_close(int channel);
int shpsrc_channel_items(int channel, std::vector<ItemDef>& items);
int shpsrc_item_exists(int channel, const std::string& name);
int shpsrc_window(int channel, double xmin, double ymin, double xmax, double ymax);
int shpsrc_near_point(int channel, double x, double y, double distance, int& feature);
int shpsrc_first(int channel, int& feature);
int shpsrc_first_for_update(int channel, int& feature);
int shpsrc_next(int channel, int& feature);
int shpsrc_shape(int channel, ShapeRef& shape);
int shpsrc_get_item(int channel, const std::string& name, ItemValue& value);
int shpsrc_put_item(int channel, const std::string& name, double value, const std::string& text);
int shpsrc_feature_shape(const LayerRecord& layer, int feature, ShapeRef& shape);
int shpsrc_extent(LayerRecord& layer, LayerExtent& extent);
int shpsrc_relate_test(int a, int b);

// The item type code of a column (1 SMALLINT ... 7 DATE, 0 other).
int shpsrc_item_type(const vm::shape::ColumnDef& column);
// A record's shape as a layer shape; null for a type without one.
ShapeRef shpsrc_to_layer_shape(const vm::shape::Shape& shape);
void shpsrc_report_error(int code);
// The scan set-up of a channel's first record (for update or not): the
// point search, the search and filter shapes and the query into the
// channel's bits. 0, or the failure's code.
int shpsrc_prepare(int channel, bool update);

int shpsrc_initialised();

// ---- output: coverage features written into an existing shape file ----
// One output file for the program. Writers answer -2 while the source is
// not initialised, -3 without an output file, -10 when the shape check or
// the append fails; their out status is 0 on success.
int shpsrc_load_open(const LayerRecord& layer, int with_attributes);
int shpsrc_load_close();
int shpsrc_load_columns(int table, const std::vector<std::string>& old_names,
                        const std::vector<std::string>& new_names);
int shpsrc_load_attributes(int table, int record);
int shpsrc_load_point(int channel, int label, int& status);
int shpsrc_load_line(int channel, int arc, int& status);
int shpsrc_load_polygon(int polygon_channel, int arc_channel, int polygon, int& status);
// The point list has the arc-record layout (five words, the count, then
// the points).
int shpsrc_load_shape(const void* point_list, int& status);
int shpsrc_load_ring_list(int memory_channel, int count, int arc_channel, int& status);
// The node's point is found through the arc that the node record's item
// "ARC#" names (else its first integer item after the node's own number).
int shpsrc_load_node(int table, int arc_channel, int node, int& status);
int shpsrc_load_tic(int channel, int tic, int& status);

SourceDriver& shape_driver();

}  // namespace vp
