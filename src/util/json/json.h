#pragma once

// The whole JSON library with the program's helpers, for sources that work with JSON
// values; headers include util/json/json_fwd.h.
#include "util/json/json_fwd.h"

#include <nlohmann/json.hpp>
