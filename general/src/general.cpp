#include "general/general.hpp"
