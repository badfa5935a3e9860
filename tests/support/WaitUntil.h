// Waiting in widget tests for what the event loop brings about.
#pragma once

#include <QTest>

#include <functional>

namespace telso::test_support {

// Pumps events until the condition holds or three seconds have passed, so
// that a broken display fails the test instead of hanging it. Returns
// whether it holds.
inline bool WaitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 3000); }

}  // namespace telso::test_support
