// Table channels: the ten cursor areas of the segment, on which statements
// run and cursors stay open.
#include <cstring>
#include <string>

#include "dbms_area.hpp"
#include "dbms_segment.hpp"
#include "vmbase/msg.hpp"
#include "vmipc/csa_layout.hpp"
#include "voklib/dbms_client.hpp"

namespace vok {
namespace {

// Callers have already checked the view and the channel number.
int area_state(unsigned char* v, int tc) { return csa::get32(v, csa::area(tc) + csa::kAreaState); }

// Sends a request for a channel to the server that tch_execute noted in its area, so a statement
// must have run on the channel first.
CsaReply request(int tc, int code) {
  unsigned char* v = csa_view();
  if (!v || tc < 0 || tc >= csa::kAreas) return csa_reply(-1, "Invalid table channel");
  // Names the area the request is about; CsaCall itself is given only the server and the code.
  csa::put32(v, csa::kOffArea, tc);
  return CsaCall(csa::get32(v, csa::area(tc) + csa::kAreaServer), code);
}

}  // namespace

// Finds the first area not in use but does not reserve it. tch_execute marks it active, so two
// calls in a row give the same channel.
CsaReply tch_allocate() {
  unsigned char* v = csa_view();
  if (v)
    for (int tc = 0; tc < csa::kAreas; ++tc)
      if (area_state(v, tc) != csa::kActive) return csa_reply(tc);
  return csa_reply(-1, "There are no table channels available");
}

// Changes just the state in the segment and sends nothing to the server; tch_close is the request
// for that.
void tch_release(int tc) {
  unsigned char* v = csa_view();
  if (v && tc >= 0 && tc < csa::kAreas) csa::put32(v, csa::area(tc) + csa::kAreaState, csa::kFree);
}

void tch_reset_all() {
  for (int tc = 0; tc < csa::kAreas; ++tc) tch_release(tc);
}

bool tch_used_by(int tc, int server_channel) {
  unsigned char* v = csa_view();
  // The server number stays in the area after a release, so it counts only together with the
  // active state.
  return v && tc >= 0 && tc < csa::kAreas && area_state(v, tc) == csa::kActive &&
         csa::get32(v, csa::area(tc) + csa::kAreaServer) == server_channel;
}

CsaReply tch_execute(int server_channel, int tc, std::string_view statement) {
  unsigned char* v = csa_view();
  if (!v || tc < 0 || tc >= csa::kAreas) return csa_reply(-1, "Invalid table channel");
  if (statement.size() >= static_cast<std::size_t>(csa::kAreaTextSize))
    return csa_reply(-1, "Statement too long for a table channel");
  const int a = csa::area(tc);
  // The new statement brings its own columns, so descriptors read for the old one must not be used
  // again.
  area_forget(tc);
  csa::put32(v, csa::kOffArea, tc);
  csa::put_text(v, a + csa::kAreaText, csa::kAreaTextSize, statement);
  // State and server are set before the call because the scan below and later requests rely on
  // them.
  csa::put32(v, a + csa::kAreaState, csa::kActive);
  csa::put32(v, a + csa::kAreaServer, server_channel);
  CsaReply r = CsaCall(server_channel, csa::kExecute);
  if (r.status == csa::kResultsDropped) {
    int released = 0;
    // Frees the active channels of this server, tc among them. With cursors open on 0 and 2 and
    // the statement on 3, released is 3.
    for (int i = 0; i < csa::kAreas; ++i) {
      const int ai = csa::area(i);
      if (csa::get32(v, ai + csa::kAreaServer) == server_channel && area_state(v, i) == csa::kActive) {
        csa::put32(v, ai + csa::kAreaState, csa::kFree);
        ++released;
      }
    }
    // One release is the statement's own channel. More means that open cursors were lost, which
    // the user is told.
    if (released > 1) {
      // The server's text, as it is (no message template).
      vm::meschrC(r.text);
      vm::nonftlC("%1%");
    }
    r.status = 0;
  }
  return r;
}

CsaReply tch_fetch(int tc, int option) {
  unsigned char* v = csa_view();
  // The option must be in the area before the request goes out. A bad channel is skipped here and
  // reported by request().
  if (v && tc >= 0 && tc < csa::kAreas) csa::put32(v, csa::area(tc) + csa::kAreaFetchOption, option);
  return request(tc, csa::kFetch);
}
CsaReply tch_update(int tc) { return request(tc, csa::kUpdate); }
CsaReply tch_insert(int tc) { return request(tc, csa::kInsert); }
CsaReply tch_delete(int tc) { return request(tc, csa::kDelete); }
CsaReply tch_close(int tc) { return request(tc, csa::kClose); }
CsaReply tch_blobload(int tc) { return request(tc, csa::kBlobLoad); }

}  // namespace vok
