// Kernel calls: arithmetic, fault injection, message texts, version,
// memory blocks, files and modules.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"

using namespace win32;

namespace {

class Kernel : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    unsetenv("VMW32_FAIL");
    unsetenv("VMW32_VERSION");
    kernel::reset_for_test();
  }
};

TEST_F(Kernel, MulDivRoundsAndRefusesWhatDoesNotFit) {
  struct Case {
    int a, b, c, expect;
  } cases[] = {{8, 96, 72, 11}, {-8, 96, 72, -11}, {7, 1, 2, 4},           {-7, 1, 2, -4},
               {5, 3, -2, -8},  {1, 1, 0, -1},     {0x40000000, 4, 1, -1}, {0x40000000, 4, 8, 0x20000000}};
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expect) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(Kernel, InjectedFaultsFailTheNamedCallWithTheCode) {
  struct Case {
    const char* spec;
    std::vector<bool> fails;  // CreatePen calls 1, 2, 3
    DWORD code;
  } cases[] = {{"CreatePen:8:2", {false, true, false}, 8},
               {"CreatePen:0x57", {true, true, true}, 87},
               {"CreateSolidBrush:8,CreatePen:14:3", {false, false, true}, 14},
               {"CreatePen:bad", {false, false, false}, 0}};
  for (const auto& c : cases) {
    setenv("VMW32_FAIL", c.spec, 1);
    kernel::reset_for_test();
    for (std::size_t i = 0; i < c.fails.size(); ++i) {
      SetLastError(0);
      HPEN p = CreatePen(PS_SOLID, 1, 0);
      EXPECT_EQ(p == nullptr, c.fails[i]) << c.spec << " call " << i + 1;
      if (p) {
        DeleteObject(p);
      } else {
        EXPECT_EQ(GetLastError(), c.code) << c.spec;
      }
    }
  }
}

TEST_F(Kernel, FormatMessageWrapsSystemTextsAndFailsForUnknownCodes) {
  char* text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | 40;
  ASSERT_EQ(flags, 0x1128u);
  const DWORD n =
      FormatMessageA(flags, nullptr, ERROR_NOT_ENOUGH_MEMORY, 0x0400, reinterpret_cast<LPSTR>(&text), 512, nullptr);
  ASSERT_GT(n, 0u);
  EXPECT_STREQ(text, "Not enough storage is available to\r\nprocess this command.");
  EXPECT_EQ(n, std::strlen(text));
  EXPECT_EQ(LocalFree(text), nullptr);
  text = nullptr;
  EXPECT_EQ(FormatMessageA(flags, nullptr, 0xDEAD, 0x0400, reinterpret_cast<LPSTR>(&text), 512, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(text, nullptr);
  // Into a caller's buffer that is too small.
  char small[8];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, small, sizeof small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// What the window system asks of the version: the Windows platform, or NT
// of major version exactly 4.
int new_shell() {
  OSVERSIONINFOA v;
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(&v)) return -1;
  return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ||
         (v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 4);
}

TEST_F(Kernel, VersionAnswersTheSetting) {
  struct Case {
    const char* setting;
    int new_shell;
  } cases[] = {{nullptr, 1}, {"nt:4.0", 1}, {"nt:5.1.2600", 0}, {"windows:4.10", 1}, {"win32s:3.1", 0}, {"junk", 1}};
  for (const auto& c : cases) {
    if (c.setting) setenv("VMW32_VERSION", c.setting, 1);
    else unsetenv("VMW32_VERSION");
    kernel::reset_for_test();
    EXPECT_EQ(new_shell(), c.new_shell) << (c.setting ? c.setting : "(none)");
  }
  OSVERSIONINFOA wrong;
  wrong.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionEx(&wrong));
}

TEST_F(Kernel, MemoryBlocksKnowTheirBounds) {
  HGLOBAL g = GlobalAlloc(GHND, 100);
  ASSERT_NE(g, nullptr);
  auto* p = static_cast<unsigned char*>(GlobalLock(g));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[50], 0);
  EXPECT_EQ(GlobalSize(g), 100u);
  EXPECT_EQ(kernel::bytes_from(p + 30), std::optional<std::size_t>(70));
  EXPECT_EQ(kernel::bytes_from(p + 100), std::nullopt);
  int outside = 0;
  EXPECT_EQ(kernel::bytes_from(&outside), std::nullopt);
  // Releasing the last lock answers FALSE with no error, as the interface has it.
  EXPECT_FALSE(GlobalUnlock(g));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GlobalFree(g), nullptr);
  EXPECT_EQ(kernel::bytes_from(p), std::nullopt);
  HLOCAL l = LocalAlloc(LPTR, 10);
  EXPECT_EQ(kernel::bytes_from(l), std::optional<std::size_t>(10));
  EXPECT_EQ(LocalFree(l), nullptr);
  EXPECT_EQ(LocalFree(l), l);  // twice: refused
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Kernel, FilesReadThroughHandles) {
  testkit::TempDir dir;
  testkit::spit(dir / "a.bmp", "BM0123456789");
  HANDLE f = CreateFileA((dir / "a.bmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(f, nullptr), 12u);
  char buf[32] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(f, buf, 5, &got, nullptr));
  EXPECT_EQ(got, 5u);
  EXPECT_STREQ(buf, "BM012");
  EXPECT_TRUE(ReadFile(f, buf, 32, &got, nullptr));
  EXPECT_EQ(got, 7u);
  EXPECT_TRUE(CloseHandle(f));
  EXPECT_FALSE(CloseHandle(f));
  EXPECT_EQ(CreateFileA((dir / "none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A graphics handle is not a kernel handle.
  EXPECT_FALSE(CloseHandle(CreateSolidBrush(0)));
}

TEST_F(Kernel, ModulesAreTheProgramAndWhatWasLoaded) {
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(GetModuleHandleA("vmvokres"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE m = LoadLibraryA("VMVOKRES.DLL");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetModuleHandleA("vmvokres"), m);
  EXPECT_EQ(LoadLibraryA("nosuch"), nullptr);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandleA("vmvokres"), nullptr);
  const DWORD t = GetTickCount();
  Sleep(250);
  EXPECT_EQ(GetTickCount(), t + 250);
}

}  // namespace
