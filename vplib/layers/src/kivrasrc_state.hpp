// The state the source driver of the spatial-database client keeps across
// its calls: the connection, the channels and the loads. Private to the
// driver's sources.
#pragma once

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vplib/layers/kivrasrc.hpp"

namespace vp::kivra_detail {

inline kivra::Client& K() { return kivra::client(); }

struct Channel {
  LayerRecord* layer = nullptr;
  kivra::ColumnList columns;
  bool has_columns = false;
  kivra::ColumnList update;
  bool has_update = false;
  int name_count = 0;
  kivra::LayerDesc desc;
  int attribute_only = 1;
  int current = 0;
  int point_search = 0;
  double px = 0, py = 0, ptol = 0;
  kivra::Feature feature, search, filter;
  int clip = 0;
  kivra::Box envelope, clip_box;
  std::string text;  // the last text item read
  LayerDate date;
};

struct LoadContext {
  kivra::ColumnList columns;
  bool has_columns = false;
  kivra::LayerDesc desc;
  kivra::Feature feature;
  int counter = 0;
  int direct = 0, buffered = 0;
  std::vector<std::unique_ptr<vm::feat::ItemDef>> map;
};

struct Source {
  int connected = 0;
  int unit_factor = 1;
  std::unique_ptr<kivra::ServerVersion> version;
  kivra::Feature connection;
  std::vector<std::unique_ptr<Channel>> channels;
  std::unique_ptr<LoadContext> load, annotation;
};
extern Source src;

inline std::string text_of(const char* p, std::size_t n) { return std::string(p, strnlen(p, n)); }

// The layer reference rule: digits name a layer by number.
inline int lookup(const std::string& ref, kivra::LayerDesc& d) {
  int number = 0;
  if (std::sscanf(ref.c_str(), "%d", &number) == 1) return K().kivra_layer_by_number(number, d);
  return K().kivra_layer_by_name(ref, d);
}

inline std::string entity_letters(int mask) {
  std::string s = "--------";
  const char* letters = "pslrPDC";
  for (int b = 0; b < 7; ++b)
    if (mask & (1 << b)) s[static_cast<std::size_t>(b)] = letters[b];
  if (mask & (1 << 17)) s[7] = 'N';
  return s;
}

inline void kivrasrc_box_to_map(const kivra::Box& b, double (&m)[4]) {
  K().kivra_point_get(b.lo, m[0], m[1]);
  K().kivra_point_get(b.hi, m[2], m[3]);
}
inline void kivrasrc_box_to_client(const double (&m)[4], kivra::Box& b) {
  K().kivra_point_put(b.lo, m[0], m[1]);
  K().kivra_point_put(b.hi, m[2], m[3]);
}

// The dataset check of the catalogue operations: 0, 1 another dataset, -4.
inline int dataset_check(const std::string& dataset, bool with_value) {
  kivra::DatasetDesc d;
  const int r = K().kivra_dataset_describe(d);
  if (r != 0) {
    if (with_value) {
      vm::mesintC(r);
      vm::nonftlC("Unable to describe dataset, error (%1%).");
    } else {
      vm::nonftlC("Unable to describe dataset.");
    }
    src.connected = 0;
    K().kivra_disconnect();
    kivrasrc_report_error(r);
    return -4;
  }
  return text_of(d.name, sizeof d.name) == dataset ? 0 : 1;
}

inline int columns_status(int r) {
  if (r == kivra::kDbError) r = K().kivra_dbms_error();
  return r == kivra::kNoAttributeTable ? -9 : -13;
}

inline void kivrasrc_alloc_values(kivra::ColumnList& l) {
  for (kivra::Column& c : l.columns) {
    if (c.width <= 0) {
      c.value.clear();
      continue;
    }
    if (c.type == kivra::ColumnType::blob) c.value.assign(16, 0);
    else c.value.assign(static_cast<std::size_t>(c.width) + (c.type == kivra::ColumnType::string ? 2 : 0), 0);
  }
}

inline void items_of(const kivra::ColumnList& l, std::vector<ItemDef>& out) {
  out.clear();
  for (const kivra::Column& c : l.columns) {
    ItemDef d;
    d.name = c.name;
    d.type = c.type >= 1 && c.type <= 7 ? c.type : 0;
    d.width = c.width;
    out.push_back(d);
  }
}

inline Channel* channel_of(int ch) {
  if (ch < 0 || ch >= static_cast<int>(src.channels.size())) return nullptr;
  return src.channels[static_cast<std::size_t>(ch)].get();
}

inline int check_channel(int ch, Channel*& c) {
  if (!src.connected) return -2;
  c = channel_of(ch);
  return c ? 0 : -3;
}

// The name of an item after the rename list, with "#" and "-" made "_"
// and a reserved word prefixed.
inline std::string column_name(std::string name, const std::vector<std::string>& old_names,
                               const std::vector<std::string>& new_names) {
  for (std::size_t i = 0; i < old_names.size() && i < new_names.size(); ++i)
    if (strcasecmp(old_names[i].c_str(), name.c_str()) == 0) {
      name = new_names[i];
      break;
    }
  for (char& c : name)
    if (c == '#' || c == '-') c = '_';
  if (!name.empty() && kivrasrc_is_reserved(name)) name = "ISP_" + name;
  return name;
}

// The numeric fields of an annotation BLOB (magic included) between the
// machine's order and big-endian: the same byte reversal both ways.
inline void kivrasrc_swap_annotation(std::vector<unsigned char>& b) {
  const auto rev = [&](std::size_t at, std::size_t size, std::size_t count) {
    for (std::size_t i = 0; i < count && at + (i + 1) * size <= b.size(); ++i)
      std::reverse(b.begin() + static_cast<long>(at + i * size), b.begin() + static_cast<long>(at + (i + 1) * size));
  };
  if (b.size() < 548) return;
  rev(0, 4, 3);
  rev(12, 4, 1);
  rev(16, 4, 5);
  rev(36, 2, 40);
  rev(116, 8, 3);
  rev(460, 8, 10);
  rev(540, 4, 2);
  const std::size_t pairs = ((b.size() / 4 - 137) / 4) * 2;
  rev(548, 8, pairs);
}

inline bool big_endian_71(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 71; }

inline void end_query(Channel& c) {
  if (!c.current) return;
  if (c.attribute_only) K().kivra_log_end();
  else K().kivra_query_end();
}

// The type names of the database the connection speaks to.
std::vector<std::string>& names();
// A channel's search made ready (the layer's columns, window and filter);
// a column given a number in its own type.
int kivrasrc_prepare_search(Channel& c, int update);
// A map box as the client's five-point area: 0, or -10.
int kivrasrc_box_to_client_shape(const double (&m)[4], kivra::Feature& f);
void put_number(kivra::Column& col, double number);

// Counts an insert of a direct load: past 1000 a progress dot, and the
// stream flushed and done. 0, or the client's status.
int kivrasrc_count_insert(LoadContext& c);
}  // namespace vp::kivra_detail
