/*
 * Checks that ListenerList calls listeners in the order they were added, that removing by the id
 * from add is harmless when repeated or unknown, and that a listener which removes, adds or clears
 * during notify changes only later notifies, never the pass in progress.
 */
#include "platform/core/listener_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vandrel::platform::ListenerList;

TEST(ListenerList, CallsEveryListenerInTheOrderAdded)
{
    ListenerList<int> list;
    std::vector<std::string> heard;
    list.add([&](int value) { heard.push_back("a" + std::to_string(value)); });
    const auto b = list.add([&](int value) { heard.push_back("b" + std::to_string(value)); });
    list.add([&](int value) { heard.push_back("c" + std::to_string(value)); });
    list.notify(1);
    list.remove(b);
    list.remove(b); // removing twice, or an unknown id, changes nothing
    list.notify(2);
    EXPECT_EQ(heard, (std::vector<std::string> { "a1", "b1", "c1", "a2", "c2" }));
}

// What a listener does to the list while it is being called takes effect from the next notify on.
TEST(ListenerList, ChangesDuringANotifyApplyToTheNextOne)
{
    ListenerList<> list;
    std::vector<std::string> heard;
    ListenerList<>::Id self = 0;
    ListenerList<>::Id other = 0;
    self = list.add([&] {
        heard.push_back("self");
        // Removing itself and the later listener here still lets "other" be heard in this same
        // pass, and the listener added here is heard only from the next notify.
        list.remove(self);
        list.remove(other);
        list.add([&] { heard.push_back("added"); });
    });
    other = list.add([&] { heard.push_back("other"); });
    list.notify();
    EXPECT_EQ(heard, (std::vector<std::string> { "self", "other" }));
    heard.clear();
    list.notify();
    EXPECT_EQ(heard, (std::vector<std::string> { "added" }));

    // The clear runs inside the first of the two notifies below, so "added" is heard once and the
    // second notify finds nothing to call.
    list.add([&] { list.clear(); });
    heard.clear();
    list.notify();
    list.notify();
    EXPECT_EQ(heard, (std::vector<std::string> { "added" }));
    EXPECT_TRUE(list.empty());
}

} // namespace
