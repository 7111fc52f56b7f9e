#include "../src/sfile_words.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/sfile.hpp"

namespace zep {
namespace {

class SfileWords : public ::testing::Test {
 protected:
  void TearDown() override { vm::base::reset_sfile(); }
  void create() {
    vm::SSETFIL(file_);
    vm::SCREAT();
  }
  void open() {
    vm::SCLOSE();
    vm::SSETFIL(file_);
    int st = -1;
    vm::SOPEN(st);
    ASSERT_EQ(st, 0);
  }

  testkit::TempDir dir_{"zepwords"};
  std::string file_ = dir_ / "state.arg";
};

// Words the same on the file whether their block stands on a word boundary
// or not, and whether it is shorter or longer than one piece.
TEST_F(SfileWords, BlocksGoAndComeBackWordForWord) {
  for (const int count : {1, words::kPieceWords - 1, words::kPieceWords, 3 * words::kPieceWords + 7}) {
    for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      std::vector<int> src(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i)
        src[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<unsigned>(i) * 2654435761u);
      std::vector<unsigned char> out(src.size() * 4 + 4, 0xAB);
      std::memcpy(out.data() + offset, src.data(), src.size() * 4);
      create();
      words::put(7);
      words::put(out.data() + offset, count);
      words::put(-1);
      open();
      // The file holds exactly the words, in order.
      const std::string bytes = testkit::slurp(file_);
      ASSERT_EQ(bytes.size(), src.size() * 4 + 8) << count << " at " << offset;
      EXPECT_EQ(std::memcmp(bytes.data() + 4, src.data(), src.size() * 4), 0) << count << " at " << offset;

      std::vector<unsigned char> in(src.size() * 4 + 4, 0xCD);
      int w = 0;
      ASSERT_TRUE(words::get(w));
      EXPECT_EQ(w, 7);
      ASSERT_TRUE(words::get(in.data() + offset, count)) << count << " at " << offset;
      EXPECT_EQ(std::memcmp(in.data() + offset, src.data(), src.size() * 4), 0) << count << " at " << offset;
      // Nothing around the block is touched.
      for (std::size_t i = 0; i < offset; ++i) EXPECT_EQ(in[i], 0xCD);
      for (std::size_t i = offset + src.size() * 4; i < in.size(); ++i) EXPECT_EQ(in[i], 0xCD);
      ASSERT_TRUE(words::get(w));
      EXPECT_EQ(w, -1);
      EXPECT_FALSE(words::get(w));
    }
  }
}

// A block read over what its target holds ends as the file has it, pieces
// that already matched and pieces that did not alike; a short file is
// refused.
TEST_F(SfileWords, ABlockReadOverItsTargetEndsAsTheFileHasIt) {
  const int count = 3 * words::kPieceWords + 7;
  std::vector<int> src(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) src[static_cast<std::size_t>(i)] = i * 7 - 3;
  create();
  words::put(src.data(), count);
  open();
  // The target: the first piece as the file, one word off in the second,
  // the third all different, the tail as the file but its last word.
  std::vector<int> in = src;
  in[static_cast<std::size_t>(words::kPieceWords) + 5] = 0;
  for (int i = 2 * words::kPieceWords; i < 3 * words::kPieceWords; ++i) in[static_cast<std::size_t>(i)] = -1;
  in.back() = 99;
  ASSERT_TRUE(words::get_changed(in.data(), count));
  EXPECT_EQ(in, src);
  vm::SCLOSE();
  create();
  words::put(src.data(), words::kPieceWords + 3);
  open();
  EXPECT_FALSE(words::get_changed(in.data(), count));
}

TEST_F(SfileWords, AShortFileIsRefusedWhereverTheBlockStands) {
  const int count = 2 * words::kPieceWords + 5;
  for (const std::size_t offset : {std::size_t{0}, std::size_t{2}}) {
    for (const int present : {0, 1, words::kPieceWords + 3, count - 1}) {
      create();
      const std::vector<int> src(static_cast<std::size_t>(present), 5);
      words::put(src.data(), present);
      open();
      std::vector<unsigned char> in(static_cast<std::size_t>(count) * 4 + 4);
      EXPECT_FALSE(words::get(in.data() + offset, count)) << present << " at " << offset;
    }
  }
  // No words asked: true while the file is open for reading, false otherwise.
  create();
  open();
  int w = 0;
  EXPECT_TRUE(words::get(&w, 0));
  vm::SCLOSE();
  EXPECT_FALSE(words::get(&w, 0));
}

}  // namespace
}  // namespace zep
