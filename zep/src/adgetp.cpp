// The point directives: &GETPOINT [&PAGE | &MAP] [&CURRENT | &CURSOR |
// &DIGITIZER | &TABLET | &MOUSE] [&PUSH], &PUSHPOINT [key x y], &FLUSHPOINTS
// and &GETLASTPOINT. Each suspends through the fault record with its request
// and is entered again with the answer.
#include "handler_words.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "zep/host_graphics.hpp"

namespace zep {
namespace {

enum Request { kRead = 2, kPush = 3, kClear = 4, kLast = 5 };

// Suspends the handler of fault state STATE with REQUEST, to resume at AT.
void suspend(int state, int request, int at) {
  fault.raised = 1;
  fault.code = request;
  fault.state = state;
  fault.substate = at;
}

// The resume point of a handler entered again, or 0 on a first entry.
int resumed() {
  if (!fault.raised) return 0;
  fault.raised = 0;
  fault.code = 0;
  return fault.substate;
}

void store_point() {
  lastpt.x = fault.x;
  lastpt.y = fault.y;
  lastpt.key = fault.key;
  lastpt.status = 1;
  zepcmn.m.w.modified = 1;
}

void trace_point(const char* tmpl) {
  if (!debug.gen) return;
  vm::MESDBL(fault.x);
  vm::MESDBL(fault.y);
  vm::MESINT(fault.key);
  ZEPMSG(kTrace, std::string_view(tmpl));
}

bool graphics() { return zepcmn.p.graphics != 0; }

// Whether the kernel's current device can give points: models below 2 and
// 1039 cannot.
bool graphic_device() {
  const int d = graphics_device();
  return d >= 2 && d != 1039;
}

// The push request of the &GETPOINT that is suspended.
word& push_request() { return zepcmn.m.w.rsv56; }

}  // namespace

void ADGETP(int& status) {
  status = 0;
  switch (resumed()) {
    case 0: break;
    case 301: {
      const int st = fault.status;
      if (st != 0) {
        if (st == 9997) status = words::fail("Cannot get point in program without graphics");
        else if (st == -55)
          status = words::fail("Cannot use &GETPOINT &CURRENT if the current coordinate source is KEYBOARD");
        else if (st == -27) status = words::fail("Digitizer not initialized");
        else status = words::fail("Unable to get point position");
        return;
      }
      trace_point("Read:/&  X = %1%/&  Y = %2%/&  KEY = %3%");
      if (push_request() && !zepcmn.m.w.test) {
        suspend(108, kPush, 302);
        return;
      }
      store_point();
      return;
    }
    case 302:
      if (fault.status == 9997) status = words::fail("Unable to push point in non-graphic mode");
      else if (fault.status != 0) status = words::fail("Unable to push point onto point stack");
      else {
        trace_point("Pushed:/&  X = %1%/&  Y = %2%/&  KEY = %3%");
        store_point();
      }
      return;
    default: ZEPMSG(kFatal, "Can't return into fault"); return;
  }
  if (!graphics()) {
    words::release_line();
    status = words::fail("Cannot get point in program without graphics");
    return;
  }
  push_request() = 0;
  int space = 0, source_device = -109;
  for (words::Word w = words::next(); !w.none(); w = words::next()) {
    const int k = words::keyword(
        w.text, {"&PAGE", "&MAP", "&CURRENT", "&CURSOR", "&DIGITIZER", "&TABLET", "&MOUSE", "&PUSH"}, 10);
    if (k < 1) {
      words::release_line();
      status = words::usage(41);
      return;
    }
    if (k <= 2) space = k;
    else if (k == 3) source_device = -109;
    else if (k <= 7) source_device = -7 - k;
    else push_request() = 1;
  }
  words::release_line();
  if (!graphic_device()) {
    status = words::fail("Not a graphic device");
    return;
  }
  fault.space = space;
  fault.device = source_device;
  suspend(108, kRead, 301);
}

void ADPUSH(int& status) {
  status = 0;
  if (resumed() != 0) {
    if (fault.status == 9997) status = words::fail("Unable to push point in non-graphic mode");
    else if (fault.status != 0) status = words::fail("Unable to push point onto point stack");
    else trace_point("Pushed:/&  X = %1%/&  Y = %2%/&  KEY = %3%");
    return;
  }
  if (!graphics()) {
    words::release_line();
    status = words::fail("Cannot push point in program without graphics");
    return;
  }
  const words::Word k = words::next(), x = words::next(), y = words::next();
  const bool extra = !words::next().none();
  words::release_line();
  if (k.none()) {
    if (lastpt.status != 1) {
      status = words::fail("Point data variables not set by previous &GETPOINT directive");
      return;
    }
    fault.x = lastpt.x;
    fault.y = lastpt.y;
    fault.key = lastpt.key;
  } else {
    if (y.none() || extra) {
      status = words::usage(42);
      return;
    }
    int key = 0, st = 1;
    if (k.text.size() <= 10) vm::DECINT(k.text, key, st);
    if (st != 0) {
      status = words::fail("Invalid KEY value");
      return;
    }
    double vx = 0, vy = 0;
    int sx = 1, sy = 1;
    if (x.text.size() <= 20) vm::DECSTR(x.text, vx, sx);
    if (sx != 0) {
      status = words::fail("Invalid X value");
      return;
    }
    if (y.text.size() <= 20) vm::DECSTR(y.text, vy, sy);
    if (sy != 0) {
      status = words::fail("Invalid Y value");
      return;
    }
    fault.x = vx;
    fault.y = vy;
    fault.key = key;
  }
  if (zepcmn.m.w.test) return;
  suspend(109, kPush, 1);
}

void ADFLUS(int& status) {
  status = 0;
  if (resumed() != 0) return;
  const bool extra = !words::next().none();
  words::release_line();
  if (extra) {
    status = words::usage(53);
    return;
  }
  suspend(110, kClear, 1);
}

void ADGETL(int& status) {
  status = 0;
  if (resumed() != 0) {
    if (fault.key == 9999) {
      lastpt.status = 0;
      status = words::fail("Previous point has not been set");
      return;
    }
    store_point();
    return;
  }
  if (!graphics()) {
    words::release_line();
    status = words::fail("Cannot get last point in program without graphics");
    return;
  }
  const bool extra = !words::next().none();
  words::release_line();
  if (extra) {
    status = words::usage(24);
    return;
  }
  if (!graphic_device()) {
    status = words::fail("Not a graphic device");
    return;
  }
  fault.key = 9999;
  suspend(111, kLast, 1);
}

}  // namespace zep
