// Message translation: whether the command processor's and the macro
// language's messages are translated, the current message domain and the
// domains bound to catalogue places. No catalogue is installed with this
// build, so messages are shown as written; the settings are kept and read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {

// Translation of the command processor's (I18NVOK) or the macro language's
// (I18NZEP) messages: 0 on, 1 off.
void I18NVOK(const int& off);
void I18NZEP(const int& off);
// CODE 2: the current domain; binding a domain to a place; dropping it.
void I18NSET(const int& code, CFStr name);
void I18NBIND(const int& code, CFStr name, CFStr path);
void I18NDROP(const int& code, CFStr name);
// The name of domain CODE (2 the current domain; blank for another code or
// none set), and the translation of TEXT in DOMAIN: as written, no
// catalogue being installed (a text longer than the field is cut).
void I18NDOM(const int& code, FStr name);
void I18NSUB(CFStr domain, CFStr text, FStr translation);

namespace base {

bool i18n_vok_on();
bool i18n_zep_on();
std::string i18n_domain();
// The bound domains, most recent first: name and place.
std::vector<std::pair<std::string, std::string>> i18n_bound();

}  // namespace base
}  // namespace vm
