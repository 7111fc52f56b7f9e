// The code table of a value description table being written: codes already
// described for one table and column, with their descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plx {

struct vdt_hash_entry {
  std::int32_t int_key = 0;
  std::string text_key;
  std::string description;
};

// kind 0: text keys, compared without regard to case; kind 1: integer keys.
struct vdt_hash_table {
  int kind = 0;
  std::vector<std::vector<vdt_hash_entry>> buckets;
};

vdt_hash_table hash_table_init(int buckets, int kind);
// A new entry goes to the front of its bucket.
void hash_table_enter(vdt_hash_table& t, std::int32_t ikey, std::string_view skey, std::string_view description);
// The description of the first matching entry; null when none.
const std::string* hash_table_lookup(const vdt_hash_table& t, std::int32_t ikey, std::string_view skey);
void hash_table_free(vdt_hash_table& t);

}  // namespace plx
