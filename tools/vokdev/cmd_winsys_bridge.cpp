// "vokdev win run": the window bridge of the menus and forms (the ZW
// routines and the placement of their windows), bound from their
// declarations. Texts are "texts" with their length as the next number;
// a text the routine writes is a ? (256 characters); placements are 7
// numbers and sizes 3, as comma lists.
#include <cstdint>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "winsys_script_bind.hpp"
#include "zep/winbridge.hpp"

namespace vokdev::winsys::script {
namespace bind_detail {

template <>
struct Par<vm::CFStr> {
  using Hold = std::string;
  static Hold in(HWND, const Arg& a) { return a.text; }
  static vm::CFStr pass(Hold& h) { return vm::CFStr(h.data(), static_cast<int>(h.size())); }
  static void back(const Hold&, Arg&) {}
};
template <>
struct Par<vm::FStr> {
  static constexpr int kWidth = 256;
  using Hold = std::string;
  static Hold in(HWND, const Arg&) { return Hold(kWidth, ' '); }
  static vm::FStr pass(Hold& h) { return vm::FStr(h.data(), kWidth); }
  static void back(const Hold& h, Arg& a) { a.set_text(std::string(vm::CFStr(h).trimmed())); }
};
template <>
struct Val<zep::Placement> {
  static zep::Placement get(HWND, const Arg& a) {
    zep::Placement p;
    if (a.list.size() == 7)
      p = zep::Placement{int(a.list[0]), int(a.list[1]), int(a.list[2]), int(a.list[3]),
                         int(a.list[4]), int(a.list[5]), int(a.list[6])};
    return p;
  }
  static void put(Arg& a, const zep::Placement& p) {
    a.set_list({double(p.mode), double(p.x), double(p.y), double(p.anchor), double(p.reference), double(p.offset_x),
                double(p.offset_y)});
  }
};
template <>
struct Val<zep::WindowSize> {
  static zep::WindowSize get(HWND, const Arg& a) {
    zep::WindowSize s;
    if (a.list.size() == 3) s = zep::WindowSize{int(a.list[0]), int(a.list[1]), int(a.list[2])};
    return s;
  }
  static void put(Arg& a, const zep::WindowSize& s) {
    a.set_list({double(s.filled), double(s.width), double(s.height)});
  }
};

}  // namespace bind_detail

void add_bridge_routines(Table& t) {
  t["ZWFMOPEN"] = bind(zep::ZWFMOPEN);
  t["ZWFMCLOSE"] = bind(zep::ZWFMCLOSE);
  t["ZWRECT"] = bind(zep::ZWRECT);
  t["ZWFMREFRESH"] = bind(zep::ZWFMREFRESH);
  t["ZWSHOW"] = bind(zep::ZWSHOW);
  t["ZWWAIT"] = bind(zep::ZWWAIT);
  t["ZWDISABLEALL"] = bind(zep::ZWDISABLEALL);
  // ZWENABLE COUNT WINDOWS (a comma list or one number): COUNT no more
  // than the windows given
  t["ZWENABLE"] = {2, [](HWND, std::vector<Arg>& a) {
                     std::vector<int> windows;
                     if (a[1].kind == Arg::List)
                       for (double v : a[1].list) windows.push_back(static_cast<int>(v));
                     else
                       windows.push_back(static_cast<int>(a[1].as_int()));
                     const long long n = a[0].as_int();
                     if (n < 0 || static_cast<std::size_t>(n) > windows.size()) return std::string("refused");
                     const int count = static_cast<int>(n);
                     zep::ZWENABLE(count, windows.data());
                     return std::string("0");
                   }};
  t["ZWCTLNEW"] = bind(zep::ZWCTLNEW);
  t["ZWCTLSET"] = bind(zep::ZWCTLSET);
  t["ZWCTLGET"] = bind(zep::ZWCTLGET);
  t["ZWLSTFILL"] = bind(zep::ZWLSTFILL);
  t["ZWSYMSET"] = bind(zep::ZWSYMSET);
  t["ZWLSTSEL"] = bind(zep::ZWLSTSEL);
  t["ZWPSC"] = bind(zep::ZWPSC);
  t["ZWFOCUS"] = bind(zep::ZWFOCUS);
  t["ZWPDHEADER"] = bind(zep::ZWPDHEADER);
  t["ZWPDITEM"] = bind(zep::ZWPDITEM);
  t["ZWPDOPEN"] = bind(zep::ZWPDOPEN);
  t["ZWNPOPEN"] = bind(zep::ZWNPOPEN);
  t["ZWPDCLOSE"] = bind(zep::ZWPDCLOSE);
  t["ZWMXCLOSE"] = bind(zep::ZWMXCLOSE);
  t["ZWMSGOPEN"] = bind(zep::ZWMSGOPEN);
  t["ZWMSGLINE"] = bind(zep::ZWMSGLINE);
  t["ZWMSGWAIT"] = bind(zep::ZWMSGWAIT);
  t["ZWPOPITEM"] = bind(zep::ZWPOPITEM);
  t["ZWPOPOPEN"] = bind(zep::ZWPOPOPEN);
  t["ZWPOPCLOSE"] = bind(zep::ZWPOPCLOSE);
  t["ZWCTLPOS"] = bind(zep::ZWCTLPOS);
  t["ZWFOCUSGET"] = bind(zep::ZWFOCUSGET);
  t["ZWMXITEM"] = bind(zep::ZWMXITEM);
  t["ZWMXOPEN"] = bind(zep::ZWMXOPEN);
  t["ZWTIMMSG"] = bind(zep::ZWTIMMSG);
  t["ZWCTLENABLE"] = bind(zep::ZWCTLENABLE);
  t["ZWITEMENABLE"] = bind(zep::ZWITEMENABLE);
  t["ZWBARENABLE"] = bind(zep::ZWBARENABLE);
  t["ZWPLACE"] = bind(zep::ZWPLACE);
  t["PDHGET"] = bind(zep::PDHGET);
  t["PDCGET"] = bind(zep::PDCGET);
  // zw_place_window WINDOW PLACEMENT SIZE ?: the rectangle placed
  t["zw_place_window"] = {4, [](HWND w, std::vector<Arg>& a) {
                            const zep::Placement p = bind_detail::Val<zep::Placement>::get(w, a[1]);
                            zep::WindowSize s = bind_detail::Val<zep::WindowSize>::get(w, a[2]);
                            int rect[4] = {0, 0, 0, 0};
                            zep::zw_place_window(static_cast<int>(a[0].as_int()), p, s, rect);
                            bind_detail::Val<zep::WindowSize>::put(a[2], s);
                            a[3].set_list({double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3])});
                            return std::string("0");
                          }};
  t["zw_fit_menu_bar"] = bind(zep::zw_fit_menu_bar);
}

}  // namespace vokdev::winsys::script
