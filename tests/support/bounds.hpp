#pragma once
// How long a test lets a wait take that it expects to succeed.
#include <chrono>

namespace test_support {

// Such a wait ends as soon as its condition holds, so this bound costs a
// passing test nothing; it only has to be out of reach of a loaded 2-core
// machine (a 1 s bound once failed at load 17). Waits that a test expects to
// time out keep their own short bounds, so the suite takes no longer.
inline constexpr std::chrono::milliseconds kSucceedsWithin{30000};

}  // namespace test_support
