#pragma once

#include "platform/plugins/url_launcher/url_launcher.h"

#include <QList>

namespace vandrel::test_support {

// Keeps the addresses a screen hands to the desktop's browser instead of opening them.
class RecordingUrlLauncher : public platform::UrlLauncher {
public:
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        launched << url;
        co_return true;
    }
    QList<QUrl> launched;
};

} // namespace vandrel::test_support
