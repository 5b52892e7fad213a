#pragma once
// The JSON library as the designer data reads it: errors name the place of the bad value
// (/character/radius), so the designer sees what to mend. It must come before anything else that
// could bring the library in without that mode.
#define JSON_DIAGNOSTICS 1
// In that mode GCC 12 takes the library's parent links for reads past the end of new values
// (-Warray-bounds, falsely, inside the standard library's map); only here is it quiet.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
#include <nlohmann/json.hpp>
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
