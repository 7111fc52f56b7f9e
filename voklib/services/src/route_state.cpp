#include "voklib/route_state.hpp"

namespace vok {

SecEnv secenv;
RoutePointState evtpts;
EventIntervalState evtint;
EventEnv evtenv;
EventCoverage evtcov;

void EVTVQG(int& flag) { flag = evtenv.query_flag; }

}  // namespace vok
