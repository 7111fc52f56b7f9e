// Whole files read and written in one call.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// The file's bytes; empty when it cannot be read.
std::string slurp(const std::filesystem::path& path);
std::vector<unsigned char> read_bytes(const std::filesystem::path& path);

// Replaces the file's contents.
void spit(const std::filesystem::path& path, std::string_view text);
void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// Every file under a directory with its bytes ("<dir>" for a directory),
// by its path relative to the directory; empty when there is none.
std::map<std::string, std::string> tree(const std::filesystem::path& root);

}  // namespace testkit
