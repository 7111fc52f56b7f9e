// Shared records of the route-section channels and of the route and event
// iterations. The program's start-up gives them their start values.
#pragma once

#include <array>
#include <vector>

namespace vok {

inline constexpr int kSectionChannels = 30;

// Section channels 1 to 30 (index 0 is channel 1).
struct SecEnv {
  std::array<int, kSectionChannels> handle{};         // table handle; 0: channel free
  std::array<int, kSectionChannels> record_length{};  // bytes per section record
  std::array<int, kSectionChannels> record_count{};
  std::array<int, kSectionChannels> current_record{};
  std::array<int, kSectionChannels> route_filter{};  // 1 while reading one route
  std::array<int, kSectionChannels> filter_route{};
};
extern SecEnv secenv;

inline constexpr int kRoutePiecePoints = 500;

// The route-point iteration: the current piece and where it stands.
struct RoutePointState {
  // The piece: a section's arc portion as x, y pairs, of up to an arc's
  // vertex count and the two points its ends add.
  std::vector<double> points;
  double length = 0.0;
  int count = 0;
  int next_index = 0;
  int state = 0;
  float low = 0.0f;
  float high = 0.0f;
};
extern RoutePointState evtpts;

// The event-interval iteration.
struct EventIntervalState {
  int state = 0;
  float low = 0.0f;
  float high = 0.0f;
};
extern EventIntervalState evtint;

// The event environment.
struct EventEnv {
  struct Entry {
    std::array<std::array<char, 128>, 3> texts{};
    std::array<int, 4> words{};
  };
  struct Item {
    std::array<char, 32> text{};
    std::array<int, 6> words{};
  };
  std::array<Entry, 6> entries{};
  std::array<Item, 32> items{};
  int count = 0;
  int query_flag = 0;  // read by EVTVQG; no routine of these programs sets it
};
extern EventEnv evtenv;

// The event query flag.
void EVTVQG(int& flag);

// The event-coverage record.
struct EventCoverage {
  int word = 0;
};
extern EventCoverage evtcov;

}  // namespace vok
