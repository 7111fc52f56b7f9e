// The evaluator's side of FILELIST, LISTFILE, ITEMINFO, LISTITEM,
// LISTUNIQUE and SORT: the parsers, the workers and their statuses.
#include <string>
#include <vector>

#include "zep/choosers.hpp"
#include "functions.hpp"

namespace zep {

bool zep_listing_function(int code, std::vector<std::string>& a, std::string& r, int& status) {
  const int n = static_cast<int>(a.size());
  status = 0;
  r.clear();
  switch (code) {
    case 70:    // FILELIST
    case 88: {  // LISTFILE
      ListArgs la;
      if (code == 70) FUNAFS(a, la, status);
      else FUNALF(a, la, status);
      if (status > n) status = -2;
      if (status != 0) return true;
      if (code == 70) FUNFLS(la, r, status);
      else FUNLSF(la, r, status);
      if (status == 0 && code == 88 && r.empty()) r = "' '";
      return true;
    }
    case 65: {  // ITEMINFO
      ItemInfoArgs ia;
      FUNAII(a, ia, status);
      if (status == 0) FUNITI(ia, r, status);
      return true;
    }
    case 35: {  // LISTITEM: the last optional argument names the file
      ItemOptions o;
      FUNAIT(a, o, status);
      if (status == 0) FUNITL(o, o.prompt, r, status);
      return true;
    }
    case 87: {  // LISTUNIQUE
      UniqueOptions o;
      FUNAUN(a, o, status);
      if (status == 0) FUNLUN(o, o.prompt, r, status);
      if (status == 0 && r.empty()) r = "' '";
      return true;
    }
    case 86:  // SORT
      FUNSOR(a, r, status);
      return true;
    default: return false;
  }
}

}  // namespace zep
