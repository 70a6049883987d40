/*
 * Scripted fakes of the recorder's platform for tests that need no real video. They cover a
 * battery whose level, state and listeners the test drives, and a camera whose controllers write
 * tiny text files as recordings. Two media processors are included: one joins segment files
 * without FFmpeg, the other counts runs and keeps their input before passing them to a real
 * processor. FakeCamera owns the stop and initialization counters and the FakeCameraScript, and
 * passes pointers to them to every controller it creates, so one script and one set of counts
 * cover all controllers. awaitTask runs a coroutine from a plain test body by spinning the Qt
 * event loop until it finishes.
 */
#pragma once

// Scripted stand-ins for the recorder's platform, for the flows that do not need real video.

#include "app/recorder/media_processor.h"
#include "app/services/utility/completion.h"
#include "platform/engine/app/platform_exception.h"
#include "platform/plugins/battery/battery.h"
#include "platform/plugins/camera/camera.h"
#include "platform/plugins/camera/camera_exception.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace vandrel::test_support {

// Runs a task to its end from a test body.
template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000)
{
    // Filled by the wrapper coroutine below once the awaited task yields its value.
    std::optional<T> value;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        value = co_await std::move(task);
        done = true;
    };
    // The wrapper task is kept in `running` while qWaitFor processes events, which lets the
    // awaited task resume on the event loop.
    auto running = run();
    // A timeout only records a non-fatal gtest failure; it does not stop the test body.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, timeoutMs));
    return std::move(*value);
}

// The void overload is needed because there is no result to store; it only waits for `done`.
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
    // The value batteryLevel returns while levelFails is false.
    int level = 100;
    bool levelFails = false;
    platform::BatteryState batteryStateValue = platform::BatteryState::discharging;
    int levelReads = 0;

    QCoro::Task<int> batteryLevel() override
    {
        // A read is counted before the failure check, so failing reads are counted too.
        ++levelReads;
        if (levelFails) {
            throw engine::PlatformException("UNAVAILABLE", std::string("no level"), {});
        }
        co_return level;
    }
    QCoro::Task<platform::BatteryState> batteryState() override { co_return batteryStateValue; }
    // Each listener gets a fresh id from m_next. The returned subscription erases that id from
    // this battery when it runs, which is what listenerCount observes.
    engine::EventSubscription onBatteryStateChanged(Listener listener) override
    {
        const int id = m_next++;
        m_listeners[id] = std::move(listener);
        return engine::EventSubscription([this, id] { m_listeners.erase(id); });
    }
    // Stores the state first, so a listener that calls batteryState() sees the new value.
    // Listeners are then called in subscription order, because the map is ordered by increasing
    // id.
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

enum class CameraOperation { start, stop, torch };

// What a test scripts of a fake camera and its controllers: operations that fail once, starts that
// wait for the test's answer, and what reached the camera.
struct FakeCameraScript {
    // Each entry makes the next call of that operation fail, once.
    QList<CameraOperation> failures;
    // Starts wait until the test answers them: true starts, false fails as a camera that never
    // answered does.
    bool holdStarts = false;
    QList<std::function<void(bool)>> heldStarts;
    int starts = 0;

    // removeOne drops only the first matching entry and reports whether there was one. For
    // example, two `start` entries make the next two starts fail.
    bool takeFailure(CameraOperation operation) { return failures.removeOne(operation); }
    // Held starts are answered in the order they began; asserts if no start is waiting.
    void answerStart(bool started)
    {
        // ASSERT_FALSE returns from this void helper on failure, so an empty queue never reaches
        // takeFirst.
        ASSERT_FALSE(heldStarts.isEmpty());
        heldStarts.takeFirst()(started);
    }
};

// A camera whose recordings are small files written at once; counts what reaches it.
class FakeCameraController : public platform::CameraController {
public:
    // `stops` must be non-null, since every stop increments it. `initializations` and `script` may
    // be null, which turns off counting and scripting.
    FakeCameraController(platform::CameraDescription description, QString folder, int* stops,
        std::optional<platform::CameraException> initError = std::nullopt, int* initializations = nullptr,
        FakeCameraScript* script = nullptr)
        : m_description(std::move(description))
        , m_folder(std::move(folder))
        , m_stops(stops)
        , m_initError(std::move(initError))
        , m_initializations(initializations)
        , m_script(script)
    {
    }
    const platform::CameraDescription& description() const override { return m_description; }
    // Initializations are counted before the scripted error is thrown, so failed attempts are
    // counted too.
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
    // Starting twice without a stop throws. With a script, every attempt is counted in `starts`,
    // including ones that later fail.
    QCoro::Task<void> startVideoRecording() override
    {
        if (m_recording) {
            throw platform::CameraException("already", std::nullopt);
        }
        auto* script = m_script;
        if (script != nullptr) {
            ++script->starts;
            if (script->holdStarts) {
                // The controller suspends here until the test calls answerStart, which invokes
                // this resolver.
                services::Completion<bool> answer;
                script->heldStarts.append(answer.resolver());
                // The controller can be destroyed while suspended. QPointer turns that case into a
                // CameraDisposed error instead of touching a dead object.
                QPointer self(this);
                const bool started = co_await answer;
                if (!self) {
                    throw platform::CameraException("CameraDisposed", std::nullopt);
                }
                if (!started) {
                    throw platform::CameraException("videoRecordingFailed", QStringLiteral("no answer"));
                }
            }
            // A scripted start failure is checked after any held answer, so a start that was
            // answered true can still be refused.
            if (script->takeFailure(CameraOperation::start)) {
                throw platform::CameraException("videoRecordingFailed", QStringLiteral("start refused"));
            }
        }
        m_recording = true;
        co_return;
    }
    // Recording is cleared and the stop counted before the scripted failure, so a refused stop
    // still leaves the camera stopped and counted, but it returns no file.
    QCoro::Task<QString> stopVideoRecording() override
    {
        if (!m_recording) {
            throw platform::CameraException("No video is recording", std::nullopt);
        }
        m_recording = false;
        ++*m_stops;
        if (m_script != nullptr && m_script->takeFailure(CameraOperation::stop)) {
            throw platform::CameraException("videoRecordingFailed", QStringLiteral("stop refused"));
        }
        co_return writeSegment();
    }
    // The synchronous stop returns an empty path when nothing is recording and ignores the script.
    QString stopVideoRecordingNow() override
    {
        if (!m_recording) {
            return {};
        }
        m_recording = false;
        ++*m_stops;
        return writeSegment();
    }
    QCoro::Task<void> setFlashMode(platform::FlashMode) override
    {
        if (m_script != nullptr && m_script->takeFailure(CameraOperation::torch)) {
            throw platform::CameraException("setFlashModeFailed", QStringLiteral("torch refused"));
        }
        co_return;
    }
    bool isInitialized() const override { return m_initialized; }
    bool isRecordingVideo() const override { return m_recording; }

private:
    // Not an MP4, so that the merge leaves its checks to the media processor.
    QString writeSegment()
    {
        // The counter is static, so it is shared by every controller in the process. This keeps
        // file names unique across controllers and tests that write into the same folder.
        static int counter = 0;
        const QString path = QDir(m_folder).filePath(QStringLiteral("fake_%1.segment").arg(++counter));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The content names its own segment number, so a joined output shows which segments it
        // holds and in what order.
        file.write(QStringLiteral("[segment %1]").arg(counter).toUtf8());
        return path;
    }

    platform::CameraDescription m_description;
    QString m_folder;
    int* m_stops;
    std::optional<platform::CameraException> m_initError;
    int* m_initializations;
    FakeCameraScript* m_script;
    bool m_initialized = false;
    bool m_recording = false;
};

class FakeCamera : public platform::Camera {
public:
    explicit FakeCamera(QString folder)
        : m_folder(std::move(folder))
    {
    }
    // Two cameras by default, front then back; a test may replace the list before availableCameras
    // is awaited.
    QList<platform::CameraDescription> cameras { { "Front", platform::CameraLensDirection::front, "f" },
        { "Back", platform::CameraLensDirection::back, "b" } };
    int stops = 0;
    int initializations = 0;
    FakeCameraScript script;
    // When set, availableCameras throws it instead of returning the list.
    std::optional<platform::CameraException> listError;
    // This value is copied into each controller when the controller is created, so changing it
    // later affects only controllers created afterwards.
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
        // The resolution preset and the boolean are ignored. Every controller shares this camera's
        // folder, counters and script.
        return std::make_unique<FakeCameraController>(camera, m_folder, &stops, initError, &initializations, &script);
    }
    // Always reports no leftovers.
    QStringList collectLeftoverRecordings() override { return {}; }

private:
    QString m_folder;
};

// A merge without FFmpeg: the output is the files of the concat list joined in the list's order.
class ConcatenatingMediaProcessor : public recorder::MediaProcessor {
public:
    int runs = 0;
    // Non-zero: the run fails with this code and writes nothing.
    int failWith = 0;
    // A run copies each file named in the concat list into one buffer, in list order, then writes
    // the buffer to the last argument.
    QCoro::Task<recorder::MediaSession> executeArguments(QStringList arguments) override
    {
        ++runs;
        // A scripted failure returns before any file is read or written.
        if (failWith != 0) {
            co_return recorder::MediaSession(failWith, QStringLiteral("merge refused"));
        }
        // The list path is the argument that follows "-i".
        QFile list(arguments.value(arguments.indexOf(QStringLiteral("-i")) + 1));
        if (!list.open(QIODevice::ReadOnly)) {
            co_return recorder::MediaSession(1, QStringLiteral("no list"));
        }
        QByteArray joined;
        for (auto line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
            // Each line has the form file '<path>'. Dropping the first six characters and the last
            // one leaves the path, and an embedded quote written as '\'' is turned back into '.
            // For example, file '/tmp/a.segment' gives /tmp/a.segment.
            line = line.mid(6, line.size() - 7).replace(QStringLiteral("'\\''"), QStringLiteral("'"));
            QFile segment(line);
            // The first line that cannot be opened ends the run with code 1, and nothing is
            // written.
            if (!segment.open(QIODevice::ReadOnly)) {
                co_return recorder::MediaSession(1, QStringLiteral("cannot read ") + line);
            }
            joined += segment.readAll();
        }
        QFile output(arguments.last());
        if (!output.open(QIODevice::WriteOnly)) {
            co_return recorder::MediaSession(1, QStringLiteral("cannot write"));
        }
        output.write(joined);
        co_return recorder::MediaSession(0, std::nullopt);
    }
};

// Counts the runs that reach the real processor behind it, and keeps what the last one was given:
// its arguments and the text of the list file its "-i" names, as FFmpeg would read it.
class CountingMediaProcessor : public recorder::MediaProcessor {
public:
    explicit CountingMediaProcessor(std::shared_ptr<recorder::MediaProcessor> inner)
        : m_inner(std::move(inner))
    {
    }
    int runs = 0;
    QStringList givenArguments;
    QString givenList;
    // Every run is counted, and its arguments are kept, before the inner processor sees them.
    QCoro::Task<recorder::MediaSession> executeArguments(QStringList arguments) override
    {
        ++runs;
        givenArguments = arguments;
        const auto input = arguments.indexOf(QStringLiteral("-i"));
        // Without "-i" the path is empty, so the open fails and givenList is left empty.
        QFile list(input >= 0 ? arguments.value(input + 1) : QString());
        // The list is read before the inner run starts, so givenList holds the text the inner
        // processor was given.
        givenList = list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
        // The inner result is returned unchanged, success or failure.
        co_return co_await m_inner->executeArguments(arguments);
    }

private:
    std::shared_ptr<recorder::MediaProcessor> m_inner;
};

} // namespace vandrel::test_support
