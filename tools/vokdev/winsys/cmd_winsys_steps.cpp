// "vokdev win run": the steps that the keyed lists and the image blocks are
// made of, on the records they hand back, and the choice-button ids of the
// form fields.
//   KeyedListFind ID ?list          KeyedListNode PAYLOAD ?node
//   KeyedListHead LIST ?node        KeyedListSetCurrent LIST NODE
//   KeyedListInsertNode LIST NODE POSITION ...
//   ImageCreateBlock W H ?block     ImageDrawRows BLOCK RECT FLAG ...
//   ImageMask8 W ROWS b0,b1,... ?mask (and ImageMask24): the mask bytes
//   NextChoiceButtonId              ChoiceButtonAdd DIALOG FIELD INDEX ?button
// Records are taken only as the @N handles the run handed back (0 for none);
// a list that KeyedListDropIfEmpty freed is not to be named again.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "driver/image.hpp"
#include "widgets/formctl.hpp"
#include "winsys_script_bind.hpp"
#include "xlib/keyedlist.hpp"

namespace vokdev::winsys::script {
namespace {

using A = std::vector<Arg>;
using wsys::Status;
using wsys::keyed::List;
using wsys::keyed::Node;

std::string num(long long v) { return std::to_string(v); }
std::int16_t i16(const Arg& a) { return static_cast<std::int16_t>(a.as_int()); }
int i32(const Arg& a) { return static_cast<int>(a.as_int()); }

// A record handed back by the run, or null for anything else.
template <class T>
T* record(const Arg& a) {
  return a.kind == Arg::Handle ? a.handle<T*>() : nullptr;
}

// The payloads of the nodes the run made: numbers that KeyedListCurrent
// shows again.
int* payload(int value) {
  static std::deque<int> held;
  held.push_back(value);
  return &held.back();
}

void add_keyed_list_steps(Table& t) {
  t["KeyedListFind"] = {2, [](HWND, A& a) {
                          List* l = wsys::keyed::KeyedListFind(i16(a[0]));
                          a[1].set_handle(l);
                          return num(l ? 1 : 0);
                        }};
  t["KeyedListNode"] = {2, [](HWND, A& a) {
                          Node* n = wsys::keyed::KeyedListNode(payload(i32(a[0])));
                          a[1].set_handle(n);
                          return num(n ? 1 : 0);
                        }};
  // LIST ?node: the head or tail node of a list record.
  auto end = [](Node* (*fn)(const List*)) {
    return Entry{2, [fn](HWND, A& a) {
                   const List* l = record<List>(a[0]);
                   a[1].set_handle(l ? fn(l) : nullptr);
                   return num(l ? 1 : 0);
                 }};
  };
  t["KeyedListHead"] = end(wsys::keyed::KeyedListHead);
  t["KeyedListTail"] = end(wsys::keyed::KeyedListTail);
  // LIST NODE: a node (0 for none) made the head, tail or current one.
  auto set = [](void (*fn)(List*, Node*)) {
    return Entry{2, [fn](HWND, A& a) {
                   List* l = record<List>(a[0]);
                   if (!l) return num(0);
                   fn(l, record<Node>(a[1]));
                   return num(1);
                 }};
  };
  t["KeyedListSetHead"] = set(wsys::keyed::KeyedListSetHead);
  t["KeyedListSetTail"] = set(wsys::keyed::KeyedListSetTail);
  t["KeyedListSetCurrent"] = set(wsys::keyed::KeyedListSetCurrent);
  t["KeyedListInsertNode"] = {3, [](HWND, A& a) {
                                List* l = record<List>(a[0]);
                                Node* n = record<Node>(a[1]);
                                if (!l || !n) return num(0);
                                return num(wsys::keyed::KeyedListInsertNode(l, n, i32(a[2])));
                              }};
  t["KeyedListUnlinkNode"] = {2, [](HWND, A& a) {
                                List* l = record<List>(a[0]);
                                Node* n = record<Node>(a[1]);
                                if (!l || !n) return num(0);
                                wsys::keyed::KeyedListUnlinkNode(l, n);
                                return num(1);
                              }};
  t["KeyedListDropIfEmpty"] = {1, [](HWND, A& a) {
                                 List* l = record<List>(a[0]);
                                 if (!l) return num(0);
                                 wsys::keyed::KeyedListDropIfEmpty(l);
                                 return num(1);
                               }};
}

void add_image_steps(Table& t) {
  using wsys::ImageBlock;
  t["ImageCreateBlock"] = {3, [](HWND, A& a) {
                             ImageBlock* b = nullptr;
                             const Status st = wsys::ImageCreateBlock(i16(a[0]), i16(a[1]), b);
                             a[2].set_handle(b);
                             return num(st);
                           }};
  // BLOCK ...: a step on a block the run was handed; 0 without one.
  auto step = [](std::size_t count, Status (*fn)(ImageBlock&, A&)) {
    return Entry{count, [fn](HWND, A& a) {
                   ImageBlock* b = record<ImageBlock>(a[0]);
                   return num(b ? fn(*b, a) : 0);
                 }};
  };
  t["ImageInitBitmapHeader"] = step(1, [](ImageBlock& b, A&) { return wsys::ImageInitBitmapHeader(b); });
  t["ImageInitDCs"] = step(1, [](ImageBlock& b, A&) { return wsys::ImageInitDCs(b); });
  t["ImageDrawRows"] = step(3, [](ImageBlock& b, A& a) { return wsys::ImageDrawRows(b, a[1].rect(), i32(a[2])); });
  t["ImageBuildMask"] = step(4, [](ImageBlock& b, A& a) {
    return wsys::ImageBuildMask(b, a[1].rect(), i32(a[2]), static_cast<COLORREF>(a[3].as_int()));
  });
  t["ImageReleaseDCs"] = step(1, [](ImageBlock& b, A&) {
    wsys::ImageReleaseDCs(b);
    return Status{1};
  });
  t["ImageRelease"] = {1, [](HWND, A& a) { return num(wsys::ImageRelease(record<ImageBlock>(a[0]))); }};
  using MaskFn = Status (*)(std::span<const unsigned char>, int, int, std::span<unsigned char>);
  auto mask = [](MaskFn fn) {
    return Entry{4, [fn](HWND, A& a) {
                   const int width = i32(a[0]), rows = i32(a[1]);
                   std::vector<unsigned char> pixels;
                   for (double v : a[2].list) pixels.push_back(static_cast<unsigned char>(v));
                   const auto row = static_cast<std::size_t>(std::clamp(width, 0, 32767) + 15) / 16 * 2;
                   std::vector<unsigned char> bits(row * static_cast<std::size_t>(std::clamp(rows, 0, 32767)), 0);
                   const Status st = fn(pixels, width, rows, bits);
                   a[3].set_list(std::vector<double>(bits.begin(), bits.end()));
                   return num(st);
                 }};
  };
  t["ImageMask8"] = mask(wsys::ImageMask8);
  t["ImageMask24"] = mask(wsys::ImageMask24);
}

void add_choice_button_ids(Table& t) {
  t["NextChoiceButtonId"] = {0, [](HWND, A&) { return num(wsys::NextChoiceButtonId()); }};
  t["ChoiceButtonAdd"] = {4, [](HWND, A& a) {
                            std::int16_t button = 0;
                            const Status st = wsys::ChoiceButtonAdd(i32(a[0]), i16(a[1]), i16(a[2]), button);
                            a[3].set_int(button);
                            return num(st);
                          }};
}

}  // namespace

void add_step_routines(Table& t) {
  add_keyed_list_steps(t);
  add_image_steps(t);
  add_choice_button_ids(t);
}

}  // namespace vokdev::winsys::script
