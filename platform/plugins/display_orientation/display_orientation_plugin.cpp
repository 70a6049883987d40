/*
 * Streams the primary screen's physical pixel size and a 0 to 3 rotation code to the application
 * over an event channel. Listening stores the sink and sends the current state at once; cancelling
 * drops the sink. The plugin follows whichever screen is primary and moves its change signals to
 * the new screen when that changes. Every change goes through send(), which stays silent until
 * someone listens.
 */
#include "platform/plugins/display_orientation/display_orientation_plugin.h"

#include "platform/plugins/plugin_registrants.h"

#include <QGuiApplication>
#include <QScreen>

namespace vandrel::platform {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::EventSink;
using engine::StreamHandlerError;

DisplayOrientationPlugin::DisplayOrientationPlugin(engine::PluginRegistrar* registrar)
{
    engine::EventChannel channel(registrar->Messenger(), "device_orientation_windows/orientation_event");
    channel.SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
        [this](const EncodableValue&, std::unique_ptr<EventSink> events) -> std::unique_ptr<StreamHandlerError> {
            // The stored sink is what send() checks, so events flow only between listen and
            // cancel.
            m_sink = std::move(events);
            send();
            return nullptr;
        },
        [this](const EncodableValue&) -> std::unique_ptr<StreamHandlerError> {
            m_sink.reset();
            return nullptr;
        }));
    watch(QGuiApplication::primaryScreen());
    // A new primary screen is rewired and reported at once, since its size or rotation may differ
    // with none of its own signals firing.
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
        watch(screen);
        send();
    });
}

EncodableValue DisplayOrientationPlugin::eventFor(const QScreen* screen)
{
    if (screen == nullptr) {
        return EncodableValue();
    }
    // Logical geometry times the device pixel ratio gives physical pixels, so 1280 x 720 at ratio
    // 1.5 reports 1920 x 1080.
    const double scale = screen->devicePixelRatio();
    const auto size = screen->geometry().size();
    const int angle = screen->angleBetween(screen->nativeOrientation(), screen->orientation());
    // Quarter turns are folded into 0..3 even when negative: -90 gives -1 % 4 = -1, plus 4 is 3,
    // so 270 degrees.
    const int code = ((angle / 90) % 4 + 4) % 4;
    return EncodableValue(EncodableMap {
        { EncodableValue("width"), EncodableValue(static_cast<std::int32_t>(qRound(size.width() * scale))) },
        { EncodableValue("height"), EncodableValue(static_cast<std::int32_t>(qRound(size.height() * scale))) },
        { EncodableValue("orientation"), EncodableValue(static_cast<std::int32_t>(code)) },
    });
}

void DisplayOrientationPlugin::watch(QScreen* screen)
{
    // Signals of the former primary screen are cut so it can no longer trigger sends; as a
    // QPointer, m_screen is already null if that screen was destroyed.
    if (m_screen) {
        disconnect(m_screen, nullptr, this, nullptr);
    }
    m_screen = screen;
    if (screen != nullptr) {
        connect(screen, &QScreen::orientationChanged, this, &DisplayOrientationPlugin::send);
        connect(screen, &QScreen::geometryChanged, this, &DisplayOrientationPlugin::send);
    }
}

void DisplayOrientationPlugin::send()
{
    if (m_sink && m_screen) {
        m_sink->Success(eventFor(m_screen));
    }
}

void DeviceOrientationWindowsPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    registrar->AddPlugin(std::make_unique<DisplayOrientationPlugin>(registrar));
}

} // namespace vandrel::platform
