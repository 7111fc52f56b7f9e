// "vokdev dfad run SCRIPT": the DFAD record routines by their names, one a
// line, their inputs in order as in "gk run" (numbers, "texts", [arrays],
// @handles); outputs are printed after the name. dfad_stream_open makes the
// stream (@S) the others take; dfad_stream_close ends it.
//
//   dfad_stream_open "PATH" "MODE": @S STATUS
//   dfad_stream_close @S: RESULT
//   dfad_stream_state @S PAIRED COUNTER: sets the stream's form (1 paired)
//     and its word counter, as a writer does before the DSH and (counter 0)
//     before the feature area
//   read_dsh @S: [LEVEL WAC S200 S50 LAT LON LATEXT LONEXT] STATUS
//   write_dsh [LEVEL WAC S200 S50 LAT LON LATEXT LONEXT] @S: STATUS
//   read_dsi @S: "FIELD" ... (the 26 fields in record order) STATUS
//   write_dsi "FIELD" ... @S: STATUS (fields not given are blank)
//   read_acc @S: ABS REL VERT COUNT [SUBREGIONS] STATUS
//   write_acc ABS REL VERT COUNT [SUBREGIONS] @S: RESULT STATUS
//   read_dfad_feature @S: FAC TYPE HEIGHT FIC SMC D1 D2 D3 COUNT [LON LAT ...] STATUS
//   write_dfad_feature FAC TYPE HEIGHT FIC SMC D1 D2 D3 COUNT [LON LAT ...] @S SUM: RESULT SUM STATUS
//   end_manuscript @S SUM: SUM STATUS
//   end_dfad_file @S: STATUS
//   upcase_text "TEXT": "TEXT"
//   substring "TEXT" FIRST LAST: "TEXT"
//
// and the word stream beneath them (words are 36-bit numbers):
//
//   read_word_pair @S, skip_to_block_end @S, write_word_pair @S: STATUS
//   read_first_word, read_word, read_lone_word, read_checksum_word @S: WORD STATUS
//   start_word_pair, write_word, write_lone_word WORD @S: STATUS
//   write_checksum_word SUM @S: BITS STATUS
//   dfad_stream_eof @S: RESULT
//   words_equal A B: RESULT; add36 A B: RESULT CARRY; ones_add36 A B: RESULT
//   get_bits36 FIRST LAST WORD MODE: VALUE; put_bits36 VALUE FIRST LAST WORD MODE: WORD
//
// SUBREGIONS run one after another: ABS REL N, then N vertices of LATDEG
// LATMIN LATSEC LATHEMI LONDEG LONMIN LONSEC LONHEMI, each hemisphere as its
// character code.
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dfad_run_tables.hpp"
#include "gk_script.hpp"
#include "quandril/dfad_records.hpp"

namespace vokdev::dfad_script {

using quandril::acc_subregion;
using quandril::acc_vertex;

std::vector<double> flat_subregions(const std::vector<acc_subregion>& subs) {
  std::vector<double> v;
  for (const acc_subregion& r : subs) {
    v.insert(v.end(), {double(r.ABSHACC), double(r.RELHACC), double(r.vertex_count)});
    for (const acc_vertex& x : r.vertices)
      v.insert(v.end(),
               {double(x.lat_degrees), double(x.lat_minutes), double(x.lat_seconds),
                double(static_cast<unsigned char>(x.lat_hemisphere)), double(x.lon_degrees), double(x.lon_minutes),
                double(x.lon_seconds), double(static_cast<unsigned char>(x.lon_hemisphere))});
  }
  return v;
}

std::vector<acc_subregion> subregions_of(const std::vector<double>& v) {
  std::vector<acc_subregion> out;
  std::size_t i = 0;
  auto take = [&]() {
    if (i >= v.size()) throw std::runtime_error("the subregion array ends inside a subregion");
    return v[i++];
  };
  while (i < v.size()) {
    acc_subregion r;
    r.ABSHACC = static_cast<std::int16_t>(take());
    r.RELHACC = static_cast<std::int16_t>(take());
    const double n = take();
    if (n < 0 || n > 1000) throw std::runtime_error("a subregion's vertex count is 0 to 1000");
    r.vertex_count = static_cast<std::int16_t>(n);
    for (int k = 0; k < r.vertex_count; ++k) {
      acc_vertex x;
      x.lat_degrees = static_cast<std::int16_t>(take());
      x.lat_minutes = static_cast<std::int16_t>(take());
      x.lat_seconds = static_cast<float>(take());
      x.lat_hemisphere = static_cast<char>(static_cast<int>(take()));
      x.lon_degrees = static_cast<std::int16_t>(take());
      x.lon_minutes = static_cast<std::int16_t>(take());
      x.lon_seconds = static_cast<float>(take());
      x.lon_hemisphere = static_cast<char>(static_cast<int>(take()));
      r.vertices.push_back(x);
    }
    out.push_back(std::move(r));
  }
  return out;
}

quandril::dsh_record dsh_of(gkscript::Call& c) {
  const std::vector<double> v = c.numbers(8);
  quandril::dsh_record d;
  d.level = static_cast<std::uint16_t>(v[0]);
  d.wac_number = static_cast<std::uint16_t>(v[1]);
  d.series200_cell = static_cast<std::uint16_t>(v[2]);
  d.series50_cell = static_cast<std::uint16_t>(v[3]);
  d.origin_lat = static_cast<std::int32_t>(v[4]);
  d.origin_lon = static_cast<std::int32_t>(v[5]);
  d.lat_extent = static_cast<std::uint32_t>(v[6]);
  d.lon_extent = static_cast<std::uint32_t>(v[7]);
  return d;
}

namespace {

using gkscript::Call;
using namespace quandril;

std::vector<std::unique_ptr<dfad_stream>>& streams() {
  static std::vector<std::unique_ptr<dfad_stream>> s;
  return s;
}

dfad_stream& stream(Call& c) {
  dfad_stream* s = c.handle<dfad_stream>();
  if (s == nullptr) throw std::runtime_error("a DFAD stream (@S) was expected");
  return *s;
}

word36 word_of(Call& c, const char* what) {
  const double v = c.num();
  if (v < 0 || v > 68719476735.0 || v != static_cast<double>(static_cast<word36>(v)))
    throw std::runtime_error(std::string(what) + " is a 36-bit word, 0 to 68719476735");
  return static_cast<word36>(v);
}
word36 block_sum_of(Call& c) { return word_of(c, "SUM"); }

std::int16_t bit_of(Call& c) {
  const int b = c.integer();
  if (b < -32768 || b > 32767) throw std::runtime_error("a bit number is a 16-bit integer");
  return static_cast<std::int16_t>(b);
}

// The word stream's routines.
void add_word_stream(gkscript::Table& names) {
  using Reader = word36 (*)(dfad_stream&);
  for (const auto& [name, fn] :
       std::initializer_list<std::pair<const char*, Reader>>{{"read_first_word", read_first_word},
                                                             {"read_word", read_word},
                                                             {"read_lone_word", read_lone_word},
                                                             {"read_checksum_word", read_checksum_word}}) {
    names.insert({name, [fn](Call& c) {
                    dfad_stream& s = stream(c);
                    c.out(static_cast<double>(fn(s)));
                    c.out(s.status);
                  }});
  }
  using Step = void (*)(dfad_stream&);
  for (const auto& [name, fn] :
       std::initializer_list<std::pair<const char*, Step>>{{"read_word_pair", read_word_pair},
                                                           {"skip_to_block_end", skip_to_block_end},
                                                           {"write_word_pair", write_word_pair}}) {
    names.insert({name, [fn](Call& c) {
                    dfad_stream& s = stream(c);
                    fn(s);
                    c.out(s.status);
                  }});
  }
  using Writer = void (*)(word36, dfad_stream&);
  for (const auto& [name, fn] : std::initializer_list<std::pair<const char*, Writer>>{
           {"start_word_pair", start_word_pair}, {"write_word", write_word}, {"write_lone_word", write_lone_word}}) {
    names.insert({name, [fn](Call& c) {
                    const word36 w = word_of(c, "WORD");
                    dfad_stream& s = stream(c);
                    fn(w, s);
                    c.out(s.status);
                  }});
  }
  names.insert({"write_checksum_word", [](Call& c) {
                  const word36 w = word_of(c, "SUM");
                  dfad_stream& s = stream(c);
                  c.out(write_checksum_word(w, s));
                  c.out(s.status);
                }});
  names.insert({"dfad_stream_eof", [](Call& c) { c.out(dfad_stream_eof(stream(c))); }});
  names.insert({"words_equal", [](Call& c) {
                  const word36 a = word_of(c, "A"), b = word_of(c, "B");
                  c.out(words_equal(a, b));
                }});
  names.insert({"add36", [](Call& c) {
                  const word36 a = word_of(c, "A"), b = word_of(c, "B");
                  word36 r = 0;
                  const int carry = add36(a, b, r);
                  c.out(static_cast<double>(r));
                  c.out(carry);
                }});
  names.insert({"ones_add36", [](Call& c) {
                  const word36 a = word_of(c, "A"), b = word_of(c, "B");
                  c.out(static_cast<double>(ones_add36(a, b)));
                }});
  names.insert({"get_bits36", [](Call& c) {
                  const std::int16_t first = bit_of(c), last = bit_of(c);
                  const word36 w = word_of(c, "WORD");
                  const int mode = c.integer();
                  c.out(get_bits36(first, last, w, mode));
                }});
  names.insert({"put_bits36", [](Call& c) {
                  const double v = c.num();
                  const std::int16_t first = bit_of(c), last = bit_of(c);
                  word36 w = word_of(c, "WORD");
                  const int mode = c.integer();
                  put_bits36(v, first, last, w, mode);
                  c.out(static_cast<double>(w));
                }});
}

const gkscript::Table& routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        {"dfad_stream_open", [](Call& c) {
           const std::string path = c.text();
           const std::string mode = c.text();
           streams().push_back(dfad_stream_open(path.c_str(), mode.c_str()));
           dfad_stream* s = streams().back().get();
           c.out_handle(s);
           c.out(s->status);
         }},
        {"dfad_stream_close", [](Call& c) {
           dfad_stream* s = c.release<dfad_stream>();
           if (s == nullptr) throw std::runtime_error("a DFAD stream (@S) was expected");
           auto& all = streams();
           for (auto it = all.begin(); it != all.end(); ++it)
             if (it->get() == s) {
               std::unique_ptr<dfad_stream> owned = std::move(*it);
               all.erase(it);
               c.out(dfad_stream_close(std::move(owned)));
               return;
             }
         }},
        {"dfad_stream_state", [](Call& c) {
           dfad_stream& s = stream(c);
           const int paired = c.integer(), counter = c.integer();
           if ((paired != 0 && paired != 1) || counter < 0 || counter > 599)
             throw std::runtime_error("PAIRED is 0 or 1, COUNTER 0 to 599");
           s.paired = static_cast<std::int16_t>(paired);
           s.word_counter = counter;
         }},
        {"read_dsh", [](Call& c) {
           dfad_stream& s = stream(c);
           const dsh_record d = read_dsh(s);
           c.out_array(std::vector<double>{double(d.level), double(d.wac_number), double(d.series200_cell),
                                           double(d.series50_cell), double(d.origin_lat), double(d.origin_lon),
                                           double(d.lat_extent), double(d.lon_extent)});
           c.out(s.status);
         }},
        {"write_dsh", [](Call& c) {
           const dsh_record d = dsh_of(c);
           dfad_stream& s = stream(c);
           write_dsh(d, s);
           c.out(s.status);
         }},
        {"read_dsi", [](Call& c) {
           dfad_stream& s = stream(c);
           const dsi_record d = read_dsi(s);
           for (std::size_t i = 0; i < dsi_layout().size(); ++i) c.out_text(std::string(dsi_field_text(d, i)));
           c.out(s.status);
         }},
        {"write_dsi", [](Call& c) {
           dsi_record d;
           for (std::size_t i = 0; c.next_is_text(); ++i) {
             const std::string t = c.text();
             if (i >= dsi_layout().size()) throw std::runtime_error("the DSI has 26 fields");
             set_dsi_field(d, i, t);
           }
           dfad_stream& s = stream(c);
           write_dsi(d, s);
           c.out(s.status);
         }},
        {"read_acc", [](Call& c) {
           dfad_stream& s = stream(c);
           const acc_record a = read_acc(s);
           c.out(a.ABSHACC);
           c.out(a.RELHACC);
           c.out(a.VHEIGHTACC);
           c.out(a.subregion_count);
           c.out_array(flat_subregions(a.subregions));
           c.out(s.status);
         }},
        {"write_acc", [](Call& c) {
           const int abs = c.integer(), rel = c.integer(), vert = c.integer(), count = c.integer();
           const std::vector<acc_subregion> subs = subregions_of(c.array());
           dfad_stream& s = stream(c);
           c.out(write_acc(abs, rel, vert, count, subs, s));
           c.out(s.status);
         }},
        {"read_dfad_feature", [](Call& c) {
           dfad_stream& s = stream(c);
           const dfad_feature_record f = read_dfad_feature(s);
           for (const int v : {f.fac_number, f.type, f.height, f.fic, f.smc, f.first_descriptor,
                               f.second_descriptor, f.third_descriptor, f.point_count})
             c.out(v);
           std::vector<double> pts;
           for (const feature_point& p : f.points) pts.insert(pts.end(), {double(p.longitude), double(p.latitude)});
           c.out_array(pts);
           c.out(s.status);
         }},
        {"write_dfad_feature", [](Call& c) {
           int v[9];
           for (int& x : v) x = c.integer();
           const std::vector<double> flat = c.array();
           if (flat.size() % 2 != 0) throw std::runtime_error("the points are LON LAT pairs");
           std::vector<feature_point> pts;
           for (std::size_t i = 0; i < flat.size(); i += 2)
             pts.push_back({static_cast<std::int32_t>(flat[i]), static_cast<std::int32_t>(flat[i + 1])});
           dfad_stream& s = stream(c);
           word36 sum = block_sum_of(c);
           const int r = write_dfad_feature(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], pts, s, sum);
           c.out(r);
           c.out(static_cast<double>(sum));
           c.out(s.status);
         }},
        {"end_manuscript", [](Call& c) {
           dfad_stream& s = stream(c);
           word36 sum = block_sum_of(c);
           end_manuscript(s, sum);
           c.out(static_cast<double>(sum));
           c.out(s.status);
         }},
        {"end_dfad_file", [](Call& c) {
           dfad_stream& s = stream(c);
           end_dfad_file(s);
           c.out(s.status);
         }},
        {"upcase_text", [](Call& c) {
           std::string t = c.text();
           upcase_text(t);
           c.out_text(t);
         }},
        {"substring", [](Call& c) {
           const std::string t = c.text();
           const int first = c.integer(), last = c.integer();
           c.out_text(substring(t, first, last));
         }},
    });
    // clang-format on
    add_word_stream(names);
    return names;
  }();
  return table_of;
}

}  // namespace

int run(const std::string& script) {
  const int rc = gkscript::run_file(script, "dfad run",
                                    {&routines(), &cover_routines(), &workspace_routines(), &description_routines()});
  std::fflush(stdout);
  release_workspace_handles();
  release_cover_handles();
  for (auto& s : streams()) dfad_stream_close(std::move(s));
  streams().clear();
  return rc;
}

}  // namespace vokdev::dfad_script
