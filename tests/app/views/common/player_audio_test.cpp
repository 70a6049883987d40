// Play, through to the end, a clip with sound on each of the program's three real players: the
// create page's preview, the timeline editor's player and the trim editor's player. The suite runs
// twice: once where the machine has no audio device at all (the sound server's address leads
// nowhere) and once against a PulseAudio null sink that the run starts for itself. Either way the
// picture moves, the position runs and the clip ends, with no error; sound goes to the device
// exactly when there is one.

#include "app/timeline_editor/qt_editor_player.h"
#include "app/trim_editor/media_video_player.h"
#include "app/views/common/video_view.h"
#include "tests/support/await_task.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/wait_bound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVideoSink>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>

namespace {

using namespace std::chrono_literals;
using vandrel::test_support::awaitTask;
using vandrel::test_support::kHangMs;

// Bounds that only a hang reaches.

constexpr auto kNullSink = "vandrel_null_sink";

// Sets this process's sound before Qt Multimedia first looks for a device, which it does once.
class SoundServer {
public:
    static SoundServer& instance()
    {
        static SoundServer server;
        return server;
    }

    bool hasDevice() const { return m_hasDevice; }
    QString failure() const { return m_failure; }

private:
    SoundServer()
    {
        const QString socket = QDir(m_dir.path()).filePath(QStringLiteral("native"));
        if (qgetenv("VANDREL_TEST_AUDIO") != "null-sink") {
            // An explicit address also keeps the client library from starting a server of its own.
            qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
            return;
        }
        m_hasDevice = true;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME" }) {
            environment.insert(QString::fromLatin1(name), m_dir.path());
        }
        m_pulse.setProcessEnvironment(environment);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The server goes with this test, however the test ends.
        m_pulse.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_pulse.start(QStringLiteral("pulseaudio"),
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--use-pid-file=false"), QStringLiteral("--disable-shm=true"),
                QStringLiteral("--log-level=error"),
                QStringLiteral("--load=module-null-sink sink_name=%1").arg(QLatin1String(kNullSink)),
                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket) });
        if (!QTest::qWaitFor(
                [&] { return QFileInfo::exists(socket) || m_pulse.state() == QProcess::NotRunning; }, kHangMs)
            || !QFileInfo::exists(socket)) {
            m_failure = QStringLiteral("pulseaudio did not start: ") + m_pulse.errorString();
            return;
        }
        qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
    }

    ~SoundServer()
    {
        if (m_pulse.state() != QProcess::NotRunning) {
            m_pulse.kill();
            m_pulse.waitForFinished();
        }
    }

    QTemporaryDir m_dir;
    QProcess m_pulse;
    bool m_hasDevice = false;
    QString m_failure;
};

struct PlayerCase {
    const char* name;
    // Makes the player for the file, ready to play.
    std::function<std::unique_ptr<QObject>(const QString& file)> open;
    // Presses Play the way its page does.
    std::function<void(QObject*)> play;
};

const PlayerCase kPlayers[] = {
    { "create page preview",
        [](const QString& file) -> std::unique_ptr<QObject> {
            auto view = std::make_unique<vandrel::screens::VideoView>(file);
            view->resize(480, 270);
            view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }, kHangMs));
            return view;
        },
        [](QObject* view) {
            auto* button = view->findChild<QToolButton*>(QStringLiteral("video_view__play_button"));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        } },
    { "timeline editor player",
        [](const QString& file) -> std::unique_ptr<QObject> {
            auto player = std::make_unique<vandrel::timeline_editor::QtEditorPlayer>(file);
            EXPECT_TRUE(awaitTask(player->initialize(), "timeline editor player initialize", 120s));
            return player;
        },
        [](QObject* player) { static_cast<vandrel::timeline_editor::QtEditorPlayer*>(player)->play(); } },
    { "trim editor player",
        [](const QString& file) -> std::unique_ptr<QObject> {
            auto player = std::make_unique<vandrel::trim_editor::MediaVideoPlayer>(file);
            EXPECT_TRUE(awaitTask(player->initialize(), "trim editor player initialize", 120s));
            return player;
        },
        [](QObject* player) { static_cast<vandrel::trim_editor::MediaVideoPlayer*>(player)->play(); } },
};

class PlayerAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(SoundServer::instance().failure().isEmpty()) << SoundServer::instance().failure().toStdString();
        ASSERT_TRUE(s_dir.isValid());
        s_clip = QDir(s_dir.path()).filePath(QStringLiteral("clip with sound.mp4"));
        vandrel::test_support::makeClip(s_clip, 2.0);
        if (SoundServer::instance().hasDevice()) {
            ASSERT_TRUE(QTest::qWaitFor([] { return !QMediaDevices::defaultAudioOutput().isNull(); }, kHangMs));
        }
    }

    static inline QTemporaryDir s_dir;
    static inline QString s_clip;
};

TEST_F(PlayerAudioTest, EachPlayerPlaysAClipWithSoundToItsEnd)
{
    const bool hasDevice = SoundServer::instance().hasDevice();
    ASSERT_EQ(QMediaDevices::defaultAudioOutput().isNull(), !hasDevice);
    for (const auto& c : kPlayers) {
        SCOPED_TRACE(c.name);
        auto owner = c.open(s_clip);
        ASSERT_FALSE(HasFailure());
        auto* media = owner->findChild<QMediaPlayer*>();
        ASSERT_NE(media, nullptr);
        if (hasDevice) {
            ASSERT_NE(media->audioOutput(), nullptr);
            EXPECT_TRUE(media->audioOutput()->device().id().contains(kNullSink))
                << media->audioOutput()->device().id().toStdString();
        } else {
            EXPECT_EQ(media->audioOutput(), nullptr);
        }
        QSignalSpy frames(media->videoSink(), &QVideoSink::videoFrameChanged);

        c.play(owner.get());

        EXPECT_TRUE(QTest::qWaitFor([&] { return media->mediaStatus() == QMediaPlayer::EndOfMedia; }, kHangMs))
            << "status " << media->mediaStatus() << " at " << media->position() << " ms";
        EXPECT_GE(media->position(), 1500);
        // The picture moved while it played, not only the first frame.
        EXPECT_GE(frames.count(), 10);
        EXPECT_EQ(media->error(), QMediaPlayer::NoError) << media->errorString().toStdString();
    }
}

} // namespace
