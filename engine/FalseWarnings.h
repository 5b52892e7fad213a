#pragma once
// GCC 12 warns of an overlapping copy (-Wrestrict) inside the standard library where a short
// literal meets a string (s = "X", "s" + std::to_string(n)): a false warning of that compiler
// alone. These bracket exactly the statements where it arises.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define SKYPAW_FALSE_RESTRICT_WARNING_OFF \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define SKYPAW_FALSE_RESTRICT_WARNING_ON _Pragma("GCC diagnostic pop")
#else
#define SKYPAW_FALSE_RESTRICT_WARNING_OFF
#define SKYPAW_FALSE_RESTRICT_WARNING_ON
#endif
