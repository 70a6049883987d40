#pragma once

#include "platform/engine/navigation/navigator.h"
#include "tests/support/wait_bound.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace vandrel::test_support {

// Pages pushed onto a shown navigator over a set of services. The services come first so that they
// outlive the pages the navigator still holds when the test ends.
template <typename Services> class NavigatorPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_navigator.resize(960, 540);
        engine::Navigator::setRoot(&m_navigator);
        m_navigator.show();
    }
    void TearDown() override { engine::Navigator::setRoot(nullptr); }

    // The last visible widget of that name: the topmost page's, when pages below share the name.
    template <typename T = QWidget> T* waitFor(const QString& name)
    {
        T* found = nullptr;
        const bool ok = QTest::qWaitFor(
            [&] {
                found = nullptr;
                for (auto* widget : m_navigator.findChildren<T*>(name)) {
                    if (widget->isVisible()) {
                        found = widget;
                    }
                }
                return found != nullptr;
            },
            kHangMs);
        EXPECT_TRUE(ok) << name.toStdString();
        return found;
    }

    Services m_services;
    engine::Navigator m_navigator;
};

} // namespace vandrel::test_support
