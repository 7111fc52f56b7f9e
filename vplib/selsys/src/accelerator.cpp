#include "selsys/accelerator.hpp"

#include <cstdint>

#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"

namespace sel {

namespace {

struct AkaCommon {
  AkaDescriptor current;
  int pool = 0;     // memory channel of two-word descriptors by channel number
  int channel = 0;  // the channel whose descriptor is current
} akacmn;

struct Flags {
  int capture = 0, lists = 0, third = 0;
} flags;

int& pool() {
  if (akacmn.pool == 0) {
    int st = 0;
    vm::MEMCRE(2, akacmn.pool, st);
  }
  return akacmn.pool;
}

void put(int channel, const AkaDescriptor& d) {
  const std::int32_t w[2] = {d.list, d.entries};
  vm::MEMPUT(pool(), channel, w);
}

[[noreturn]] void not_valid(int channel) {
  vm::MESINT(channel);
  vm::FATAL("AKA channel %1% not valid");
}

}  // namespace

void aka_store(int channel, const AkaDescriptor& d) {
  if (channel > 0) put(channel, d);
  if (channel == akacmn.channel) akacmn.current = d;
}

void AKAMGR(const int& channel, const int& mode) {
  if (mode == 1) {
    if (akacmn.channel > 0 && akacmn.channel != channel) put(akacmn.channel, akacmn.current);
    akacmn.current = AkaDescriptor{};
    if (channel > 0) put(channel, akacmn.current);
  } else if (mode == 2 || mode == -2) {
    if (channel != akacmn.channel) {
      if (akacmn.channel > 0) put(akacmn.channel, akacmn.current);
      if (channel > 0) {
        std::int32_t w[2] = {0, 0};
        int st = 0;
        vm::MEMGET(pool(), channel, w, st);
        if (st != 0) not_valid(channel);
        akacmn.current = AkaDescriptor{w[0], w[1]};
      }
    }
    if (mode == 2 && akacmn.current.list == 0) not_valid(channel);
  } else if (mode == 3) {
    if (channel > 0) put(channel, akacmn.current);
  }
  akacmn.channel = channel;
}

void AKAGET(const int& channel, const int& record, int& value) {
  AKAMGR(channel, 2);
  value = 0;
  if (record <= 0 || record > akacmn.current.entries) return;
  std::int32_t v = 0;
  int st = 0;
  vm::MEMGET(akacmn.current.list, record, &v, st);
  if (st != 0) vm::FATAL("Read error (AKAGET)");
  if (v != 0) value = v;
}

int VXQCAP() { return flags.capture; }
int VXSCAP(const int& value) { return flags.capture = value; }
int VXQDLS() { return flags.lists; }
int VXSDLS(const int& value) { return flags.lists = value; }
int VXQFL3() { return flags.third; }
int VXSFL3(const int& value) { return flags.third = value; }

}  // namespace sel
