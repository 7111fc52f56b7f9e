// vokdev tin build, describe, hull and find: TINs built, described and
// searched through the routines of the line-oriented TIN library.
#pragma once

namespace tin_road {

int build(int argc, char** argv);
int describe(int argc, char** argv);
int hull(int argc, char** argv);
int find(int argc, char** argv);

}  // namespace tin_road
