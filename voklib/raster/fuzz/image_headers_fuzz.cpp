// Image headers and side files of any content: the input becomes each kind
// of file beside one image name and is read by its reader.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_folder.hpp"
#include "voklib/imginf.hpp"

namespace {

// The folder and its path are static locals, built on the first call and kept for the whole run,
// so each later input overwrites the same file names.
const std::string& dir() {
  static const fuzzing::Folder folder("imghdr-fuzz-");
  static const std::string d = folder.path().string();
  return d;
}

void put(const std::string& name, const std::uint8_t* data, std::size_t size) {
  fuzzing::write_input(dir() + "/" + name, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The same bytes go under every name before a reader runs: several readers are given only the
  // image name i.lan, so their side files must already be there.
  for (const char* n : {"i.hdr", "i.clr", "i.stx", "i.trl", "i.sta", "i.lan", "i.svf", "i.rlc", "i.ras"})
    put(n, data, size);
  const std::string image = dir() + "/i.lan";
  vok::StandardHeader h;
  vok::stdhdr_read(image.c_str(), h);
  vok::ColourTable t;
  int lo = 0, hi = 0;
  vok::stdclr_read_name(image.c_str(), t, lo, hi);
  vok::BandStatistics s;
  vok::stdstx_read(image.c_str(), s);
  vok::erdas_trailer_colours(image.c_str());
  double st[4];
  vok::erdas_sta_read(image.c_str(), st);
  vok::ErdasHeader e;
  vok::erdas_header_read(image.c_str(), e);
  std::int16_t svf[2];
  vok::svf_header_read((dir() + "/i.svf").c_str(), svf);
  vok::RlcHeader r;
  vok::rlc_header_read((dir() + "/i.rlc").c_str(), r);
  vok::SunHeader sun;
  vok::sun_header_read((dir() + "/i.ras").c_str(), sun);
  double w[6];
  // The image name plus a w: i.lan gives i.lanw. world_read too gets only the image name, so this
  // write has to come first.
  put("i.lanw", data, size);
  vok::world_read(image.c_str(), w);
  return 0;
}
