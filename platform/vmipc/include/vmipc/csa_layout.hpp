// The database segment shared by a program and its database server programs:
// sizes, offsets and codes of the header, the server records and the cursor
// areas, and the names of the kernel objects. Client and server both build on
// this one header. Integers in the segment are 32-bit little-endian (16-bit
// where noted); texts are NUL-terminated within their field.
//
// The pointer fields of a cursor area are 32 bits wide. Every server writes 0
// as its mapping address in its server record and stores segment offsets in
// those fields, so "pointer - mapping address + own view" is an offset into
// the segment on every side.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace csa {

inline constexpr int kHeaderSize = 9216;
inline constexpr int kAreaSize = 32768;
inline constexpr int kAreas = 10;
inline constexpr int kSegmentSize = kHeaderSize + kAreas * kAreaSize;  // 336,896
inline constexpr int kServers = 5;
inline constexpr int kSemaphores = 7;
inline constexpr int kReplySem = 5;
inline constexpr int kCallbackSem = 6;

// Header.
inline constexpr int kOffRequest = 0;
inline constexpr int kOffArea = 4;
inline constexpr int kOffReplyStatus = 8;
inline constexpr int kOffReplyText = 12;
inline constexpr int kReplyTextSize = 1024;
inline constexpr int kReplyBlockSize = 4 + kReplyTextSize;  // 1,028
inline constexpr int kOffCallbackState = 1040;
inline constexpr int kOffConnectRequest = 1056;
inline constexpr int kOffServerRecords = 2240;
inline constexpr int kServerRecordSize = 1196;
inline constexpr int kOffAreas = kHeaderSize;

// Connect request (in the header, in a server record and in memory).
inline constexpr int kRequestSize = 1184;
inline constexpr int kReqName = 0;
inline constexpr int kReqNameSize = 32;
inline constexpr int kReqProgram = 32;
inline constexpr int kReqProgramSize = 128;
inline constexpr int kReqArgs = 160;
inline constexpr int kReqArgsSize = 1024;

// Server record.
inline constexpr int kRecPid = 0;
inline constexpr int kRecState = 4;
inline constexpr int kRecMapAddress = 8;
inline constexpr int kRecRequest = 12;

// Cursor area.
inline constexpr int kAreaKind = 0;
inline constexpr int kAreaUpdatable = 8;
inline constexpr int kAreaState = 12;
inline constexpr int kAreaServer = 16;
inline constexpr int kAreaFetchOption = 20;
inline constexpr int kAreaParamDesc = 32;
inline constexpr int kAreaCurrentRow = 38;
inline constexpr int kAreaRowCount = 42;
inline constexpr int kAreaResultDesc = 44;
inline constexpr int kAreaUpdateFirst = 50;
inline constexpr int kAreaUpdateCount = 54;
inline constexpr int kAreaDeleteFirst = 62;
inline constexpr int kAreaDeleteCount = 66;
inline constexpr int kAreaInsertFirst = 74;
inline constexpr int kAreaInsertBlock = 76;
inline constexpr int kAreaInsertCount = 78;
inline constexpr int kAreaInsertDesc = 80;
inline constexpr int kAreaBlobBlock = 84;
inline constexpr int kAreaText = 88;
inline constexpr int kAreaTextSize = kAreaSize - kAreaText;

// What an execute left in a cursor area's kind field (kAreaKind): a query
// with result rows, or a statement with parameters prepared but not run.
enum StatementKind : int {
  kKindQuery = 500,        // result rows, fetched at once
  kKindParamQuery = 501,   // result rows; the parameters bound at the first fetch
  kKindParamInsert = 511,  // an insert of the rows of the insert buffer
  kKindParamUpdate = 521,  // an update with parameters, not run
  kKindParamDelete = 531,  // a delete with parameters, not run
};

// A column descriptor (result columns, insert values or parameters): the
// number of entries and the number of the statement's columns (16 bits
// each), then from kDescEntries one entry of kColEntrySize bytes a column.
inline constexpr int kDescEntryCount = 0;
inline constexpr int kDescStatementColumns = 2;
inline constexpr int kDescEntries = 8;
inline constexpr int kColEntrySize = 52;
inline constexpr int kColName = 0;  // the column's name, NUL-terminated
inline constexpr int kColNameSize = 32;
inline constexpr int kColCode = 32;        // 16 bits: the type code, negative for a nullable column
inline constexpr int kColWidth = 34;       // 16 bits: bytes a value, or precision * 256 + scale
inline constexpr int kColValues = 36;      // pointer to the value array
inline constexpr int kColIndicators = 40;  // pointer to the null indicators (16 bits a row), 0 when not nullable

// The BLOB block of a cursor area (16-bit fields): the number of BLOB
// columns, the caller's flag (1: every fetched row's BLOB files are written at
// the fetch), the row-files flag, then from kBlobEntries one entry a BLOB column: its
// column, its state (kBlobCallersFile: the value is the caller's file, to be
// read by the next change) and from kBlobLocator the caller's locator
// ("DIRECTORY\nNAME\nEXTENSION\n"). The server's directory for BLOB files
// follows the last entry.
inline constexpr int kBlobCount = 0;
inline constexpr int kBlobCaller = 2;
inline constexpr int kBlobRowFiles = 4;
inline constexpr int kBlobEntries = 6;
inline constexpr int kBlobEntrySize = 136;
inline constexpr int kBlobColumn = 0;
inline constexpr int kBlobState = 2;
inline constexpr int kBlobLocator = 4;
inline constexpr int kLocatorSize = 132;
inline constexpr int kBlobCallersFile = 2;
inline constexpr int kBlobDirSize = 256;

// States.
inline constexpr int kActive = 100;  // server record active, area in use
inline constexpr int kFree = 101;
inline constexpr int kCallbackPending = 100;
inline constexpr int kCallbackIdle = 101;

// Request codes.
enum Request : int {
  kConnect = 0,
  kDisconnect = 1,
  kExecute = 2,
  kFetch = 3,
  kUpdate = 4,
  kInsert = 5,
  kDelete = 6,
  kClose = 7,
  kBlobLoad = 8,
};

// Reply statuses of a fetch: the rows the server put in the cursor's buffer
// are the last (no more rows follow them), or more rows follow. A BLOB load
// at no row of the buffer answers kNoMoreRows too.
inline constexpr int kNoMoreRows = 100;
inline constexpr int kMoreRows = 101;

// Reply status of an execute after which the server has dropped every open
// result of its channel.
inline constexpr int kResultsDropped = 999;

// Exit code of a process that still runs.
inline constexpr int kStillActive = 259;

inline constexpr int server_record(int channel) { return kOffServerRecords + channel * kServerRecordSize; }
inline constexpr int area(int index) { return kOffAreas + index * kAreaSize; }

// Object names: the owner's process id in lower-case hexadecimal, then the
// owner's random key (`key`: 16 hexadecimal digits), so that no other user
// can make the names before the owner does.
inline std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%x", v);
  return b;
}
inline std::string shm_name(int owner, std::string_view key) {
  return "SHM_" + hex(static_cast<unsigned>(owner)) + "_" + std::string(key);
}
inline std::string sem_name(int owner, std::string_view key, int index) {
  return "SEM_" + hex(static_cast<unsigned>(owner)) + "_" + std::string(key) + "_" + hex(static_cast<unsigned>(index));
}

// Little-endian fields (the host order here).
inline std::int32_t get32(const unsigned char* seg, int off) {
  std::int32_t v;
  std::memcpy(&v, seg + off, 4);
  return v;
}
inline void put32(unsigned char* seg, int off, std::int32_t v) { std::memcpy(seg + off, &v, 4); }
inline std::int16_t get16(const unsigned char* seg, int off) {
  std::int16_t v;
  std::memcpy(&v, seg + off, 2);
  return v;
}
inline void put16(unsigned char* seg, int off, std::int16_t v) { std::memcpy(seg + off, &v, 2); }

// A text field: at most size-1 bytes and always terminated. A field of no
// size (a width read from a damaged descriptor) holds nothing.
inline std::string get_text(const unsigned char* seg, int off, int size) {
  if (size <= 0) return {};
  const char* p = reinterpret_cast<const char*>(seg + off);
  std::size_t n = 0;
  while (n + 1 < static_cast<std::size_t>(size) && p[n] != '\0') ++n;
  return std::string(p, n);
}
inline void put_text(unsigned char* seg, int off, int size, std::string_view text) {
  if (size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  if (n > 0) std::memcpy(seg + off, text.data(), n);
  std::memset(seg + off + n, 0, static_cast<std::size_t>(size) - n);
}

}  // namespace csa
