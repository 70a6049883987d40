#pragma once

// Scripted stand-ins for the recorder's platform, for the flows that do not need real video.

#include "app/recorder/media_processor.h"
#include "platform/engine/app/platform_exception.h"
#include "platform/plugins/battery/battery.h"
#include "platform/plugins/camera/camera.h"
#include "platform/plugins/camera/camera_exception.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace vandrel::test_support {

// Runs a task to its end from a test body.
template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000)
{
    std::optional<T> value;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        value = co_await std::move(task);
        done = true;
    };
    auto running = run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, timeoutMs));
    return std::move(*value);
}

inline void awaitTask(QCoro::Task<void> task, int timeoutMs = 60000)
{
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
    };
    auto running = run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, timeoutMs));
}

class FakeBattery : public platform::Battery {
public:
    int level = 100;
    bool levelFails = false;
    platform::BatteryState batteryStateValue = platform::BatteryState::discharging;
    int levelReads = 0;

    QCoro::Task<int> batteryLevel() override
    {
        ++levelReads;
        if (levelFails) {
            throw engine::PlatformException("UNAVAILABLE", std::string("no level"), {});
        }
        co_return level;
    }
    QCoro::Task<platform::BatteryState> batteryState() override { co_return batteryStateValue; }
    engine::EventSubscription onBatteryStateChanged(Listener listener) override
    {
        const int id = m_next++;
        m_listeners[id] = std::move(listener);
        return engine::EventSubscription([this, id] { m_listeners.erase(id); });
    }
    void change(platform::BatteryState state)
    {
        batteryStateValue = state;
        for (auto& [id, listener] : m_listeners) {
            listener(state);
        }
    }
    int listenerCount() const { return int(m_listeners.size()); }

private:
    std::map<int, Listener> m_listeners;
    int m_next = 0;
};

// A camera whose recordings are small files written at once; counts what reaches it.
class FakeCameraController : public platform::CameraController {
public:
    FakeCameraController(platform::CameraDescription description, QString folder, int* stops,
        std::optional<platform::CameraException> initError = std::nullopt, int* initializations = nullptr)
        : m_description(std::move(description))
        , m_folder(std::move(folder))
        , m_stops(stops)
        , m_initError(std::move(initError))
        , m_initializations(initializations)
    {
    }
    const platform::CameraDescription& description() const override { return m_description; }
    QCoro::Task<void> initialize() override
    {
        if (m_initializations != nullptr) {
            ++*m_initializations;
        }
        if (m_initError) {
            throw *m_initError;
        }
        m_initialized = true;
        emit valueChanged();
        co_return;
    }
    QCoro::Task<void> dispose() override
    {
        m_initialized = false;
        m_recording = false;
        co_return;
    }
    QCoro::Task<void> startVideoRecording() override
    {
        if (m_recording) {
            throw platform::CameraException("already", std::nullopt);
        }
        m_recording = true;
        co_return;
    }
    QCoro::Task<QString> stopVideoRecording() override
    {
        if (!m_recording) {
            throw platform::CameraException("No video is recording", std::nullopt);
        }
        m_recording = false;
        ++*m_stops;
        static int counter = 0;
        const QString path = QDir(m_folder).filePath(QStringLiteral("fake_%1.mp4").arg(++counter));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("segment");
        co_return path;
    }
    QCoro::Task<void> setFlashMode(platform::FlashMode) override { co_return; }
    bool isInitialized() const override { return m_initialized; }
    bool isRecordingVideo() const override { return m_recording; }

private:
    platform::CameraDescription m_description;
    QString m_folder;
    int* m_stops;
    std::optional<platform::CameraException> m_initError;
    int* m_initializations;
    bool m_initialized = false;
    bool m_recording = false;
};

class FakeCamera : public platform::Camera {
public:
    explicit FakeCamera(QString folder)
        : m_folder(std::move(folder))
    {
    }
    QList<platform::CameraDescription> cameras { { "Front", platform::CameraLensDirection::front, "f" },
        { "Back", platform::CameraLensDirection::back, "b" } };
    int stops = 0;
    int initializations = 0;
    std::optional<platform::CameraException> listError;
    std::optional<platform::CameraException> initError;

    QCoro::Task<QList<platform::CameraDescription>> availableCameras() override
    {
        if (listError) {
            throw *listError;
        }
        co_return cameras;
    }
    std::unique_ptr<platform::CameraController> createController(
        const platform::CameraDescription& camera, platform::ResolutionPreset, bool) override
    {
        return std::make_unique<FakeCameraController>(camera, m_folder, &stops, initError, &initializations);
    }

private:
    QString m_folder;
};

// Counts the runs that reach the real processor behind it.
class CountingMediaProcessor : public recorder::MediaProcessor {
public:
    explicit CountingMediaProcessor(std::shared_ptr<recorder::MediaProcessor> inner)
        : m_inner(std::move(inner))
    {
    }
    int runs = 0;
    QCoro::Task<recorder::MediaSession> executeArguments(QStringList arguments) override
    {
        ++runs;
        co_return co_await m_inner->executeArguments(arguments);
    }

private:
    std::shared_ptr<recorder::MediaProcessor> m_inner;
};

} // namespace vandrel::test_support
