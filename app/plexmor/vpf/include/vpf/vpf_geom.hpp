// Plane and spherical geometry for edge coordinates, degree conversions and
// the listing of a table's description and columns.
#pragma once

#include <cstdio>
#include <string_view>

#include "vpf/vpf_table.hpp"

namespace vpf {

// Units of great_circle_distance: 0 statute miles, 1 meters, 2 arc seconds
// (the angle times 1296000), 3 and 4 radians, 5 kilometers.
double great_circle_distance(double lat1, double lon1, double lat2, double lon2, int units);

bool boxes_overlap(double a_xmin, double a_ymin, double a_xmax, double a_ymax, double b_xmin, double b_ymin,
                   double b_xmax, double b_ymax);
bool box_within_box(double a_xmin, double a_ymin, double a_xmax, double a_ymax, double b_xmin, double b_ymin,
                    double b_xmax, double b_ymax);
bool point_in_box(double x, double y, double xmin, double ymin, double xmax, double ymax);
bool segment_intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double& xint, double& yint);
bool segments_meet(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& xint,
                   double& yint);
bool perpendicular_foot(double x1, double y1, double x2, double y2, double px, double py, double& xint, double& yint);
void degrees_to_dms(double degrees, int& deg, int& min, float& sec);
double dms_to_degrees(int deg, int min, float sec);

// 1 as soon as the report output refuses a line, else 0.
int table_description_report(std::string_view path, const vpf_table_rec& table);
int table_description_print(std::FILE* out, std::string_view path, const vpf_table_rec& table);

}  // namespace vpf
