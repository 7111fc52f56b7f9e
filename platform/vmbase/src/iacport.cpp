#include "vmbase/iacport.hpp"

#include <chrono>
#include <thread>

#include "vmbase/process.hpp"

namespace vm {
namespace {

struct IacPort {
  IacCheckFn* check = nullptr;
  IacReplyFn* reply = nullptr;
  int polling = 0;
  int port_reply = 0;
  int (*modal)() = nullptr;
};

IacPort& port() {
  static IacPort p;
  return p;
}

}  // namespace

void cciacRegister(IacCheckFn* check, IacReplyFn* reply) {
  port().check = check;
  port().reply = reply;
}

bool cciacCheck(char* buffer) { return port().check && port().check(buffer); }
bool cciacReply() { return port().reply && port().reply(); }

void cciacOn() { port().polling = 1; }
void cciacOff() { port().polling = 0; }
int cciacPolling() { return port().polling; }
int Get_IacPortReply() { return port().port_reply; }
void Set_IacPortReply(int value) { port().port_reply = value; }
int bCCSYS_GetModalThread() { return port().modal ? port().modal() : 0; }
void set_modal_thread_query(int (*query)()) { port().modal = query; }

bool IACREAD() {
  IacPort& p = port();
  if (p.port_reply == 1) {
    if (!bCCSYS_GetModalThread()) cciacReply();
    p.port_reply = 0;
  }
  char buffer[1024];
  // The check routine withdraws itself when the link is lost.
  while (QIACOPEN() && p.check) {
    if (cciacCheck(buffer)) {
      p.port_reply = 1;
      return true;
    }
    if (!QIACOPEN()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

}  // namespace vm
