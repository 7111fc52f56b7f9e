/* The calls of libtirpc that the link's clients make. Most programs of the
 * system never open the inter-application link, and libtirpc with the
 * Kerberos libraries behind it would be about half of what such a program
 * loads when it starts; so the library is opened when the link first calls
 * into it (src/tirpc.cpp), and the calls below go there under a name of
 * their own. Code that includes this header, the stubs rpcgen makes among
 * it, calls the library by its usual names. The servers' dispatch routines
 * (libvmrpc_svc) link the library itself, and so does every program in a
 * sanitizer build (see CMakeLists.txt).
 *
 * C and C++ both include it: the stubs are C. */
#ifndef VMRPC_TIRPC_H
#define VMRPC_TIRPC_H

#include <rpc/rpc.h>
#include <rpc/pmap_clnt.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VMRPC_LOADED_CALL(name) extern __typeof__(name) vmrpc_##name;
VMRPC_LOADED_CALL(xdr_void)
VMRPC_LOADED_CALL(xdr_int)
VMRPC_LOADED_CALL(xdr_u_int)
VMRPC_LOADED_CALL(xdr_string)
VMRPC_LOADED_CALL(xdr_wrapstring)
VMRPC_LOADED_CALL(xdr_free)
VMRPC_LOADED_CALL(authnone_create)
VMRPC_LOADED_CALL(clnt_create)
VMRPC_LOADED_CALL(clnttcp_create)
VMRPC_LOADED_CALL(clnt_pcreateerror)
VMRPC_LOADED_CALL(clnt_spcreateerror)
VMRPC_LOADED_CALL(clnt_perror)
VMRPC_LOADED_CALL(clnt_sperror)
VMRPC_LOADED_CALL(clnt_sperrno)
VMRPC_LOADED_CALL(pmap_set)
VMRPC_LOADED_CALL(pmap_unset)
VMRPC_LOADED_CALL(svc_getreqset)
VMRPC_LOADED_CALL(__rpc_createerr)
#undef VMRPC_LOADED_CALL
/* The library's set of the servers' sockets. */
fd_set* vmrpc_svc_fdset(void);

#ifdef __cplusplus
}
#endif

/* The loader itself names the library's own routines. */
#ifndef VMRPC_TIRPC_LOADER
#define xdr_void vmrpc_xdr_void
#define xdr_int vmrpc_xdr_int
#define xdr_u_int vmrpc_xdr_u_int
#define xdr_string vmrpc_xdr_string
#define xdr_wrapstring vmrpc_xdr_wrapstring
#define xdr_free vmrpc_xdr_free
#define authnone_create vmrpc_authnone_create
#define clnt_create vmrpc_clnt_create
#define clnttcp_create vmrpc_clnttcp_create
#define clnt_pcreateerror vmrpc_clnt_pcreateerror
#define clnt_spcreateerror vmrpc_clnt_spcreateerror
#define clnt_perror vmrpc_clnt_perror
#define clnt_sperror vmrpc_clnt_sperror
#define clnt_sperrno vmrpc_clnt_sperrno
#define pmap_set vmrpc_pmap_set
#define pmap_unset vmrpc_pmap_unset
#define svc_getreqset vmrpc_svc_getreqset
#define __rpc_createerr vmrpc___rpc_createerr
#define svc_fdset (*vmrpc_svc_fdset())
#endif

#endif
