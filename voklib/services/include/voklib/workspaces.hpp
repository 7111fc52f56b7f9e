// Workspaces: directories holding datasets side by side with their MERO
// directory. Getting and setting the current one, creating, copying,
// renaming, deleting and listing, the add-on's listing VSSHOW, the alias
// tables polygon building asks for (none are kept) and the label records.
#pragma once

#include <span>

#include "vmbase/ftext.hpp"

namespace vok {

void WRKGET(vm::FStr name);
void WRKSET(vm::CFStr name, int& status);
void WRKCRE(vm::CFStr name, int& status);
void WRKCPY(vm::CFStr source, vm::CFStr target, int& status);
void WRKREN(vm::CFStr old_name, vm::CFStr new_name, int& status);
void WRKDEL(vm::CFStr name, int& status);

// Resumable listings: `counter` is the ordinal of the next directory entry
// to examine (1 for a fresh listing); names are `width` characters each.
void WRKCOV(vm::CFStr workspace, const int& maximum, int& counter, char* names, const int& width, int& found,
            int& status);
void WRKIMG(vm::CFStr workspace, const int& maximum, int& counter, char* names, const int& width, char* types,
            const int& type_width, int& found, int& status);
void WRKTIN(vm::CFStr workspace, const int& maximum, int& counter, char* names, const int& width, int& found,
            int& status);

// Mode 1 databases, 2 libraries of a database, 3 layers of a library, 4
// access to a layer or database.
void VSSHOW(const int& mode, vm::CFStr name, vm::FStr list, int& status);

void ALICRE(vm::CFStr name);
void ALIGET(const int& id, int& out);
int ALIPUT(int& out, const int& id);
int ALIAS(const int& label, const int& polygon, int& out);
void ALINUM(int& count);
void ALICLS();
void ALIEND();
void ALIOPN(vm::CFStr name, int& status);
void ALIDEL(vm::CFStr name);
void ALIREM(vm::CFStr name);

// Label records: two 32-bit integers, then six 64-bit reals D1 to D6.
void LABINI(void* record);
void LABSET(void* record);
bool LABTST(const void* record);

// Value-passing forms.
int wrkexiC(const char* name);
char* wrkgetC(char* buffer);
int wrkcreC(const char* name);
int wrkcovC(const char* workspace, int maximum, int* counter, char** names, int* found);

}  // namespace vok
