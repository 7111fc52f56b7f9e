// The kernel calls of our Windows layer: last error and fault injection,
// system message texts, version, memory blocks, files, modules and the
// virtual clock.
//
// Fault injection: VMW32_FAIL="NAME:CODE[:N][,NAME:CODE[:N]...]" makes the
// Nth call of NAME (counted from 1), or every call when N is left out, fail
// with the error CODE (decimal or 0x hex) as GetLastError reports it.
// VMW32_VERSION="nt|windows|win32s:MAJOR.MINOR[.BUILD]" is what GetVersionEx
// answers (default nt:4.0).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "win32/types.hpp"

namespace win32 {

DWORD GetLastError();
void SetLastError(DWORD code);

int MulDiv(int number, int numerator, int denominator);

DWORD FormatMessageA(DWORD flags, const void* source, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size,
                     void* arguments);
BOOL GetVersionExA(OSVERSIONINFOA* info);

HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
HLOCAL LocalFree(HLOCAL mem);
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
std::size_t GlobalSize(HGLOBAL mem);

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE template_file);
BOOL ReadFile(HANDLE file, void* buffer, DWORD to_read, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD to_write, DWORD* written, void* overlapped);
DWORD GetFileSize(HANDLE file, DWORD* high);
BOOL CloseHandle(HANDLE object);

HMODULE GetModuleHandleA(LPCSTR name);
HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);

void Sleep(DWORD milliseconds);
DWORD GetTickCount();

// The names without the character-set suffix, as programs write them.
inline DWORD FormatMessage(DWORD flags, const void* source, DWORD id, DWORD language, LPSTR buffer, DWORD size,
                           void* arguments) {
  return FormatMessageA(flags, source, id, language, buffer, size, arguments);
}
inline BOOL GetVersionEx(OSVERSIONINFOA* info) { return GetVersionExA(info); }
inline HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                         HANDLE template_file) {
  return CreateFileA(name, access, share, security, disposition, flags, template_file);
}
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }
inline HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryA(name); }

// ---- for the layer's own parts (not Windows calls) ----
namespace kernel {

// True when the current call of `name` is to fail by VMW32_FAIL; the error
// code is then set. Every layer call that can fail asks this first.
bool injected_failure(std::string_view name);

// The bytes from `p` to the end of the memory block of ours that holds it,
// or nothing when `p` lies in no such block.
std::optional<std::size_t> bytes_from(const void* p);

// Forgets every handle, block, fault count and setting and reads the
// environment again (for tests).
void reset_for_test();

}  // namespace kernel
}  // namespace win32
