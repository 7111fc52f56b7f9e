// Conversion of a workspace in place between its two file formats: the
// pre-7.0 format (short names without extension, directory file "vokdr9",
// three-digit table numbers) and the new format (".adf" and three-letter
// extensions, "vok.dir", four-digit table numbers). Mode 1 converts from
// the new format to the pre-7.0 format, mode 2 the other way.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vok {

// Results of CONVERTWORKSPACE.
inline constexpr int kConvertDone = 0;        // converted, or not eligible (told by message)
inline constexpr int kConvertMissing = -1;    // no such directory, or the user broke in
inline constexpr int kConvertPartial = -2;    // failed after renames began: restore from backup
inline constexpr int kConvertUntouched = -3;  // failed before anything changed

int CONVERTWORKSPACE(int mode, const char* workspace);
// Fixed-width form: the path is taken up to 131 characters.
void CONVERT_WORKSPACE_F(const int& mode, vm::CFStr workspace, int& status);

// The steps of a conversion. What the check of a workspace found: MERO
// directory files in "mero", "access" and "monitor", a TIN, a map
// composition.
struct WorkspaceFlags {
  bool mero = false, access = false, monitor = false;
  bool tin = false, map = false;
};
// Whether the workspace may be converted in MODE (each refusal reported).
bool check_workspace(int mode, const std::string& workspace, WorkspaceFlags& flags);
// Whether the directory and every file directly in it can be written (the
// first that cannot is reported); false when it cannot be listed.
bool check_files_writable(const std::filesystem::path& dir);
// Whether a MERO directory of the workspace may be converted; FOUND is set
// when it holds a directory file.
bool check_mero_dir(int mode, const std::filesystem::path& dir, const std::string& workspace, bool& found);
// Converts the workspace's directories: 1 done, 0 nothing changed, -1
// failed part way.
int convert_workspace_dirs(int mode, const std::string& workspace, const WorkspaceFlags& flags);
// Renames a coverage, grid or stack directory's files to the other format;
// false when the directory cannot be listed.
bool convert_coverage_dir(int mode, const std::filesystem::path& dir);
// Renames a TIN directory's files: 1 done, 0 not listed, -1 a rename failed.
int convert_tin_dir(int mode, const std::filesystem::path& dir);

// The other format's name of a file in a coverage, grid or stack
// directory; none when the file keeps its name.
std::optional<std::string> new_coverage_file_name(std::string_view name);
std::optional<std::string> old_coverage_file_name(std::string_view name);

// Converts the MERO directory `name` ("mero", "access" or "monitor") of a
// workspace: the directory file is rewritten in the other format with the
// tables numbered densely from 0, and every table's files renamed.
bool convert_mero_dir(int mode, const std::string& workspace, const std::string& name);
// Renames one table's files from number `old_number` to `new_number` (the
// stored number texts: four or three digits) inside `dir`.
bool rename_mero_files(int mode, const std::string& old_number, const std::string& new_number, const std::string& table,
                       bool warn, const std::string& dir);

namespace testing {
// Called after each entry of the workspace has been converted (tests raise
// the user's interrupt from it).
void set_conversion_step_hook(std::function<void()> hook);
// Forgets a break, as a new run of the program starts without one.
void clear_break_for_test();
}  // namespace testing

}  // namespace vok
