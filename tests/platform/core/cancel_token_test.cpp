#include "platform/core/cancel_token.h"

#include <gtest/gtest.h>

namespace {

using vandrel::platform::CancelToken;

TEST(CancelToken, StopsWhatIsAttachedOnceAndOnlyWhileAttached)
{
    auto token = std::make_shared<CancelToken>();
    int firstStops = 0;
    int secondStops = 0;
    token->attach([&] { ++firstStops; });
    token->detach();
    token->attach([&] { ++secondStops; });
    const auto cancel = CancelToken::actionFor(token);
    EXPECT_FALSE(token->isCancelled());
    cancel();
    cancel();
    token->cancel();
    EXPECT_TRUE(token->isCancelled());
    EXPECT_EQ(firstStops, 0);
    EXPECT_EQ(secondStops, 1);

    // A wait attached after the cancel is not stopped by it: the operation checks the flag first.
    token->attach([&] { ++secondStops; });
    token->cancel();
    EXPECT_EQ(secondStops, 1);
}

} // namespace
