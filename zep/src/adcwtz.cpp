// &Conv_Watch_To_Zep watch-file zep-file [&COORDINATES]: writes the commands
// a watch file recorded as the lines of a macro file.
#include "handler_words.hpp"
#include "text_files.hpp"

namespace zep {

void ADCWTZ(int& status) {
  status = 0;
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  const words::Word in = words::next(128);
  const words::Word out = words::next(128);
  const words::Word opt = words::next();
  const bool extra = !words::next().none();
  const bool coordinates = !opt.none() && words::keyword(opt.text, {"&COORDINATES"}, 12) == 1;
  if (in.none() || out.none() || in.text[0] == '&' || out.text[0] == '&' || (!opt.none() && !coordinates) || extra) {
    status = words::usage(32);
    return;
  }
  int iu = 0, ou = 0;
  if (files::open_read(in.text, iu) != 0) {
    status = words::fail("Unable to open file %1%", in.text);
    return;
  }
  if (files::create(out.text, ou) != 0) {
    files::close(iu);
    status = words::fail("Unable to create file %1%", out.text);
    return;
  }
  for (;;) {
    char line[1024];
    int len = 0, st = 0;
    SRCRDW(iu, coordinates ? 1 : 0, line, len, st);
    if (st != 0) break;
    const std::string_view cmd(line, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
    files::write_line(ou, cmd.find_first_not_of(' ') == std::string_view::npos ? std::string_view() : cmd);
  }
  files::close(iu);
  files::close(ou);
}

}  // namespace zep
