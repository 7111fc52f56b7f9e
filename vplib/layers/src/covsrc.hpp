// The coverage source: layers over one feature class of a coverage, read
// through the feature library, with its feature attribute table. Polygon
// features are numbered from 2. Channel operations answer -3 for a channel
// that is not open and -2 while the source is not initialised.
#pragma once

#include <string>
#include <vector>

#include "vplib/layers/records.hpp"

namespace vp {

int covsrc_init();
int covsrc_term();
int covsrc_exists(const std::string& path);
int covsrc_class_exists(const std::string& path, int code, const std::string& subclass);
int covsrc_open(LayerRecord* layer, const std::vector<std::string>& items, int& channel);
int covsrc_open_name(const std::string& path, const std::string& class_text, int& channel);
int covsrc_close(int channel);
int covsrc_channel_items(int channel, std::vector<ItemDef>& items);
int covsrc_item_type(int channel, const std::string& name);
int covsrc_window(int channel, double xmin, double ymin, double xmax, double ymax);
int covsrc_near_point(int channel, double x, double y, double distance, int& feature);
int covsrc_first(int channel, int& feature);
int covsrc_first_for_update(int channel, int& feature);
int covsrc_next(int channel, int& feature);
int covsrc_shape(int channel, ShapeRef& shape);
int covsrc_get_item(int channel, const std::string& name, ItemValue& value);
int covsrc_put_item(int channel, const std::string& name, double value, const std::string& text);
int covsrc_feature_shape(const LayerRecord& layer, int feature, ShapeRef& shape);
int covsrc_extent(LayerRecord& layer, LayerExtent& extent);
int covsrc_items(const LayerRecord& layer, std::vector<ItemDef>& items);
int covsrc_list_items(const std::string& path, const std::string& class_text);
int covsrc_describe(const std::string& path, std::string& text);

SourceDriver& coverage_driver();

}  // namespace vp
