// The declarations live with the library's public headers.
#pragma once

#include "zep/screen.hpp"
