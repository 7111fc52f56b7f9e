// The registry: the record of every projection code 0 to 55, one line per
// code, and the dispatch of the package's routines by code. Each record is
// defined in the file of its projection.
#include <array>

#include "gctp/projection.hpp"

// One line per code, in code order: the namespace and name of its record.
#define GCTP_PROJECTIONS(X)                    \
  X(gctp, kGeographic)                /*  0 */ \
  X(gctp, kUtm)                       /*  1 */ \
  X(gctp, kStatePlane)                /*  2 */ \
  X(gctp, kAlbers)                    /*  3 */ \
  X(gctp, kLambert)                   /*  4 */ \
  X(gctp, kMercator)                  /*  5 */ \
  X(gctp, kPolar)                     /*  6 */ \
  X(gctp, kPolyconic)                 /*  7 */ \
  X(gctp, kEquidistantConic)          /*  8 */ \
  X(gctp, kTransverseMercator)        /* 9 */  \
  X(gctp, kStereographic)             /* 10 */ \
  X(gctp, kLambertAzimuthal)          /* 11 */ \
  X(gctp, kAzimuthalEquidistant)      /* 12 */ \
  X(gctp, kGnomonic)                  /* 13 */ \
  X(gctp, kOrthographic)              /* 14 */ \
  X(gctp, kPerspective)               /* 15 */ \
  X(gctp, kSinusoidal)                /* 16 */ \
  X(gctp, kEquirectangular)           /* 17 */ \
  X(gctp, kMiller)                    /* 18 */ \
  X(gctp, kVanDerGrinten)             /* 19 */ \
  X(gctp, kHotine)                    /* 20 */ \
  X(egctp, kExtendedGeographic)       /* 21 */ \
  X(egctp, kObliqueMercator)          /* 22 */ \
  X(egctp, kChamberlin)               /* 23 */ \
  X(egctp, kBipolar)                  /* 24 */ \
  X(egctp, kTwoPoint)                 /* 25 */ \
  X(egctp, kEckert4)                  /* 26 */ \
  X(egctp, kGnomonic)                 /* 27 */ \
  X(egctp, kMollweide)                /* 28 */ \
  X(egctp, kRobinson)                 /* 29 */ \
  X(egctp, kCylindrical)              /* 30 */ \
  X(egctp, kEckert6)                  /* 31 */ \
  X(egctp, kStereographic)            /* 32 */ \
  X(egctp, kCraster)                  /* 33 */ \
  X(egctp, kHammer)                   /* 34 */ \
  X(egctp, kGall)                     /* 35 */ \
  X(egctp, kSimpleConic)              /* 36 */ \
  X(egctp, kFlatPolarQuartic)         /* 37 */ \
  X(gctp, kUniversalPolar)            /* 38 */ \
  X(gctp, kSpaceObliqueMercator)      /* 39 */ \
  X(gctp, kTimes)                     /* 40 */ \
  X(gctp, kBonne)                     /* 41 */ \
  X(gctp, kNewZealandGrid)            /* 42 */ \
  X(gctp, kGreatBritainGrid)          /* 43 */ \
  X(gctp, kAlaskaGrid)                /* 44 */ \
  X(gctp, kUnknown)                   /* 45 */ \
  X(gctp, kCassini)                   /* 46 */ \
  X(gctp, kRectifiedSkewOrthomorphic) /* 47 */ \
  X(gctp, kAlaskaConic)               /* 48 */ \
  X(gctp, kGeocentric)                /* 49 */ \
  X(gctp, kLocal)                     /* 50 */ \
  X(gctp, kGrinten)                   /* 51 */ \
  X(gctp, kHammerAitoff)              /* 52 */ \
  X(gctp, kHotineObliqueMercator)     /* 53 */ \
  X(gctp, kFurtherSimpleConic)        /* 54 */ \
  X(gctp, kFurtherEquidistantConic)   /* 55 */

#define GCTP_DECLARE(ns, name)            \
  namespace ns {                          \
  extern const gctp::ProjectionInfo name; \
  }
GCTP_PROJECTIONS(GCTP_DECLARE)
#undef GCTP_DECLARE

namespace gctp {
namespace {

#define GCTP_ENTRY(ns, name) &ns::name,
const auto kRegistry = std::to_array<const ProjectionInfo*>({GCTP_PROJECTIONS(GCTP_ENTRY)});
#undef GCTP_ENTRY

// The package's codes 1 to 20 within the registry.
const std::span<const ProjectionInfo* const> kPackage{kRegistry.data() + 1, 20};

}  // namespace

const ProjectionInfo* projection(int code) {
  if (code < 0 || code >= static_cast<int>(kRegistry.size())) return nullptr;
  return kRegistry[static_cast<std::size_t>(code)];
}

std::span<const ProjectionInfo* const> registry() { return kRegistry; }

const ProjectionInfo* projection_info(int code) {
  if (code < 1 || code > 20) return nullptr;
  return kRegistry[static_cast<std::size_t>(code)];
}

std::span<const ProjectionInfo* const> projections() { return kPackage; }

bool forward(int code, int& sw, int& zone, Parms parm, OutPair xy, InPair lonlat, int datum, int& status) {
  const ProjectionInfo* p = projection_info(code);
  if (!p) return false;
  if (p->datum_forward) p->datum_forward(sw, zone, parm, xy, lonlat, datum, status);
  else p->forward(sw, zone, parm, xy, lonlat, status);
  return true;
}

bool inverse(int code, int& sw, int& zone, Parms parm, InPair xy, OutPair lonlat, int datum, int& status) {
  const ProjectionInfo* p = projection_info(code);
  if (!p) return false;
  if (p->datum_inverse) p->datum_inverse(sw, zone, parm, xy, lonlat, datum, status);
  else p->inverse(sw, zone, parm, xy, lonlat, status);
  return true;
}

vm::FurtherRoutine* further_routine(int code) {
  if (code < 39) return nullptr;
  const ProjectionInfo* p = projection(code);
  return p ? p->further : nullptr;
}

}  // namespace gctp
