// The element loop, the metafile states, picture seek and rewind, and the
// statuses with their severities and texts.
#include <cstdio>
#include <cstring>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Drives a metafile element by element: cgxtrn reads a header in the context's encoding, hands the
// element to the routine for its class, and skips what is left of it. Statuses are negative
// numbers that cgx_severity grades, and a grade above 1 stops the loop while milder ones are only
// reported. cgx_seek_picture walks the same elements without drawing and rewinds to go backwards.
// All position and state live in the context, so these routines must be called in step with its
// file.
CgmContext* g_running = nullptr;  // the context whose element the query reports

struct Text {
  int code;
  const char* text;
};
// cgmtrn searches this from the top and returns the text as it stands. Codes without a row go to
// the host, then to a general message.
constexpr Text kTexts[] = {
    {0, "cgmtrn: No error.\n"},
    {-2, "Error in CGM: Invalid opcode encountered.\n"},
    {-3, "Error in CGM: Premature END METAFILE.\n"},
    {-4, "Error in CGM: Incorrect metafile version.\n"},
    {-6, "Interpreter limit exceeded: CGM records too large.\n"},
    {-7, "Error in CGM: Error reading a CGM record.\n"},
    {-8, "Interpreter limit exceeded: Color look-up table is full.\n"},
    {-9, "Error in CGM: Aspect source flag type out of range.\n"},
    {-12, "Error in CGM: No string found where required.\n"},
    {-13, "Error in CGM: Invalid character in a clear text metafile.\n"},
    {-16, "Error in CGM: Invalid enumerative name.\n"},
    {-18, "Error in CGM: ESC without ST in substitution string.\n"},
    {-19, "Error in CGM: Unknown substitution code.\n"},
    {-21, "Interpreter limit exceeded: Data buffer overflow.\n"},
    {-22, "Operator Error: End of metafile reached while seeking picture.\n"},
    {-23, "Error in CGM: Geometric degeneracy in primitive.\n"},
    {-24, "Error in CGM: Premature end of file.\n"},
    {-25, "Error in CGM: Invalid floating point operand.\n"},
    {-26, "Interpreter limit: partitioning of MDR not supported.\n"},
    {-27, "Error in CGM: illegal element in MDR.\n"},
    {-28, "Interpreter limit exceeded: Out of dynamic memory.\n"},
    {-29, "Error in CGM: Invalid VDC extent.\n"},
    {-30, "System Error: error opening CGM.\n"},
    {-31, "System Error: error closing CGM.\n"},
    {-32, "Operator Error: this encoding not supported.\n"},
    {-33, "Error in CGM: encoding not recognized.\n"},
    {-34, "Error in CGM: Element illegal in current metafile state.\n"},
    {-35, ""},
    {-36, "Error in CGM: Binary string length too int for element.\n"},
    {-37, "Warning: Extra data in element beyond standard operands.\n"},
    {-38, "System error: Invalid options to cgx_sop\n"},
    {-40, "System error: Error in Graphics System\n"},
    {-41, ""},
    {-42, "Warning: Floating Point Underflow\n"},
    {-43, "Warning: Metafile contains no pictures\n"},
    {-44, "Operator Error: Invalid Font File\n"},
    {-51, "Error in CGM: illegal data for element\n"},
    {-52, "Operator aborted picture\n"},
    {-53, "Error: error initializing graphics system\n"},
    {-58, "Operator aborted translator\n"},
    {-59, "Error: Unable to open font name configuration file\n"},
    {-60, "Error: Seek error\n"},
    {-63, "Syntax error in font configuration file %s at line %d\n"},
    {-64, "Unable to open font files\n"},
    {-65, "Error reading font file\n"},
    {-66, "Error in Metafile: This element not allowed in this metafile version\n"},
    {-67, "Interpretor Limitation: This element not currently supported\n"},
};

// Rows of (class, id, minimum version, supported); none are listed.
struct Support {
  int cls, id, version, supported;
};
// Class -1 ends the table, so rows must be added before it. With this row alone, unhandled answers
// -2 for whatever it is given.
constexpr Support kSupport[] = {{-1, 0, 0, 0}};

int unhandled(const CgmContext& ctx) {
  for (const Support* s = kSupport; s->cls != -1; ++s) {
    if (s->cls != ctx.cdopcl || s->id != ctx.cdopid) continue;
    // An element newer than the metafile's declared version is refused with -66 before its support
    // is looked at.
    if (s->version > ctx.metafile_version) return -66;
    return s->supported ? 0 : -67;
  }
  return -2;
}

int dispatch(CgmContext& ctx) {
  switch (ctx.cdopcl) {
    case 0: return cgx_delimiter(ctx);
    case 1: return cgx_descriptor(ctx);
    case 2: return cgx_picture_descriptor(ctx);
    case 3: return cgx_control_element(ctx);
    case 4: return cgx_primitive(ctx);
    case 5: return cgx_attribute(ctx);
    case 6: return cgx_escape(ctx);
    case 7: return cgx_external(ctx);
    case 8: return cgx_segment(ctx);
    // The resulting -2 has severity 3, so an element of an unknown class ends the run.
    default: return unhandled(ctx);
  }
}

}  // namespace

void cgx_read_header(CgmContext& ctx, int& status) {
  switch (ctx.encoding) {
    case 1: binary_read_header(ctx, status); return;
    case 2: char_read_opcode(ctx, status); return;
    case 3: text_read_element_name(ctx, status); return;
    // An unknown encoding is an error here but not in cgx_skip_element, so it shows up at the
    // header, before an element is handled.
    default: status = -32;
  }
}

void cgx_skip_element(CgmContext& ctx, int& status) {
  switch (ctx.encoding) {
    case 1: binary_skip_element(ctx, status); return;
    case 2: char_skip_element(ctx, status); return;
    case 3: text_skip_element(ctx, status); return;
    default: status = 0;
  }
}

void cgx_reset_decoder(CgmContext& ctx) {
  if (ctx.encoding == 1) binary_reset(ctx);
  else if (ctx.encoding == 2) char_reset(ctx);
  else if (ctx.encoding == 3) text_reset(ctx);
}

// Calls a host routine, where an empty slot counts as success. slot is not range-checked, so it
// must be a valid index of the table.
int cgx_call(CgmContext& ctx, int slot, std::span<CgmCell> args) {
  CgmSlot fn = ctx.host.slot[static_cast<std::size_t>(slot)];
  if (!fn) return 0;
  int status = 0;
  fn(ctx.host_data, args, status);
  return status;
}

// Grades a status: 0 is no error, 1 lets the element loop go on, and 2 or more stops it. A code
// not listed, positive ones included, gets 3, so a new mild status has to be added to the first
// group.
int cgx_severity(const CgmContext& ctx, int status) {
  if (status == 0) return 0;
  switch (status) {
    case -8:
    case -12:
    case -21:
    case -23:
    case -25:
    case -27:
    case -34:
    case -35:
    case -36:
    case -37:
    case -41:
    case -42:
    case -51:
    case -61:
    case -66:
    case -67: return 1;
    case -52: return 2;
    case -31:
    case -53:
    case -58: return 4;
    default: break;
  }
  // This range belongs to the host, which may grade its own codes through slot 5. The grade is
  // preset to 2 and also falls back to 2 when the answer lies outside 0 to 4.
  if (status >= -2000 && status <= -1000) {
    if (!cgx_has(ctx, 5)) return 2;
    CgmCell args[2] = {CgmCell::of_int(status), CgmCell::of_int(2)};
    int st = 0;
    ctx.host.slot[5](ctx.host_data, std::span<CgmCell>(args), st);
    const auto sev = args[1].i;
    return (sev >= 0 && sev <= 4) ? static_cast<int>(sev) : 2;
  }
  return 3;
}

// Looks in the table, then asks the host, then builds a general message. That last text lives in
// the context, so the pointer holds only until the next such message or the end of the context.
const char* cgmtrn(CgmContext& ctx, int code) {
  for (const Text& t : kTexts)
    if (t.code == code) return t.text;
  if (cgx_has(ctx, 4)) {
    CgmCell args[2] = {CgmCell::of_int(code), CgmCell::of_text(nullptr)};
    int st = 0;
    ctx.host.slot[4](ctx.host_data, std::span<CgmCell>(args), st);
    if (args[1].p) return static_cast<const char*>(args[1].p);
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "Interpreter error: Error number %ld encountered.\n", static_cast<long>(code));
  ctx.message_buffer = buf;
  return ctx.message_buffer.c_str();
}

void cgx_report(CgmContext& ctx, int status) {
  // Without a routine in slot 78, reports are dropped silently.
  if (!cgx_has(ctx, 78)) return;
  CgmCell args[5] = {CgmCell::of_int(status), CgmCell::of_int(ctx.cdopcl), CgmCell::of_int(ctx.cdopid),
                     CgmCell::of_int(ctx.element_offset), CgmCell::of_int(ctx.element_count)};
  int st = 0;
  ctx.host.slot[78](ctx.host_data, std::span<CgmCell>(args), st);
}

void cgx_msg(const CgmContext& ctx, long number, long info) {
  std::printf("cgx_msg...message nbr = %ld, additional info = %ld\n", number, info);
  std::printf("       ...cdopcl=%ld cdopid=%ld cbrecn=%ld cbpont=%ld\n", static_cast<long>(ctx.cdopcl),
              static_cast<long>(ctx.cdopid), static_cast<long>(ctx.cbrecn), static_cast<long>(ctx.cbpont));
}

void cgx_current_element(int& cls, int& id, int& status) {
  status = 0;
  cls = g_running ? g_running->cdopcl : 0;
  id = g_running ? g_running->cdopid : 0;
}

// Leaves the input at the end of the current element, whatever its handler consumed. With check
// set, operands left over in a binary element are reported as -37. Problems are reported here and
// also returned, so a caller need only act on the severity.
void cgx_end_element(CgmContext& ctx, bool check, int& status) {
  status = 0;
  int string_status = 0;
  // An open string is finished first, so that its remaining bytes are not counted as extra data
  // below.
  if (ctx.string_open) {
    skip_string(ctx, string_status);
    ctx.string_open = false;
  }
  // Must be taken before the skip, which uses up the rest of the element.
  const std::int64_t before = ctx.element_bits;
  int skip_status = 0;
  cgx_skip_element(ctx, skip_status);
  if (skip_status == 0) skip_status = string_status;
  int extra = 0;
  // Less than two whole bytes may remain without complaint, since binary elements are padded to 16
  // bits: 8 bits left give 1 and pass, 16 give 2 and are reported.
  if (ctx.encoding == 1 && check && before / 8 > 1) extra = -37;
  if (extra) cgx_report(ctx, extra);
  if (skip_status) cgx_report(ctx, skip_status);
  // The more severe status is returned, and a tie goes to the extra data.
  if (extra && skip_status) status = cgx_severity(ctx, skip_status) > cgx_severity(ctx, extra) ? skip_status : extra;
  else status = extra ? extra : skip_status;
}

// Goes back to the first byte and drops everything known about the buffer. If the seek fails, the
// context is left as it was and the status is -60.
void cgx_rewind(CgmContext& ctx, int& status) {
  status = 0;
  if (!ctx.file || cgx_seek(ctx.file, 0, SEEK_SET) != 0) {
    status = -60;
    return;
  }
  std::clearerr(ctx.file);
  ctx.picture_count = 0;
  ctx.element_count = 0;
  ctx.cbrecn = 0;
  ctx.buffer_origin = 0;
  ctx.bytes_in_buffer = 0;
  ctx.buffer_bits = 0;
  // With buffer_bits at 0, this position lies past the end of the buffer, which cgxtrn treats as
  // used up; the first element's offset then comes out as 0.
  ctx.cbpont = 999;
  ctx.end_of_input = false;
  ctx.more_partitions = false;
  ctx.element_bits = 0;
  ctx.string_open = false;
  // A state of 3 or more becomes 8 and a lower one becomes 1, the state in which cgx_seek_picture
  // reports a metafile without pictures.
  ctx.metafile_state = (ctx.metafile_state < 3) ? 1 : 8;
  cgx_reset_decoder(ctx);
}

// Moves to the start of picture n, counted from 1, without drawing what lies between. When the end
// of the metafile comes first, the file is rewound and the status is -22.
void cgx_seek_picture(CgmContext& ctx, int n, int& status) {
  status = 0;
  // Nothing to do when the element last read is the beginning of picture n itself.
  if (n == ctx.picture_count && ctx.cdopcl == 0 && ctx.cdopid == 3 && ctx.metafile_state == 16) return;
  if (ctx.picture_count >= n) {
    cgx_rewind(ctx, status);
    if (status) return;
    // The rewind may have left state 1, and with the count back at 0 the test below would then
    // give up with -43.
    ctx.metafile_state = 8;
  }
  if (ctx.metafile_state == 1 && ctx.picture_count == 0) {
    status = -43;
    return;
  }
  for (;;) {
    cgx_read_header(ctx, status);
    if (status) return;
    bool found = false;
    if (ctx.cdopcl == 0 && ctx.cdopid == 2) {
      cgx_rewind(ctx, status);
      // Set after the rewind, whose own status it replaces.
      status = -22;
      return;
    }
    if (ctx.cdopcl == 0 && ctx.cdopid == 3) {
      // picture_count holds the pictures already passed. Seeking 3 with a count of 1, the next
      // beginning raises it to 2 and the one after that matches.
      if (n == ctx.picture_count + 1) {
        ctx.metafile_state = 8;
        const bool listing = ctx.listing_mode;
        // Listing mode is on only for this call, and the earlier setting is put back before the
        // status is examined, so an error return keeps it too.
        ctx.listing_mode = true;
        const int st = cgx_begin_picture(ctx);
        ctx.listing_mode = listing;
        found = true;
        if (st < 0 && cgx_severity(ctx, st) > 1) {
          status = st;
          return;
        }
      } else {
        ++ctx.picture_count;
      }
    } else if (ctx.cdopcl == 0 && ctx.cdopid == 5) {
      ctx.metafile_state = 8;
    }
    ctx.cell_width = 8;
    int st = 0;
    cgx_end_element(ctx, false, st);
    if (found) return;
    // Mild errors in skipped elements do not stop the search.
    if (st && cgx_severity(ctx, st) > 1) {
      status = st;
      return;
    }
  }
}

// Resets the context to the metafile's defaults, so a picture does not inherit settings from the
// one before. For colours and background it compares old with new before overwriting, to record
// what changed.
void cgx_restore_defaults(CgmContext& ctx) {
  const PictureDefaults& d = ctx.defaults;
  ctx.colour_mode = d.colour_mode;
  std::memcpy(ctx.vdc, d.vdc, sizeof ctx.vdc);
  ctx.scaling_mode = d.scaling_mode;
  ctx.metric_scale = d.metric_scale;
  ctx.line_width_mode = d.line_width_mode;
  ctx.marker_size_mode = d.marker_size_mode;
  ctx.edge_width_mode = d.edge_width_mode;
  ctx.prec.vdc_int = d.prec.vdc_int;
  ctx.prec.vdc_exp = d.prec.vdc_exp;
  ctx.prec.vdc_frac = d.prec.vdc_frac;
  ctx.prec.vdc_whole = d.prec.vdc_whole;
  ctx.prec.vdc_real_is_floating = d.prec.vdc_real_is_floating;
  ctx.vdc_exp_flag = d.vdc_exp_flag;
  ctx.vdc_default_exp = d.vdc_default_exp;
  std::memcpy(ctx.clip, d.clip, sizeof ctx.clip);
  ctx.clip_indicator = d.clip_indicator;
  ctx.attr = d.attr;
  ctx.transparency = d.transparency;
  ctx.aux_rgb = d.aux_rgb;
  ctx.aux_index = d.aux_index;
  ctx.ct_int_min = d.ct_int_min;
  ctx.ct_int_max = d.ct_int_max;

  const std::size_t n = d.colours.size();
  ctx.colour_table.resize(n);
  ctx.colour_changed.resize(n, 0);
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    ColourEntry& e = ctx.colour_table[i];
    // The device's own number for the colour is forgotten.
    e.device = -1;
    // A mark already set stays set, so a change still pending is not lost when the values happen
    // to agree again.
    bool changed = ctx.colour_changed[i] || e.index != d.colours[i].index;
    // Entry 0 stands for the background and is compared separately below; it does not count
    // towards colour_table_changed either.
    if (i >= 1 && !(e.rgb == d.colours[i].rgb)) changed = true;
    ctx.colour_changed[i] = changed ? 1 : 0;
    if (i >= 1 && changed) any = true;
    e.index = d.colours[i].index;
    e.rgb = d.colours[i].rgb;
  }
  ctx.colour_table_changed = any;
  // Has to come before the assignment below, after which the two colours would always agree.
  if (ctx.background_changed || !(ctx.background == d.background)) ctx.background_changed = true;
  ctx.background = d.background;
  if (n > 0) {
    if (!(ctx.colour_table[0].rgb == ctx.background)) ctx.colour_changed[0] = 1;
    ctx.colour_table[0].rgb = ctx.background;
    if (ctx.background_changed && ctx.host_colour_map) ctx.colour_table[0].device = 0;
  }
  ctx.patterns.clear();
  for (const PatternEntry& p : d.patterns)
    if (p.used()) {
      PatternEntry q = p;
      // Each copy starts as not sent, even if the default it comes from was marked as sent.
      q.sent = false;
      ctx.patterns.push_back(std::move(q));
    }
  ctx.clip_given_in_picture = d.clip_given;
  ctx.picture_empty = true;
  // The attributes were replaced above without a comparison, so all five groups are taken as
  // changed.
  ctx.line_changed = ctx.marker_changed = ctx.text_changed = ctx.fill_changed = ctx.edge_changed = true;
  ctx.background_given = d.background_given;
  ctx.escape_window_set = false;
}

// Mode 2 runs a picture up to and including its end, and mode 1 runs up to the beginning of the
// next picture or the end of the metafile. In other modes only an error ends the loop. On return,
// status is 0 or the error that stopped it.
void cgxtrn(CgmContext& ctx, int mode, int& status) {
  status = 0;
  g_running = &ctx;
  ctx.picture_run = (mode == 2);
  if (mode == 2) cgx_restore_defaults(ctx);
  for (;;) {
    // Elements read while in_mdr is set are not numbered.
    if (!ctx.in_mdr) ++ctx.element_count;
    // The offset of the element's first byte: binary elements start on
    // 16-bit boundaries.
    std::int64_t at = ctx.cbpont;
    // A position of 40 bits becomes 48, which is byte 6 of the buffer. When further partitions are
    // to come, the position is used unrounded.
    if (ctx.encoding == 1 && !ctx.more_partitions) at = (at + 15) / 16 * 16;
    ctx.element_offset = at / 8 + ctx.buffer_origin;
    // With the buffer used up, the next element begins at the first byte after it.
    if (ctx.cbpont >= ctx.buffer_bits) ctx.element_offset = ctx.buffer_origin + ctx.bytes_in_buffer;
    cgx_read_header(ctx, status);
    if (status) break;
    if (ctx.trace_level > 0 && ctx.trace_stream) {
      if (ctx.encoding == 1)
        std::fprintf(ctx.trace_stream, "cgxtrn: class,opcode,offset,length %ld %ld %ld %ld\n",
                     static_cast<long>(ctx.cdopcl), static_cast<long>(ctx.cdopid),
                     static_cast<long>(ctx.element_offset), static_cast<long>(ctx.element_bytes));
      else
        std::fprintf(ctx.trace_stream, "cgxtrn: class,opcode,offset %ld %ld %ld\n", static_cast<long>(ctx.cdopcl),
                     static_cast<long>(ctx.cdopid), static_cast<long>(ctx.element_offset));
      std::fflush(ctx.trace_stream);
    }
    // Kept from before the dispatch, so the tests below refer to this element even if its handler
    // changes the context's copy.
    const int cls = ctx.cdopcl, id = ctx.cdopid;
    int st = dispatch(ctx);
    // Positive results are folded into -35, which has severity 1, so the run goes on.
    if (st > 0) st = -35;
    if (st && cgx_severity(ctx, st) > 1) {
      // The rest of the element is not skipped on this path, so the input stays inside it.
      status = st;
      break;
    }
    if (st) cgx_report(ctx, st);
    // Data left in an element that was refused, or of a class whose
    // operands are not read here, is not extra data.
    int end = 0;
    const bool read_here = cls <= 3 || cls == 5 || (cls == 4 && (id < 4 || id > 6)) || cls == 6 || cls == 7 ||
                           (cls == 8 && (id == 1 || id == 2 || id == 4));
    // The check for extra data is made only when the handler succeeded and is known to read its
    // operands; class 1, element 11 is exempt.
    cgx_end_element(ctx, st == 0 && read_here && !(cls == 1 && id == 11), end);
    if (end && cgx_severity(ctx, end) > 1) {
      status = end;
      break;
    }
    // Tested after the element has been finished, so the next call starts at the following header.
    if (mode == 2 && cls == 0 && id == 5) break;
    if (mode == 1 && cls == 0 && (id == 3 || id == 2)) break;
  }
  if (status) cgx_report(ctx, status);
  // After an error with something already drawn, the picture still gets its end pause. The pause
  // has its own status, so the error returned to the caller is kept.
  if (status && !ctx.picture_empty) {
    int pause = 0;
    cgx_end_pause(ctx, pause);
  }
}

}  // namespace vp::cgm
