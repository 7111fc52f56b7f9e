// BLOB channels: ten open files that hold values of large-object columns
// outside the database, and the file-name rules of BLOB files.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "vmbase/dirservices.hpp"
#include "vmbase/path.hpp"
#include "voklib/dbms_client.hpp"

namespace vok {
namespace {

struct FileClose {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

struct BlobChannel {
  std::unique_ptr<std::FILE, FileClose> file;
  int mode = 0;  // 1 read only, 2 created for writing, else read and write
};

struct BlobChannels {
  bool cleared = false;
  std::array<BlobChannel, 10> ch;
};

BlobChannels& B() {
  static BlobChannels b;
  return b;
}

std::string full_path(const char* path) { return vm::base::aname(vm::sub_env(path ? path : ""), 0); }

int free_channel() {
  for (int i = 0; i < 10; ++i)
    if (!B().ch[static_cast<std::size_t>(i)].file) return i;
  return -1;
}

void put_message(char* message, const std::string& text) {
  if (!message) return;
  std::snprintf(message, 256, "%s", text.c_str());
}

int open_file(int* channel, int* status, char* message, const char* routine, const std::string& full, const char* fmode,
              int mode, int fail_status, const char* fail_text) {
  if (!B().cleared) blob_init();
  const int c = free_channel();
  if (c < 0) {
    *channel = -1;
    *status = -1;
    put_message(message, std::string("No free channels (") + routine + ")");
    return -1;
  }
  std::FILE* f = std::fopen(full.c_str(), fmode);
  if (!f) {
    *status = fail_status;
    char b[300];
    std::snprintf(b, sizeof b, fail_text, full.c_str());
    put_message(message, b);
    return -1;
  }
  auto& slot = B().ch[static_cast<std::size_t>(c)];
  slot.file.reset(f);
  slot.mode = mode;
  *channel = c;
  *status = 0;
  if (message) message[0] = '\0';
  return 0;
}

}  // namespace

void blob_init() {
  for (auto& c : B().ch) {
    c.file.reset();
    c.mode = 0;
  }
  B().cleared = true;
}

void blobcrC(int* channel, const char* path, int binary, int* status, char* message) {
  open_file(channel, status, message, "blobcrC", full_path(path), binary ? "wb" : "w", 2, -2,
            "Error creating file: %s (blobcrC)");
}

void blobopC(int* channel, const char* path, int access, int binary, int* status, char* message) {
  std::string m = access == 1 ? "r" : "r+";
  if (binary == 1) m += "b";
  open_file(channel, status, message, "blobopC", full_path(path), m.c_str(), access, -3,
            "Error opening blob: %s (blobopC)");
}

void blobclC(int channel) {
  if (channel < 0 || channel > 9) return;
  auto& c = B().ch[static_cast<std::size_t>(channel)];
  c.file.reset();
  c.mode = 0;
}

void blobxfC(int channel, long offset, int action, void* buffer, long length, long* count, int* status, char* message) {
  *count = 0;
  if (message) message[0] = '\0';
  if (channel < 0 || channel > 9) {
    *status = -2;
    put_message(message, "Invalid Blob channel number (blobxfC)");
    return;
  }
  auto& c = B().ch[static_cast<std::size_t>(channel)];
  if (!c.file) {
    *status = -3;
    put_message(message, "Blob channel not open (blobxfC)");
    return;
  }
  if (c.mode == 1 && action == 1) {
    *status = -4;
    put_message(message, "Attempt to write to a read only Blob (blobxfC)");
    return;
  }
  if (offset > 0 && std::fseek(c.file.get(), offset, SEEK_SET) != 0) {
    *status = -5;
    put_message(message, "Error positioning within Blob (blobxfC)");
    return;
  }
  if (length < 0) length = 0;
  const std::size_t n = static_cast<std::size_t>(length);
  if (action == 1) {
    *count = static_cast<long>(std::fwrite(buffer, 1, n, c.file.get()));
    if (*count < length) {
      *status = -6;
      put_message(message, "Error writing to Blob (blobxfC)");
      return;
    }
  } else if (action == 2) {
    *count = static_cast<long>(std::fread(buffer, 1, n, c.file.get()));
    if (*count < length) {
      *status = -1;  // the end of the file
      return;
    }
  } else {
    *status = -7;
    put_message(message, "Invalid action code (blobxfC)");
    return;
  }
  *status = 0;
}

void bloblnC(int channel, long* size, int* status, char* message) {
  *size = 0;
  std::FILE* f = channel >= 0 && channel <= 9 ? B().ch[static_cast<std::size_t>(channel)].file.get() : nullptr;
  long pos = -1;
  if (f && std::fseek(f, 0, SEEK_END) == 0) pos = std::ftell(f);
  if (pos < 0) {
    *status = -1;
    put_message(message, "Unable to get size of blob file (bloblnC)\n");
    return;
  }
  std::rewind(f);
  *size = pos;
  *status = 0;
}

void blobexC(const char* path, int* result) {
  struct stat st {};
  *result = ::stat(full_path(path).c_str(), &st) == 0 ? -1 : 0;
}

void blobrmC(const char* path, int* result) { *result = std::remove(full_path(path).c_str()) == 0 ? 0 : -1; }

void blobspC(char* spec, const char* path, int kind) {
  const std::string p(path ? path : "");
  const std::size_t slash = p.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : p.substr(0, slash);
  const std::string rest = slash == std::string::npos ? p : p.substr(slash + 1);
  const std::size_t dot = rest.rfind('.');
  const std::string name = dot == std::string::npos ? rest : rest.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : rest.substr(dot + 1);
  if (kind == 0) ext = "txb";
  else if (kind == 1) ext = "byb";
  std::snprintf(spec, 512, "%s\n%s\n%s\n", dir.c_str(), name.c_str(), ext.c_str());
}

void blobnmC(const char* spec, char* path, int mode) {
  path[0] = '\0';
  const std::string s(spec ? spec : "");
  const std::size_t a = s.find('\n');
  const std::size_t b = a == std::string::npos ? a : s.find('\n', a + 1);
  const std::size_t c = b == std::string::npos ? b : s.find('\n', b + 1);
  if (c == std::string::npos) return;
  const std::string dir = s.substr(0, a), ext = s.substr(b + 1, c - b - 1);
  std::string name = s.substr(a + 1, b - a - 1);
  if (name.empty()) name = "blob";
  auto make = [&](const std::string& n) { return (dir.empty() ? "" : dir + "/") + n + (ext.empty() ? "" : "." + ext); };
  std::string result;
  if (mode == 1) {
    result = make(name);
  } else {
    for (int i = 0; i < 100000; ++i) {
      result = make(name + std::to_string(i));
      int ex = 0;
      blobexC(result.c_str(), &ex);
      if (ex == 0) break;
    }
  }
  std::snprintf(path, 512, "%s", result.c_str());
}

}  // namespace vok
