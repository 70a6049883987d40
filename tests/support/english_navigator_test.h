#pragma once

#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "platform/engine/navigation/navigator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace vandrel::test_support {

// The application's navigator, not shown, at the smallest window's size, holding one plain `home`
// page for dialogs to open over, with the application's English texts.
class EnglishNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations");
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(), { root },
            { QStringLiteral("en"), {} }, { QStringLiteral("en"), {} }, {} });
        navigator.resize(960, 540);
        home = new QWidget;
        navigator.pushRoute(home);
        engine::Navigator::setRoot(&navigator);
    }
    void TearDown() override
    {
        engine::Navigator::setRoot(nullptr);
        navigator.clearAndShowRoute(new QWidget);
        // The pages the navigator let go are deleted later: before the next test's services, not after.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T = QWidget> T* find(const QString& name) { return navigator.findChild<T*>(name); }
    QString text(const QString& name) { return find<QLabel>(name)->text(); }

    engine::Navigator navigator;
    QWidget* home = nullptr;
};

} // namespace vandrel::test_support
