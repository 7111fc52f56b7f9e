// AKA channels (the number each record of a feature class is known as after
// an edit renumbered the features) and the display-accelerator flags.
#pragma once

namespace sel {

// Modes: 1 a new empty channel, 2 select (a channel without entries is
// fatal), -2 select allowing an empty one, 3 store the current descriptor,
// any other only makes the channel current.
void AKAMGR(const int& channel, const int& mode);
// The number record `record` of the channel is now known as, or 0.
void AKAGET(const int& channel, const int& record, int& value);

// The channel's descriptor: the memory list handle (0: no entries) and its
// number of entries. The list holds one word per record.
struct AkaDescriptor {
  int list = 0;
  int entries = 0;
};
// Stores a channel's descriptor in the pool (as the editor that fills the
// lists does).
void aka_store(int channel, const AkaDescriptor& d);

// Display-accelerator flags: capture into the display list, display lists
// active, and a third flag. Each setter stores and returns its value.
int VXQCAP();
int VXSCAP(const int& value);
int VXQDLS();
int VXSDLS(const int& value);
int VXQFL3();
int VXSFL3(const int& value);

}  // namespace sel
