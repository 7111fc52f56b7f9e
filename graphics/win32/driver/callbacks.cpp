#include "driver/callbacks.hpp"

#include <cstdio>

#include "driver/canvas.hpp"

namespace wsys {
namespace {

std::vector<std::string>& record() {
  static std::vector<std::string> r;
  return r;
}

int& echo() {
  static int e = 0;
  return e;
}

std::string text_of(int v) { return std::to_string(v); }
std::string text_of(double v) {
  char t[40];
  std::snprintf(t, sizeof t, "%g", v);
  return t;
}
std::string text_of(const char* v) { return std::string("\"") + (v ? v : "") + "\""; }

// Records "STUB ARGS" and, when echoing, prints "callback TARGET ARGS".
template <class... A>
void note(const char* stub, const char* target, const A&... args) {
  std::string list;
  ((list += " " + text_of(args)), ...);
  record().push_back(stub + list);
  if (echo()) {
    std::printf("callback %s%s\n", target, list.c_str());
    std::fflush(stdout);
  }
}

// The canvas slots of the graphics code stand in as canvas id + 1.
int current_slot() {
  std::int16_t id = -1;
  return CanvasGetCurrentId(id) == 1 ? id + 1 : 0;
}

GraphicsCallbacks standins() {
  GraphicsCallbacks c;
  c.canclr = [](int& id) { note("cb_canclr", "CANCLR", id); };
  c.iglresize = [](int& w, int& h, int& n) { note("cb_iglresize", "IGLRESIZE", w, h, n); };
  c.cmap = [] { note("cb_cmap", "CMAP"); };
  c.set_color_device = [](int d) { note("set_color_device", "set_color_device", d); };
  c.redraw = [](int& n) { note("REDRAW", "REDRAW", n); };
  c.edtcur = [](double& x, double& y) { note("cb_edtcur", "EDTCUR", x, y); };
  c.cangzm = [](int& cls, int& zoom) {
    zoom = cls >= 1 && cls <= 10 ? 1 : 0;
    note("cb_cangzm", "CANGZM", cls, zoom);
  };
  c.cangui = [](int& cls, int& setting) {
    setting = cls >= 1 && cls <= 10 ? 2 : 0;
    note("cb_cangui", "CANGUI", cls, setting);
  };
  c.dvisiz = [](int(&size)[3], int& count) {
    size[0] = 1, size[1] = 0, size[2] = 0;
    count = 0;
    note("cb_dvisiz", "DVISIZ", size[0], size[1], size[2]);
  };
  c.dvipos = [](int(&place)[7]) {
    place[0] = -99999;
    for (int k = 1; k < 7; ++k) place[k] = 0;
    note("cb_dvipos", "DVIPOS", place[0]);
  };
  c.canpn2 = [](int& id, double& x, double& y) { note("cb_canpn2", "CANPN2", id, x, y); };
  c.canzm2 = [](int& id, int& mode, double& x1, double& y1, double& x2, double& y2) {
    note("cb_canzm2", "CANZM2", id, mode, x1, y1, x2, y2);
  };
  c.gtobnd = [](int& cls, double& x1, double& y1, double& x2, double& y2) {
    x1 = y1 = 0;
    x2 = y2 = 100;
    note("cb_gtobnd", "GTOBND", cls, x1, y1, x2, y2);
  };
  c.cans12 = [](int& id, int& flag, double& x, double& y) { note("cb_cans12", "CANS12", id, flag, x, y); };
  c.cansp2 = [](const char* title, int(&place)[7], int(&)[3], double x1, double y1, double x2, double y2, int cls,
                CanvasRedrawRoutine, int& status) {
    status = -1;
    note("cansp2C", "CANSP2", title, place[0], x1, y1, x2, y2, cls);
  };
  c.caninf = [](int n, const char* title) { note("caninfC", "CANINF", n, title); };
  c.sywkur = [](int& w, int& symbol) {
    symbol = -1;
    note("cb_sywkur", "SYWKUR", w);
  };
  c.sywcls = [](int& w, int& status) {
    status = -1;
    note("cb_sywcls", "SYWCLS", w);
  };
  c.sywpck = [](int& w, double& x, double& y, int& result) {
    result = -1;
    note("cb_sywpck", "SYWPCK", w, x, y);
  };
  c.sywdrp = [](double& x, double& y, int& w) { note("cb_sywdrp", "SYWDRP", x, y, w); };
  // The editing hooks are empty in this system.
  c.edthk1 = [](int&) {};
  c.edthk3 = [](int&, double&, double&) {};
  c.edthk4 = [](int&, double&, double&, int&) {};
  c.valcan = [](int code) -> int {
    int v = 0;
    switch (code) {
      case 1: v = 20; break;
      case 2: v = current_slot(); break;
      case 3: v = 1; break;
      case 4: v = static_cast<int>(CanvasRecordsFromFront().size()); break;
      case 6: {
        CanvasRecord* r = nullptr;
        std::int16_t id = -1;
        if (CanvasGetCurrentId(id) == 1 && CanvasFindById(id, r) == 1)
          v = r->canvasKind == 0 ? 1 : r->canvasKind == 1 ? 2 : r->canvasKind;
        break;
      }
      default: break;
    }
    note("valcanC", "VALCAN", code, v);
    return v;
  };
  c.cankur = [](int slot) -> int {
    int v = 0;
    CanvasRecord* r = nullptr;
    if (slot < 1 || slot > 20) v = -1;
    else if (slot == current_slot()) v = 0;
    else if (CanvasFindById(static_cast<std::int16_t>(slot - 1), r) != 1) v = -2;
    else CanvasSelect(static_cast<std::int16_t>(slot - 1));
    note("cankurC", "CANKUR", slot, v);
    return v;
  };
  c.candrw = [](int flag) { note("candrwC", "CANDRW", flag); };
  c.getmape = [](double(&box)[4]) {
    box[0] = box[1] = box[2] = box[3] = 0;
    HWND w = nullptr;
    CanvasRecord* r = nullptr;
    if (CanvasGetCurrent(w) == 1 && CanvasFindByWindow(w, r) == 1) {
      RECT rc{};
      win32::GetClientRect(w, &rc);
      CanvasPixelsToInput(w, 0, static_cast<std::int16_t>(rc.bottom), box[0], box[1]);
      CanvasPixelsToInput(w, static_cast<std::int16_t>(rc.right), 0, box[2], box[3]);
    }
    note("GETMAPE", "GETMAPE", box[0], box[1], box[2], box[3]);
  };
  c.selmem = [](const char* cover, int code, const char* sub, int& selected, int& total) {
    selected = total = 0;
    note("selmemC", "SELMEM", cover, code, sub);
  };
  c.selnxt = [](int& id) {
    id = 0;
    note("selnxtC", "SELNXT", id);
  };
  c.clrfile_cmyk_by_name = [](const char* name, double tint, std::int16_t(&)[6]) {
    note("clrfile_cmyk_by_name", "clrfile_cmyk_by_name", name, tint);
    return 1;
  };
  c.patbm_get = [](int n, int flags, int& columns, int& rows, unsigned char*) {
    note("patbm_get", "patbm_get", n, flags, columns, rows);
    return 1;
  };
  c.poll_iac_reply = [] {};
  c.iac_poll_active = [] { return false; };
  c.check_iac_port = [] { return false; };
  // Without a capture module nothing can be recorded: every command is
  // refused, and the driver turns its capture off.
  c.capture_simple = [](int code, int value) {
    note("CaptureSimpleCommand", "CaptureSimpleCommand", code, value, 0);
    return 0;
  };
  c.capture_two_point = [](int code, int x1, int y1, int x2, int y2) {
    note("CaptureTwoPointCommand", "CaptureTwoPointCommand", code, x1, y1, x2, y2, 0);
    return 0;
  };
  c.capture_multi_point = [](int code, int n, const std::int32_t*) {
    note("CaptureMultiPointCommand", "CaptureMultiPointCommand", code, n, 0);
    return 0;
  };
  c.cap_error = [](const char* text) { note("cap_error", "cap_error", text); };
  return c;
}

template <class F, class... A>
void call(F GraphicsCallbacks::*hook, A&... args) {
  if (auto& f = graphics_callbacks().*hook) f(args...);
}

}  // namespace

GraphicsCallbacks& graphics_callbacks() {
  static GraphicsCallbacks c = standins();
  return c;
}

void ResetGraphicsCallbacks() {
  graphics_callbacks() = standins();
  record().clear();
}

GraphicsCallbacks StandInCallbacks() { return standins(); }

namespace {
// An entry is the stand-in while it holds a routine of the stand-in's own
// type: each stand-in is a routine of a type of its own.
template <class F>
void state_of(std::vector<CallbackState>& out, const char* entry, F GraphicsCallbacks::*member,
              const GraphicsCallbacks& now, const GraphicsCallbacks& stand) {
  const F& f = now.*member;
  const F& s = stand.*member;
  const char* state = !f ? "empty" : s && f.target_type() == s.target_type() ? "stand-in" : "joined";
  out.push_back({entry, state});
}
}  // namespace

std::vector<CallbackState> GraphicsCallbackStates() {
  const GraphicsCallbacks& now = graphics_callbacks();
  const GraphicsCallbacks stand = standins();
  std::vector<CallbackState> out;
  using G = GraphicsCallbacks;
  state_of(out, "CANCLR", &G::canclr, now, stand);
  state_of(out, "IGLRESIZE", &G::iglresize, now, stand);
  state_of(out, "CMAP", &G::cmap, now, stand);
  state_of(out, "set_color_device", &G::set_color_device, now, stand);
  state_of(out, "REDRAW", &G::redraw, now, stand);
  state_of(out, "EDTCUR", &G::edtcur, now, stand);
  state_of(out, "CANGZM", &G::cangzm, now, stand);
  state_of(out, "CANGUI", &G::cangui, now, stand);
  state_of(out, "DVISIZ", &G::dvisiz, now, stand);
  state_of(out, "DVIPOS", &G::dvipos, now, stand);
  state_of(out, "CANPN2", &G::canpn2, now, stand);
  state_of(out, "CANZM2", &G::canzm2, now, stand);
  state_of(out, "GTOBND", &G::gtobnd, now, stand);
  state_of(out, "CANS12", &G::cans12, now, stand);
  state_of(out, "CANSP2", &G::cansp2, now, stand);
  state_of(out, "CANINF", &G::caninf, now, stand);
  state_of(out, "SYWKUR", &G::sywkur, now, stand);
  state_of(out, "SYWCLS", &G::sywcls, now, stand);
  state_of(out, "SYWPCK", &G::sywpck, now, stand);
  state_of(out, "SYWDRP", &G::sywdrp, now, stand);
  state_of(out, "EDTHK1", &G::edthk1, now, stand);
  state_of(out, "EDTHK3", &G::edthk3, now, stand);
  state_of(out, "EDTHK4", &G::edthk4, now, stand);
  state_of(out, "VALCAN", &G::valcan, now, stand);
  state_of(out, "CANKUR", &G::cankur, now, stand);
  state_of(out, "CANDRW", &G::candrw, now, stand);
  state_of(out, "GETMAPE", &G::getmape, now, stand);
  state_of(out, "SELMEM", &G::selmem, now, stand);
  state_of(out, "SELNXT", &G::selnxt, now, stand);
  state_of(out, "clrfile_cmyk_by_name", &G::clrfile_cmyk_by_name, now, stand);
  state_of(out, "patbm_get", &G::patbm_get, now, stand);
  state_of(out, "PollIacReply", &G::poll_iac_reply, now, stand);
  state_of(out, "IacPollActive", &G::iac_poll_active, now, stand);
  state_of(out, "CheckIacPort", &G::check_iac_port, now, stand);
  state_of(out, "CaptureSimpleCommand", &G::capture_simple, now, stand);
  state_of(out, "CaptureTwoPointCommand", &G::capture_two_point, now, stand);
  state_of(out, "CaptureMultiPointCommand", &G::capture_multi_point, now, stand);
  state_of(out, "cap_error", &G::cap_error, now, stand);
  return out;
}

const std::vector<std::string>& RecordedCallbacks() { return record(); }
void SetCallbackEcho(int flag) { echo() = flag; }

void cb_canclr(int& id) { call(&GraphicsCallbacks::canclr, id); }
void cb_iglresize(int& w, int& h, int& n) { call(&GraphicsCallbacks::iglresize, w, h, n); }
void cb_cmap() { call(&GraphicsCallbacks::cmap); }
void set_color_device(int device) { call(&GraphicsCallbacks::set_color_device, device); }
void REDRAW(int& n) { call(&GraphicsCallbacks::redraw, n); }
void cb_edtcur(double& x, double& y) { call(&GraphicsCallbacks::edtcur, x, y); }
void cb_cangzm(int& c, int& z) { call(&GraphicsCallbacks::cangzm, c, z); }
void cb_cangui(int& c, int& s) { call(&GraphicsCallbacks::cangui, c, s); }
void cb_dvisiz(int (&size)[3], int& count) { call(&GraphicsCallbacks::dvisiz, size, count); }
void cb_dvipos(int (&place)[7]) { call(&GraphicsCallbacks::dvipos, place); }
void cb_canpn2(int& id, double& x, double& y) { call(&GraphicsCallbacks::canpn2, id, x, y); }
void cb_canzm2(int& id, int& m, double& x1, double& y1, double& x2, double& y2) {
  call(&GraphicsCallbacks::canzm2, id, m, x1, y1, x2, y2);
}
void cb_gtobnd(int& c, double& x1, double& y1, double& x2, double& y2) {
  call(&GraphicsCallbacks::gtobnd, c, x1, y1, x2, y2);
}
void cb_cans12(int& id, int& f, double& x, double& y) { call(&GraphicsCallbacks::cans12, id, f, x, y); }
void cb_sywkur(int& w, int& s) { call(&GraphicsCallbacks::sywkur, w, s); }
void cb_sywcls(int& w, int& s) { call(&GraphicsCallbacks::sywcls, w, s); }
void cb_sywpck(int& w, double& x, double& y, int& r) { call(&GraphicsCallbacks::sywpck, w, x, y, r); }
void cb_sywdrp(double& x, double& y, int& w) { call(&GraphicsCallbacks::sywdrp, x, y, w); }
void cb_edthk1(int& n) { call(&GraphicsCallbacks::edthk1, n); }
void cb_edthk3(int& s, double& a, double& b) { call(&GraphicsCallbacks::edthk3, s, a, b); }
void cb_edthk4(int& n, double& dx, double& dy, int& r) { call(&GraphicsCallbacks::edthk4, n, dx, dy, r); }

}  // namespace wsys
