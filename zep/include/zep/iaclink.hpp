// The inter-application link as the macro language reaches it. The link
// itself belongs to the program frame, which installs its routines here; a
// program without them has no link: IACOPEN cannot start a dispatcher, the
// client functions find no connection, and the state carries no link.
#pragma once

#include <string>
#include <vector>

namespace zep {

struct IacHooks {
  // The functions, with their argument texts (the status variable of
  // IACCONNECT and IACREQUEST included); each returns its code.
  int (*open)(const std::vector<std::string>& args) = nullptr;
  int (*close)() = nullptr;
  int (*connect)(const std::vector<std::string>& args, std::string& result) = nullptr;
  int (*request)(const std::vector<std::string>& args, std::string& result) = nullptr;
  int (*disconnect)(const std::vector<std::string>& args) = nullptr;
  // Linked to a dispatcher (base slot 73), and its ending (slot 74).
  int (*linked)() = nullptr;
  void (*end_link)() = nullptr;
  // Polling of the link by the message loops.
  int (*poll_is_on)() = nullptr;
  void (*poll_on)() = nullptr;
  void (*poll_off)() = nullptr;
  // The link's two sections of the macro state.
  void (*link_send)() = nullptr;
  void (*link_receive)() = nullptr;
  void (*clients_send)() = nullptr;
  void (*clients_receive)() = nullptr;
};

void set_iac_hooks(const IacHooks& hooks);
const IacHooks& iac_hooks();

// Whether the program is linked to a dispatcher.
int iac_linked();
// The evaluator switches polling off while it expands a line and on again
// afterwards, unless IACCLOSE ended the link meanwhile.
bool iac_poll_pause();
void iac_poll_resume(bool paused);
void iac_poll_forget();

}  // namespace zep
