// Existence tests of grids and grid stacks, and the resumable lister of the
// grids of a workspace.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Non-zero when the name is a grid: a directory with a grid header of this
// library, or with the "hdr.adf" header file of an imported grid.
int GRDEXI(CFStr name);
// Non-zero when the name is a grid stack: a directory with "stk.adf".
int STKEXI(CFStr name);

// Resumable listings: `position` is the ordinal of the next directory entry
// to examine (1 for a fresh listing) and moves past every entry examined;
// at most `maximum` names of `width` characters each. Status -1 when the
// name is not a workspace, the open's status when the directory cannot be
// read, else 0.
void WRKGRD(CFStr workspace, const int& maximum, int& position, char* names, const int& width, int& count, int& status);
// The same protocol for the directory entries of a workspace that pass a
// test (the listers of other dataset kinds build on it).
void WorkspaceDirectories(CFStr workspace, const int& maximum, int& position, char* names, const int& width, int& count,
                          int& status, int (*test)(CFStr));

}  // namespace vm
