// Kernel calls: last error, fault injection, message texts, version,
// memory blocks, files, modules and the virtual clock.
#include "win32/kernel.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "handles.hpp"

namespace win32 {
namespace detail {

// Gives out multiples of 8 above 0x10000: with next_ at 2 the value is 0x10010. The value is a key
// into objects_, not an address, and since the counter only moves on, removing an object here does
// not bring its value back.
void* HandleTable::add(std::unique_ptr<Object> object) {
  const std::uintptr_t value = 0x10000 + (next_++ << 3);
  objects_[value] = std::move(object);
  return reinterpret_cast<void*>(value);
}

// The pointer returned is borrowed: the table still owns the object, and it dies with remove. An
// unknown handle gives null.
Object* HandleTable::find(const void* handle) const {
  auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == objects_.end() ? nullptr : it->second.get();
}

// Erasing the entry destroys the object, so removing a file handle also closes its descriptor.
bool HandleTable::remove(const void* handle) { return objects_.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0; }

// Unlike remove, this hands the object to the caller alive. It is moved out before the erase,
// which would otherwise destroy it.
std::unique_ptr<Object> HandleTable::take(const void* handle) {
  auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == objects_.end()) return nullptr;
  auto o = std::move(it->second);
  objects_.erase(it);
  return o;
}

namespace {

struct Fault {
  std::string name;
  DWORD code = 0;
  long nth = 0;  // 0: every call
  // Counts the calls that reach this entry, whether or not they fail, so that nth can be compared
  // with it.
  long calls = 0;
};

// The address of bytes is what callers hold and what KernelState::blocks is keyed by, so the
// vector must not be resized once the block is registered.
struct MemoryBlock : Object {
  MemoryBlock() : Object(Kind::Memory) {}
  std::vector<std::byte> bytes;
  // A fixed block is known to its caller by its data pointer, a movable one by its table handle.
  // block_of accepts both.
  bool fixed = false;
  int locks = 0;
};

// Owns the descriptor: whichever way the object leaves the table, the destructor closes it. The
// value -1 means there is nothing to close.
struct FileObject : Object {
  FileObject() : Object(Kind::File) {}
  ~FileObject() override {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

struct ModuleObject : Object {
  ModuleObject() : Object(Kind::Module) {}
  std::string name;
  // Starts at 1 for the load that creates the object. LoadLibraryA raises it, and FreeLibrary
  // drops the module at 0.
  int loads = 1;
};

// Everything the kernel half remembers between calls. ks() builds it on first use and the
// environment is read only then, so a changed variable takes effect only after reset_for_test.
struct KernelState {
  HandleTable table;
  DWORD last_error = 0;
  std::vector<Fault> faults;
  // Block start address -> handle, for the fixed blocks' pointers and the
  // bounds of every block.
  std::map<std::uintptr_t, HANDLE> blocks;
  OSVERSIONINFOA version;
  DWORD tick = 0;
  // The real clock: the tick at its start and the monotonic time then.
  bool real_clock = false;
  DWORD real_base = 0;
  std::chrono::steady_clock::time_point real_start{};
  HMODULE program = nullptr;
  std::map<std::string, HMODULE> modules;

  // Runs while state_slot is still empty, so nothing called from here may use ks(): it would start
  // building a second state, and so on without end. Work on the members directly.
  KernelState() {
    read_faults();
    read_version();
    auto m = std::make_unique<ModuleObject>();
    m->name = "";
    // The program's own module is not entered in modules, so GetModuleHandleA reaches it only
    // through a null name.
    program = static_cast<HMODULE>(table.add(std::move(m)));
  }

  // The whole text must be a number: "12" and "0x1F" (31) pass, while "12a", "0x" and an empty
  // text fail. A minus sign is accepted, so callers check the range themselves.
  static bool parse_number(std::string_view s, long& v) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      s.remove_prefix(2);
      base = 16;
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    return ec == std::errc() && p == s.data() + s.size();
  }

  // Reads entries of the form name:code or name:code:nth, separated by commas.
  // "ReadFile:5:2,LocalAlloc:8" fails the second ReadFile with code 5 and every LocalAlloc with
  // code 8. A malformed entry is skipped and the others still count.
  void read_faults() {
    const char* env = std::getenv("VMW32_FAIL");
    if (!env) return;
    std::string_view all(env);
    while (!all.empty()) {
      const auto comma = all.find(',');
      std::string_view item = all.substr(0, comma);
      // Step past this entry before checking it, so that each continue below still moves on and
      // the loop ends.
      all = comma == std::string_view::npos ? std::string_view() : all.substr(comma + 1);
      const auto c1 = item.find(':');
      if (c1 == std::string_view::npos || c1 == 0) continue;
      Fault f;
      f.name = std::string(item.substr(0, c1));
      std::string_view rest = item.substr(c1 + 1);
      const auto c2 = rest.find(':');
      long code = 0, nth = 0;
      if (!parse_number(rest.substr(0, c2), code) || code < 0) continue;
      // An explicit 0 is refused, as 0 in nth is kept for entries that give no call number.
      if (c2 != std::string_view::npos && (!parse_number(rest.substr(c2 + 1), nth) || nth < 1)) continue;
      f.code = static_cast<DWORD>(code);
      f.nth = nth;
      faults.push_back(std::move(f));
    }
  }

  // Sets the default first and overrides it only when the variable parses. "windows:4.10" gives
  // major 4, minor 10, build 0; an unknown platform word or a bad number leaves the default whole.
  void read_version() {
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    version.dwMajorVersion = 4;
    version.dwMinorVersion = 0;
    version.dwBuildNumber = 1381;
    const char* env = std::getenv("VMW32_VERSION");
    if (!env) return;
    std::string_view v(env);
    const auto colon = v.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view plat = v.substr(0, colon);
    DWORD id;
    if (plat == "nt") id = VER_PLATFORM_WIN32_NT;
    else if (plat == "windows") id = VER_PLATFORM_WIN32_WINDOWS;
    else if (plat == "win32s") id = VER_PLATFORM_WIN32s;
    else return;
    // Parsed into locals so that an error in a later part cannot leave a half-changed version.
    // Parts not given stay 0, and anything after the third is ignored.
    long parts[3] = {0, 0, 0};
    std::string_view nums = v.substr(colon + 1);
    for (int i = 0; i < 3 && !nums.empty(); ++i) {
      const auto dot = nums.find('.');
      if (!parse_number(nums.substr(0, dot), parts[i]) || parts[i] < 0) return;
      nums = dot == std::string_view::npos ? std::string_view() : nums.substr(dot + 1);
    }
    version.dwPlatformId = id;
    version.dwMajorVersion = static_cast<DWORD>(parts[0]);
    version.dwMinorVersion = static_cast<DWORD>(parts[1]);
    version.dwBuildNumber = static_cast<DWORD>(parts[2]);
  }
};

// A local static exists from the first call on, so code running during static initialization can
// use it too.
std::unique_ptr<KernelState>& state_slot() {
  static std::unique_ptr<KernelState> s;
  return s;
}

// Do not keep the reference across reset_for_test, which destroys the state. The next call here
// builds a new one.
KernelState& ks() {
  auto& s = state_slot();
  if (!s) s = std::make_unique<KernelState>();
  return *s;
}

// The system texts we know (FORMAT_MESSAGE_FROM_SYSTEM).
struct SystemText {
  DWORD code;
  const char* text;
};
// The texts carry no line end, as FormatMessageA adds it when asked for no width. Keep the codes
// unique: the search there runs to the end, so a later duplicate would win.
constexpr SystemText kSystemTexts[] = {
    {0, "The operation completed successfully."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {14, "Not enough storage is available to complete this operation."},
    {38, "Reached the end of the file."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {122, "The data area passed to a system call is too small."},
    {126, "The specified module could not be found."},
    {170, "The requested resource is in use."},
    {1400, "Invalid window handle."},
    {1407, "Cannot find window class."},
    {1410, "Class already exists."},
    {1411, "Class does not exist."},
    {1812, "The specified image file did not contain a resource section."},
};

// open reports ENOENT for a missing directory along the path as well, so that case also comes out
// as file not found. Errors not listed fall to the invalid parameter code.
DWORD error_from_errno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
  }
}

// Breaks a text into lines of at most `width` characters at blanks (a word
// longer than the width stands alone on its line), joined by CR LF.
std::string wrap(std::string_view text, unsigned width) {
  if (width == 0) return std::string(text);
  std::string out, line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    // Only blanks were left, so there is no further word.
    if (j == i) break;
    const std::string_view word = text.substr(i, j - i);
    // The 1 is the blank that would join the word to the line. With width 6, "aaa bb cc" keeps
    // "aaa bb" (3 + 1 + 2 = 6) and moves "cc" to the next line. An empty line takes a word of any
    // length.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\r\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    i = j;
  }
  out += line;
  return out;
}

// Returns the table handle for both kinds of block; LocalAlloc and GlobalAlloc turn it into a
// pointer for fixed ones.
HANDLE add_block(std::size_t bytes, UINT flags, bool fixed) {
  auto b = std::make_unique<MemoryBlock>();
  try {
    // A request for 0 bytes gets one byte, so that the block has an address of its own to be found
    // by. GlobalSize then reports 1.
    b->bytes.assign(bytes == 0 ? 1 : bytes, std::byte{0});
  } catch (const std::bad_alloc&) {
    set_last_error_raw(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  (void)flags;  // blocks always start zeroed
  b->bytes.resize(bytes == 0 ? 1 : bytes);
  b->fixed = fixed;
  // Taken before b is moved into the table, after which b is null. The buffer itself stays where
  // it is, as only the owning pointer moves.
  auto* start = b->bytes.data();
  HANDLE h = ks().table.add(std::move(b));
  ks().blocks[reinterpret_cast<std::uintptr_t>(start)] = h;
  return h;
}

MemoryBlock* block_of(HANDLE h) {
  // A fixed block's handle is its pointer.
  auto& s = ks();
  // Only the exact start address matches here; a pointer into the middle of a block is not a
  // handle.
  auto it = s.blocks.find(reinterpret_cast<std::uintptr_t>(h));
  if (it != s.blocks.end()) {
    auto* b = s.table.get<MemoryBlock>(it->second, Kind::Memory);
    // The start of a movable block does not count as its handle, so the search goes on in the
    // table.
    if (b && b->fixed) return b;
  }
  return s.table.get<MemoryBlock>(h, Kind::Memory);
}

// Follows the Win32 convention: null means freed, and the handle itself comes back on failure.
HANDLE free_block(HANDLE h) {
  auto& s = ks();
  MemoryBlock* b = block_of(h);
  if (!b) return fail<HANDLE>(ERROR_INVALID_HANDLE, h);
  // The address is read and the table handle looked up before the removal, because b dies with its
  // table entry. The lookup is needed since h may be a pointer rather than a table handle.
  const auto start = reinterpret_cast<std::uintptr_t>(b->bytes.data());
  const HANDLE real = s.blocks[start];
  s.blocks.erase(start);
  s.table.remove(real);
  return nullptr;
}

}  // namespace

void set_last_error_raw(unsigned long code) { ks().last_error = static_cast<DWORD>(code); }

HandleTable& handles() { return ks().table; }

// Returns a reference so that the virtual clock can be advanced by writing to it. Once the real
// clock runs, each call computes the tick anew and overwrites what was written.
DWORD& virtual_tick() {
  KernelState& k = ks();
  if (k.real_clock) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - k.real_start).count();
    k.tick = k.real_base + static_cast<DWORD>(ms);
  }
  return k.tick;
}

// The real clock carries on from the current tick, so time does not jump: switched at tick 500, it
// reads 520 after 20 ms. A second call changes nothing, as a new base would disturb the running
// count.
void use_real_clock() {
  KernelState& k = ks();
  if (k.real_clock) return;
  k.real_base = k.tick;
  k.real_start = std::chrono::steady_clock::now();
  k.real_clock = true;
}

std::optional<std::string> module_name(void* module) {
  auto* m = ks().table.get<ModuleObject>(module, Kind::Module);
  if (!m) return std::nullopt;
  return m->name;
}

}  // namespace detail

using namespace detail;

DWORD GetLastError() { return ks().last_error; }
void SetLastError(DWORD code) { ks().last_error = code; }

namespace kernel {

// Sets the last error itself, so a caller only has to return its failure value. With nth 2 the
// first call passes, the second fails and the third passes again.
bool injected_failure(std::string_view name) {
  for (auto& f : ks().faults) {
    if (f.name != name) continue;
    ++f.calls;
    // Returning at once means that later entries for the same name do not count this call.
    if (f.nth == 0 || f.calls == f.nth) {
      ks().last_error = f.code;
      return true;
    }
  }
  return false;
}

// Tells how many bytes remain from p to the end of its block. For a 16-byte block at 1000, address
// 1010 gives 6, while 1016 lies outside and gives nothing.
std::optional<std::size_t> bytes_from(const void* p) {
  auto& s = ks();
  const auto addr = reinterpret_cast<std::uintptr_t>(p);
  // upper_bound finds the first block starting after the address, so the one before it is the only
  // candidate. If there is none before it, as for a null pointer, the address is in no block.
  auto it = s.blocks.upper_bound(addr);
  if (it == s.blocks.begin()) return std::nullopt;
  --it;
  auto* b = s.table.get<MemoryBlock>(it->second, Kind::Memory);
  if (!b) return std::nullopt;
  const std::size_t offset = addr - it->first;
  if (offset >= b->bytes.size()) return std::nullopt;
  return b->bytes.size() - offset;
}

void reset_for_test() {
  reset_user();
  reset_gdi();
  // Emptied last, because any use of ks() after this point builds a fresh state. Destroying the
  // old one closes its open files and frees its blocks.
  state_slot().reset();
}

}  // namespace kernel

// The product is formed in 64 bits, where two ints cannot overflow.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  // Division truncates toward zero and the remainder decides the rounding: 5 * 1 / 2 gives 2
  // remainder 1, and 2 * 1 >= 2 makes it 3. The direction comes from the operands' signs, not from
  // q, which may be 0: 1 * -1 / 2 must become -1.
  long long q = product / denominator;
  const long long r = product % denominator;
  // Round half away from zero.
  if (2 * (r < 0 ? -r : r) >= (denominator < 0 ? -static_cast<long long>(denominator) : denominator))
    q += ((product < 0) != (denominator < 0)) ? -1 : 1;
  // An overflow returns the same -1 as a zero denominator, and -1 can also be a true result.
  if (q > INT_MAX || q < INT_MIN) return -1;
  return static_cast<int>(q);
}

DWORD FormatMessageA(DWORD flags, const void* source, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size,
                     void* arguments) {
  (void)language_id;
  (void)arguments;
  if (kernel::injected_failure("FormatMessage")) return 0;
  std::string text;
  // A caller's string takes precedence when both source flags are set.
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    if (!source) return fail<DWORD>(ERROR_INVALID_PARAMETER, 0);
    text = static_cast<const char*>(source);
  } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
    const SystemText* found = nullptr;
    for (const auto& t : kSystemTexts)
      if (t.code == message_id) found = &t;
    if (!found) return fail<DWORD>(ERROR_MR_MID_NOT_FOUND, 0);
    text = found->text;
  } else {
    return fail<DWORD>(ERROR_INVALID_PARAMETER, 0);
  }
  // The low bits of the flags hold the width. Zero adds a line end to the text, the full mask
  // leaves the text as it is, and any other value wraps it without a final line end.
  const unsigned width = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
  if (width != 0 && width != FORMAT_MESSAGE_MAX_WIDTH_MASK) text = wrap(text, width);
  else if (width == 0) text += "\r\n";
  if (!buffer) return fail<DWORD>(ERROR_INVALID_PARAMETER, 0);
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // With this flag, size is a minimum for the allocation rather than a limit. The buffer
    // argument is then the address of a pointer, and the caller releases the block with LocalFree.
    const std::size_t bytes = std::max<std::size_t>(text.size() + 1, size);
    HLOCAL mem = LocalAlloc(LMEM_FIXED, bytes);
    // LocalAlloc has already set the last error, whether memory ran out or a fault was injected.
    if (!mem) return 0;
    std::memcpy(mem, text.c_str(), text.size() + 1);
    *reinterpret_cast<char**>(buffer) = static_cast<char*>(mem);
  } else {
    // size has to cover the terminating zero, so 10 characters need 11. The count returned leaves
    // the zero out.
    if (text.size() + 1 > size) return fail<DWORD>(ERROR_INSUFFICIENT_BUFFER, 0);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  }
  return static_cast<DWORD>(text.size());
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (kernel::injected_failure("GetVersionEx")) return FALSE;
  // The caller must fill in the size field before the call.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return fail<BOOL>(ERROR_INSUFFICIENT_BUFFER, FALSE);
  *info = ks().version;
  return TRUE;
}

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
  if (kernel::injected_failure("LocalAlloc")) return nullptr;
  // Fixed is the absence of the movable flag, not a flag of its own.
  const bool fixed = !(flags & LMEM_MOVEABLE);
  HANDLE h = add_block(bytes, flags, fixed);
  if (!h || !fixed) return h;
  // The caller gets the data address as its handle, and block_of leads it back to the block.
  return ks().table.get<MemoryBlock>(h, Kind::Memory)->bytes.data();
}

HLOCAL LocalFree(HLOCAL mem) {
  if (!mem) return nullptr;
  return free_block(mem);
}

// Shares its blocks with LocalAlloc, so the lookup and release functions treat both alike.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  if (kernel::injected_failure("GlobalAlloc")) return nullptr;
  const bool fixed = !(flags & GMEM_MOVEABLE);
  HANDLE h = add_block(bytes, flags, fixed);
  if (!h || !fixed) return h;
  return ks().table.get<MemoryBlock>(h, Kind::Memory)->bytes.data();
}

void* GlobalLock(HGLOBAL mem) {
  if (kernel::injected_failure("GlobalLock")) return nullptr;
  MemoryBlock* b = block_of(mem);
  if (!b) return fail<void*>(ERROR_INVALID_HANDLE, nullptr);
  // The count does not pin anything, as blocks do not move. It only decides what GlobalUnlock
  // returns.
  ++b->locks;
  return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  MemoryBlock* b = block_of(mem);
  if (!b) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (b->locks > 0) --b->locks;
  // FALSE with ERROR_SUCCESS means the last lock is gone, not that the call failed. After two
  // locks, the first unlock returns TRUE and the second FALSE.
  if (b->locks == 0) return fail<BOOL>(ERROR_SUCCESS, FALSE);
  return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  return free_block(mem);
}

std::size_t GlobalSize(HGLOBAL mem) {
  MemoryBlock* b = block_of(mem);
  if (!b) return fail<std::size_t>(ERROR_INVALID_HANDLE, 0);
  return b->bytes.size();
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE template_file) {
  (void)share;
  (void)security;
  (void)flags;
  (void)template_file;
  if (kernel::injected_failure("CreateFile")) return INVALID_HANDLE_VALUE;
  if (!name || !*name) return fail<HANDLE>(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  int o = 0;
  // Access that asks for neither reading nor writing opens the file read-only.
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) o = O_RDWR;
  else if (access & GENERIC_WRITE) o = O_WRONLY;
  else o = O_RDONLY;
  switch (disposition) {
    // O_EXCL makes open fail if the file exists, which is reported as ERROR_FILE_EXISTS.
    case CREATE_NEW: o |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: o |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: o |= O_CREAT; break;
    case TRUNCATE_EXISTING: o |= O_TRUNC; break;
    default: return fail<HANDLE>(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  const int fd = ::open(name, o | O_CLOEXEC, 0644);
  if (fd < 0) return fail<HANDLE>(error_from_errno(errno), INVALID_HANDLE_VALUE);
  // POSIX lets a directory be opened for reading, so the kind has to be checked after the open and
  // the descriptor given back.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail<HANDLE>(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }
  auto f = std::make_unique<FileObject>();
  f->fd = fd;
  return ks().table.add(std::move(f));
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD to_read, DWORD* read, void* overlapped) {
  (void)overlapped;
  // Cleared first, so that the failing returns below leave a count of 0.
  if (read) *read = 0;
  if (kernel::injected_failure("ReadFile")) return FALSE;
  auto* f = ks().table.get<FileObject>(file, Kind::File);
  if (!f) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (to_read && !buffer) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  std::size_t done = 0;
  // One read may deliver less than asked, so it repeats until the buffer is full or the file ends.
  // Reaching the end is a success: with 30 bytes left of 100 asked, the call returns TRUE and 30.
  while (done < to_read) {
    const ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, to_read - done);
    // A signal interrupted the call before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail<BOOL>(error_from_errno(errno), FALSE);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (read) *read = static_cast<DWORD>(done);
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD to_write, DWORD* written, void* overlapped) {
  (void)overlapped;
  if (written) *written = 0;
  if (kernel::injected_failure("WriteFile")) return FALSE;
  auto* f = ks().table.get<FileObject>(file, Kind::File);
  if (!f) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  std::size_t done = 0;
  // Repeats after partial writes, so TRUE means that all the bytes were accepted.
  while (done < to_write) {
    const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, to_write - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail<BOOL>(error_from_errno(errno), FALSE);
    done += static_cast<std::size_t>(n);
  }
  if (written) *written = static_cast<DWORD>(done);
  return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
  auto* f = ks().table.get<FileObject>(file, Kind::File);
  if (!f) return fail<DWORD>(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) return fail<DWORD>(error_from_errno(errno), INVALID_FILE_SIZE);
  // Split into two halves: a size of 0x100000005 puts 1 in high and returns 5.
  const auto size = static_cast<unsigned long long>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE object) {
  if (kernel::injected_failure("CloseHandle")) return FALSE;
  Object* o = ks().table.find(object);
  // Memory blocks and modules live in the same table but have their own release calls, so their
  // handles are refused here.
  if (!o || o->kind != Kind::File) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  ks().table.remove(object);
  return TRUE;
}

namespace {
// Brings the spellings of a name to one key: "User32.DLL" and "user32" both give "user32".
// Lowering comes first so that the suffix matches in either case. A directory part is not removed.
std::string lower_module(std::string_view name) {
  std::string s;
  for (char c : name) s += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".dll") == 0) s.resize(s.size() - 4);
  return s;
}
}  // namespace

HMODULE GetModuleHandleA(LPCSTR name) {
  if (kernel::injected_failure("GetModuleHandle")) return nullptr;
  if (!name) return ks().program;
  // Looks only among the modules LoadLibraryA has entered, and does not raise their load count.
  auto it = ks().modules.find(lower_module(name));
  if (it == ks().modules.end()) return fail<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
  return it->second;
}

// The libraries of our layer that a program may load by name.
HMODULE LoadLibraryA(LPCSTR name) {
  if (kernel::injected_failure("LoadLibrary")) return nullptr;
  if (!name) return fail<HMODULE>(ERROR_INVALID_PARAMETER, nullptr);
  const std::string key = lower_module(name);
  // Compared with the result of lower_module, so entries must be in lower case and without ".dll".
  static constexpr std::string_view kKnown[] = {"vmvokres", "kernel32", "user32", "gdi32", "shell32"};
  bool known = false;
  for (auto k : kKnown) known = known || k == key;
  if (!known) return fail<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
  auto& s = ks();
  auto it = s.modules.find(key);
  if (it != s.modules.end()) {
    // A repeated load returns the same handle, and each one needs its own FreeLibrary.
    ++s.table.get<ModuleObject>(it->second, Kind::Module)->loads;
    return it->second;
  }
  auto m = std::make_unique<ModuleObject>();
  m->name = key;
  auto h = static_cast<HMODULE>(s.table.add(std::move(m)));
  s.modules[key] = h;
  return h;
}

BOOL FreeLibrary(HMODULE module) {
  auto& s = ks();
  auto* m = s.table.get<ModuleObject>(module, Kind::Module);
  // The program's module is never released, as ks().program would be left with a dead handle.
  if (!m || module == s.program) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (--m->loads == 0) {
    // The name belongs to the module object, so the map entry must go before the object does.
    s.modules.erase(m->name);
    s.table.remove(module);
  }
  return TRUE;
}

// The clock is virtual: a sleep costs no real time. It is a wait for input
// like any other: the window half takes a scripted step there and fires the
// timers that fall due.
void Sleep(DWORD milliseconds) { detail::user_sleep(milliseconds); }
// Reading does not advance the virtual clock, so a loop that only polls it sees the same tick
// until something else moves it.
DWORD GetTickCount() { return detail::virtual_tick(); }

}  // namespace win32
