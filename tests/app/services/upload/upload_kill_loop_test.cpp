// The program killed again and again at random moments of the upload road: every task still ends
// as a workflow, no FFmpeg outlives a kill, and the next start leaves nothing unreferenced behind.
#include "app/services/storage/aes_cipher.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/permanent_task_repository.h"
#include "app/services/utility/path_utils.h"
#include "tests/app/services/upload/clip_fixture.h"
#include "tests/app/services/upload/upload_road_stack.h"
#include "tests/support/await_task.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using namespace vandrel::test_support;

namespace {

constexpr int kKills = 20;
constexpr const char* kFlavor = "GlobalDev";

// Command lines of live processes that mention the text (a zombie has none).
QStringList processesMentioning(const QString& text)
{
    QStringList found;
    for (const auto& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly)) {
            const auto line = QString::fromUtf8(cmdline.readAll().replace('\0', ' '));
            if (line.contains(text)) {
                found << line;
            }
        }
    }
    return found;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    return files;
}

class UploadKillLoop : public testing::Test {
protected:
    void SetUp() override
    {
        m_configPath = m_cloud.flavorConfigPath(kFlavor);
        auto stack = UploadRoadStack::build(kFlavor, m_configPath);
        stack->signIn(m_cloud.editor().email, m_cloud.editor().password);
    }

    UploadTask task(int number)
    {
        const QString name = QStringLiteral("Task %1").arg(number);
        const QString video = QDir(m_home.path()).filePath(name + ".mp4");
        EXPECT_TRUE(makeClip(video, 2.0));
        const QString image = QDir(m_home.path()).filePath(name + ".jpg");
        QFile thumbnail(image);
        EXPECT_TRUE(thumbnail.open(QIODevice::WriteOnly));
        return UploadTask { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .name = name,
            .languageId = "en-us",
            .workspaceId = "ws-general",
            .workspaceIsPrivate = false,
            .video = video,
            .image = image,
            .isCamera = false,
            .deleteVideo = false,
            .enableAIToolkit = false };
    }

    // A start of the program in this process: the queue as the next start finds it. Keeps a few
    // tasks unfinished, so that the program is still on the road when the kill comes.
    void startAndTopUp()
    {
        constexpr int kUnfinished = 3;
        auto stack = UploadRoadStack::build(kFlavor, m_configPath);
        stack->open();
        const auto& queued = stack->queue->tasks();
        QList<UploadTask> added;
        for (auto unfinished
             = std::count_if(queued.begin(), queued.end(), [](const auto& t) { return !t->isFinish(); });
             unfinished < kUnfinished; ++unfinished) {
            added << task(++m_added);
            m_ids << added.last().id;
        }
        if (!added.isEmpty()) {
            awaitTask(stack->queue->addTasks(added), "addTasks");
        }
    }

    QProcess* startProgram()
    {
        auto* program = new QProcess();
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(qEnvironmentVariable("VANDREL_OUTPUT_DIR") + "/upload_road_child", { kFlavor, m_configPath });
        return program;
    }

    TempHome m_home;
    LocalcloudProcess m_cloud;
    QString m_configPath;
    QStringList m_ids;
    int m_added = 0;
};

TEST_F(UploadKillLoop, EveryTaskSurvivesTwentyKillsAndNothingIsLeftBehind)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("random seed " + std::to_string(seed));
    QRandomGenerator random(seed);

    // A run that finished its queue before the kill came counts as no kill.
    QStringList early;
    for (int kills = 0, runs = 0; kills < kKills; ++runs) {
        ASSERT_LT(runs, 4 * kKills) << "runs that ended by themselves, with their exit codes: "
                                    << early.join(' ').toStdString();
        startAndTopUp();
        std::unique_ptr<QProcess> program(startProgram());
        ASSERT_TRUE(program->waitForStarted(10000));
        // Killed at a randomly chosen change of the executor: from its first step to well into a
        // task's road (steps begun and their progress, each announced by the program).
        const QByteArray awaited = "event " + QByteArray::number(random.bounded(1, 40)) + "\n";
        QByteArray output;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                output += program->readAllStandardOutput();
                return output.contains(awaited) || program->state() == QProcess::NotRunning;
            },
            120000));
        if (program->state() == QProcess::NotRunning) {
            early << QString::number(program->exitCode());
            continue;
        }
        program->kill();
        program->waitForFinished(10000);
        ASSERT_EQ(program->state(), QProcess::NotRunning);
        ++kills;
        EXPECT_TRUE(QTest::qWaitFor([&] { return processesMentioning(m_home.path()).isEmpty(); }, 1000))
            << "kill " << kills << " left " << processesMentioning(m_home.path()).join('\n').toStdString();
    }

    // The last start runs the queue to its end.
    startAndTopUp();
    std::unique_ptr<QProcess> last(startProgram());
    ASSERT_TRUE(last->waitForFinished(120000));
    EXPECT_EQ(last->exitCode(), 0);

    // And the next start finds every task succeeded and nothing in the temporary folder that a task
    // still refers to.
    auto stack = UploadRoadStack::build(kFlavor, m_configPath);
    stack->open();
    QSet<QString> created;
    const auto state = m_cloud.state();
    for (const auto& workflow : state["workflows"]) {
        created.insert(QString::fromStdString(workflow["id"].get<std::string>()));
    }
    QStringList stored;
    QSet<QString> referenced;
    for (const auto& queued : stack->queue->tasks()) {
        stored << queued->id;
        EXPECT_TRUE(queued->succeed) << queued->name.toStdString();
        EXPECT_TRUE(queued->workflowId && created.contains(*queued->workflowId)) << queued->name.toStdString();
        if (queued->videoTranscoded && !queued->succeed) {
            referenced.insert(*queued->videoTranscoded);
        }
    }
    EXPECT_EQ(stored, m_ids);
    QStringList unreferenced;
    for (const auto& file : filesBelow(PathUtils::getTempDirectory())) {
        if (!referenced.contains(file)) {
            unreferenced << file;
        }
    }
    EXPECT_TRUE(unreferenced.isEmpty()) << unreferenced.join('\n').toStdString();
    EXPECT_TRUE(processesMentioning(m_home.path()).isEmpty());
}

// The store killed while it writes a long queue: whatever the kill interrupts, the next start finds
// the queue whole and nothing but the store's file in its folder (a kill between writing the
// temporary copy and renaming it over the file leaves the copy behind).
TEST(UploadKillLoopStoreWrite, KillsDuringTheStoreWriteLeaveNothingAfterTheNextStart)
{
    constexpr int kTasks = 3000;
    constexpr int kStoreKills = 20;
    TempHome home;
    const QDir folder(QDir(home.path()).filePath("store"));
    const QString storeFile = folder.filePath("local_storage.json");
    const QString video = QDir(home.path()).filePath("video.mp4");
    const QString image = QDir(home.path()).filePath("thumbnail.jpg");
    for (const auto& path : { video, image }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto openQueue = [&] {
        return std::make_unique<PermanentTaskRepository>(std::make_shared<SecureLocalStorage>(
            AesCipher("0123456789abcdef0123456789ABCDEF", QByteArray(16, '\x07')), storeFile));
    };
    {
        auto queue = openQueue();
        ASSERT_TRUE(awaitTask(queue->initialize(), "initialize"));
        QList<UploadTask> tasks;
        for (int i = 0; i < kTasks; ++i) {
            tasks << UploadTask { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                .name = QStringLiteral("Task %1").arg(i),
                .languageId = "en-us",
                .workspaceId = "ws-general",
                .video = video,
                .image = image };
        }
        awaitTask(queue->addTasks(tasks), "addTasks");
    }

    const quint32 seed = QRandomGenerator::global()->generate();
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("random seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    int landedInAWrite = 0;
    for (int kill = 1; kill <= kStoreKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(qEnvironmentVariable("VANDREL_OUTPUT_DIR") + "/queue_churn_child", { storeFile });
        ASSERT_TRUE(child.waitForStarted(10000));
        // Killed as soon as a randomly chosen change has been handed to the store.
        const QByteArray awaited = "writing " + QByteArray::number(random.bounded(1, 6)) + "\n";
        QByteArray output;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                output += child.readAllStandardOutput();
                return output.contains(awaited) || child.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_TRUE(output.contains(awaited)) << "the child ended with " << child.exitCode();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        if (folder.entryList(QDir::Files | QDir::Hidden | QDir::System).size() > 1) {
            ++landedInAWrite;
        }

        // The next start reads the whole queue, and only the store's own file is left beside it.
        auto queue = openQueue();
        ASSERT_TRUE(awaitTask(queue->initialize(), "initialize"));
        EXPECT_EQ(queue->tasks().size(), kTasks);
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList { "local_storage.json" });
    }
    // The copy has a name only for the moment between writing it and renaming it (before that it
    // is an unnamed file where the system offers those), so few kills leave one; the planted
    // copies of the store's own test cover the removal every time.
    RecordProperty("kills that left a copy", landedInAWrite);
    std::printf("%d of %d kills left a temporary copy beside the store\n", landedInAWrite, kStoreKills);
}

// The create page making a picked video's thumbnails, killed whenever the extractor's FFmpeg runs:
// no FFmpeg outlives the kill, and the next start leaves none of the killed run's files behind.
TEST_F(UploadKillLoop, TheCreatePagesThumbnailsLeaveNoFFmpegAndNoFileAfterAKill)
{
    constexpr int kThumbnailKills = 6;
    const QString video = QDir(m_home.path()).filePath(QStringLiteral("picked clip.mp4"));
    ASSERT_TRUE(makeClip(video, 6.0, QStringLiteral("640x360")));
    const QString extractorInput = QStringLiteral("file:") + video;
    const QString temp = PathUtils::getTempDirectory();
    QStringList leftByTheLastKill;
    for (int kill = 1; kill <= kThumbnailKills; ++kill) {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(
            qEnvironmentVariable("VANDREL_OUTPUT_DIR") + "/thumbnail_child", { video, kFlavor, m_configPath });
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return program.canReadLine() || program.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(program.readLine().trimmed(), "started");
        // The start has cleaned up after the killed run.
        for (const auto& file : leftByTheLastKill) {
            EXPECT_FALSE(QFile::exists(file)) << "kill " << kill - 1 << " left " << file.toStdString();
        }
        // Kill while the extractor's FFmpeg decodes a frame, after none, one or two entities' worth.
        for (int made = 0; made < kill % 3;) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return program.canReadLine(); }, 60000));
            made += program.readLine().trimmed() == "thumbnails made" ? 1 : 0;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !processesMentioning(extractorInput).isEmpty(); }, 60000));
        program.kill();
        ASSERT_TRUE(program.waitForFinished(10000));
        // A child tied to the program dies with it; one that is not lives on to finish its frame.
        EXPECT_TRUE(QTest::qWaitFor([&] { return processesMentioning(video).isEmpty(); }, 1000))
            << "kill " << kill << " left " << processesMentioning(video).join('\n').toStdString();
        leftByTheLastKill = filesBelow(temp);
    }

    // The next start of the program (the queue's start-up) leaves nothing in the temporary folder.
    auto stack = UploadRoadStack::build(kFlavor, m_configPath);
    stack->open();
    EXPECT_TRUE(filesBelow(temp).isEmpty()) << filesBelow(temp).join('\n').toStdString();
}

} // namespace
