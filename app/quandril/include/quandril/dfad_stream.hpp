// The DFAD word stream.
//
// A DFAD file is a sequence of 36-bit words. Bits are numbered 1 (most
// significant) to 36. Two words written or read together take 9 bytes, a lone
// word 5 bytes (its last nibble zero). The stream also carries the checksum
// words that follow every block of 600 feature words, and offers the bit-field
// and ones'-complement arithmetic the records are built with.
//
// The routines report through the stream's status; they never throw.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace quandril {

// A 36-bit word in a 64-bit container whose upper 28 bits are zero.
using word36 = std::uint64_t;
inline constexpr word36 kWordMask = (word36{1} << 36) - 1;

// Words in a checksum block of the feature area.
inline constexpr std::int32_t kBlockWords = 600;

// Values of dfad_stream::status.
inline constexpr std::int16_t kStatusOk = 0;
inline constexpr std::int16_t kStatusNoFile = 1;       // file to be read does not exist
inline constexpr std::int16_t kStatusOpenFailed = 2;   // file could not be opened
inline constexpr std::int16_t kStatusReadFailed = 3;   // a read met the end of the file or an error
inline constexpr std::int16_t kStatusWriteFailed = 4;  // a write did not complete
inline constexpr std::int16_t kStatusChecksum = 5;     // a checksum word disagreed
inline constexpr std::int16_t kStatusRefused = 6;      // a record writer refused a value that does not fit

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// One open DFAD file.
struct dfad_stream {
  FilePtr file;  // none when the open failed
  std::int16_t status = kStatusOk;
  word36 first_word = 0;          // first word of the pair being built or last read
  word36 second_word = 0;         // second word of the pair last read or being written
  std::int32_t word_counter = 0;  // parity: position in the pair; also words in the current block
  std::int16_t paired = 0;        // 1: a checksum word is followed by a zero word in one pair
  word36 block_sum = 0;           // the reader's running sum over the current checksum block
  int notes = 0;                  // texts the record routines printed on standard error
  int bad_numbers = 0;            // number fields of the text records that hold no number
  int error = 0;                  // the system's reason (errno) of the last write that failed
};

// Opens `path` with the fopen-style `mode`. The record is returned in every
// case; a missing file to be read gives status 1, a failed open status 2.
std::unique_ptr<dfad_stream> dfad_stream_open(const char* path, const char* mode);
// The same for the open descriptor `fd`, which the stream then owns (closed
// with it, also when the open fails; -1 gives status 2).
std::unique_ptr<dfad_stream> dfad_stream_open_fd(int fd, const char* mode);
// Closes the file (if any) and frees the record. Returns 0, or -1 when
// buffered data could not be written or the file not closed cleanly.
int dfad_stream_close(std::unique_ptr<dfad_stream> stream);
// Non-zero once a read has met the end of the file (or there is no file).
int dfad_stream_eof(const dfad_stream& stream);

void read_word_pair(dfad_stream& stream);
word36 read_first_word(dfad_stream& stream);
word36 read_word(dfad_stream& stream);
word36 read_lone_word(dfad_stream& stream);
word36 read_checksum_word(dfad_stream& stream);
void skip_to_block_end(dfad_stream& stream);

void start_word_pair(word36 word, dfad_stream& stream);
void write_word(word36 word, dfad_stream& stream);
void write_word_pair(dfad_stream& stream);
void write_lone_word(word36 word, dfad_stream& stream);
// Returns the bits written: 72 in the paired form, 40 in the lone form.
int write_checksum_word(word36 sum, dfad_stream& stream);

int words_equal(word36 a, word36 b);

// Number representations of a bit field.
inline constexpr int kUnsigned = 0;
inline constexpr int kOnesComplement = 1;
inline constexpr int kSignMagnitude = 2;

// The value of bits first..last of `word`; 0 for an invalid range.
double get_bits36(std::int16_t first, std::int16_t last, word36 word, int mode);
// Stores `value` in bits first..last of `word`. A value too large for the field
// clears bits first+1..last and keeps bit first; other bits are never touched.
void put_bits36(double value, std::int16_t first, std::int16_t last, word36& word, int mode);

// 36-bit unsigned addition; returns the carry out of bit 1.
int add36(word36 a, word36 b, word36& result);
// Ones'-complement sum (with the end-around carry).
word36 ones_add36(word36 a, word36 b);

}  // namespace quandril
