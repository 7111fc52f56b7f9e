// What the form-on-screen files share: the words of the screen-menu table
// they use and small readers of the current form record.
#pragma once

#include <string>
#include <string_view>

#include "zep/forms.hpp"
#include "zep/records.hpp"
#include "zep/screenforms.hpp"
#include "screenmenus.hpp"
#include "zep/winbridge.hpp"
#include "zep/zepmsg.hpp"

namespace zep::fm2 {

// Words of sm2sys.w.
inline constexpr int kCurrentWindow = 9, kStripeLengthWord = 10, kPlacementWord = 11, kSizeWord = 18, kEnabledWord = 21;
inline constexpr int kValue = 1024;

bool tracing();
void trace(std::string_view text);
void trace(std::string_view text, int a);
void trace(std::string_view text, int a, std::string_view b);
void trace(std::string_view text, int a, std::string_view b, std::string_view c);
void trace(std::string_view text, std::string_view a);
bool flag(int i, int bit);
int type(int i);
int fields();
std::string name(int i);
std::string var(int i);
std::string listvar(int i);
std::string next_name(int i);
std::string text_of(int word, int i);
std::string val(int i);
void store(int word, int i, std::string_view text);
bool blank(std::string_view t);
int window();
int owner();
bool same_var(int i, int j);
// The number (from 1) among field I's choices whose value is VALUE; 0 none.
int choice_of(int i, std::string_view value);
std::string choice_value(int i, int c);
std::string checkbox(std::string_view v);
// FLDVLD on V (rewritten when valid); the list entry found in POSITION.
int validate(int i, std::string& v, int* position);
std::string control_text(int control);
std::string variable_value(std::string_view name);
// Entries 1..COUNT of the string list into the show buffer the list
// controls fill from.
void strlist_to_show(int count);
bool form_init_pending();

}  // namespace zep::fm2
