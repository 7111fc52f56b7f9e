// The VPF table library.
#pragma once

#include "vpf/vpf_face.hpp"
#include "vpf/vpf_geom.hpp"
#include "vpf/vpf_grt.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_relate.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_text.hpp"
#include "vpf/vpf_tidx.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
