// The values a SET statement may give a column of a header table (DHT,
// LAT, LHT, CAT, GRT, DQT): the column's type and width as the export
// writes the table, and the domains the VPF standard gives its columns.
#pragma once

#include <string>
#include <string_view>

namespace plx {

// Why `value` is no value of column `column` of header table `table`
// ("an integer from 0 to 3", ...); empty when it is one, or when the table
// or the column is none that these rules know (the export reports those).
std::string set_value_domain_fault(std::string_view table, std::string_view column, std::string_view value);

}  // namespace plx
