// Access levels of map libraries and layers, alternate login IDs, and the
// locks on layers and MERO tables of the managed spatial database add-on.
//
// A library's access directory (MLNAME code 0, name "access") holds, as MERO
// tables of user "vok": "library.access" (USER, TYPE), "layer.access" (USER,
// TYPE, LAYER) and "library.ids" (ID, LOGIN); a master "library.ids" lies in
// the library catalog's directory. The files' permissions decide who may
// change them: the tables are opened for writing only where the system
// allows it.
#pragma once

#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vok {

// Levels 0 "None" to 5 "Administrator"; kinds 1 library, 2 layer.
inline constexpr const char* kAccessNames[6] = {"None", "Look", "Browse", "Operator", "Manager", "Administrator"};

// The level of a user (blank: the current ID) on a library, or on one of
// its layers. Status 0; LDREAD's status when the name is neither a library
// nor a workspace; -3 "library.access" or -5 "layer.access" not opened; -4
// a bad access type.
void LACGET(vm::CFStr library, const int& kind, vm::CFStr layer, vm::CFStr user, int& level, int& status);
// Grants a level: 0; LDREAD's status; -3 the table not opened; -4 a bad
// stored type (or a level outside 0 to 5); -5 the user holds a higher level;
// -6 the write failed; -7 Administrator asked for a layer.
void LACGRT(vm::CFStr library, const int& kind, vm::CFStr layer, const int& level, vm::CFStr user, int& status);
// Revokes (kind 3: every record of the user in both tables): 0; LDREAD's
// status; -3; -4 "Unable to delete record."; -5 no matching record; -6 the
// library would be left without an Administrator (the table is unchanged).
void LACRVK(vm::CFStr library, const int& kind, vm::CFStr layer, vm::CFStr user, int& status);

// Makes ID the current ID (blank: clears it). The login is the system
// user's own: a login given must be it. 0; -1 the table not opened; -2 no
// such pair (or another user's login).
void LIBIDS(vm::CFStr location, vm::CFStr id, vm::CFStr login, const int& report, int& status);
void AIDADD(vm::CFStr location, vm::CFStr id, vm::CFStr login, int& status);
void AIDDRP(vm::CFStr location, vm::CFStr id, vm::CFStr login, int& status);
void AIDDEL(vm::CFStr location, vm::CFStr id, int& status);
void AIDLST(vm::CFStr location, vm::CFStr id, int& status);
void AIDIDS(vm::CFStr location, const int& maximum, std::vector<std::string>& names, int& count, int& status);
void AIDLOG(vm::CFStr location, vm::CFStr id, const int& maximum, std::vector<std::string>& names, int& count,
            int& status);
// The current ID, or the system user name in upper case when none is set.
void AIDGET(vm::FStr id);
// The record at which the current ID was found: positive in the library's
// table, negative in the master table, 0 when none is set.
int aid_record();

// Lock channels: 1 no lock held; n >= 2 lock n-1 of the lock service.
void LOCK_LAYER(vm::CFStr reference, const int& access, const int& unused, int& channel, int& status);
void UNLOCK_LAYER(const int& channel);
void LOCK_MERO(vm::CFStr name, const int& access, const int& unused, int& channel, int& status);
void UNLOCK_MERO(const int& channel);
int lock_layerC(const char* name, int access, int unused);
int lock_meroC(const char* name, int access, int unused);
void unlock_layerC(int channel);
void unlock_meroC(int channel);

}  // namespace vok
