#include "vmbase/hashtab.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vmbase/scratch.hpp"

namespace vm {
namespace {

struct Table {
  int fd = -1;
  std::string file;
  int reclen = 0, keylen = 0;
  long capacity = 0;
  bool fixed = false;
  std::vector<std::int64_t> heads, tails, next;
  std::string mem;         // the first records
  long in_memory = 0;      // how many records `mem` may hold
  std::int64_t last = -1;  // the record found last (modes 1, 2 and 4)

  ~Table() {
    if (fd >= 0) ::close(fd);
    if (!file.empty()) ::unlink(file.c_str());
  }

  std::size_t bucket(const void* key) const {
    std::uint64_t h = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(key);
    for (int i = 0; i < keylen; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return static_cast<std::size_t>(h % heads.size());
  }

  bool read(std::int64_t i, void* out) const {
    if (i < in_memory) {
      std::memcpy(out, mem.data() + i * reclen, static_cast<std::size_t>(reclen));
      return true;
    }
    const off_t at = static_cast<off_t>((i - in_memory) * reclen);
    return ::pread(fd, out, static_cast<std::size_t>(reclen), at) == reclen;
  }

  bool write(std::int64_t i, const void* in) {
    if (i < in_memory) {
      if (static_cast<std::int64_t>(mem.size()) < (i + 1) * reclen)
        mem.resize(static_cast<std::size_t>((i + 1) * reclen));
      std::memcpy(mem.data() + i * reclen, in, static_cast<std::size_t>(reclen));
      return true;
    }
    const off_t at = static_cast<off_t>((i - in_memory) * reclen);
    return ::pwrite(fd, in, static_cast<std::size_t>(reclen), at) == reclen;
  }

  // From record i on along its chain, the first whose key is `key`.
  std::int64_t find_from(std::int64_t i, const void* key) const {
    std::vector<unsigned char> r(static_cast<std::size_t>(reclen));
    for (; i >= 0; i = next[static_cast<std::size_t>(i)]) {
      if (!read(i, r.data())) return -1;
      if (std::memcmp(r.data(), key, static_cast<std::size_t>(keylen)) == 0) return i;
    }
    return -1;
  }
};

struct Tables {
  std::map<int, std::unique_ptr<Table>> open;
  int next_handle = 1;
  long limit = 1L << 20;
};

Tables& T() {
  static Tables t;
  return t;
}

Table* find(int h) {
  auto it = T().open.find(h);
  return it == T().open.end() ? nullptr : it->second.get();
}

}  // namespace

long prime(long n) {
  if (n < 2) return 2;
  for (;; ++n) {
    bool p = true;
    for (long d = 2; d * d <= n && p; ++d) p = n % d != 0;
    if (p) return n;
  }
}

void htlimit(int count, long size) {
  if (count > 0 && size > 0) T().limit = static_cast<long>(count) * size;
}

int htopen(const std::string& file, int reclen, int keylen, int nrec, int mode) {
  if (reclen <= 0 || keylen <= 0 || keylen > reclen || nrec < 0 || (mode != 1 && mode != 5) || file.empty()) return -1;
  int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // Only an empty regular file of this user is taken over.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size != 0) {
      ::close(fd);
      return -1;
    }
  } else {
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
  }
  auto t = std::make_unique<Table>();
  t->fd = fd;
  t->file = file;
  t->reclen = reclen;
  t->keylen = keylen;
  t->capacity = nrec;
  t->fixed = mode == 5;
  t->heads.assign(static_cast<std::size_t>(prime(nrec > 0 ? nrec : 1)), -1);
  t->tails = t->heads;
  t->in_memory = T().limit / reclen;
  const int h = T().next_handle++;
  T().open[h] = std::move(t);
  return h;
}

int htsearch(int handle, void* record, int mode) {
  Table* t = find(handle);
  if (!t || !record) return -3;
  if (mode == 0) {
    const std::int64_t i = static_cast<std::int64_t>(t->next.size());
    if ((t->fixed && i >= t->capacity) || i >= 0x7fffffff) return -1;
    if (!t->write(i, record)) return -1;
    const std::size_t b = t->bucket(record);
    t->next.push_back(-1);
    if (t->tails[b] < 0) t->heads[b] = i;
    else t->next[static_cast<std::size_t>(t->tails[b])] = i;
    t->tails[b] = i;
    return static_cast<int>(i + 1);
  }
  if (mode == 1 || mode == 2) {
    const std::int64_t i = t->find_from(t->heads[t->bucket(record)], record);
    t->last = i;
    if (i < 0 || !t->read(i, record)) return 0;
    return static_cast<int>(i + 1);
  }
  if (mode == 4) {
    if (t->last < 0) return -2;
    const std::int64_t i = t->find_from(t->next[static_cast<std::size_t>(t->last)], record);
    if (i < 0) return -2;
    t->last = i;
    if (!t->read(i, record)) return -2;
    return static_cast<int>(i + 1);
  }
  return -3;
}

void htclose(int handle) { T().open.erase(handle); }

int HSHFUN(int keyset, const void* key) {
  Table* t = find(keyset);
  if (!t || !key) return 0;
  return t->find_from(t->heads[t->bucket(key)], key) >= 0 ? 1 : 0;
}

long kbavailable(const std::string& dir) {
  struct statvfs s {};
  if (dir.empty() || ::statvfs(dir.c_str(), &s) != 0) return -1;
  return static_cast<long>(static_cast<unsigned long long>(s.f_bavail) * s.f_frsize / 1024);
}

void scrnamC(char* name, int size, int& status) {
  const std::string s = base::scratch_file();
  status = -1;
  if (!name || size <= 0) return;
  name[0] = '\0';
  if (s.empty()) return;
  if (static_cast<int>(s.size()) >= size) {
    ::unlink(s.c_str());
    return;
  }
  std::memcpy(name, s.c_str(), s.size() + 1);
  status = 0;
}

}  // namespace vm
