// Group-by rules: for a coverage or library layer, a feature class and a
// subclass, an item whose value joins features into groups (a road made of
// many arcs, a parcel split across tiles). A selection on such a class is
// extended to every feature of the groups it touches. The rules live for
// the run and travel at the end of selection files.
#pragma once

#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace sel {

struct GroupRule {
  std::string key;  // LIBFUL's full reference, or the coverage's full path; upper case
  int cls = 0;
  std::string subclass;  // upper case
  std::string item;      // upper case
  int option = 0;        // the selection option value when the rule was stored
};
// The rules in definition order.
std::vector<GroupRule>& group_rules();

// The key of a cover or layer name: 0 for a library layer (its full
// reference), 1 for a coverage (its full path), or LIBFUL's negative status.
int group_key(vm::CFStr name, std::string& key);
// Whether the dataset server knows the library layer NAME as a layer of a
// database, whose features are grouped by OBJECT__ID besides a rule's item.
bool group_database_layer(vm::CFStr name);

// Grouped annotation text is kept by the drawing library above this one;
// it installs how GBYINI ends it (GBYTXT with a blank name and class 0).
using GroupedTextReset = void (*)();
void set_grouped_text_reset(GroupedTextReset reset);

void GBYINI();
void GBYCLR();
void GBYADD(vm::CFStr name, const int& cls, vm::CFStr subclass, vm::CFStr item, const int& apply, int& status);
void GBYDEL(vm::CFStr name, const int& cls, vm::CFStr subclass, int& status);
// Rule number 0 looks the rule of name, class and subclass up; n >= 1 gives
// rule n's name, class and subclass too.
void GBYGET(const int& rule, vm::FStr name, int& cls, vm::FStr subclass, vm::FStr item, int& status);
void GBYFMT(vm::CFStr name, const int& cls, vm::CFStr subclass, vm::CFStr item, vm::FStr line1, vm::FStr line2,
            vm::FStr line3);
void GBYSEL(vm::CFStr name, const int& cls, vm::CFStr subclass, const int& mode, int& nsel, int& ntot, int& status);

void gbyiniC();
int gbyaddC(const char* name, int cls, const char* subclass, const char* item, int apply);
int gbydelC(const char* name, int cls, const char* subclass);
// name, subclass and item: room for 129 characters each.
int gbygetC(int rule, char* name, int* cls, char* subclass, char* item);
int gbyselC(const char* name, int cls, const char* subclass, int mode, int* nsel, int* ntot);
int gbyclrC();
void gbywrtC(int channel);

}  // namespace sel
