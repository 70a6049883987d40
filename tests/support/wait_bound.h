#pragma once

// How long a test waits for a condition before it calls the wait hung. Not a guess at how fast the
// machine is: on a machine that runs other builds beside the tests, a step that takes a few
// milliseconds when idle can take seconds. Only a hang should reach it, and it stays below CTest's
// time-out so that the failure names what hung instead of the whole program being killed.

#include <chrono>

namespace vandrel::test_support {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kHangBound = 120s;
// The same, for QTest::qWaitFor and the QTRY_* macros.
inline constexpr int kHangMs = int(kHangBound.count());

} // namespace vandrel::test_support
