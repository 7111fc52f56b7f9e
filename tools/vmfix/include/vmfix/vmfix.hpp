// Fixtures: workspaces, coverages and MERO tables built from a small
// line-oriented text description, and printed back in the same language.
//
//   # a comment; blank lines are ignored
//   workspace ws                                  (DIR/ws with mero/vok.dir)
//   coverage ws/roads precision=double            (or single)
//     tic 1 0 0
//     bnd 0 0 100 100
//     tol 1 1 0.5                                 (code, status, value)
//     arc 1 from=1 to=2 left=2 right=1 : 0 0, 50 0, 50 50
//     label 10 poly=2 : 25 25 0 0 0 0             (x y and four more reals)
//     pal box=0,0,100,100 : 1 1 0, -2 2 0         (arc node adjacent triples)
//     cnt 25 25 : 1 2                             (x y : label numbers)
//     anno - id=1 level=1 symbol=1 gap=-100 height=2.5 offx=0 offy=0 word=0 ppw=1 "Main St" : 10 10, 20 10
//                                                 ("-" the default annotation, else the subclass;
//                                                  also skip=a,b,.. and arrows=x,y,x,y..)
//     rxp lakes 1 2                               (subclass, region, polygon)
//     table pat                                   (attribute table: pat aat nat tic bnd, or
//                                                  tat|sec|rat|regionpat SUB; standard items first;
//                                                  other SUFFIX: a table of the coverage's own,
//                                                  COVER.SUFFIX, its data in the coverage folder;
//                                                  own NAME: one named otherwise, NAME)
//       item NAME C 20 20 -1                      (name, type letter, width, output width, decimals,
//                                                  optionally at=POS for a redefined item)
//       rec AREA=0 PERIMETER=0 NAME="Main"        (one record; unnamed items stay blank)
//       deleted 3                                 (record 3 is deleted)
//   table ws!CODES.LUT                            (a table of the workspace)
//     item CODE I 4 4 -1
//     rec CODE=1
//   grid ws/elev cell=10[,10] origin=0,0 type=int (or float; origin the lower-left corner)
//     row 1 2 *                                   (the rows from the top down; * a cell
//     row 4 5 6                                    without value)
//   stack ws/both : ws/elev ws/slope              (a stack over grids beside it)
//
// Paths are relative to the directory the description is built in. Texts
// are in double quotes, with \" and \\ inside.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vmfix {

// Builds the description under `dir` (which must exist). False with a
// message naming the line on failure.
bool build(std::string_view description, const std::filesystem::path& dir, std::string& error);

// Prints what lies under `path` (a directory of workspaces, or a workspace)
// as a description relative to that directory (a workspace's parent).
std::string dump(const std::filesystem::path& path);

// Checks the datasets under `path`; returns true when consistent, and the
// problems found (one a line) in `report`.
bool check(const std::filesystem::path& path, std::string& report);

// A temporary directory holding what a description builds; removed with
// everything in it when the object goes.
class TempWorkspace {
 public:
  explicit TempWorkspace(std::string_view description = {});
  ~TempWorkspace();
  TempWorkspace(const TempWorkspace&) = delete;
  TempWorkspace& operator=(const TempWorkspace&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::filesystem::path& path() const { return dir_; }
  // A path inside the directory, as a string.
  std::string operator/(std::string_view rel) const { return (dir_ / std::string(rel)).string(); }

 private:
  std::filesystem::path dir_;
  std::string error_;
};

}  // namespace vmfix
