// libtirpc, opened when the link first calls into it (see vmrpc/tirpc.h).
// A process that has the library already (a server links it) gets that one.
#define VMRPC_TIRPC_LOADER
#include "vmrpc/tirpc.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* library() {
  static void* const handle = [] {
    void* h = ::dlopen(VMRPC_TIRPC_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (!h) {
      // Without it the program could not have started before the library
      // was loaded on demand; the link cannot work at all.
      std::fprintf(stderr, "The inter-application link needs %s: %s\n", VMRPC_TIRPC_SONAME, ::dlerror());
      std::abort();
    }
    return h;
  }();
  return handle;
}

template <class T>
T* routine(const char* name) {
  void* const s = ::dlsym(library(), name);
  if (!s) {
    std::fprintf(stderr, "The inter-application link needs %s from %s\n", name, VMRPC_TIRPC_SONAME);
    std::abort();
  }
  return reinterpret_cast<T*>(s);
}

}  // namespace

// Each routine is looked up once, at its first call.
#define VMRPC_FORWARD(ret, name, params, args)                  \
  extern "C" ret vmrpc_##name params {                          \
    static auto* const real = routine<decltype(::name)>(#name); \
    return real args;                                           \
  }

VMRPC_FORWARD(bool_t, xdr_void, (void), ())
VMRPC_FORWARD(bool_t, xdr_int, (XDR * x, int* v), (x, v))
VMRPC_FORWARD(bool_t, xdr_u_int, (XDR * x, u_int* v), (x, v))
VMRPC_FORWARD(bool_t, xdr_string, (XDR * x, char** s, u_int max), (x, s, max))
VMRPC_FORWARD(bool_t, xdr_wrapstring, (XDR * x, char** s), (x, s))
VMRPC_FORWARD(void, xdr_free, (xdrproc_t proc, void* object), (proc, object))
VMRPC_FORWARD(AUTH*, authnone_create, (void), ())
VMRPC_FORWARD(CLIENT*, clnt_create,
              (const char* host, const rpcprog_t program, const rpcvers_t version, const char* protocol),
              (host, program, version, protocol))
VMRPC_FORWARD(CLIENT*, clnttcp_create,
              (struct sockaddr_in * address, u_long program, u_long version, int* sock, u_int send_size,
               u_int receive_size),
              (address, program, version, sock, send_size, receive_size))
VMRPC_FORWARD(void, clnt_pcreateerror, (const char* prefix), (prefix))
VMRPC_FORWARD(char*, clnt_spcreateerror, (const char* prefix), (prefix))
VMRPC_FORWARD(void, clnt_perror, (CLIENT * c, const char* prefix), (c, prefix))
VMRPC_FORWARD(char*, clnt_sperror, (CLIENT * c, const char* prefix), (c, prefix))
VMRPC_FORWARD(char*, clnt_sperrno, (enum clnt_stat status), (status))
VMRPC_FORWARD(bool_t, pmap_set, (u_long program, u_long version, int protocol, int port),
              (program, version, protocol, port))
VMRPC_FORWARD(bool_t, pmap_unset, (u_long program, u_long version), (program, version))
VMRPC_FORWARD(void, svc_getreqset, (fd_set * ready), (ready))
// The creation error is a struct whose name the library also defines as a macro.
VMRPC_FORWARD(decltype(::__rpc_createerr()), __rpc_createerr, (void), ())

extern "C" fd_set* vmrpc_svc_fdset(void) {
  static fd_set* const set = routine<fd_set>("svc_fdset");
  return set;
}
