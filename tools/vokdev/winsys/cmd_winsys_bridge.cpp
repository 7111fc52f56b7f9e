// "vokdev win run": the window bridge of the menus and forms (the ZW
// routines and the placement of their windows), bound from their
// declarations. Texts are "texts" with their length as the next number;
// a text the routine writes is a ? (256 characters); placements are 7
// numbers and sizes 3, as comma lists.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "winsys_script_bind.hpp"
#include "zep/winbridge.hpp"

namespace vokdev::winsys::script {
namespace bind_detail {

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
  // ZWFMOPEN ROWS COLUMNS WINDOW "TITLE" N PLACEMENT SIZE ? MENUBAR: the
  // size record stays the caller's until ZWSHOW writes it back, so each
  // window's record lives as long as the script.
  t["ZWFMOPEN"] = {9, [](HWND w, std::vector<Arg>& a) {
                     static std::map<int, std::unique_ptr<zep::WindowSize>> sizes;
                     const int window = static_cast<int>(a[2].as_int());
                     auto& size = sizes[window];
                     if (!size) size = std::make_unique<zep::WindowSize>();
                     *size = bind_detail::Val<zep::WindowSize>::get(w, a[6]);
                     zep::Placement placement = bind_detail::Val<zep::Placement>::get(w, a[5]);
                     const std::string title = a[3].text;
                     int status = 0;
                     zep::ZWFMOPEN(static_cast<int>(a[0].as_int()), static_cast<int>(a[1].as_int()), window,
                                   vm::CFStr(title.data(), static_cast<int>(title.size())),
                                   static_cast<int>(a[4].as_int()), placement, *size, status,
                                   static_cast<int>(a[8].as_int()));
                     bind_detail::Val<zep::Placement>::put(a[5], placement);
                     bind_detail::Val<zep::WindowSize>::put(a[6], *size);
                     a[7].set_int(status);
                     return std::string("0");
                   }};
  t["ZWFMCLOSE"] = bound(zep::ZWFMCLOSE);
  t["ZWRECT"] = bound(zep::ZWRECT);
  t["ZWFMREFRESH"] = bound(zep::ZWFMREFRESH);
  t["ZWSHOW"] = bound(zep::ZWSHOW);
  t["ZWWAIT"] = bound(zep::ZWWAIT);
  t["ZWDISABLEALL"] = bound(zep::ZWDISABLEALL);
  // ZWENABLE COUNT WINDOWS (a comma list or one number): COUNT no more
  // than the windows given
  t["ZWENABLE"] = {2, [](HWND, std::vector<Arg>& a) {
                     std::vector<int> windows;
                     if (a[1].kind == Arg::List)
                       for (double v : a[1].list) windows.push_back(static_cast<int>(v));
                     else windows.push_back(static_cast<int>(a[1].as_int()));
                     const long long n = a[0].as_int();
                     if (n < 0 || static_cast<std::size_t>(n) > windows.size()) return std::string("refused");
                     const int count = static_cast<int>(n);
                     zep::ZWENABLE(count, windows.data());
                     return std::string("0");
                   }};
  t["ZWCTLNEW"] = bound(zep::ZWCTLNEW);
  t["ZWCTLSET"] = bound(zep::ZWCTLSET);
  t["ZWCTLGET"] = bound(zep::ZWCTLGET);
  t["ZWLSTFILL"] = bound(zep::ZWLSTFILL);
  t["ZWSYMSET"] = bound(zep::ZWSYMSET);
  t["ZWLSTSEL"] = bound(zep::ZWLSTSEL);
  t["ZWPSC"] = bound(zep::ZWPSC);
  t["ZWFOCUS"] = bound(zep::ZWFOCUS);
  t["ZWPDHEADER"] = bound(zep::ZWPDHEADER);
  t["ZWPDITEM"] = bound(zep::ZWPDITEM);
  t["ZWPDOPEN"] = bound(zep::ZWPDOPEN);
  t["ZWNPOPEN"] = bound(zep::ZWNPOPEN);
  t["ZWPDCLOSE"] = bound(zep::ZWPDCLOSE);
  t["ZWMXCLOSE"] = bound(zep::ZWMXCLOSE);
  t["ZWMSGOPEN"] = bound(zep::ZWMSGOPEN);
  t["ZWMSGLINE"] = bound(zep::ZWMSGLINE);
  t["ZWMSGWAIT"] = bound(zep::ZWMSGWAIT);
  t["ZWPOPITEM"] = bound(zep::ZWPOPITEM);
  t["ZWPOPOPEN"] = bound(zep::ZWPOPOPEN);
  t["ZWPOPCLOSE"] = bound(zep::ZWPOPCLOSE);
  t["ZWCTLPOS"] = bound(zep::ZWCTLPOS);
  t["ZWFOCUSGET"] = bound(zep::ZWFOCUSGET);
  t["ZWMXITEM"] = bound(zep::ZWMXITEM);
  t["ZWMXOPEN"] = bound(zep::ZWMXOPEN);
  t["ZWTIMMSG"] = bound(zep::ZWTIMMSG);
  t["ZWCTLENABLE"] = bound(zep::ZWCTLENABLE);
  t["ZWITEMENABLE"] = bound(zep::ZWITEMENABLE);
  t["ZWBARENABLE"] = bound(zep::ZWBARENABLE);
  t["ZWPLACE"] = bound(zep::ZWPLACE);
  t["PDHGET"] = bound(zep::PDHGET);
  t["PDCGET"] = bound(zep::PDCGET);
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
  t["zw_window_size"] = bound(zep::zw_window_size);
  t["zw_place_origin"] = bound(zep::zw_place_origin);
  t["zw_anchor_point"] = bound(zep::zw_anchor_point);
  t["zw_align_to_anchor"] = bound(zep::zw_align_to_anchor);
  t["zw_fit_menu_bar"] = bound(zep::zw_fit_menu_bar);
  // zw_menu_bar_size MENU PLACEMENT SIZE ?: the rectangle the bar needs
  t["zw_menu_bar_size"] = {4, [](HWND w, std::vector<Arg>& a) {
                             const zep::Placement p = bind_detail::Val<zep::Placement>::get(w, a[1]);
                             zep::WindowSize s = bind_detail::Val<zep::WindowSize>::get(w, a[2]);
                             int rect[4] = {0, 0, 0, 0};
                             zep::zw_menu_bar_size(bind_detail::Val<HMENU>::get(w, a[0]), p, s, rect);
                             bind_detail::Val<zep::WindowSize>::put(a[2], s);
                             a[3].set_list({double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3])});
                             return std::string("0");
                           }};
}

}  // namespace vokdev::winsys::script
