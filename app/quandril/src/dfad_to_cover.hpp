// DFAD file to coverages: every manuscript of a DFAD file becomes two
// coverages of a new workspace, DS<nn>L (line features as arcs, point
// features as labels, their code tables XCODE and ACODE) and DS<nn>P (area
// features as arcs, their code table PCODE), each with its node attribute
// table, the manuscript's description table, tics, a boundary, a
// geographic projection file and the relates of its code tables.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "quandril/dfad_records.hpp"
#include "vmbase/ftext.hpp"
#include "vmfeat/coverage.hpp"

namespace vm::feat {
struct mero_file;
}

namespace quandril {

using vm::feat::mero_file;

// Converts the DFAD file into the workspace, which must not exist yet. Both
// names are blank-padded texts; environment references in them are
// expanded. 0 when the whole file was converted (the counts are reported);
// -1 after the message that says why not (a feature that could not be read
// whole or written, a file of the workspace that could not be written, a
// request to end), or a fatal message: the workspace is then not left. The
// workspace is made under a name of its own beside its place and put there
// once it is whole.
int dfad_to_cover(vm::CFStr dfad_name, vm::CFStr workspace_name);

// The arc being built for one coverage: the arc record the arc file takes.
using arc_builder = vm::ArcRecord;

// Where a coverage's arcs go.
struct arc_target {
  int arc_unit = 0;  // the open arc file
  mero_file* aat = nullptr;
  mero_file* nat = nullptr;
  std::string cover;    // the coverage's name, for its item names
  int arcs = 0;         // arcs in the arc file so far
  bool failed = false;  // an arc or a record of it could not be written
};

// The origin of a manuscript in degrees.
struct manuscript_origin {
  double lon0 = 0;
  double lat0 = 0;
};

// The arcs of the features below go to `target`; one that cannot be
// written sets its `failed` (the feature library has said why).
//
// A line feature as arcs: flagged points (negative latitude offset) break
// the line; an arc holds at most 500 vertices, the next starting at the
// last vertex of the one before.
void line_feature_to_arcs(std::span<const feature_point> points, const manuscript_origin& origin, arc_builder& builder,
                          arc_target& target);
// An area feature as arcs of a ring that closes on its first node; flagged
// points become nodes of the ring. `fac_number` 1 (the manuscript's boundary
// feature) also gets its closing vertex.
void area_feature_to_arcs(std::span<const feature_point> points, int fac_number, const manuscript_origin& origin,
                          arc_builder& builder, arc_target& target);

// Writes the coverage's geographic projection file: false after the report
// when it cannot be written ("Error creating projection file for %1%").
bool write_prj_file(const std::string& cover);

// Writes the four tics of the manuscript's corners into the coverage; a tic
// file that cannot be opened is fatal ("Unable to open TIC file in coverage
// < %1% >"). False after the report when a tic cannot be written.
bool write_manuscript_tics(const std::string& cover, const dsh_record& dsh, const manuscript_origin& origin);

// The tables of a manuscript's coverage `cov` (a path), each open for
// writing; check `usable` (or no handle) for a failure. The code tables
// "<cov>.XCODE", "<cov>.ACODE", "<cov>.PCODE" and the node attribute table
// "<cov>.NAT" are made with their DFAD items; the arc and point attribute
// tables are the coverage's standard tables of feature class 2 and 1.
std::unique_ptr<mero_file> create_xcode_table(const std::string& cov);
std::unique_ptr<mero_file> create_acode_table(const std::string& cov);
std::unique_ptr<mero_file> create_pcode_table(const std::string& cov);
std::unique_ptr<mero_file> create_nat_table(const std::string& cov);
std::unique_ptr<mero_file> create_aat_table(const std::string& cov);
std::unique_ptr<mero_file> create_pat_table(const std::string& cov);

// One feature's record appended to its code table.
void write_xcode_record(const dfad_feature_record& f, mero_file& t);
void write_acode_record(const dfad_feature_record& f, mero_file& t);
void write_pcode_record(const dfad_feature_record& f, mero_file& t);
// The point attribute record `record` of the coverage whose table prefix is
// `cover`: AREA and PERIMETER 0, <cover># = record, <cover>-ID = id.
void write_pat_record(mero_file& t, const std::string& cover, int record, int id);
// The node attribute record at the node's number; a failure sets the
// target's `failed`.
void write_nat_record(arc_target& target, int node, int arc, int magnitude, int longitude);
// Appends the builder's arc (a lone vertex twice; none: nothing) and its
// arc attribute record; the builder is left as it was.
void write_arc(const arc_builder& b, arc_target& target);
// The arc attribute record of arc `number` built from `b`, with its length.
void write_aat_record(const arc_builder& b, int number, double length, arc_target& target);

// The manuscript's header values as information messages.
void print_manuscript_summary(const dsh_record& dsh, const dsi_record& dsi);
// The relates of the code tables of manuscript n, saved into the
// workspace `ws` and naming the tables where the workspace is to be
// (`place`, the same unless the workspace is made elsewhere). False after
// the report when a relate file could not be saved.
bool save_code_relates(const std::string& ws, const std::string& place, const std::string& lname,
                       const std::string& pname, int n);
// Releases the subregions of the ACC record (their outlines with them).
void free_acc_subregions(acc_record& acc);

// "DD MM SS.S H" and "DDD MM SS.S H" from the DSI coordinate texts.
std::string format_dsi_latitude(std::string_view text);
std::string format_dsi_longitude(std::string_view text);

}  // namespace quandril
