// The procedures of a server program that another server defines: each
// server of the link serves one program of iac.x, while the dispatch routines
// rpcgen makes name the procedures of both. A procedure a server does not
// define answers "no such procedure", its result set all the same (the
// dispatch routine frees it).
#include "vmrpc/iac.h"

namespace {
bool_t none(svc_req* rq) {
  svcerr_noproc(rq->rq_xprt);
  return FALSE;
}
}  // namespace

extern "C" {
#define VMRPC_WEAK __attribute__((weak))
VMRPC_WEAK bool_t iac_submit_1_svc(iac_submit*, int* ticket, svc_req* rq) {
  *ticket = -1;
  return none(rq);
}
VMRPC_WEAK bool_t iac_fetch_1_svc(iac_fetch*, iac_answer* answer, svc_req* rq) {
  answer->status = -1;
  answer->reply = nullptr;
  return none(rq);
}
VMRPC_WEAK bool_t iac_check_1_svc(void*, char** text, svc_req* rq) {
  *text = nullptr;
  return none(rq);
}
VMRPC_WEAK bool_t iac_reply_1_svc(char**, void*, svc_req* rq) { return none(rq); }
VMRPC_WEAK bool_t iac_register_1_svc(char**, void*, svc_req* rq) { return none(rq); }
VMRPC_WEAK bool_t iac_disconnect_1_svc(void*, void*, svc_req* rq) { return none(rq); }
VMRPC_WEAK int iac_dispatch_1_freeresult(SVCXPRT*, xdrproc_t f, caddr_t r) {
  xdr_free(f, r);
  return 1;
}
VMRPC_WEAK bool_t iac_echo_1_svc(char**, char** text, svc_req* rq) {
  *text = nullptr;
  return none(rq);
}
VMRPC_WEAK bool_t iac_wait_echo_1_svc(char**, char** text, svc_req* rq) {
  *text = nullptr;
  return none(rq);
}
VMRPC_WEAK int iac_testserve_1_freeresult(SVCXPRT*, xdrproc_t f, caddr_t r) {
  xdr_free(f, r);
  return 1;
}
}
