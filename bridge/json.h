#pragma once

#include <nlohmann/json.hpp>

namespace orvex {

// The bridge speaks JSON in both directions; one alias keeps the library choice in one place.
using Json = nlohmann::json;

}  // namespace orvex
