/*
 * Checks how the Windows device-orientation plug-in's events become DeviceOrientation values. A
 * table of events built by orientationEvent runs through the static fromEvent decoder. A second
 * test plays the native side of the event channel to confirm that a subscription made through
 * onOrientationChanged receives each pushed event, decoded and in order. The mapping depends on
 * both the width-to-height aspect and the orientation code.
 */
#include "app/plugins/device_orientation/device_orientation_windows.h"
#include "app/plugins/device_orientation/method_channel_device_orientation_windows.h"
#include "platform/engine/engine.h"
#include "platform/engine/event_channel.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel;
using namespace vandrel::app_plugins;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// Builds the map the plug-in sends, with width, height and orientation code as 32-bit integers
// under those keys.
EncodableValue orientationEvent(std::int32_t width, std::int32_t height, std::int32_t code)
{
    return EncodableValue(EncodableMap { { EncodableValue("width"), EncodableValue(width) },
        { EncodableValue("height"), EncodableValue(height) },
        { EncodableValue("orientation"), EncodableValue(code) } });
}

TEST(DeviceOrientation, EventsMapToOrientations)
{
    struct Case {
        EncodableValue event;
        DeviceOrientation expected;
    };
    // With width above height, codes 2 and 3 read as landscapeRight and codes 0 and 1 as
    // landscapeLeft. Otherwise code 3 reads as portraitDown, while codes 0, 1 and the unknown 7
    // read as portraitUp, so a square 1000 by 1000 counts as portrait. A value that is not a map
    // yields unknown.
    const Case cases[] = {
        { orientationEvent(1920, 1080, 2), DeviceOrientation::landscapeRight },
        { orientationEvent(1920, 1080, 3), DeviceOrientation::landscapeRight },
        { orientationEvent(1920, 1080, 0), DeviceOrientation::landscapeLeft },
        { orientationEvent(1920, 1080, 1), DeviceOrientation::landscapeLeft },
        { orientationEvent(1080, 1920, 3), DeviceOrientation::portraitDown },
        { orientationEvent(1080, 1920, 0), DeviceOrientation::portraitUp },
        { orientationEvent(1000, 1000, 1), DeviceOrientation::portraitUp },
        { orientationEvent(1080, 1920, 7), DeviceOrientation::portraitUp }, // unknown code: default
        { EncodableValue(std::int32_t { 2 }), DeviceOrientation::unknown },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MethodChannelDeviceOrientationWindows::fromEvent(c.event), c.expected);
    }
    // An out-of-range code falls back to DMDO_DEFAULT when converted to the Windows value.
    EXPECT_EQ(MethodChannelDeviceOrientationWindows::windowsOrientationOf(7), WindowsOrientation::DMDO_DEFAULT);
}

TEST(DeviceOrientation, StreamDeliversThePluginsEvents)
{
    auto engine = engine::Engine::Create();
    std::unique_ptr<engine::EventSink> sink;
    // The test plays the native side here: its listen handler keeps the event sink, so events can
    // be pushed once the subscription below has started listening.
    engine::EventChannel(engine->Messenger(), MethodChannelDeviceOrientationWindows::kEventChannel)
        .SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
            [&](const EncodableValue&,
                std::unique_ptr<engine::EventSink> events) -> std::unique_ptr<engine::StreamHandlerError> {
                sink = std::move(events);
                return nullptr;
            },
            nullptr));
    std::vector<DeviceOrientation> seen;
    auto subscription = DeviceOrientationWindows::onOrientationChanged([&](DeviceOrientation o) { seen.push_back(o); });
    // Listening is asynchronous, so the sink appears only after the channel's listen message is
    // handled; the wait fails the test after two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink != nullptr; }, 2000));
    sink->Success(orientationEvent(1920, 1080, 2));
    // A non-map event still reaches the callback as unknown rather than being dropped, which is
    // why two values are expected.
    sink->Success(EncodableValue("not a map"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 2000));
    EXPECT_EQ(seen, (std::vector<DeviceOrientation> { DeviceOrientation::landscapeRight, DeviceOrientation::unknown }));
}

} // namespace
