// Start-up initialisers of the route, event and capture records, and the
// event-source and display sections of the environment.
#pragma once

#include "process/display_queries.hpp"

#include <array>

namespace vok {

void SECBD();
void EINBD();
void EPTBD();
void EVTBD();
void ECVBD();
void EVSBD();
void CPINI();
void DVIRCV();
void DVISND();
void EVSRCV();
void EVSSND();

// The event-source table: 100 entries of 361 characters. An entry is in use
// when its key field is not blank.
inline constexpr int kEventSources = 100;
inline constexpr int kEventSourceWidth = 361;
struct EventSourceField {
  int offset;
  int width;
};
inline constexpr EventSourceField kEvsName{0, 128};
inline constexpr EventSourceField kEvsText[5] = {{128, 42}, {170, 42}, {212, 42}, {254, 42}, {296, 42}};
inline constexpr EventSourceField kEvsFirstCode{338, 8};
inline constexpr EventSourceField kEvsKey{346, 8};
inline constexpr EventSourceField kEvsLastCode{354, 7};

struct EventSourceTable {
  std::array<std::array<char, kEventSourceWidth>, kEventSources> entries{};
};
extern EventSourceTable evsrc;

}  // namespace vok
