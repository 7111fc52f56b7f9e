// The inter-application link: remote procedure calls (ONC RPC over TCP) by
// which other applications drive this program and this program drives them.
//
// Server mode: the program registers with a dispatcher (ours, vmdispatch,
// started with an anonymous start block), asks it for commands from its
// message loops or, without a terminal, at the bottom of its input, runs each
// as its next input line and sends the reply that &IACRETURN set. Client
// mode: up to 100 connections to RPC servers for the IAC functions. The
// link's state travels with the macro-language state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vok {

// Codes of the link's functions.
enum IacCode : int {
  kIacOk = 0,
  kIacForm = 5,
  kIacNoFile = 100,
  kIacTaken = 101,
  kIacBadProgram = 102,
  kIacBadVersion = 103,
  kIacBadTimeout = 104,
  kIacNoConnectFile = 105,
  kIacNoDispatcher = 106,
  kIacNoClient = 107,
  kIacNoHost = 109,
  kIacTimedOut = 110,
  kIacCallFailed = 199,
};

// Installs the link in the macro language (its functions, the link's state
// sections); the macro language's base slots 73 and 74 (ZEPREG) reach it
// through the link hooks set here.
void IacInstall();

// IACOPEN: the argument texts as given.
int RegisterServer(const std::vector<std::string>& args);
// IACCLOSE.
int DisconnectServer();
int IsServerLinked();
int IsIacPollOn();
void IacPollOn();
void IacPollOff();
// &IACRETURN: the reply to the command being served (at most 1,024
// characters).
void SetIacReply(std::string_view text);
// The input check (buffer of 1,024 characters) and the reply routine.
bool CheckIacInput(char* buffer);
bool ReplyIac();
// The message-loop hooks.
bool CheckIacPort();
void PollIacReply();
int IacPollActive();
// IACCONNECT, IACREQUEST (the argument texts, the status variable's name
// included; the result is the function's value) and IACDISCONNECT.
int IacClientOpen(const std::vector<std::string>& args, std::string& result);
int IacClientCall(const std::vector<std::string>& args, std::string& result);
int IacClientClose(const std::vector<std::string>& args);
// Marks the program as running without a terminal.
void SetNoTty();
// The link's sections of the macro-language state.
void IacLinkSend();
void IacLinkReceive();
void IacClientsSend();
void IacClientsReceive();

// Reads a connect file ("%s %lx %lx" on its first line, the host at most
// 255 characters): 0, or 100 when it cannot be opened or read so.
int IacReadConnectFile(const std::string& name, std::string& host, unsigned long& program, unsigned long& version);

// Splits what the dispatcher gives for a command, "%s %[^\n]": the
// requester's identifier (1 to 19 characters) and the rest of the line. False
// when there is no command or the identifier is too long.
bool IacSplitCommand(std::string_view text, std::string& requester, std::string& command);

// What the link holds, for tests and traces.
struct IacLinkView {
  bool linked = false;
  bool has_client = false;
  std::string host;
  unsigned long program = 0;
  std::string reply;
  int dispatcher = 0;  // the process of a dispatcher this program started
};
IacLinkView iac_link_view();
// The slots in use and whether each has its client.
std::vector<std::pair<int, bool>> iac_client_slots();
// The time-out in force on a slot (seconds), -1.0 when none was set.
double iac_client_timeout(int slot);

}  // namespace vok
