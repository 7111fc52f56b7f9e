// vokdev tin breakline, edges, triangles --xy, modify and nodtri.
#pragma once

namespace tin_breaklines {

int breakline(int argc, char** argv);
int edges(int argc, char** argv);
int triangles_xy(int argc, char** argv);
int modify(int argc, char** argv);
int nodtri(int argc, char** argv);

}  // namespace tin_breaklines
