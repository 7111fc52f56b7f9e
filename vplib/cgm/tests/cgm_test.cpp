// The interpreter on metafiles written by an independent encoder
// (tests/cgmwrite.py), and its building blocks on their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/cgm.hpp"
#include "vplib/cgm_dump.hpp"

namespace {

using namespace vp::cgm;

// The first caller runs the encoder. The function-local statics keep the directory and the outcome
// for later calls, so the script runs once per process however many tests ask. The expectation
// sits outside the initialiser and is therefore checked on each call: a failed encoder run shows
// up in every test that uses the cases, not just the first.
const testkit::TempDir& cases() {
  static testkit::TempDir dir("cgm-cases-");
  static const bool written = [] {
    // VOK_SOURCE_DIR is joined to its neighbours by literal concatenation, so the build has to
    // define it as a quoted string.
    const std::string line = "python3 " VOK_SOURCE_DIR "/cgm/tests/cgmwrite.py " + dir.path();
    return testkit::run_shell(line).code == 0;
  }();
  EXPECT_TRUE(written);
  return dir;
}

std::string case_path(const std::string& name) { return cases() / (name + ".cgm"); }

// code is the return value of cgm_dump, and out is the complete text it wrote to its output
// stream, kept with its embedded newlines so that tests can match line ends.
struct DumpResult {
  int code;
  std::string out;
};

// Runs the dump on bytes held in memory by passing them through two temporary files. Tests can
// thus feed it cut or altered data without naming a file on disk.
DumpResult dump_bytes(const std::vector<unsigned char>& bytes) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  // An empty vector may return a null data pointer, which must not reach fwrite. The dump then
  // sees a zero-length file, as happens for the cut at 0 in the robustness test.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), in);
  // A stream opened for update needs a repositioning call between writing and reading. The rewind
  // also puts the interpreter at byte 0. The output stream needs the same below.
  std::rewind(in);
  const int code = cgm_dump(in, out, 1);
  std::rewind(out);
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
  // Closing a tmpfile stream also deletes the file, which matters because the robustness test
  // opens two of them for each cut and each altered copy.
  std::fclose(in);
  std::fclose(out);
  return {code, text};
}

DumpResult dump(const std::string& name) { return dump_bytes(testkit::read_bytes(case_path(name))); }

// Lines that must appear, in this order, in the output.
void expect_in_order(const std::string& out, const std::vector<std::string>& lines) {
  // The search resumes just past the previous match, so a text listed twice must occur twice:
  // "two_pictures" lists "status -41" two times and needs one after each picture name. Output
  // between matches is ignored.
  std::size_t at = 0;
  for (const std::string& l : lines) {
    const std::size_t found = out.find(l, at);
    // The fatal assertion leaves this helper only. The calling loop goes on with its next case,
    // and the caller's SCOPED_TRACE names the case that failed.
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << l << "\n" << out;
    at = found + l.size();
  }
}

// One row of a dump table. The lines are substrings, so a closing newline matters: "slot 68 9
// 200\n" rejects 2000, while an entry without it, such as "slot 57 ", pins only the start of a
// line.
struct DumpCase {
  const char* name;
  int code;
  std::vector<std::string> lines;
};

// Checks values as they appear in printed form. Reals carry six significant digits, so 8388607
// reads 8.38861e+06 and a background green of 128/255 reads 0.501961. The largest colour index is
// 255 followed by zero bytes at the wider precisions: 255 * 256 is 65280, and 255 * 2^24 is
// 4278190080, which exceeds a signed 32-bit int and so must stay unsigned all the way to the
// output.
TEST(CgmDump, ElementsReachTheHostWithTheirValues) {
  // clang-format off
  const std::vector<DumpCase> table = {
      {"minimal", 0,
       {"cgxtrn: class,opcode,offset,length 0 1 0 17\n", "slot 70 1 \"minimal metafile\"\n",
        "cgxtrn: class,opcode,offset,length 1 1 20 2\n", "slot 68 1 1\n", "slot 70 3 \"pic\"\n",
        "slot 16 0 1 1 1\n", "status -41: \n"}},
      {"two_pictures", 0, {"slot 70 3 \"first\"", "status -41", "slot 70 3 \"second\"", "status -41"}},
      {"descriptors", 0,
       {"slot 68 2 \"a description\"\n", "slot 68 9 200\n", "slot 68 10 0 0 0 100 200 250\n",
        "cgxtrn: class,opcode,offset,length 1 11 ", "slot 68 13 \"HERSHEY:CARTOGRAPHIC_ROMAN\" \"Helvetica\"\n",
        "slot 68 15 1\n", "cgxtrn: class,opcode,offset,length 0 0 "}},
      {"precision_8", 0, {"slot 68 4 8\n", "slot 68 10 0 0 0 255 255 255\n", "slot 68 9 255\n", "slot 69 7 1 0 0\n"}},
      {"precision_16", 0, {"slot 68 4 16\n", "slot 68 9 65280\n", "slot 69 7 1 0 0\n"}},
      {"precision_24", 0, {"slot 68 4 24\n", "slot 68 9 16711680\n", "slot 69 7 1 0 0\n"}},
      {"precision_32", 0, {"slot 68 4 32\n", "slot 68 9 4278190080\n", "slot 69 7 1 0 0\n"}},
      {"vdc_int_16", 0, {"slot 68 3 0\n", "slot 69 6 -100 -200 32767 1000\n"}},
      {"vdc_int_24", 0, {"slot 69 6 -100 -200 8.38861e+06 1000\n"}},
      {"vdc_int_32", 0, {"slot 69 6 -100 -200 2.14748e+09 1000\n"}},
      {"vdc_real_fixed_16", 0, {"slot 68 3 1\n", "slot 69 6 -1.5 0.25 100.75 50.5\n"}},
      {"vdc_real_fixed_32", 0, {"slot 69 6 -1.5 0.25 100.75 50.5\n"}},
      {"vdc_real_float_32", 0, {"slot 69 6 -1.5 0.25 100.75 50.5\n"}},
      {"vdc_real_float_64", 0, {"slot 69 6 -1.5 0.25 100.75 50.5\n"}},
      {"picture_descriptor", 0,
       {"slot 69 1 1 0.5\n", "slot 69 2 1\n", "slot 69 3 0\n", "slot 69 4 0\n", "slot 69 5 0\n",
        "slot 69 6 0 0 1000 500\n", "slot 69 7 1 0.501961 0\n", "slot 15 7 20 3 @ 4 2 1\n", "slot 16 1 0 0 0\n",
        "slot 11 1 0.501961 0 0\n"}},
      {"mdr_defaults", 0, {"slot 69 6 0 0 2000 1000\n", "slot 70 3 \"pic\"", "slot 70 3 \"second\""}},
      {"pattern_table", 0, {"slot 59 3 2 2 @ 0 1 2 3 15\n"}},
      {"segments", 0, {"slot 57 ", "slot 58 ", "slot 60 ", "slot 56 ", "slot 55 ", "slot 73 2 5\n", "slot 74\n"}},
      {"long_string", 0, {"slot 70 1 \"" + std::string(1023, 'L') + "\"\n", "slot 68 2 \"" + std::string(1023, 'D') + "\"\n"}},
  };
  // clang-format on
  for (const DumpCase& c : table) {
    SCOPED_TRACE(c.name);
    // Each row gets a run of its own, so no interpreter state passes from one case to the next.
    const DumpResult r = dump(c.name);
    EXPECT_EQ(r.code, c.code) << r.out;
    expect_in_order(r.out, c.lines);
  }
}

// The return code does not follow from the status number alone: -51 ends "bad_colour_extent" with
// 1 but "metric_without_factor" with 0. Rows with 0 report their fault and still finish normally.
// In the "slot 78" lines the status is followed by the element's class and id, so "no_version"
// shows 0 3, the same pair that the trace prints for BEGIN PICTURE.
TEST(CgmDump, FaultsGiveTheirStatusAndText) {
  // clang-format off
  const std::vector<DumpCase> table = {
      {"out_of_state", 0, {"slot 78 -34 5 2 ", "status -34: Error in CGM: Element illegal in current metafile state.\n"}},
      {"unknown_element", 1, {"slot 78 -2 9 1 ", "status -2: Error in CGM: Invalid opcode encountered.\n"}},
      {"cut_file", 1, {"status -24: Error in CGM: Premature end of file.\n"}},
      {"version_4", 1, {"status -4: Error in CGM: Incorrect metafile version.\n"}},
      {"no_version", 1, {"slot 78 -4 0 3 ", "status -4: Error in CGM: Incorrect metafile version.\n"}},
      {"bad_colour_extent", 1, {"status -51: Error in CGM: illegal data for element\n"}},
      {"metric_without_factor", 0, {"status -51: Error in CGM: illegal data for element\n"}},
      {"degenerate_vdc", 1, {"status -29: Error in CGM: Invalid VDC extent.\n"}},
      {"asf_odd", 0, {"status -35: \n"}},
      {"asf_bad_type", 1, {"status -9: Error in CGM: Aspect source flag type out of range.\n"}},
      {"pattern_too_many", 0, {"status -21: Interpreter limit exceeded: Data buffer overflow.\n"}},
      {"pattern_five_colours", 0, {"status -21: Interpreter limit exceeded: Data buffer overflow.\n"}},
      {"extra_data", 0, {"status -37: Warning: Extra data in element beyond standard operands.\n"}},
      {"denormal", 0, {"status -42: Warning: Floating Point Underflow\n"}},
      {"string_too_long", 1,
       {"status -36: Error in CGM: Binary string length too int for element.\n",
        "status -43: Warning: Metafile contains no pictures\n"}},
      {"mdr_bad_class", 1, {"slot 78 -2 ", "status -2: Error in CGM: Invalid opcode encountered.\n"}},
  };
  // clang-format on
  for (const DumpCase& c : table) {
    SCOPED_TRACE(c.name);
    const DumpResult r = dump(c.name);
    EXPECT_EQ(r.code, c.code) << r.out;
    expect_in_order(r.out, c.lines);
  }
  // The defaults replacement names the class it could not take.
  testing::internal::CaptureStdout();
  (void)dump("mdr_bad_class");
  // This message goes to the process's standard output, not to the stream that dump collects. That
  // is why the capture has to start before the run, and why the file is interpreted a second time
  // here. Fetching the text also ends the capture.
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("cgx_msg...message nbr = 2, additional info = 9\n       ...cdopcl=9 cdopid=1 "));
  // A refused element's unread data is not reported again as extra data.
  EXPECT_EQ(dump("out_of_state").out.find("status -37"), std::string::npos);
  // Negative zero is zero, not an underflow.
  EXPECT_EQ(dump("negative_zero").out.find("status -42"), std::string::npos);
}

// Runs a metafile through the control entry with no host and leaves the
// context after the last picture for inspection.
struct Interpreted {
  // Owned here and ended by the destructor. Tests may change the context freely, since each
  // interpret call makes a new one.
  CgmContext* ctx = nullptr;
  std::FILE* file = nullptr;
  // Results of the open call and the draw call. interpret stores them without checking, so that
  // files with faults and picture numbers out of range can be examined too.
  int open_status = 0, draw_status = 0;
  // Ends the context (function 6) before closing the stream that was handed to it. The struct is
  // held by unique_ptr because a copy would run this twice on the same pointers.
  ~Interpreted() {
    int argc = 0, st = 0;
    if (ctx) cgx_control(ctx, 6, argc, {}, st);
    if (file) std::fclose(file);
  }
};

// Drives cgx_control through its functions in the order 0 (create), 2 (set output), 1 (open), 3
// (draw); function 6 follows in the destructor. Picture 0 runs through to the last picture, while
// 1 and up select one. argc is set anew for each step because the cell counts differ: 1, 5, 3 and
// 2.
std::unique_ptr<Interpreted> interpret(const std::string& name, int picture = 0) {
  auto r = std::make_unique<Interpreted>();
  int argc = 1, st = 0;
  CgmCell cells[5];
  r->ctx = cgx_control(nullptr, 0, argc, cells, st);
  EXPECT_EQ(st, 0);
  CgmHostCallbacks host;
  argc = 5;
  // The same version text that cgx_version returns.
  cells[0] = CgmCell::of_text("4.18");
  cells[1] = CgmCell::of_addr(&host);
  cells[2] = CgmCell::of_addr(nullptr);
  // The number of workstation ids that follow from cells[4] on. One id makes five cells in all,
  // hence argc = 5; a count of 0 is refused with -26, as the set-output test shows.
  cells[3] = CgmCell::of_int(1);
  cells[4] = CgmCell::of_int(7);
  cgx_control(r->ctx, 2, argc, cells, st);
  EXPECT_EQ(st, 0);
  r->file = std::fopen(case_path(name).c_str(), "rb");
  argc = 3;
  cells[0] = CgmCell::of_addr(r->file);
  cells[1] = CgmCell::of_int(1);
  cells[2] = CgmCell::of_int(80);
  cgx_control(r->ctx, 1, argc, cells, r->open_status);
  argc = 2;
  cells[0] = CgmCell::of_int(1);
  cells[1] = CgmCell::of_int(picture);
  cgx_control(r->ctx, 3, argc, cells, r->draw_status);
  return r;
}

// One row of a state table: a case file, the picture to draw and a function that inspects the
// context left behind. A fatal assertion inside check returns from that function only, and the
// loop carries on.
struct StateCase {
  const char* name;
  int picture;
  std::function<void(const CgmContext&)> check;
};

// Looks at the context itself rather than the dump text, so values can be compared at full
// precision: the 24-bit height is 8388607 exactly here, where the dump would round it.
TEST(CgmElements, DecodeToTheValuesWritten) {
  // clang-format off
  const std::vector<StateCase> table = {
      {"attributes", 0,
       [](const CgmContext& c) {
         const Attributes& a = c.attr;
         EXPECT_EQ(a.line_bundle, 2);
         EXPECT_EQ(a.line_type, 3);
         EXPECT_DOUBLE_EQ(a.line_width_scale, 1.5);
         EXPECT_EQ(a.line_colour, 5);
         EXPECT_EQ(a.line_join, 2);
         EXPECT_EQ(a.marker_bundle, 3);
         EXPECT_EQ(a.marker_type, 4);
         EXPECT_DOUBLE_EQ(a.marker_size_scale, 2.0);
         EXPECT_EQ(a.marker_colour, 6);
         EXPECT_EQ(a.text_bundle, 2);
         EXPECT_EQ(a.text_font, 3);
         EXPECT_EQ(a.text_precision, 2);
         EXPECT_DOUBLE_EQ(a.char_expansion, 0.5);
         EXPECT_DOUBLE_EQ(a.char_spacing, 0.25);
         EXPECT_EQ(a.text_colour, 7);
         EXPECT_DOUBLE_EQ(a.char_height, 300);
         // Base vector scaled to 0.01 of the larger VDC side, the up vector
         // in proportion.
         EXPECT_NEAR(a.orientation[1], 163.835, 1e-3);
         // 327.67 is 0.01 * 32767, the larger VDC side in this file. The up component before it is
         // half of that, 163.835, so the ratio between the two vectors survives the scaling.
         EXPECT_NEAR(a.orientation[2], 327.67, 1e-3);
         EXPECT_EQ(a.text_path, 2);
         EXPECT_EQ(a.halign, 2);
         EXPECT_EQ(a.valign, 3);
         EXPECT_EQ(a.char_set, 2);
         EXPECT_EQ(a.alt_char_set, 3);
         EXPECT_EQ(a.fill_bundle, 4);
         EXPECT_EQ(a.interior_style, 1);
         EXPECT_EQ(a.fill_colour, 8);
         EXPECT_EQ(a.hatch, 5);
         EXPECT_EQ(a.pattern, 2);
         EXPECT_DOUBLE_EQ(a.fill_ref[0], 100);
         EXPECT_DOUBLE_EQ(a.fill_ref[1], 200);
         EXPECT_DOUBLE_EQ(a.pattern_size[1], 10);
         EXPECT_DOUBLE_EQ(a.pattern_size[2], 20);
         EXPECT_EQ(a.edge_bundle, 2);
         EXPECT_EQ(a.edge_type, 3);
         EXPECT_DOUBLE_EQ(a.edge_width_scale, 3.0);
         EXPECT_EQ(a.edge_colour, 9);
         EXPECT_EQ(a.edge_visibility, 1);
         // (511, 1) then (2, 0): every flag the bundle but line colour.
         for (int k = 0; k < 18; ++k) EXPECT_EQ(a.asf[static_cast<std::size_t>(k)], k == 2 ? 0 : 1) << k;
       }},
      {"asf_odd", 0,
       [](const CgmContext& c) {
         // The same file reports -35 in the fault table and still returns 0. The flags set here
         // show that the status does not undo the part of the element that could be read, and flag
         // 0 shows that nothing else was touched.
         for (int k = 15; k < 18; ++k) EXPECT_EQ(c.attr.asf[static_cast<std::size_t>(k)], 1);
         EXPECT_EQ(c.attr.asf[0], 0);
       }},
      {"picture_descriptor", 0,
       [](const CgmContext& c) {
         EXPECT_EQ(c.scaling_mode, 1);
         EXPECT_DOUBLE_EQ(c.metric_scale, 0.5);
         EXPECT_EQ(c.colour_mode, 1);
         EXPECT_EQ(c.line_width_mode, 0);
         EXPECT_DOUBLE_EQ(c.vdc[2], 1000);
         EXPECT_DOUBLE_EQ(c.vdc[3], 500);
         // 128/255, the same green that the dump prints as 0.501961. Direct colours are held as
         // fractions of the colour value extent, not as raw bytes.
         EXPECT_NEAR(c.background.g, 128.0 / 255, 1e-9);
         EXPECT_NEAR(c.aux_rgb.g, 1.0, 1e-9);
         EXPECT_EQ(c.transparency, 0);
         EXPECT_DOUBLE_EQ(c.clip[0], 10);
         EXPECT_DOUBLE_EQ(c.clip[3], 400);
         EXPECT_EQ(c.clip_indicator, 0);
         // Line width in VDC when the mode is absolute; the scale stays.
         EXPECT_DOUBLE_EQ(c.attr.line_width_vdc, 12);
         EXPECT_DOUBLE_EQ(c.attr.line_width_scale, 1.0);
         EXPECT_NEAR(c.attr.line_rgb.b, 1.0, 1e-9);
       }},
      {"real_fixed_16", 0,
       [](const CgmContext& c) {
         EXPECT_DOUBLE_EQ(c.attr.line_width_scale, 2.5);
         EXPECT_DOUBLE_EQ(c.attr.char_expansion, 0.75);
         // A negative fixed-point value is a signed whole part plus a fraction that is added to
         // it: -0.25 is stored as -1 and 0.75. Subtracting the fraction instead would give -1.75.
         EXPECT_DOUBLE_EQ(c.attr.char_spacing, -0.25);
       }},
      {"real_fixed_32", 0,
       [](const CgmContext& c) {
         EXPECT_DOUBLE_EQ(c.attr.line_width_scale, 2.5);
         EXPECT_DOUBLE_EQ(c.attr.char_expansion, 0.75);
         EXPECT_DOUBLE_EQ(c.attr.char_spacing, -0.25);
       }},
      {"real_float_32", 0, [](const CgmContext& c) { EXPECT_DOUBLE_EQ(c.attr.char_spacing, -0.25); }},
      {"real_float_64", 0,
       [](const CgmContext& c) {
         EXPECT_DOUBLE_EQ(c.attr.line_width_scale, 2.5);
         EXPECT_DOUBLE_EQ(c.attr.char_spacing, -0.25);
       }},
      {"vdc_real_fixed_32", 0,
       [](const CgmContext& c) {
         EXPECT_NEAR(c.clip[0], -1.5, 1e-6);
         EXPECT_NEAR(c.attr.char_height, 100.75, 1e-5);
       }},
      {"vdc_int_24", 0, [](const CgmContext& c) { EXPECT_DOUBLE_EQ(c.attr.char_height, 8388607.0); }},
      {"precision_32", 0,
       [](const CgmContext& c) {
         // A negative type must come through with its sign at the widest integer precision, so
         // index values cannot be read as unsigned here.
         EXPECT_EQ(c.attr.line_type, -3);
         EXPECT_NEAR(c.colour_table[4].rgb.r, 1.0, 1e-6);
         EXPECT_NEAR(c.colour_table[4].rgb.b, 0.5, 1e-6);
         EXPECT_NEAR(c.colour_table[5].rgb.g, 1.0, 1e-6);
       }},
      {"precision_8", 0,
       [](const CgmContext& c) {
         EXPECT_EQ(c.attr.line_type, 3);
         EXPECT_EQ(c.attr.line_colour, 127);
       }},
      {"colour_table_grows", 0,
       [](const CgmContext& c) {
         // Fatal, because the next checks index entry 299 and would read past the end of a shorter
         // table.
         ASSERT_GE(c.colour_table.size(), 300u);
         EXPECT_EQ(c.colour_table[299].index, 299);
         EXPECT_NEAR(c.colour_table[299].rgb.r, 49.0 / 255, 1e-9);
         Rgb rgb;
         // The lookup returns the index it settled on. For 5 in the colour test that is 5 itself;
         // for 400 here it falls back to 1.
         EXPECT_EQ(cgx_lookup_colour(c, 400, rgb), 1);
       }},
      {"partitioned_integer", 0, [](const CgmContext& c) { EXPECT_EQ(c.attr.line_type, 70000); }},
      {"long_form_element", 0, [](const CgmContext& c) { EXPECT_EQ(c.attr.line_type, 2); }},
      {"negative_zero", 0, [](const CgmContext& c) { EXPECT_DOUBLE_EQ(c.attr.line_width_scale, 0.0); }},
      // The defaults replacement sets what the second picture starts from;
      // its own LINE TYPE then changes the run's current value only.
      {"mdr_defaults", 0,
       [](const CgmContext& c) {
         EXPECT_EQ(c.defaults.attr.line_type, 4);
         EXPECT_EQ(c.defaults.attr.line_colour, 3);
         EXPECT_DOUBLE_EQ(c.defaults.vdc[2], 2000);
         EXPECT_EQ(c.attr.line_type, 2);
         // Comes from the defaults, since the second picture overrides the line type and leaves
         // the colour alone.
         EXPECT_EQ(c.attr.line_colour, 3);
         EXPECT_DOUBLE_EQ(c.vdc[2], 2000);
         // Escape elements run in it too.
         EXPECT_EQ(c.domain_ring[0], 7);
         EXPECT_EQ(c.domain_ring[1], 11);
       }},
      {"descriptors", 0,
       [](const CgmContext& c) {
         EXPECT_EQ(c.max_colour_index, 200);
         // Guards the access to the second name below.
         ASSERT_EQ(c.font_names.size(), 2u);
         EXPECT_EQ(c.font_names[1], "Helvetica");
         EXPECT_EQ(c.charset_count, 1);
         EXPECT_EQ(c.charset_names[0], "B");
         EXPECT_EQ(c.char_coding, 1);
         EXPECT_EQ(c.metafile_description, "a description");
       }},
      {"long_string", 0,
       [](const CgmContext& c) {
         // 1023 characters cannot be counted in the single length byte of a short string, so this
         // goes through the long form of the string encoding, and the size shows that nothing was
         // cut off.
         EXPECT_EQ(c.metafile_name.size(), 1023u);
         EXPECT_EQ(c.metafile_description.size(), 1023u);
       }},
  };
  // clang-format on
  for (const StateCase& c : table) {
    SCOPED_TRACE(c.name);
    auto r = interpret(c.name, c.picture);
    // A null context would be dereferenced on the next line, so this one is fatal.
    ASSERT_NE(r->ctx, nullptr);
    c.check(*r->ctx);
  }
}

// BEGIN SEGMENT runs the picture set-up (the host is asked for the picture's
// extent and sent its clip rectangle) before the segment is announced, and
// the segment is drawn with the identity transform.
TEST(CgmElements, BeginSegmentRunsThePictureSetUp) {
  const std::string out = dump("segments").out;
  const std::size_t segment = out.find("slot 73 2 5\n");
  ASSERT_NE(segment, std::string::npos) << out;
  const std::size_t extent = out.find("slot 72 ");
  ASSERT_NE(extent, std::string::npos) << out;
  EXPECT_LT(extent, segment) << out;
  // The search starts at the extent request, so a hit proves that the clip rectangle was sent
  // after it. With the comparison below, the order is extent, clip, segment.
  const std::size_t clip = out.find("slot 12 ", extent);
  ASSERT_NE(clip, std::string::npos) << out;
  EXPECT_LT(clip, segment) << out;
}

TEST(CgmElements, PictureSeekAndListing) {
  {
    // The file holds two pictures, so asking for the third gives -22 and not a premature end of
    // file.
    auto r = interpret("two_pictures", 3);
    EXPECT_EQ(r->draw_status, -22);
    EXPECT_EQ(r->ctx->metafile_state, 8);  // rewound after the descriptor
  }
  {
    auto r = interpret("two_pictures", 2);
    EXPECT_EQ(r->draw_status, 0);
    EXPECT_EQ(r->ctx->picture_id, "second");
    // Three leading cells plus one entry of 1026: the picture's number, the length of its name,
    // and room for 1024 characters, one per cell. For "first" the entry begins 1, 5, 'f'.
    std::vector<CgmCell> cells(3 + 1026);
    int argc = static_cast<int>(cells.size()), st = 0;
    cells[0] = CgmCell::of_int(1);
    cgx_control(r->ctx, 5, argc, cells, st);
    EXPECT_EQ(st, 0);
    // Room for one entry only: one picture, more may follow.
    EXPECT_EQ(cells[1].i, 1);
    EXPECT_EQ(cells[2].i, 1);
    EXPECT_EQ(cells[3].i, 1);
    EXPECT_EQ(cells[4].i, 5);
    EXPECT_EQ(cells[5].i, 'f');
  }
  {
    // Only the element loop traces: the BEGIN PICTURE that the seek to the
    // second picture reads is not traced, the one that ends preparation is.
    const std::string out = dump("two_pictures").out;
    const std::string begin = "cgxtrn: class,opcode,offset,length 0 3 ";
    const std::size_t first = out.find(begin);
    ASSERT_NE(first, std::string::npos) << out;
    // Finding no second BEGIN PICTURE trace would also hold if the second picture had been lost,
    // so the check that follows makes sure its name still reached the host.
    EXPECT_EQ(out.find(begin, first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("slot 70 3 \"second\""), std::string::npos) << out;
  }
}

// A colour reaches the host's line record by the colour selection mode and
// what the host's colour capability takes: an index as a device index or
// as its RGB from the colour table (device index 1); a direct colour as RGB
// (device index 1, the host's colour hook may change it) or as a device
// index; an unset direct colour that the host would take as a device index
// leaves the record as it was.
void dim_colour(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  // Halves the three components in place, which is how a hook hands its answer back: 0.2, 0.4, 0.6
  // becomes the 0.1, 0.2, 0.3 expected in the hook row.
  for (int k = 0; k < 3; ++k) a[static_cast<std::size_t>(k)] = CgmCell::of_real(a[static_cast<std::size_t>(k)].r / 2);
}

// Sets up the colour state by hand and calls cgx_deliver_line directly, so each row tests the
// choice of colour form without depending on an element in a metafile.
TEST(CgmColour, RecordsTakeColoursAsTheHostTakesThem) {
  struct Case {
    const char* what;
    // mode 0 selects indexed and 1 direct colour. In the rows below, flag_a decides for indexed
    // colour (1 keeps the index, 0 turns it into RGB) and flag_b for direct colour (1 passes RGB,
    // 0 looks for a device index).
    int mode, flag_a, flag_b;
    bool hook;
    Rgb rgb;
    // -3 stands for any device index of at least 1, used where the match depends on the device's
    // colours.
    int device;    // expected colour index of the record; -2: the one the colour table resolves
    Rgb expected;  // expected RGB of the record
  };
  // A negative red component marks a direct colour as unset. held is what the record contains
  // beforehand, in a shade no other row expects, so an untouched record can be told from a
  // rewritten one.
  const Rgb mine{0.2, 0.4, 0.6}, unset{-1, 0, 0}, held{0.9, 0.9, 0.9};
  const std::vector<Case> cases = {
      {"index as device index", 0, 1, 1, false, mine, -2, mine},
      {"index as its RGB", 0, 0, 1, false, mine, 1, {}},
      {"direct as RGB", 1, 1, 1, false, mine, 1, mine},
      {"direct as RGB through the hook", 1, 1, 1, true, mine, 1, {0.1, 0.2, 0.3}},
      {"direct as device index", 1, 1, 0, false, mine, -3, mine},
      {"unset direct as device index", 1, 1, 0, false, unset, 77, held},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = interpret("attributes");
    CgmContext& ctx = *r->ctx;
    ctx.colour_mode = c.mode;
    ctx.colour_cap.flag_a = c.flag_a;
    ctx.colour_cap.flag_b = c.flag_b;
    // The hook is installed after interpretation, so it acts on the delivery below and not on
    // anything in the file.
    ctx.host.slot[51] = c.hook ? &dim_colour : nullptr;
    // The file leaves most source flags at 1, which takes the value from a bundle. Clearing them
    // makes the individual line_colour and line_rgb set below the ones that count.
    ctx.attr.asf.fill(0);
    ctx.attr.line_colour = 5;
    ctx.attr.line_rgb = c.rgb;
    // 77 is a marker like held: the last row expects both to survive the call.
    ctx.line_rec.colour_index = 77;
    ctx.line_rec.rgb = held;
    // The attributes were written straight into the context, past the element handlers, so the
    // test has to raise the change flag itself.
    ctx.line_changed = true;
    ASSERT_EQ(cgx_deliver_line(ctx), 0);
    Rgb table5;
    ASSERT_EQ(cgx_lookup_colour(ctx, 5, table5), 5);
    // The row that turns an index into RGB cannot state its colour in advance. Its empty expected
    // value is replaced by what the table holds for index 5.
    const Rgb want = c.device == 1 && c.mode == 0 ? table5 : c.expected;
    if (c.device == -2) EXPECT_EQ(ctx.line_rec.colour_index, ctx.colour_table[5].device);
    else if (c.device == -3) EXPECT_GE(ctx.line_rec.colour_index, 1);
    else EXPECT_EQ(ctx.line_rec.colour_index, c.device);
    EXPECT_NEAR(ctx.line_rec.rgb.r, want.r, 1e-12);
    EXPECT_NEAR(ctx.line_rec.rgb.g, want.g, 1e-12);
    EXPECT_NEAR(ctx.line_rec.rgb.b, want.b, 1e-12);
  }
}

// The text record by the host's text capability: a NORMAL alignment the
// host draws stays NORMAL, one it does not becomes the path's; a path or an
// alignment it cannot draw makes the interpreter draw the text (LEFT and
// BASE); the font hook may change the font.
void font_seven(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  // The first cell becomes the record's font number and the second its font name. The name is a
  // string literal, so the pointer stays valid after the hook has returned.
  a[0] = CgmCell::of_int(7);
  a[1] = CgmCell::of_text("HOSTFONT");
}

// Calls cgx_deliver_text on a context whose text state is set by hand, then checks both the
// alignment in the record and whether the interpreter has taken over the drawing.
TEST(CgmText, RecordsFollowTheHostsTextCapability) {
  struct Case {
    const char* what;
    int path, halign, valign;
    // Flag positions: a path at its own number, a horizontal alignment at 4 plus its value,
    // vertical alignment from 9. So {2} refuses path 2, {4 + 3} refuses horizontal alignment 3,
    // and {4, 9} refuses NORMAL, value 0, in both directions.
    std::vector<int> off;  // text capability flags off
    int want_h, want_v;
    bool stroke;
  };
  const std::vector<Case> cases = {
      {"NORMAL the host draws", 0, 0, 0, {}, 0, 0, false},
      {"NORMAL it does not, path LEFT", 1, 0, 0, {4, 9}, 3, 4, false},
      {"NORMAL it does not, path DOWN", 3, 0, 0, {4, 9}, 2, 1, false},
      {"a path it cannot draw", 2, 2, 3, {2}, 2, 3, true},
      {"an alignment it cannot draw", 0, 3, 1, {4 + 3}, 1, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = interpret("attributes");
    CgmContext& ctx = *r->ctx;
    // Each case starts from the default capability, then loses just the flags its row names.
    ctx.text_cap = TextCapability{};
    for (const int f : c.off) ctx.text_cap.flags[f] = 0;
    // Cleared so that a set bit 0 afterwards can only come from this delivery.
    ctx.stroke_text = 0;
    ctx.attr.text_path = c.path;
    ctx.attr.halign = c.halign;
    ctx.attr.valign = c.valign;
    ctx.text_changed = true;
    ASSERT_EQ(cgx_deliver_text(ctx), 0);
    EXPECT_EQ(ctx.text_rec.halign, c.want_h);
    EXPECT_EQ(ctx.text_rec.valign, c.want_v);
    // Bit 0 alone tells that the interpreter draws the text. A font_kind of 2 sets it whatever the
    // capability says, so the expectation allows for that.
    EXPECT_EQ((ctx.stroke_text & 1) != 0, c.stroke || ctx.font_kind == 2);
  }
  auto r = interpret("attributes");
  r->ctx->host.slot[66] = &font_seven;
  r->ctx->text_changed = true;
  ASSERT_EQ(cgx_deliver_text(*r->ctx), 0);
  EXPECT_EQ(r->ctx->text_rec.font, 7);
  EXPECT_EQ(r->ctx->text_rec.font_name, "HOSTFONT");
}

// Offers eight workstation ids where six are kept, then repeats the call with none.
TEST(CgmControl, SetOutputDescribesWorkstations) {
  int argc = 1, st = 0;
  CgmCell cells[12];
  CgmContext* ctx = cgx_control(nullptr, 0, argc, cells, st);
  ASSERT_NE(ctx, nullptr);
  CgmHostCallbacks host;
  argc = 12;
  cells[0] = CgmCell::of_text("4.18");
  cells[1] = CgmCell::of_addr(&host);
  cells[3] = CgmCell::of_int(8);
  // The eight ids are 104 to 111, one in each cell behind the count, which makes twelve cells.
  for (int k = 4; k < 12; ++k) cells[k] = CgmCell::of_int(100 + k);
  cgx_control(ctx, 2, argc, cells, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ctx->workstation_count, 6);
  EXPECT_EQ(ctx->primary_workstation, ctx->workstations[0]);
  EXPECT_STREQ(ctx->workstations[0]->name, "DEFAULT_WORKSTATION_TYPE");
  // No filled-polygon callback: no interior style can be filled.
  EXPECT_EQ(ctx->fill_cap.styles[0], 0);
  EXPECT_DOUBLE_EQ(ctx->line_cap.nominal, 1.024);
  // A count of zero with no id cells behind it: the call is refused with -26 although the context
  // already has workstations from the first call.
  cells[3] = CgmCell::of_int(0);
  argc = 4;
  cgx_control(ctx, 2, argc, cells, st);
  EXPECT_EQ(st, -26);
  argc = 0;
  cgx_control(ctx, 6, argc, {}, st);
}

namespace {

void own_colour_map(void*, std::span<CgmCell> args, int& status) {
  // The cell carries a const pointer, but the hook is meant to answer by writing into the
  // capability it points to, so the const is cast away.
  auto* cap = static_cast<ColourCapability*>(const_cast<void*>(args[1].p));
  cap->host_colour_map = 1;
  // Reappears in the context as host_colour_map_size and usable_colours.
  cap->device_colours = 2;
  status = 0;
}

// Starts at a size the table would not have, so the 0 expected later proves both that the hook ran
// and that it was given an empty table. It lives at namespace scope because the callback is a
// plain function and cannot capture a local.
std::size_t table_size_handed_over = 99;

// The host lays out a colour table of its own, two entries long.
void two_colours(void*, std::span<CgmCell> args, int& status) {
  // The cell points at the vector itself, so the entries pushed here grow the context's own table.
  auto* table = static_cast<std::vector<Rgb>*>(const_cast<void*>(args[0].p));
  table_size_handed_over = table->size();
  table->push_back(Rgb{0, 0, 0});
  table->push_back(Rgb{1, 1, 1});
  status = 0;
}

}  // namespace

// A host that keeps its own colour map gets the device colour table freed
// and fills it anew; matching then works to a tight tolerance.
TEST(CgmControl, AHostColourMapReplacesTheDeviceTable) {
  int argc = 1, st = 0;
  CgmCell cells[5];
  CgmContext* ctx = cgx_control(nullptr, 0, argc, cells, st);
  ASSERT_NE(ctx, nullptr);
  // The table must hold something beforehand, or the later check for a size of 0 would not show
  // that it had been freed.
  ASSERT_FALSE(ctx->device_colours.empty());
  CgmHostCallbacks host;
  // Both hooks have to be in place before function 2, which is the call that asks for the
  // capability and then for the colours.
  host.slot[44] = &own_colour_map;
  host.slot[50] = &two_colours;
  argc = 5;
  cells[0] = CgmCell::of_text("4.18");
  cells[1] = CgmCell::of_addr(&host);
  cells[3] = CgmCell::of_int(1);
  cells[4] = CgmCell::of_int(7);
  cgx_control(ctx, 2, argc, cells, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(table_size_handed_over, 0u) << "the old table is freed before the host fills it";
  EXPECT_EQ(ctx->device_colours.size(), 2u);
  EXPECT_TRUE(ctx->host_colour_map);
  EXPECT_EQ(ctx->colour_matching, 1);
  EXPECT_EQ(ctx->colour_loading, 2);
  EXPECT_DOUBLE_EQ(ctx->tolerance, 0.000001);
  EXPECT_EQ(ctx->host_colour_map_size, 2);
  EXPECT_EQ(ctx->usable_colours, 2);
  argc = 0;
  cgx_control(ctx, 6, argc, {}, st);
}

// A number without a text of its own gets a generated message that includes it, while some known
// statuses deliberately yield an empty string, never a null pointer.
TEST(CgmControl, TextsOfStatuses) {
  int argc = 1, st = 0;
  CgmCell cells[2];
  CgmContext* ctx = cgx_control(nullptr, 0, argc, cells, st);
  ASSERT_NE(ctx, nullptr);
  EXPECT_STREQ(cgmtrn(*ctx, -35), "");
  EXPECT_STREQ(cgmtrn(*ctx, -41), "");
  EXPECT_STREQ(cgmtrn(*ctx, -1000), "Interpreter error: Error number -1000 encountered.\n");
  EXPECT_STREQ(cgmtrn(*ctx, -24), "Error in CGM: Premature end of file.\n");
  // Severity rises from 0 for success to 4. The codes of severity 1 here, -34 and -37, let the
  // dump return 0 in the fault table, while -2 and -24, at severity 3, make it return 1. -1500
  // shows that a large negative number is still graded.
  const std::vector<std::pair<int, int>> sev = {{0, 0},  {-34, 1}, {-37, 1}, {-52, 2}, {-1500, 2},
                                                {-2, 3}, {-24, 3}, {-31, 4}, {-58, 4}};
  for (auto [code, s] : sev) EXPECT_EQ(cgx_severity(*ctx, code), s) << code;
  EXPECT_STREQ(cgx_version(st), "4.18");
  argc = 0;
  cgx_control(ctx, 6, argc, {}, st);
}

TEST(CgmOpen, DetectsTheEncoding) {
  testkit::TempDir dir;
  struct Case {
    // A std::string with an explicit length, because the binary sample begins with a NUL. Its
    // first two bytes, 0x0031, are a binary header: class 0, id 1, length 17. The clear text
    // sample shows that leading blanks and line ends are skipped; blanks alone give -7, and an
    // unknown start gives -33.
    std::string bytes;
    int status, encoding;
  };
  // clang-format off
  const std::vector<Case> table = {
      {std::string("\0\x31\x05hello", 8), 0, 1},
      {" \r\n  BEGMF 'x';\n", 0, 3},
      {"X BEGMF", -33, 0},
      {"0 abc", 0, 2},
      {"  ", -7, 0},
  };
  // clang-format on
  for (const Case& c : table) {
    testkit::spit(dir / "f", c.bytes);
    // A new context per case, so that nothing detected for one sample can colour the next.
    CgmContext ctx;
    int enc = 0;
    std::FILE* f = nullptr;
    EXPECT_EQ(cgx_open_detect(ctx, (dir / "f").c_str(), enc, f), c.status) << c.bytes;
    if (c.status == 0) {
      EXPECT_EQ(enc, c.encoding);
    }
    // A refused file may or may not come back open, so the stream is closed only if one was
    // returned.
    if (f) std::fclose(f);
  }
  CgmContext ctx;
  int enc = 0;
  std::FILE* f = nullptr;
  EXPECT_EQ(cgx_open_detect(ctx, (dir / "missing").c_str(), enc, f), -30);
}

TEST(CgmOpen, LineStructureOfCharacterFiles) {
  testkit::TempDir dir;
  std::string lines;
  // Each line is 2 + 78 = 80 characters plus CR LF, 82 bytes in the file. That gives the expected
  // length of 80 and, for the regular file, a read block of 82.
  for (int k = 0; k < 6; ++k) lines += "0 " + std::string(78, 'a') + "\r\n";
  testkit::spit(dir / "crlf", lines);
  std::string short4 = lines;
  // Swaps the fourth line, at byte 246, for one of 74 bytes. The fifth then begins at 320 and not
  // at 328, so reading in steps of 82 would drift off the line starts. The expected block falls
  // back to 80 and the ending kind changes to 3.
  short4.replace(3 * 82, 82, "0 " + std::string(70, 'b') + "\r\n");
  testkit::spit(dir / "short", short4);
  struct Case {
    const char* name;
    int ending, length, block;
  };
  for (const Case& c : {Case{"crlf", 2, 80, 82}, Case{"short", 3, 80, 80}}) {
    CgmContext ctx;
    int enc = 0;
    std::FILE* f = nullptr;
    ASSERT_EQ(cgx_open_detect(ctx, (dir / c.name).c_str(), enc, f), 0);
    EXPECT_EQ(enc, 2);
    EXPECT_EQ(ctx.line_ending, c.ending) << c.name;
    EXPECT_EQ(ctx.line_length, c.length) << c.name;
    EXPECT_EQ(ctx.read_block_size, c.block) << c.name;
    std::fclose(f);
  }
}

TEST(CgmOpen, SubstitutionOfControlCharacters) {
  testkit::TempDir dir;
  // Header: ~@ declares '@' for NUL; then ESC \ ends it. In the data a raw
  // NUL is dropped, ~@ stands for NUL and ~Z (undeclared) stays as it is.
  const std::string text = std::string("HD~@\x1b\\ab") + '\0' + "c~@d~Ze";
  testkit::spit(dir / "c", text);
  CgmContext ctx;
  // These fields are set by hand because the test calls the record reader directly, without the
  // open step that would fill them.
  ctx.encoding = 2;
  ctx.record_length = 12;
  ctx.file = std::fopen((dir / "c").c_str(), "rb");
  ASSERT_NE(ctx.file, nullptr);
  int st = 0;
  cgx_char_record_read(ctx, st);
  EXPECT_EQ(st, 0);
  std::string got;
  // The record is stored as 32-bit words, so characters are fetched through get_bits, character k
  // at bit k * 8. Ten remain: HD from the header, without the declaration and its terminator, and
  // eight from the data.
  for (int k = 0; k < 10; ++k) got.push_back(static_cast<char>(get_bits(ctx.record_buffer, k * 8, 8)));
  EXPECT_EQ(got, std::string("HDabc") + '\0' + "d~Ze");
  std::fclose(ctx.file);
}

TEST(CgmOpen, HeaderWithoutItsTerminatorIsPrematureEnd) {
  // The substitution header runs to the end of the data without ESC \:
  // there is no record after it.
  testkit::TempDir dir;
  testkit::spit(dir / "c", "0 ~@ab");
  CgmContext ctx;
  ctx.encoding = 2;
  ctx.record_length = 12;
  ctx.file = std::fopen((dir / "c").c_str(), "rb");
  ASSERT_NE(ctx.file, nullptr);
  int st = 0;
  cgx_char_record_read(ctx, st);
  // The same status as for a file that is cut off, not an empty record with status 0.
  EXPECT_EQ(st, -24);
  std::fclose(ctx.file);
}

// Bits are counted from the most significant end of the first word, and a field may run on into
// the next: 16 bits from offset 28 take the final 8 of word 0 and then 9ab, giving 0x89ab.
TEST(CgmRecord, BitFields) {
  const std::vector<std::uint32_t> words = {0x12345678u, 0x9abcdef0u};
  struct Case {
    std::int64_t offset;
    int width;
    std::uint32_t value;
  };
  for (const Case& c : {Case{0, 8, 0x12}, Case{4, 8, 0x23}, Case{28, 16, 0x89ab}, Case{0, 32, 0x12345678u},
                        Case{16, 32, 0x56789abcu}, Case{63, 1, 0}, Case{31, 1, 0}, Case{32, 4, 0x9}}) {
    EXPECT_EQ(get_bits(words, c.offset, c.width), c.value) << c.offset << "/" << c.width;
  }
}

// Field k starts at offset + k * (width + gap). With offset 28, width 8 and gap 8 the starts are
// 28, 44 and 60, which read 0x89, 0xcd and, with its last four bits beyond the data, 0x00.
TEST(CgmRecord, SeveralBitFieldsWithGaps) {
  const std::vector<std::uint32_t> words = {0x12345678u, 0x9abcdef0u};
  struct Case {
    std::int64_t offset;
    int width, gap, count;
    std::vector<std::uint32_t> fields;  // what lands in a destination of four
  } cases[] = {
      {0, 4, 0, 4, {0x1, 0x2, 0x3, 0x4}},           {0, 4, 4, 4, {0x1, 0x3, 0x5, 0x7}},  // every other nibble
      {28, 8, 8, 3, {0x89, 0xcd, 0x00, 0xee}},       // the first across the words; past the end reads 0
      {16, 16, 0, 2, {0x5678, 0x9abc, 0xee, 0xee}},  // only `count` fields are written
      {0, 4, 0, 9, {0x1, 0x2, 0x3, 0x4}},            // never more than the destination holds
      {0, 0, 0, 2, {0xee, 0xee, 0xee, 0xee}},        // no such width: nothing written
      {0, 33, 0, 2, {0xee, 0xee, 0xee, 0xee}},      {0, 8, -1, 2, {0xee, 0xee, 0xee, 0xee}},
  };
  for (const Case& c : cases) {
    // The filler 0xee shows which entries were left alone, including the whole destination when
    // the width or the gap is refused.
    std::vector<std::uint32_t> dest(4, 0xee);
    get_bit_fields(words, dest, c.offset, c.width, c.gap, c.count);
    EXPECT_EQ(dest, c.fields) << c.offset << "/" << c.width << "/" << c.gap << "/" << c.count;
  }
}

TEST(CgmRecord, ShortLastRecordIsDecodedInFull) {
  // 81 bytes: one full record of 80 and a last one of a single byte.
  testkit::TempDir dir;
  std::string bytes(81, '\x11');
  testkit::spit(dir / "r", bytes);
  CgmContext ctx;
  ctx.encoding = 1;
  ctx.record_length = 80;
  ctx.file = std::fopen((dir / "r").c_str(), "rb");
  EXPECT_EQ(refill_record(ctx), 0);
  // The buffer length is counted in bits: 80 bytes make 640, and the last record holds only 8, so
  // decoding stops at the real end of the data.
  EXPECT_EQ(ctx.buffer_bits, 640);
  EXPECT_EQ(refill_record(ctx), 0);
  EXPECT_EQ(ctx.buffer_bits, 8);
  EXPECT_EQ(ctx.buffer_origin, 80);
  EXPECT_EQ(refill_record(ctx), -24);
  // The failed third refill leaves the count at the two records that were read.
  EXPECT_EQ(ctx.cbrecn, 2);
  std::fclose(ctx.file);
}

TEST(CgmBinary, FixedRealFractionIsUnsigned) {
  // REAL PRECISION fixed 32/32: a fraction with only its top bit set adds
  // one half; and a partition boundary inside a value.
  testkit::TempDir dir;
  // Two values of 8 bytes, each a signed whole part and then a fraction over 2^32. The first is 1
  // + 0.5 = 1.5; the second is -2 + 0.25 = -1.75.
  const std::string params("\x00\x00\x00\x01\x80\x00\x00\x00\xff\xff\xff\xfe\x40\x00\x00\x00", 16);
  std::string file = std::string("\x00\xb0", 2) + params;  // class 0 id 5 length 16
  testkit::spit(dir / "b", file);
  CgmContext ctx;
  ctx.encoding = 1;
  ctx.record_length = 80;
  binary_default_precisions(ctx.prec);
  ctx.prec.real_whole = 32;
  ctx.file = std::fopen((dir / "b").c_str(), "rb");
  binary_reset(ctx);
  int st = 0;
  // Reading the header first tells the parameter reader how many bytes the element has.
  binary_read_header(ctx, st);
  ASSERT_EQ(st, 0);
  float v[3] = {0, 0, 0};
  // Three values are requested, but 16 bytes hold only two, and the return value is the number
  // actually decoded.
  EXPECT_EQ(binary_read_parameters(ctx, kReal, 3, v), 2);
  EXPECT_FLOAT_EQ(v[0], 1.5f);
  EXPECT_FLOAT_EQ(v[1], -1.75f);
  std::fclose(ctx.file);
}

// The requested block size of 6 is rounded up to 8. The pool starts with 3 blocks and grows by
// chunks of 4: three takes empty it, the next take without a release adds a chunk and leaves 3
// free.
TEST(CgmPool, BlocksAndChunks) {
  int st = 0;
  BlockPool* p = pool_create(6, 3, 4, st);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool_block_size(p), 8u);
  auto* a = static_cast<unsigned char*>(pool_take(p, st));
  auto* b = static_cast<unsigned char*>(pool_take(p, st));
  EXPECT_EQ(b - a, 8);
  void* c = pool_take(p, st);
  EXPECT_EQ(pool_free_count(p), 0u);
  pool_release(p, b);
  // The released block is handed out again before the pool grows.
  EXPECT_EQ(pool_take(p, st), b);
  void* d = pool_take(p, st);  // a new chunk of 4
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(pool_free_count(p), 3u);
  pool_reset(p);
  // A reset makes the 3 original and the 4 added blocks free at once and keeps both chunks.
  // Pointers taken earlier must not be used after it.
  EXPECT_EQ(pool_free_count(p), 7u);
  (void)c;
  pool_destroy(p);

  // With no initial blocks, creation still succeeds and the first take allocates the chunk of 2,
  // leaving 1 free.
  BlockPool* empty = pool_create(16, 0, 2, st);
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(pool_take(empty, st), nullptr);
  EXPECT_EQ(pool_free_count(empty), 1u);
  pool_destroy(empty);
}

TEST(CgmMemory, DiagnosticAllocatorFindsFaults) {
  testing::internal::CaptureStdout();
  auto* a = static_cast<char*>(dbg_malloc("a.cpp", 10, 10));
  auto* b = static_cast<char*>(dbg_malloc("b.cpp", 20, 30));
  b[30] = 'x';  // one past the block: into its guard
  dbg_check("c.cpp", 30);
  // Puts the guard byte back before the block is freed, so that the overwrite is reported by the
  // check alone.
  b[30] = 15;
  dbg_free("d.cpp", 40, b);
  // The second free of the same block is reported with the place of this call, and the program
  // continues.
  dbg_free("e.cpp", 50, b);
  // Taken while a is still allocated, which gives the current 10. The maximum of 40 is both blocks
  // together, and the average is 40 / 2 = 20.
  dbg_statistics();
  dbg_free("f.cpp", 60, a);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out,
              testing::HasSubstr("End of malloced buffer was overwritten\nPointer was allocated in b.cpp, line 20\n"
                                 "Problem detected in c.cpp, line 30\n"));
  EXPECT_THAT(out, testing::HasSubstr("Attempt to free unallocated pointer in e.cpp, line 50\n"));
  EXPECT_THAT(out, testing::HasSubstr("\tMaximum allocation:       40\n\tLargest allocated block:  30\n"
                                      "\tSmallest allocated block: 10\n\tAverage allocated block:  20\n"
                                      "\tNumber of allocations:    2\n\tCurrent allocation:       10\n"));
}

// Every metafile of the table cut at every byte, and with bytes flipped,
// ends with a status line and never crashes or hangs.
TEST(CgmRobustness, CutAndFlippedFiles) {
  // A fixed seed makes the number sequence repeatable. Which file receives which numbers still
  // depends on the order in which the directory is listed, and that order is unspecified.
  std::mt19937 rng(87);
  for (const auto& entry : std::filesystem::directory_iterator(cases().path())) {
    // The size limit keeps the running time down: a file of n bytes is interpreted n times for the
    // cuts alone, each time up to its cut.
    if (entry.path().extension() != ".cgm" || entry.file_size() > 4096) continue;
    const std::vector<unsigned char> bytes = testkit::read_bytes(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    // Starts with the empty file and stops one byte short of the complete one.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      const DumpResult r = dump_bytes(cut);
      EXPECT_NE(r.out.find("status "), std::string::npos) << "cut at " << n;
    }
    for (int round = 0; round < 40; ++round) {
      std::vector<unsigned char> flipped = bytes;
      // The XOR value lies between 1 and 255, so each step really changes a byte. The output is
      // then discarded: for these files the test asks only that the run comes to an end.
      for (int k = 0; k < 3; ++k) flipped[rng() % flipped.size()] ^= static_cast<unsigned char>(1 + rng() % 255);
      (void)dump_bytes(flipped);
    }
  }
}

}  // namespace
