// Names that come from users or files and become parts of paths: database,
// library, layer and table names must be plain names, and a path joined
// from them must stay inside its base directory.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vok {

// True for 1 to 32 characters of letters, digits, "_", "$", "#", "-" and
// inner points, not starting with a point and holding no "..".
bool plain_name(std::string_view name);

// plain_name, reporting a refusal when `report` is set.
bool check_plain(std::string_view name, bool report = true);

// `base` joined with each part in turn. Empty when a part is not a plain
// name or the result would leave `base`; with `report` set the refusal is
// reported ("Name %1% refused: not a plain name.").
std::string join_under(std::string_view base, std::initializer_list<std::string_view> parts, bool report = true);

}  // namespace vok
