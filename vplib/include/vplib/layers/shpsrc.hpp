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

SourceDriver& shape_driver();

}  // namespace vp
