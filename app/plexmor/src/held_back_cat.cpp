#include "held_back_cat.hpp"

#include <cerrno>
#include <cstdint>

#include "driver_support.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/private_file.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/text.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_util.hpp"

namespace plx {
namespace {

using drv::joined;

std::string full_name(std::string_view p) {
  std::string full = vm::base::aname(p, 0);
  return full.empty() ? std::string(p) : full;
}

}  // namespace

bool held_back_cat::note(const std::string& library, const std::string& coverage) {
  table_ = joined(library, "cat");
  if (!vm::base::exists(table_) && vm::base::exists(table_ + ".")) table_ += ".";
  if (!vm::base::exists(table_)) return true;
  if (!read(before_)) return false;
  std::int32_t count = 0;
  for (const std::string& name : vpf::library_coverage_names(library, count))
    if (vm::base::lower(vm::base::trim_end(name, " ")) == vm::base::lower(coverage)) named_ = true;
  return true;
}

bool held_back_cat::hold() {
  if (table_.empty()) return true;
  if (!vm::base::exists(table_)) return true;
  if (!read(after_)) return false;
  if (!before_.empty() && !named_) return put_all(before_, false);
  std::int32_t ddlen = 0;
  {
    vpf::table_handle t = vpf::vpf_open_table(table_, vpf::DISK, "rb", "");
    if (!t.fp) return unreadable(table_);
    ddlen = t.ddlen;
  }
  // The header alone: the table's first ddlen + 4 bytes; its index holds
  // no row (a count of 0, then where the rows begin, as written).
  std::vector<held> header = after_;
  std::string& bytes = header.front().bytes;
  if (ddlen < 0 || static_cast<std::size_t>(ddlen) + 4 > bytes.size()) return unreadable(table_);
  bytes.resize(static_cast<std::size_t>(ddlen) + 4);
  if (header.size() > 1) {
    std::string& index = header.back().bytes;
    if (index.size() < 8) return unreadable(header.back().path);
    index = std::string(4, '\0') + index.substr(4, 4);
  }
  return put_all(header, false);
}

bool held_back_cat::put_back() {
  if (after_.empty()) return true;
  if (!put_all(after_, true)) return false;
  after_.clear();
  return true;
}

bool held_back_cat::read(std::vector<held>& files) const {
  files.clear();
  for (const std::string& path : {table_, vpf::vpf_index_name(table_)}) {
    if (path != table_ && !vm::base::exists(path)) continue;
    held& h = files.emplace_back();
    h.path = path;
    if (!vm::base::safe::read_input(path, h.bytes)) return unreadable(path);
  }
  return true;
}

bool held_back_cat::unreadable(const std::string& path) {
  vm::meschrC(full_name(path).c_str());
  vm::informC(" Cannot export into the VPF table <%1%>: it cannot be read.");
  return false;
}

bool held_back_cat::put_all(const std::vector<held>& files, bool flush) {
  for (const held& h : files) {
    vm::base::PrivateFile f(h.path);
    if (f.write(h.bytes) && f.place(flush)) continue;
    vpf::report_unwritten("VPF table", h.path, f.error() != 0 ? f.error() : errno);
    return false;
  }
  return true;
}

}  // namespace plx
