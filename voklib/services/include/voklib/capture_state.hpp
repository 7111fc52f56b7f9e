// The shared record of the capture-file channels.
#pragma once

#include <array>

namespace vok {

inline constexpr int kCaptureChannels = 5;

struct CpCommon {
  struct Channel {
    int unit = 0;     // the file unit; 0: channel free
    int version = 0;  // 1 to 5
    int access = 0;
  };
  std::array<Channel, kCaptureChannels> channels{};  // channels 1 to 5
  int current = 0;                                   // the channel being written; 0 after start-up
  std::array<float, 4> extent{};
  std::array<float, 2> pending_move{};
  int drawn = 0;
  int move_pending = 0;
  int skip_seen = 0;
  std::array<char, 128> name{};
};
extern CpCommon cpcmn;

}  // namespace vok
