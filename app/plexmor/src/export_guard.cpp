#include "export_guard.hpp"

#include <system_error>

namespace plx {

namespace fs = std::filesystem;

export_guard::export_guard(const std::vector<std::string>& dirs) {
  std::error_code ec;
  for (const std::string& d : dirs) {
    const fs::path p = fs::absolute(d, ec);
    if (ec) return;
    if (!fs::is_directory(p, ec)) {
      if (created_.empty()) {
        // The outermost missing directory, which may lie above the database.
        fs::path top = p;
        while (top.has_parent_path() && top.parent_path() != top && !fs::exists(top.parent_path(), ec))
          top = top.parent_path();
        created_ = top;
      }
      continue;
    }
    existing_.push_back({p, {}, {}});
  }
  if (!existing_.empty()) {
    std::string pattern = (existing_.front().dir.parent_path() / ".vpfexport-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return;
    backup_root_ = buf.data();
    int n = 0;
    for (tracked& t : existing_) {
      t.backup = backup_root_ / std::to_string(n++);
      fs::create_directory(t.backup, ec);
      if (ec) return;
      for (const fs::directory_entry& e : fs::directory_iterator(t.dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = e.path().filename().string();
        fs::copy_file(e.path(), t.backup / name, fs::copy_options::overwrite_existing, ec);
        if (ec) return;
        t.files.push_back(name);
      }
      if (ec) return;
    }
  }
  ready_ = true;
  at_exit_.emplace([this] { restore(); });
}

export_guard::~export_guard() { rollback(); }

void export_guard::commit() {
  if (done_) return;
  done_ = true;
  std::error_code ec;
  if (!backup_root_.empty()) fs::remove_all(backup_root_, ec);
  at_exit_.reset();
}

void export_guard::rollback() {
  restore();
  at_exit_.reset();
}

void export_guard::restore() {
  if (done_) return;
  done_ = true;
  std::error_code ec;
  if (!created_.empty()) fs::remove_all(created_, ec);
  for (const tracked& t : existing_) {
    // Without a complete set of copies nothing has been written yet, and a
    // directory whose copying stopped part way holds files without a copy.
    if (!ready_ || t.backup.empty() || !fs::exists(t.backup, ec)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(t.dir, ec)) {
      const std::string name = e.path().filename().string();
      bool known = false;
      for (const std::string& f : t.files) known = known || f == name;
      if (!known && e.is_regular_file(ec)) fs::remove(e.path(), ec);
    }
    for (const std::string& f : t.files)
      fs::copy_file(t.backup / f, t.dir / f, fs::copy_options::overwrite_existing, ec);
  }
  if (!backup_root_.empty()) fs::remove_all(backup_root_, ec);
}

}  // namespace plx
