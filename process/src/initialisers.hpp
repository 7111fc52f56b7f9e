// Routines of other subsystems that start-up calls or puts into the call
// tables: the macro language's registration and record initialisers, the
// display record's start values and the database client's callback check.
#pragma once

#include "zep/records.hpp"
#include "zep/registration.hpp"

namespace vok {

// The macro language's routines into the base call table. Status 0.
using zep::ZEPREG;
// Start values of the macro language's records, in their start-up order.
using zep::zep_record_init;

}  // namespace vok
