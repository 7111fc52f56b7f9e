// The base library's side of the inter-application link: the routines the
// program registers for it (the input check and the reply routine), the
// port-reply flag of the message loops, and IACREAD, which serves a program
// without a terminal waiting at the bottom of its input.
#pragma once

namespace vm {

// The input check: asks the dispatcher for a command; when one came it is
// the macro language's next input line, is copied into the buffer (1,024
// characters) and true is returned. The reply routine sends the pending
// reply; false when it could not.
using IacCheckFn = bool(char* buffer);
using IacReplyFn = bool();

// Registers the two routines (nullptr for none), and calls them: false when
// none is registered.
void cciacRegister(IacCheckFn* check, IacReplyFn* reply);
bool cciacCheck(char* buffer);
bool cciacReply();
// Polling of the link for the window system's message loops.
void cciacOn();
void cciacOff();
int cciacPolling();
// 1 when a command came and its reply is still to be sent.
int Get_IacPortReply();
void Set_IacPortReply(int value);
// Whether a modal thread of the macro language runs; such a thread holds
// the reply back. The macro language registers the question; without it
// there is none.
int bCCSYS_GetModalThread();
void set_modal_thread_query(int (*query)());

// Waits for a command of the link: sends the pending reply (when the
// port-reply flag is set), then asks the input check every 250 milliseconds
// until a command comes (true; the port-reply flag is then set) or the link is
// no longer open (false).
bool IACREAD();

}  // namespace vm
