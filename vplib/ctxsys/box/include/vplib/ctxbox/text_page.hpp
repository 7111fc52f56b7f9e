// The page that text work is tried on: the kernel's test device in inches
// (1000 x 750 device units), world units its own, no projection, map units
// page units. The text tools and the text, annotation and leader tests start
// from it.
#pragma once

#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "vplib/kernel.hpp"

namespace vp {

inline void start_text_page() {
  iglsta = IglSta{};
  UIOINI();
  INIFNT();
  test_device_configure("cm=2.54,width=1000,height=750");
  test_device_sink(nullptr, nullptr);
  test_device_open();
  INCHES();
  TRIDNT(1);
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  mc::PGEINI();
  mc::MAPINI();
  // World units are the device's (the kernel's identity transformation);
  // the map is drawn in page units, so map distances are page distances.
  iglsta.page_units = 1.0f;
  TRIDNT(1);
}

}  // namespace vp
