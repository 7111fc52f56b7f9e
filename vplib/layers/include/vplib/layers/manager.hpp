// The layer manager: the table of named layers and of search channels over
// them. Every reading operation goes to the source driver of the layer's
// kind (shape files 2, coverages 4); a kind without a driver answers -2.
//
// Results of the manager itself: -1 no such layer (or search index), -2 no
// driver for the kind, -10 an operation the kind does not have.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vplib/layers/records.hpp"

namespace vp {

int lyr_init();
int lyr_term();

// 0, or -1 the name is taken (without regard to case), -2 no such source or
// class (or a kind without a driver, or a name reaching out of its base
// with ".."), -3 a library reference that cannot be resolved, -4 no memory.
int lyr_create(const std::string& name, int kind, const std::string& source, const std::string& server,
               const std::string& class_text);
// A coverage source that is a reference into a map library (the library
// parser's kind 1) or a library of the managed database (kind 2): 1 with
// the coverage path of its layer in RESOLVED and the layer kind it takes
// (6 or 5), -3 when it cannot be resolved, 0 for a plain coverage path.
int lyr_library_source(const std::string& source, std::string& resolved, int& kind);
LayerRecord* lyr_find(const std::string& name);
int lyr_delete(const std::string& name);
int lyr_exists(const LayerRecord& layer);
int lyr_summary(const std::string& name, int& kind, std::string& source, std::string& server, std::string& class_text,
                int& exists);
std::vector<LayerRecord*> lyr_all();
int lyr_stamp();
// The table's size (slots, used or not).
int lyr_table_size();

int lyr_set_query(const std::string& name, const std::string& text);
int lyr_get_query(const std::string& name, std::string& text);
int lyr_set_search_shape(const std::string& name, int relation, double distance, ShapeRef shape);
int lyr_set_filter_shape(const std::string& name, int relation, double distance, ShapeRef shape, int truth);
int lyr_set_search_feature(const std::string& name, int relation, double distance, const std::string& other,
                           int feature);
int lyr_set_filter_feature(const std::string& name, int relation, double distance, const std::string& other,
                           int feature, int truth);
int lyr_get_search(const std::string& name, int& relation, double& distance, const LayerShape*& shape,
                   std::string& layer, int& feature);
int lyr_get_filter(const std::string& name, int& relation, double& distance, const LayerShape*& shape, int& truth,
                   int& feature, std::string& layer);

// Through the report output.
int lyr_list();
int lyr_describe(const std::string& name);
// The lines lyr_describe writes for a record.
std::vector<std::string> lyr_describe_lines(const LayerRecord& layer);
// Puts a record into the first empty slot of the table (growing it by 5),
// unchanged: 0, or -3 when the table cannot grow. The caller has checked
// the name.
int lyr_adopt(std::unique_ptr<LayerRecord> layer);
// Takes a new time stamp of the table.
int lyr_take_stamp();

int lyr_items(const std::string& name, std::vector<ItemDef>& items);
int lyr_feature_shape(const std::string& name, int feature, ShapeRef& shape);
int lyr_extent(const std::string& name, LayerExtent& extent);

// Selection files (one feature number a record). A file name holding a
// ".." component is refused like a file that cannot be made or opened.
int lyr_selection_write(const std::string& name, const std::string& file);
int lyr_selection_delete(const std::string& name, const std::string& file);
int lyr_selection_read(const std::string& name, const std::string& file, int record, int& feature);
int lyr_selection_count(const std::string& name, const std::string& file, int& count);

// Operations of the loading and spatial-database kinds. Loads go to kind
// 1 (the database) and kind 2 (shape files); the coverage kinds answer
// -10. The out arguments receive the writer's out value.
int lyr_load_open(const std::string& name, int with_attributes);
int lyr_load_close(const std::string& name);
int lyr_load_columns(const std::string& name, int table, const std::vector<std::string>& old_names,
                     const std::vector<std::string>& new_names);
int lyr_load_attributes(const std::string& name, int table, int record);
int lyr_load_point(const std::string& name, int channel, int label, int& out);
int lyr_load_line(const std::string& name, int channel, int arc, int& out);
int lyr_load_polygon(const std::string& name, int polygons, int arcs, int polygon, int& out);
int lyr_load_shape(const std::string& name, const void* point_list, int& out);
int lyr_load_ring_list(const std::string& name, int memory, int count, int arcs, int& out);
int lyr_load_node(const std::string& name, int table, int arcs, int node, int& out);
int lyr_load_tic(const std::string& name, int channel, int tic, int& out);
int lyr_load_mode(const std::string& name, int& mode);
int lyr_load_annotation(const std::string& name, int channel, int record, int& out);
int lyr_annotation_begin(const std::string& name, const std::string& column);
int lyr_annotation_end(const std::string& name);
int lyr_annotation_put(const std::string& name, const void* record, int words, int& feature);
int lyr_release_log(const std::string& name, const std::string& log);
// kind 1 the layer, 2 the box, 3 a delete lock; mode non-zero sets.
int lyr_lock(const std::string& name, int kind, const double (&box)[4], int mode);
int lyr_lock(const std::string& name);
int lyr_set_access(const std::string& name, int mode);
int lyr_delete_selected(const std::string& name);
int lyr_delete_feature(const std::string& name, int feature);

// Search channels.
int lyr_search_open(const std::string& name, const std::vector<std::string>& items, int& index);
int lyr_search_close(int index);
int lyr_search_items(int index, std::vector<ItemDef>& items);
int lyr_search_get(int index, const std::string& item, ItemValue& value);
int lyr_search_near(int index, double x, double y, double distance, int& feature);
int lyr_search_window(int index, const double (&box)[4]);
int lyr_search_first(int index, int& feature);
int lyr_search_first_for_update(int index, int& feature);
int lyr_search_next(int index, int& feature);
int lyr_search_shape(int index, ShapeRef& shape);
int lyr_search_put(int index, const std::string& item, double value, const std::string& text);
int lyr_search_kind(int index);

// True when a name given by a caller stays inside its base: no ".." part.
bool stays_inside(const std::string& name);

}  // namespace vp
