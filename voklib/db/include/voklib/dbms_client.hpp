// The database client: the channel to the database server programs over the
// shared segment, the table and BLOB channels, and the entries the feature
// library reaches through its call table (slots 5 to 15 here) and the base
// library through slot 78.
//
// One process owns the segment and starts the servers (the program named
// "VOK"); every other program is a child that attaches to its parent's
// segment and asks the owner to start servers through the callback.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vok {

// The unit of result: a status and a text of at most 1,023 characters.
struct CsaReply {
  int status = 0;
  char text[1024] = {};
};
CsaReply csa_reply(int status, std::string_view text = {});

// The connect request (database name, server program, argument text).
struct CsaConnectRequest {
  char name[32] = {};
  char program[128] = {};
  char args[1024] = {};
};

using CsaHandler = CsaReply (*)();

// Role and set-up.
bool CsaIsOwner();
void CsaInit();
void CsaAttachParent(vm::CFStr parent_id);
CsaReply CsaConnect();
int CsaShmAttach();
// Servers.
CsaReply CsaServerConnect(CsaConnectRequest& request);
CsaReply CsaStartServer(CsaConnectRequest& request, const std::string& path);
CsaReply CsaRequestConnect(const CsaConnectRequest& request);
CsaReply CsaStopServer(int channel);
int CsaFindServer(char* name);
CsaReply CsaListServers();
CsaReply CsaServerDescribe(int channel);
CsaReply CsaCall(int channel, int code);
CsaReply CsaCheckServer(int channel);
void CsaEventHandle(int event, CsaHandler handler);
CsaReply CsaConnectEvent();
void CsaCheckForCallback();
void CsaDisconnectAll();
// The process id of the server of an active channel, else -1.
int CsaServerPid(int channel);
// The segment offset of `length` bytes at a pointer that the server of an
// active channel wrote into a cursor area (its address less the server's
// mapping address), or -1 when they do not lie inside the segment.
long csa_server_offset(int channel, unsigned pointer, long length);

// Table channels (the ten cursor areas).
CsaReply tch_allocate();
void tch_release(int table_channel);
CsaReply tch_execute(int server_channel, int table_channel, std::string_view statement);
CsaReply tch_fetch(int table_channel, int option);
CsaReply tch_update(int table_channel);
CsaReply tch_insert(int table_channel);
CsaReply tch_delete(int table_channel);
CsaReply tch_close(int table_channel);
CsaReply tch_blobload(int table_channel);
// Marks all ten table channels free.
void tch_reset_all();
// Whether the table channel is in use by the server of SERVER_CHANNEL.
bool tch_used_by(int table_channel, int server_channel);

// BLOB channels: open files holding large-object values.
void blob_init();
void blobcrC(int* channel, const char* path, int binary, int* status, char* message);
void blobopC(int* channel, const char* path, int access, int binary, int* status, char* message);
void blobclC(int channel);
void blobxfC(int channel, long offset, int action, void* buffer, long length, long* count, int* status, char* message);
void bloblnC(int channel, long* size, int* status, char* message);
void blobexC(const char* path, int* result);
void blobrmC(const char* path, int* result);
// `spec` and `path` hold at least 512 bytes.
void blobspC(char* spec, const char* path, int kind);
void blobnmC(const char* spec, char* path, int mode);

// Connections and transactions.
CsaReply dbs_connect(CsaConnectRequest& request);
CsaReply dbs_disconnect(int server_channel);

// Entries of the feature library's call table.
inline constexpr int kConnectTextWidth = 320;
void dbi_initC();
void dbi_endC();
void dbi_connectC(const char* texts, const int& count, int& status);
void dbi_disconnectC(vm::CFStr name);
void dbi_commitallC();
void dbi_rollbackallC();
int dbi_rollbackC(vm::CFStr name, int& status);
int dbi_commitC(vm::CFStr name, int& status);
int dbi_ctlallC(const int& verb, const int& option, int& status);
int dbi_idbsctC(vm::CFStr name, const int& verb, const int& option, int& status);

// Slot types.
using DbiVoidFn = void();
using DbiAttachFn = void(vm::CFStr);
using DbiConnectFn = void(const char*, const int&, int&);
using DbiNameFn = void(vm::CFStr);
using DbiNameStatusFn = int(vm::CFStr, int&);
using DbiCtlallFn = int(const int&, const int&, int&);
using DbiIdbsctFn = int(vm::CFStr, const int&, const int&, int&);

// Registers the entries in the feature library's call table and the callback
// check in slot 78 of the base library's.
void DbmsCallSlots();

}  // namespace vok
