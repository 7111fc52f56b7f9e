#include "record_sort.hpp"

#include <cstring>

namespace gen::detail {

SortRoom::SortRoom(std::size_t words, std::size_t run, std::span<std::int32_t> room, std::size_t expected)
    : words_(words), run_(run) {
  if (words_ > 0 && room.size() / (words_ + 1) >= run_) {
    // The caller's room: the records from its start, their order after them.
    own_ = false;
    records_ = room.data();
    have_ = run_;
    order_ = reinterpret_cast<std::uint32_t*>(room.data() + run_ * words_);
    return;
  }
  if (expected > 0) grow(std::min(run_, expected));
}

void SortRoom::grow(std::size_t need) {
  // A small file does not pay for the room a big one may sort in: the room
  // grows with the records, by doubling, up to a whole run. Only the records
  // held are copied, and nothing is cleared (every record is written before
  // it is read).
  const std::size_t cap = std::min(run_, std::max({need, 2 * have_, std::size_t{1024}}));
  auto fresh = std::make_unique_for_overwrite<std::int32_t[]>(cap * words_);
  if (have_ > 0) std::memcpy(fresh.get(), records_, have_ * words_ * sizeof(std::int32_t));
  own_records_ = std::move(fresh);
  records_ = own_records_.get();
  have_ = cap;
}

std::span<std::uint32_t> SortRoom::order(std::size_t n) {
  if (own_) {
    own_order_.resize(n);
    order_ = own_order_.data();
  }
  std::iota(order_, order_ + n, 0u);
  return {order_, n};
}

void SortRoom::release() {
  own_records_.reset();
  own_order_.clear();
  own_order_.shrink_to_fit();
  if (own_) {
    records_ = nullptr;
    have_ = 0;
  }
}

bool SpillFile::write(const std::int32_t* record, std::size_t words) {
  if (!file_) file_.reset(std::tmpfile());
  return file_ && std::fwrite(record, 4, words, file_.get()) == words;
}

bool SpillFile::finish() { return file_ && std::fflush(file_.get()) == 0; }

bool SpillFile::read(long offset, long k, std::size_t words, std::int32_t* out) {
  if (!file_) return false;
  if (std::fseek(file_.get(), offset * static_cast<long>(4 * words), SEEK_SET) != 0) return false;
  return std::fread(out, 4 * words, static_cast<std::size_t>(k), file_.get()) == static_cast<std::size_t>(k);
}

}  // namespace gen::detail
