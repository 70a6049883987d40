#pragma once

#include "platform/engine/event_channel.h"
#include "platform/engine/plugin_registrar.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QScreen;

namespace vandrel::platform {

// Sends the primary display's size and orientation (Windows' codes 0 to 3 for 0, 90, 180 and 270
// degrees from its natural orientation) while the application listens: once when it starts
// listening, then on every change.
class DisplayOrientationPlugin : public QObject, public engine::Plugin {
public:
    explicit DisplayOrientationPlugin(engine::PluginRegistrar* registrar);

    static engine::EncodableValue eventFor(const QScreen* screen);

private:
    void watch(QScreen* screen);
    void send();

    std::unique_ptr<engine::EventSink> m_sink;
    QPointer<QScreen> m_screen;
};

} // namespace vandrel::platform
