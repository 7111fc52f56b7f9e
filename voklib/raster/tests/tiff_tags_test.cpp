// TIFF structure: directories and tag values of both byte orders, the
// writer's directories and data blocks, and damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tiff_tags.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

// A file in either byte order, built field by field.
struct Builder {
  bool big;
  Bytes b;
  // Only the low 16 bits of v are written, because the casts drop the rest; u32 relies on this
  // order of bytes when it splits its value into two halves.
  void u16(std::uint32_t v) {
    if (big) b.insert(b.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
    else b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
  }
  void u32(std::uint32_t v) {
    if (big) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  }
  // The header takes 8 bytes: two order marks, a 16-bit version and a 32-bit offset. A directory
  // appended straight afterwards therefore starts at offset 8, the value most callers pass as
  // first.
  void header(std::uint32_t first, std::uint32_t version = 42) {
    const unsigned char o = big ? 'M' : 'I';
    b.insert(b.end(), {o, o});
    u16(version);
    u32(first);
  }
  // Appends 12 bytes. The field is padded with zeros at its end, so a short value stays
  // left-justified in both byte orders: a big-endian SHORT 5 becomes 00 05 00 00. A field longer
  // than 4 bytes would be cut, so larger values need an offset here.
  void entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, Bytes field) {
    u16(tag);
    u16(type);
    u32(count);
    field.resize(4, 0);
    b.insert(b.end(), field.begin(), field.end());
  }
  // Despite the name, the bytes come out in this builder's own order; with big false, be32(8)
  // gives 08 00 00 00. A temporary builder does the encoding, so b is left unchanged.
  Bytes be32(std::uint32_t v) const {
    Builder t{big, {}};
    t.u32(v);
    return t.b;
  }
  Bytes be16(std::uint32_t v) const {
    Builder t{big, {}};
    t.u16(v);
    return t.b;
  }
};

// Owns both the stream and the handle for one test file. The handle is reset before the stream it
// was opened on is closed.
struct Open {
  std::FILE* f = nullptr;
  vok::TiffHandle r;
  Open(const std::string& path, const Bytes& bytes) {
    testkit::write_bytes(path, bytes);
    f = std::fopen(path.c_str(), "rb");
    // The same little-endian mark 0x4949 is passed for every file, so in this reading mode the
    // byte order has to come from the file's own header.
    r = vok::tifOpen(f, 0x4949, 42, 0);
  }
  ~Open() {
    r.reset();
    if (f) std::fclose(f);
  }
};

// A big-endian file: ImageWidth SHORT 5, BitsPerSample two SHORTs 8 16,
// an inline ASCII "ab", XResolution RATIONAL 300/2 at offset 88, strip
// offsets as two inline SHORTs pointing at 100 and 104, 200 bytes of data
// behind tag 999.
Bytes big_endian_sample() {
  Builder m{true, {}};
  m.header(8);
  // Must equal the number of entry calls below. Six entries put the end of the directory at 8 + 2
  // + 6 * 12 + 4 = 86.
  m.u16(6);
  m.entry(256, 3, 1, m.be16(5));
  Bytes bits = m.be16(8);
  const Bytes b16 = m.be16(16);
  bits.insert(bits.end(), b16.begin(), b16.end());
  m.entry(258, 3, 2, bits);
  m.entry(270, 2, 3, {'a', 'b', 0});
  m.entry(273, 3, 2, [&] {
    Bytes v = m.be16(100);
    const Bytes w = m.be16(104);
    v.insert(v.end(), w.begin(), w.end());
    return v;
  }());
  m.entry(282, 5, 1, m.be32(88));
  m.entry(999, 7, 200, m.be32(120));
  m.u32(0);
  // Pads the two bytes from 86 to 88, where the XResolution entry points. Adding an entry would
  // move the directory's end past 88, and all the fixed offsets would need to change.
  m.b.resize(88, 0);
  m.u32(300);
  m.u32(2);
  m.b.resize(100, 0);
  m.b.insert(m.b.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  m.b.resize(120, 0);
  // Each byte holds its own index, so a value read back tells the position it was read from.
  for (int i = 0; i < 200; ++i) m.b.push_back(static_cast<unsigned char>(i));
  return m.b;
}

TEST(TiffRead, BigEndianValuesOfEveryForm) {
  testkit::TempDir dir("tif-");
  Open o(dir / "mm.tif", big_endian_sample());
  ASSERT_TRUE(o.r);
  EXPECT_EQ(vok::tifSwapped(o.r.get()), 1);
  std::uint16_t n = 0;
  vok::TiffDirectory* d = vok::tifReadIFD(o.r.get(), n);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(n, 6);
  std::uint32_t count = 0, value = 0;
  ASSERT_EQ(vok::tifReadTag(o.r.get(), d, 256, count, value), 1);
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(vok::tifReadTag(o.r.get(), d, 257, count, value), 0);

  std::uint16_t shorts[2] = {};
  // With a last argument of 2, success is reported as 1, not as the number of values; the strip
  // and data reads further down return a byte count instead.
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 258, 0, shorts, sizeof shorts, 2, 2), 1);
  EXPECT_EQ(shorts[0], 8);
  EXPECT_EQ(shorts[1], 16);
  char text[3] = {};
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 270, 0, text, sizeof text, 3, 2), 1);
  EXPECT_STREQ(text, "ab");
  std::uint32_t rational[2] = {};
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 282, 0, rational, sizeof rational, 1, 2), 1);
  EXPECT_EQ(rational[0], 300u);
  EXPECT_EQ(rational[1], 2u);

  // Past the tag's count, or more than the buffer holds.
  EXPECT_EQ(vok::tifGetTagValues(o.r.get(), d, 258, 1, shorts, sizeof shorts, 2, 2), 0);
  // Two SHORTs need 4 bytes and the stated buffer size is 2, so the call has to refuse rather than
  // fill part of it.
  EXPECT_EQ(vok::tifGetTagValues(o.r.get(), d, 258, 0, shorts, 2, 2, 2), 0);

  unsigned char strip[4] = {};
  // Select 1 picks the second strip offset, 104, and the call returns the data found there, which
  // begins with 5. Select 2 is past the two stored offsets and gives 0.
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 273, 1, strip, sizeof strip, 4, 5), 4);
  EXPECT_EQ(strip[0], 5);
  EXPECT_EQ(vok::tifGetTagValues(o.r.get(), d, 273, 2, strip, sizeof strip, 4, 5), 0);

  unsigned char data[100];
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 999, 0, data, sizeof data, 100, 3), 100);
  EXPECT_EQ(data[0], 0);
  // The identical call continues where the previous one stopped, so it returns bytes 100 to 199.
  // These two reads depend on their order and on no other read coming between them.
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 999, 0, data, sizeof data, 100, 3), 100);
  EXPECT_EQ(data[0], 100);
  EXPECT_EQ(data[99], 199);

  std::uint16_t tag = 0, type = 0;
  // Entries are indexed from 0, so 5 is the last of six. The value is the raw offset 120, not the
  // data behind it.
  ASSERT_EQ(vok::tifGetEntry(o.r.get(), d, 5, tag, type, count, value), 1);
  EXPECT_EQ(tag, 999);
  EXPECT_EQ(value, 120u);
  EXPECT_EQ(vok::tifGetEntry(o.r.get(), d, 6, tag, type, count, value), 0);
  EXPECT_EQ(vok::tifReadIFD(o.r.get(), n), nullptr);
}

TEST(TiffRead, HeadersAndDamagedDirectories) {
  testkit::TempDir dir("tif-");
  Builder v43{false, {}};
  v43.header(8, 43);
  v43.u16(0);
  v43.u32(0);
  // The file says 43 while Open asks for 42, so the handle must stay empty. The temporary still
  // closes its stream at the end of the statement.
  EXPECT_FALSE(Open(dir / "v43.tif", v43.b).r);
  EXPECT_FALSE(Open(dir / "short.tif", {'I', 'I', 42, 0, 8}).r);
  EXPECT_FALSE(Open(dir / "order.tif", {'I', 'M', 42, 0, 8, 0, 0, 0}).r);

  struct Damage {
    const char* why;
    Bytes bytes;
    int readable;  // directories read before the reader stops
    bool values_readable;
  };
  // The next-directory offset is 8, the directory's own position. Unless the reader notices the
  // repeat, the counting loop below would never end.
  Builder loop{false, {}};
  loop.header(8);
  loop.u16(1);
  loop.entry(256, 3, 1, loop.be16(1));
  loop.u32(8);
  Builder count_past{false, {}};
  count_past.header(8);
  // 500 entries would need 6000 bytes, but the file is 22 bytes long.
  count_past.u16(500);
  count_past.entry(256, 3, 1, count_past.be16(1));
  Builder first_past{false, {}};
  first_past.header(4000);
  Builder cut = loop;
  // The full file has 26 bytes and its entry occupies bytes 10 to 21, so cutting at 20 removes the
  // entry's last two bytes.
  cut.b.resize(20);
  Builder values_past{false, {}};
  values_past.header(8);
  values_past.u16(1);
  // 4000000 SHORTs take 8000000 bytes, and added to this offset the end no longer fits in 32 bits.
  // The directory itself is intact, so it is read and just its values fail.
  values_past.entry(258, 3, 4000000, values_past.be32(0xFFFFFF00u));
  values_past.u32(0);
  const std::vector<Damage> cases = {{"a directory that points at itself", loop.b, 1, true},
                                     {"an entry count past the file", count_past.b, 0, false},
                                     {"a first directory past the file", first_past.b, 0, false},
                                     {"a directory cut short", cut.b, 0, false},
                                     {"values past the file", values_past.b, 1, false}};
  for (const Damage& c : cases) {
    Open o(dir / "damaged.tif", c.bytes);
    // The 8-byte header is valid in all the cases, so opening succeeds and the damage shows up
    // when directories or values are read.
    ASSERT_TRUE(o.r) << c.why;
    int read = 0;
    std::uint16_t n = 0;
    vok::TiffDirectory* last = nullptr;
    while (vok::TiffDirectory* d = vok::tifReadIFD(o.r.get(), n)) {
      last = d;
      ++read;
    }
    EXPECT_EQ(read, c.readable) << c.why;
    if (last) {
      std::vector<unsigned char> buf(64);
      for (const auto& e : last->entries)
        EXPECT_EQ(vok::tifGetTagValues(o.r.get(), last, e.tag, 0, buf.data(), buf.size(), 1, 2),
                  c.values_readable ? 1 : 0)
            << c.why;
    }
  }
}

TEST(TiffWrite, SortedEntriesBlocksAndLimits) {
  testkit::TempDir dir("tif-");
  const std::string path = dir / "w.tif";
  {
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    vok::TiffHandle w = vok::tifOpen(f, 0x4949, 42, 1);
    ASSERT_TRUE(w);
    // Room for four tags, which 273, 270, 256 and 258 use up below; the later attempt to add 259
    // depends on this limit.
    vok::TiffDirectory* d = vok::tifNewIFD(w.get(), 4);
    ASSERT_NE(d, nullptr);
    const std::uint32_t zero[2] = {0, 0};
    const std::uint16_t width = 3;
    const char text[] = "a longer description";
    const std::uint16_t bits[2] = {8, 8};
    // Creates the tag with two zero offsets as placeholders. The strip writes below select one of
    // them by index, so the tag must exist first.
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 273, vok::kTifLong, -1, zero, 2, 2), 2);
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 270, vok::kTifAscii, -1, text, sizeof text, 2), long(sizeof text));
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 256, vok::kTifShort, 0, &width, 1, 0), 1);
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 258, vok::kTifShort, -1, bits, 2, 2), 2);
    const unsigned char strip0[3] = {1, 2, 3}, strip1[3] = {4, 5, 6};
    // Strip 1 is written before strip 0 to show that the index, not the order of writing, decides
    // which offset receives the block.
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 273, vok::kTifLong, 1, strip1, 3, 5), 3);
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 273, vok::kTifLong, 0, strip0, 3, 5), 3);
    vm::base::testing::MessageCapture cap;
    // Three different refusals follow, all returning 0: a fifth tag in a full directory, a data
    // block for a tag that was never written, and a data block for a tag stored as SHORT, not
    // LONG.
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 259, vok::kTifShort, 0, &width, 1, 0), 0);
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 300, vok::kTifLong, 0, strip0, 3, 5), 0);
    EXPECT_EQ(vok::tifWriteTag(w.get(), d, 256, vok::kTifLong, 0, strip0, 3, 5), 0);
    EXPECT_TRUE(cap.contains("no more room for new tags"));
    EXPECT_TRUE(cap.contains("tag not found"));
    EXPECT_TRUE(cap.contains("incorrect tag type or select is out of range"));
    EXPECT_EQ(vok::tifClose(w, true), 1);
    EXPECT_FALSE(w);
  }
  const Bytes b = testkit::read_bytes(path);
  Open o(dir / "copy.tif", b);
  ASSERT_TRUE(o.r);
  std::uint16_t n = 0;
  vok::TiffDirectory* d = vok::tifReadIFD(o.r.get(), n);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->offset % 2, 0u);
  std::vector<std::uint16_t> tags;
  for (const auto& e : d->entries) tags.push_back(e.tag);
  // The tags were written as 273, 270, 256, 258; TIFF requires ascending order within a directory.
  EXPECT_EQ(tags, (std::vector<std::uint16_t>{256, 258, 270, 273}));
  std::uint16_t bits[2] = {};
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 258, 0, bits, sizeof bits, 2, 2), 1);
  EXPECT_EQ(bits[1], 8);
  // Two SHORTs fit the entry: the value field holds them, not an offset.
  EXPECT_EQ(d->entries[1].field[0], 8);
  // In little-endian order the field is 08 00 08 00, so byte 2 is the low byte of the second
  // SHORT.
  EXPECT_EQ(d->entries[1].field[2], 8);
  char text[32] = {};
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 270, 0, text, sizeof text, 21, 2), 1);
  EXPECT_STREQ(text, "a longer description");
  unsigned char s[3];
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 273, 0, s, 3, 3, 5), 3);
  EXPECT_EQ(s[0], 1);
  ASSERT_EQ(vok::tifGetTagValues(o.r.get(), d, 273, 1, s, 3, 3, 5), 3);
  EXPECT_EQ(s[2], 6);
  EXPECT_EQ(vok::tifReadIFD(o.r.get(), n), nullptr);
}

TEST(TiffRecord, StaleAndForeignArguments) {
  testkit::TempDir dir("tif-");
  Open a(dir / "a.tif", big_endian_sample());
  Open b(dir / "b.tif", big_endian_sample());
  std::uint16_t n = 0;
  vok::TiffDirectory* da = vok::tifReadIFD(a.r.get(), n);
  ASSERT_NE(da, nullptr);
  vm::base::testing::MessageCapture cap;
  std::uint32_t count = 0, value = 0;
  // Both files have identical contents, so the refusal rests on which handle the directory came
  // from, not on what it holds.
  EXPECT_EQ(vok::tifReadTag(b.r.get(), da, 256, count, value), 0);
  EXPECT_TRUE(cap.contains("tifReadTag: invalid IFD"));
  b.r->magic = 0;
  // The directory is still foreign here, yet the message is about the magic number, so that check
  // comes first.
  EXPECT_EQ(vok::tifReadTag(b.r.get(), da, 256, count, value), 0);
  EXPECT_TRUE(cap.contains("tifReadTag: bad magic number"));
  EXPECT_EQ(vok::tifClose(b.r, false), 0);
  // The refused close left the handle in place; its magic is restored before the destructor of b
  // resets it.
  b.r->magic = vok::kTiffMagic;
  EXPECT_EQ(vok::tifReserve(nullptr, 4), -1);
  EXPECT_EQ(vok::tifTypeSize(12), 8);
  EXPECT_EQ(vok::tifTypeSize(13), 0);
}

}  // namespace
