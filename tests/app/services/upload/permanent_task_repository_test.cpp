/*
 * Tests PermanentTaskRepository against a real encrypted SecureLocalStorage file in a temporary
 * home, and against fake stores that fail on purpose. The tests cover a queue that outlives a
 * restart, a stored file from an earlier build that must load and keep its form, and the start-up
 * step that drops tasks whose files are gone and removes unused temporary files. They also cover
 * file deletion after success, resume, removal and dispose, unknown ids, damaged or failing
 * stores, and listener order. Some file deletions run later on the event loop, so tests call
 * settle() before they check the disk. storedIds() reads the saved list instead of memory, to show
 * when a change has actually been written.
 */
#include "app/services/storage/aes_cipher.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/permanent_task_repository.h"
#include "app/services/utility/path_utils.h"
#include "app/services/utility/temp_file_holds.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using vandrel::test_support::FakeLocalStorage;

namespace {

// The key under which the repository saves its list of task JSON strings.
const QString kKey = PermanentTaskRepository::kStorageKey;

// Creates the parent folders and writes one byte, so the file exists and is not empty. A failed
// ASSERT here only returns from touch, and the test then goes on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// Lets the deletions that the queue starts without waiting run: they are queued on the event loop,
// so once a call queued after them has run, they have run too.
void settle()
{
    // A zero-delay single shot is queued behind deletions that were queued earlier. qWaitFor runs
    // the event loop until it fires, or for at most 5000 ms.
    bool reached = false;
    QTimer::singleShot(0, [&] { reached = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached; }, 5000));
}

// A store whose every call fails by throwing.
class ThrowingLocalStorage : public FakeLocalStorage {
public:
    // The co_return is never reached. It only makes the function a coroutine, so the exception
    // comes out when the caller awaits the task.
    QCoro::Task<bool> setStringList(QString, QStringList) override
    {
        throw std::runtime_error("disk gone");
        co_return false;
    }
    QCoro::Task<std::optional<QStringList>> getStringList(QString) override
    {
        throw std::runtime_error("disk gone");
        co_return std::nullopt;
    }
};

// Each test gets its own home folder, and the store file lives inside it.
class PermanentTaskRepositoryTest : public ::testing::Test {
protected:
    // Another store over the same file, holding nothing in memory of what the first one wrote.
    std::shared_ptr<SecureLocalStorage> storeOfTheSameFile() const
    {
        // Every instance uses the same key and IV, so a second instance can decrypt a file the
        // first one wrote.
        return std::make_shared<SecureLocalStorage>(
            AesCipher(QByteArray(32, 'k'), QByteArray(16, 'v')), QDir(m_home.path()).filePath("store.json"));
    }
    std::shared_ptr<SecureLocalStorage> store()
    {
        // Created once and then shared, so the repository and the test's own reads go through one
        // instance.
        if (!m_store) {
            m_store = storeOfTheSameFile();
        }
        return m_store;
    }

    std::unique_ptr<PermanentTaskRepository> openRepository()
    {
        // initialize() is expected to return true. The EXPECT lets a test continue after a
        // failure.
        auto repository = std::make_unique<PermanentTaskRepository>(store());
        EXPECT_TRUE(awaitTask(repository->initialize(), "initialize"));
        return repository;
    }

    // Videos live outside the temporary folder, while thumbnails and copies live inside it. The
    // start-up cleanup and folder removal only touch the temporary folder.
    QString videoPath(const QString& id) const { return QDir(m_home.path()).filePath("videos/" + id + ".mp4"); }
    QString tempPath(const QString& name) const { return QDir(PathUtils::getTempDirectory()).filePath(name); }

    // A task whose video and thumbnail exist.
    UploadTask task(const QString& id, bool deleteVideo = false)
    {
        // isCamera follows deleteVideo. In these tests a video marked this way is deleted on
        // success, removal or dispose, and a picked video stays.
        UploadTask task { .id = id,
            .name = "Task " + id,
            .languageId = "en-us",
            .workspaceId = "ws",
            .workspaceIsPrivate = false,
            .video = videoPath(id),
            .image = tempPath(id + ".jpg"),
            .isCamera = deleteVideo,
            .deleteVideo = deleteVideo,
            .enableAIToolkit = false };
        touch(task.video);
        touch(task.image);
        return task;
    }

    QStringList idsOf(const TaskRepository& repository) const
    {
        QStringList ids;
        for (const auto& task : repository.tasks()) {
            ids << task->id;
        }
        return ids;
    }

    QStringList storedIds()
    {
        QStringList ids;
        // A missing key reads as an empty list.
        for (const auto& element : awaitTask(store()->getStringList(kKey), "getStringList").value_or(QStringList())) {
            ids << QString::fromStdString(Json::parse(element.toStdString())["id"].get<std::string>());
        }
        return ids;
    }

    vandrel::test_support::TempHome m_home;
    std::shared_ptr<SecureLocalStorage> m_store;
};

// The first repository is destroyed at the end of the block, so the second one loads only what was
// saved. An upload saved without a gs address must stay absent, and the failed task b is skipped
// when looking for the first unfinished task.
TEST_F(PermanentTaskRepositoryTest, QueueSurvivesARestartWithEveryField)
{
    {
        auto repository = openRepository();
        auto first = task("a");
        first.enableAIToolkit = true;
        awaitTask(repository->addTasks({ first, task("b") }), "addTasks");
        awaitTask(repository->updateVideoDuration("a", 4.25), "updateVideoDuration");
        awaitTask(repository->updateVideoTranscoded("a", tempPath("a-t.mp4")), "updateVideoTranscoded");
        awaitTask(repository->updateVideoUploaded("a", "https://storage/a", std::nullopt), "updateVideoUploaded");
        awaitTask(repository->updateToFailed("b", 332, "TranscodeVideo Error"), "updateToFailed");
    }
    auto reloaded = openRepository();
    ASSERT_EQ(idsOf(*reloaded), QStringList({ "a", "b" }));
    const auto& a = *reloaded->tasks().at(0);
    EXPECT_TRUE(a.enableAIToolkit);
    EXPECT_EQ(a.videoDuration, 4.25);
    EXPECT_EQ(a.videoTranscoded, tempPath("a-t.mp4"));
    EXPECT_EQ(a.videoUpload, QString("https://storage/a"));
    EXPECT_FALSE(a.videoUploadGs.has_value());
    const auto& b = *reloaded->tasks().at(1);
    EXPECT_TRUE(b.failed);
    EXPECT_EQ(b.errorCode, 332);
    EXPECT_EQ(b.errorMessage, QString("TranscodeVideo Error"));
    EXPECT_EQ(reloaded->getFirstUnfinishTask()->id, "a");
}

// A store file as earlier builds wrote it (indented; four tasks at different stages, with paths
// relative to the working folder so the test can provide the files), beside other keys.
TEST_F(PermanentTaskRepositoryTest, StoreOfAnEarlierBuildLoadsUnchangedAndKeepsItsForm)
{
    // The fixture comes from the source tree, named by an environment variable.
    const auto fixture
        = qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/tests/app/services/upload/fixtures/stored_queue.json";
    const auto storePath = QDir(m_home.path()).filePath("store.json");
    ASSERT_TRUE(QFile::copy(fixture, storePath));
    // The copy is made writable by its owner so the store can rewrite it.
    QFile::setPermissions(storePath, QFile::ReadOwner | QFile::WriteOwner);
    const auto readStore = [&] {
        QFile file(storePath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Json::parse(file.readAll().toStdString());
    };
    const auto before = readStore();
    const QString work = QDir(m_home.path()).filePath("work");
    // The fixture's paths are relative, so the files are made under "work" and the working folder
    // is switched only while the queue loads and checks that they exist.
    for (const auto* name : { "videos/fresh clip.mp4", "temp/fresh.jpg", "videos/half.mp4", "temp/half.jpg",
             "videos/done.mp4", "temp/done.jpg", "videos/stopped.mp4", "temp/stopped.jpg" }) {
        touch(QDir(work).filePath(name));
    }
    const auto previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    auto repository = openRepository();
    // The working folder is restored at once, so later paths resolve as usual.
    QDir::setCurrent(previous);

    ASSERT_EQ(repository->tasks().size(), 4);
    const auto& fresh = *repository->tasks().at(0);
    EXPECT_EQ(fresh.id, "0b7e8c52-4f0a-4c1e-9a57-2d6b1f3e8a01");
    EXPECT_EQ(fresh.name, QString::fromUtf8("Fresh \"quoted\" – Grüße 你好"));
    EXPECT_EQ(fresh.languageId, "de-de");
    EXPECT_TRUE(fresh.workspaceIsPrivate);
    EXPECT_EQ(fresh.video, "videos/fresh clip.mp4");
    EXPECT_EQ(fresh.image, "temp/fresh.jpg");
    EXPECT_TRUE(fresh.isCamera && fresh.deleteVideo && fresh.enableAIToolkit);
    EXPECT_FALSE(fresh.isFinish());
    const auto& half = *repository->tasks().at(1);
    EXPECT_EQ(half.videoDuration, 12.48);
    EXPECT_EQ(half.videoTranscoded, "temp/half-transcoded.mp4");
    EXPECT_EQ(half.videoUpload, "https://storage.example/v0/b/bucket/o/videos%2Fhalf.mp4?alt=media&token=t1");
    EXPECT_EQ(half.videoUploadGs, "gs://bucket/videos/half.mp4");
    EXPECT_FALSE(half.isFinish());
    const auto& done = *repository->tasks().at(2);
    EXPECT_TRUE(done.succeed);
    EXPECT_EQ(done.workflowId, "wf-9c41");
    EXPECT_EQ(done.videoUpload, "https://oss.example/videos/done.mp4");
    EXPECT_FALSE(done.videoUploadGs.has_value());
    const auto& stopped = *repository->tasks().at(3);
    EXPECT_TRUE(stopped.failed);
    EXPECT_EQ(stopped.errorCode, 330);
    EXPECT_EQ(stopped.errorMessage, "User Cancel");
    // Keys that are not the queue's, stored in the same file, must still read back.
    EXPECT_EQ(awaitTask(store()->getBool("AuthHandler_IsSignedIn"), "getBool"), true);
    EXPECT_EQ(awaitTask(store()->getString("AuthHandler_Id"), "getString"), QString("user-7f3a"));

    // A change rewrites only its own element: an earlier build reads the result as its own.
    awaitTask(repository->updateVideoDuration("0b7e8c52-4f0a-4c1e-9a57-2d6b1f3e8a01", 7.5), "updateVideoDuration");
    const auto after = readStore();
    const std::string listKey = "SecureLocalStorage_TaskRepository_UploadTask";
    // Every other key must come through byte for byte, and only the changed element of the list
    // may differ. The three untouched elements keep their exact encrypted text.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [key, value] : before.items()) {
        if (key != listKey) {
            EXPECT_EQ(after.at(key), value) << key;
        }
    }
    ASSERT_EQ(after.at(listKey).size(), 4u);
    EXPECT_NE(after.at(listKey)[0], before.at(listKey)[0]);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(after.at(listKey)[i], before.at(listKey)[i]) << i;
    }
    // value_or("{}") turns a failed decryption into an empty object, which fails the comparison
    // instead of throwing.
    const auto element = Json::parse(AesCipher(QByteArray(32, 'k'), QByteArray(16, 'v'))
                                         .decrypt(QString::fromStdString(after.at(listKey)[0].get<std::string>()))
                                         .value_or("{}")
                                         .toStdString());
    EXPECT_EQ(element, fresh.toJson());
    EXPECT_EQ(element.at("videoDuration"), 7.5);
}

// Start-up keeps the task whose files exist and the succeeded task whose video was kept. It drops
// the tasks missing a video or a thumbnail, and the succeeded task whose marked video was deleted
// at success. The dropped tasks' remaining files stay on disk.
TEST_F(PermanentTaskRepositoryTest, StartDropsTasksWhoseFilesAreGoneWithoutDeletingAnything)
{
    {
        auto repository = openRepository();
        awaitTask(repository->addTasks({ task("kept"), task("noVideo"), task("noImage"), task("succeededKeptVideo"),
                      task("succeededDeletedVideo", true) }),
            "addTasks");
        awaitTask(repository->updateToSucceed("succeededKeptVideo", "wf-1"), "updateToSucceed");
        awaitTask(repository->updateToSucceed("succeededDeletedVideo", "wf-2"), "updateToSucceed");
        // Lets the deletions started at success finish before the repository closes.
        settle();
    }
    QFile::remove(videoPath("noVideo"));
    QFile::remove(tempPath("noImage.jpg"));

    auto reloaded = openRepository();
    EXPECT_EQ(idsOf(*reloaded), QStringList({ "kept", "succeededKeptVideo" }));
    settle();
    EXPECT_TRUE(QFile::exists(tempPath("noVideo.jpg")));
    EXPECT_TRUE(QFile::exists(videoPath("noImage")));
    // The pruned list reaches the store only with the next change.
    EXPECT_EQ(storedIds().size(), 5);
    awaitTask(reloaded->updateVideoDuration("kept", 1.0), "updateVideoDuration");
    EXPECT_EQ(storedIds(), QStringList({ "kept", "succeededKeptVideo" }));
}

// A killed program leaves transcodes nobody will delete: the next start removes what no stored task
// refers to, and leaves what an owner holds.
TEST_F(PermanentTaskRepositoryTest, StartRemovesTemporaryFilesThatNoStoredTaskRefersTo)
{
    {
        // Running's copy is referenced, so it stays. Done's copy is recreated below as if the
        // program had died before deleting it, and because done has succeeded the copy no longer
        // counts.
        auto repository = openRepository();
        awaitTask(repository->addTasks({ task("running"), task("done"), task("videoGone") }), "addTasks");
        awaitTask(repository->updateVideoTranscoded("running", tempPath("running-t.mp4")), "updateVideoTranscoded");
        awaitTask(repository->updateVideoTranscoded("done", tempPath("done-t.mp4")), "updateVideoTranscoded");
        awaitTask(repository->updateToSucceed("done", "wf-1"), "updateToSucceed");
        settle();
    }
    QFile::remove(videoPath("videoGone"));
    const struct {
        QString path;
        bool kept;
    } files[] = {
        { tempPath("running-t.mp4"), true },
        { tempPath("running.jpg"), true },
        // The pruned task is still stored until the next save.
        { tempPath("videoGone.jpg"), true },
        { tempPath("held/editing.mp4"), true },
        // Deleted at success unless the program died first.
        { tempPath("done-t.mp4"), false },
        { tempPath("cancelled-transcode.mp4"), false },
        { tempPath("orphan_01.jpg"), false },
        { tempPath("leftover/part.mp4"), false },
    };
    for (const auto& file : files) {
        touch(file.path);
    }
    // An empty file is also removed when no task refers to it.
    QFile::resize(tempPath("cancelled-transcode.mp4"), 0);
    // A hold on a folder protects every file under it.
    const auto hold = TempFileHolds::hold(tempPath("held"));

    // videoGone is dropped, but its thumbnail survives because the list still saved on disk refers
    // to it.
    auto reloaded = openRepository();
    EXPECT_EQ(idsOf(*reloaded), QStringList({ "running", "done" }));
    for (const auto& file : files) {
        EXPECT_EQ(QFile::exists(file.path), file.kept) << file.path.toStdString();
    }
    // An unreferenced subfolder is removed as a whole, not just emptied.
    EXPECT_FALSE(QFileInfo::exists(tempPath("leftover")));
}

TEST_F(PermanentTaskRepositoryTest, DamagedElementIsSkippedAndTheRestKept)
{
    // The list holds text that is not JSON, an object without an id and a JSON array. Only the
    // valid first and last elements load.
    const auto good = [&](const QString& id) { return QString::fromStdString(task(id).toJson().dump()); };
    auto missingId = task("x").toJson();
    missingId.erase("id");
    awaitTask(store()->setStringList(kKey,
                  { good("first"), "{not json", QString::fromStdString(missingId.dump()), "[1,2]", good("last") }),
        "setStringList");
    auto repository = openRepository();
    EXPECT_TRUE(repository->isInitialized());
    EXPECT_EQ(idsOf(*repository), QStringList({ "first", "last" }));
}

TEST_F(PermanentTaskRepositoryTest, UnreadableStoreStartsEmptyAndInitialised)
{
    // A store that throws on read still leads to an initialised, empty queue instead of a failed
    // start.
    PermanentTaskRepository repository(std::make_shared<ThrowingLocalStorage>());
    EXPECT_TRUE(awaitTask(repository.initialize(), "initialize"));
    EXPECT_TRUE(repository.isInitialized());
    EXPECT_TRUE(repository.tasks().isEmpty());
}

// Succeeded and failed tasks are skipped. Resume clears the failed flag but keeps the old error
// code, so c returns with 330.
TEST_F(PermanentTaskRepositoryTest, FirstUnfinishedTaskInQueueOrder)
{
    auto repository = openRepository();
    EXPECT_EQ(repository->getFirstUnfinishTask(), nullptr);
    awaitTask(repository->addTasks({ task("a"), task("b"), task("c") }), "addTasks");
    awaitTask(repository->updateToSucceed("a", "wf"), "updateToSucceed");
    EXPECT_EQ(repository->getFirstUnfinishTask()->id, "b");
    awaitTask(repository->updateToFailed("b", 331, "ProbeDuration Error"), "updateToFailed");
    awaitTask(repository->updateToFailed("c", 330, "User Cancel"), "updateToFailed");
    EXPECT_EQ(repository->getFirstUnfinishTask(), nullptr);
    awaitTask(repository->updateToResume("c"), "updateToResume");
    EXPECT_EQ(repository->getFirstUnfinishTask()->id, "c");
    EXPECT_EQ(repository->getFirstUnfinishTask()->errorCode, 330);
}

// An unknown id changes nothing: no listener call, no change in memory and no rewrite of the
// stored list.
TEST_F(PermanentTaskRepositoryTest, UnknownIdChangesSavesAndNotifiesNothing)
{
    auto repository = openRepository();
    awaitTask(repository->addTasks({ task("a") }), "addTasks");
    const auto before = repository->tasks().at(0)->toJson();
    const auto storedBefore = awaitTask(store()->getStringList(kKey), "getStringList");
    int notified = 0;
    repository->addListener([&] { ++notified; });

    const std::vector<std::pair<const char*, std::function<QCoro::Task<void>()>>> operations = {
        { "duration", [&] { return repository->updateVideoDuration("zz", 1); } },
        { "transcoded", [&] { return repository->updateVideoTranscoded("zz", "p"); } },
        { "uploaded", [&] { return repository->updateVideoUploaded("zz", "u", "gs://u"); } },
        { "succeed", [&] { return repository->updateToSucceed("zz", "wf"); } },
        { "failed", [&] { return repository->updateToFailed("zz", 331, "m"); } },
        { "resume", [&] { return repository->updateToResume("zz"); } },
        { "remove", [&] { return repository->removeTask("zz"); } },
    };
    // The ASSERT stops the whole test at the first operation that changes the size.
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        awaitTask(operation(), "operation");
        EXPECT_EQ(notified, 0);
        ASSERT_EQ(repository->tasks().size(), 1);
        EXPECT_EQ(repository->tasks().at(0)->toJson(), before);
        EXPECT_EQ(awaitTask(store()->getStringList(kKey), "getStringList"), storedBefore);
    }
    // With tasks still queued, removing an unknown id leaves the temporary folder in place, unlike
    // the empty-queue case in the removal test.
    EXPECT_TRUE(QDir(PathUtils::getTempDirectory()).exists());
}

// Success always deletes the transcoded copy, and deletes the original only when deleteVideo is
// set. The thumbnail stays, and the task still records its copy's path. Each case appends a task,
// so last() is the one just added.
TEST_F(PermanentTaskRepositoryTest, SuccessDeletesTheCopiesButKeepsTheThumbnail)
{
    const struct {
        const char* name;
        bool deleteVideo;
    } cases[] = { { "recorded video", true }, { "picked video", false } };
    auto repository = openRepository();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = task(c.name, c.deleteVideo);
        awaitTask(repository->addTasks({ t }), "addTasks");
        const auto transcoded = tempPath(QString(c.name) + "-t.mp4");
        touch(transcoded);
        awaitTask(repository->updateVideoTranscoded(t.id, transcoded), "updateVideoTranscoded");
        awaitTask(repository->updateToSucceed(t.id, "wf-" + t.id), "updateToSucceed");
        settle();
        EXPECT_EQ(QFile::exists(t.video), !c.deleteVideo);
        EXPECT_FALSE(QFile::exists(transcoded));
        EXPECT_TRUE(QFile::exists(t.image));
        const auto& stored = *repository->tasks().last();
        EXPECT_TRUE(stored.succeed);
        EXPECT_EQ(stored.workflowId, "wf-" + t.id);
        EXPECT_EQ(stored.videoTranscoded, transcoded);
    }
}

// Resuming copyGone clears its missing copy so it will be transcoded again. copyThere keeps its
// copy. thumbGone has lost its thumbnail and is dropped from the queue and from storage.
TEST_F(PermanentTaskRepositoryTest, ResumeClearsAMissingCopyOrDropsATaskWithoutFiles)
{
    auto repository = openRepository();
    awaitTask(repository->addTasks({ task("copyGone"), task("copyThere"), task("thumbGone", true) }), "addTasks");
    for (const auto& id : { "copyGone", "copyThere" }) {
        const auto copy = tempPath(QString(id) + "-t.mp4");
        touch(copy);
        awaitTask(repository->updateVideoTranscoded(id, copy), "updateVideoTranscoded");
    }
    for (const auto& id : { "copyGone", "copyThere", "thumbGone" }) {
        awaitTask(repository->updateToFailed(id, 333, "UploadVideo Error"), "updateToFailed");
    }
    QFile::remove(tempPath("copyGone-t.mp4"));
    QFile::remove(tempPath("thumbGone.jpg"));

    for (const auto& id : { "copyGone", "copyThere", "thumbGone" }) {
        awaitTask(repository->updateToResume(id), "updateToResume");
    }
    settle();
    ASSERT_EQ(idsOf(*repository), QStringList({ "copyGone", "copyThere" }));
    const auto& gone = *repository->tasks().at(0);
    EXPECT_FALSE(gone.videoTranscoded.has_value());
    EXPECT_FALSE(gone.failed);
    EXPECT_EQ(gone.errorCode, 333);
    EXPECT_EQ(repository->tasks().at(1)->videoTranscoded, tempPath("copyThere-t.mp4"));
    // The dropped task's video stays although it was marked for deletion.
    EXPECT_TRUE(QFile::exists(videoPath("thumbGone")));
    EXPECT_EQ(storedIds(), QStringList({ "copyGone", "copyThere" }));

    // What a restart finds: the store read back from its file by another queue.
    PermanentTaskRepository reopened(storeOfTheSameFile());
    ASSERT_TRUE(awaitTask(reopened.initialize(), "initialize"));
    ASSERT_EQ(idsOf(reopened), QStringList({ "copyGone", "copyThere" }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(reopened.tasks().at(i)->toJson(), repository->tasks().at(i)->toJson()) << i;
    }
    ASSERT_NE(reopened.getFirstUnfinishTask(), nullptr);
    EXPECT_EQ(reopened.getFirstUnfinishTask()->id, "copyGone");
}

// Removing a task deletes its thumbnail, its copy and its marked video. Other files in the
// temporary folder stay until the last task is removed, and then the whole folder goes.
TEST_F(PermanentTaskRepositoryTest, RemovingTheLastTaskRemovesTheTemporaryFolder)
{
    auto repository = openRepository();
    awaitTask(repository->addTasks({ task("a", true), task("b") }), "addTasks");
    const auto copy = tempPath("a-t.mp4");
    touch(copy);
    awaitTask(repository->updateVideoTranscoded("a", copy), "updateVideoTranscoded");
    const auto editorFile = tempPath("editor/working.mp4");
    touch(editorFile);

    awaitTask(repository->removeTask("a"), "removeTask");
    settle();
    EXPECT_FALSE(QFile::exists(videoPath("a")));
    EXPECT_FALSE(QFile::exists(tempPath("a.jpg")));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(editorFile)) << "the folder stays while a task remains";

    awaitTask(repository->removeTask("b"), "removeTask");
    settle();
    EXPECT_TRUE(QFile::exists(videoPath("b"))) << "a picked video is the user's";
    const auto temp = QDir(PathUtils::getAppDirectory()).filePath("temp");
    EXPECT_FALSE(QDir(temp).exists());
    EXPECT_TRUE(storedIds().isEmpty());

    // On an empty queue, even an unknown id clears what was left in the folder.
    touch(tempPath("stray.jpg"));
    // The queue is already empty, so the folder is cleared even though no task matches.
    awaitTask(repository->removeTask("unknown"), "removeTask");
    EXPECT_FALSE(QDir(temp).exists());
}

// Clearing the queue keeps files under a hold, including a held file inside a folder whose other
// files are removed. After both holds end, a removal on the empty queue deletes the whole folder.
TEST_F(PermanentTaskRepositoryTest, ClearingSkipsFilesThatOwnersHold)
{
    auto repository = openRepository();
    awaitTask(repository->addTasks({ task("a") }), "addTasks");
    const auto edited = tempPath("edited/clip.mp4");
    const auto thumbnail = tempPath("entity-thumb.jpg");
    touch(edited);
    touch(thumbnail);
    touch(tempPath("edited/intermediate.mp4"));
    auto editHold = TempFileHolds::hold(edited);
    auto thumbHold = TempFileHolds::hold(thumbnail);

    awaitTask(repository->removeAllTask(), "removeAllTask");
    settle();
    EXPECT_TRUE(QFile::exists(edited));
    EXPECT_TRUE(QFile::exists(thumbnail));
    EXPECT_FALSE(QFile::exists(tempPath("edited/intermediate.mp4")));
    EXPECT_FALSE(QFile::exists(tempPath("a.jpg")));

    editHold.release();
    // Assigning an empty hold ends a hold the same way release() does.
    thumbHold = TempFileHold();
    awaitTask(repository->removeTask("none"), "removeTask");
    EXPECT_FALSE(QDir(QDir(PathUtils::getAppDirectory()).filePath("temp")).exists());
}

// Dispose uninitialises the queue, empties it and deletes the marked video, the copy and the
// temporary folder. It also removes the stored key, so the later initialize() loads nothing.
TEST_F(PermanentTaskRepositoryTest, RemoveAllAndDisposeLeaveNothingBehind)
{
    auto repository = openRepository();
    awaitTask(repository->addTasks({ task("cam", true), task("lib") }), "addTasks");
    const auto copy = tempPath("cam-t.mp4");
    touch(copy);
    awaitTask(repository->updateVideoTranscoded("cam", copy), "updateVideoTranscoded");
    int notified = 0;
    repository->addListener([&] { ++notified; });

    awaitTask(repository->dispose(), "dispose");
    settle();
    EXPECT_FALSE(repository->isInitialized());
    EXPECT_TRUE(repository->tasks().isEmpty());
    EXPECT_EQ(notified, 0) << "listeners are dropped before the queue is cleared";
    EXPECT_FALSE(QFile::exists(videoPath("cam")));
    EXPECT_TRUE(QFile::exists(videoPath("lib")));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QDir(QDir(PathUtils::getAppDirectory()).filePath("temp")).exists());
    EXPECT_EQ(awaitTask(store()->getStringList(kKey), "getStringList"), std::nullopt);

    // A later sign-in loads an empty queue.
    EXPECT_TRUE(awaitTask(repository->initialize(), "initialize"));
    EXPECT_TRUE(repository->tasks().isEmpty());
}

// Both a store that returns false and one that throws keep each change in memory and notify for
// it: three mutations give three calls.
TEST_F(PermanentTaskRepositoryTest, FailedSaveKeepsTheChangeAndStillNotifies)
{
    const struct {
        const char* name;
        std::shared_ptr<FakeLocalStorage> storage;
    } cases[] = {
        { "store says no", std::make_shared<FakeLocalStorage>() },
        { "store throws", std::make_shared<ThrowingLocalStorage>() },
    };
    // The array is const, but the pointed-to store is not, so the flag can still be set.
    cases[0].storage->failWrites = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PermanentTaskRepository repository(c.storage);
        awaitTask(repository.initialize(), "initialize");
        int notified = 0;
        repository.addListener([&] { ++notified; });
        awaitTask(repository.addTasks({ task("a") }), "addTasks");
        awaitTask(repository.updateVideoDuration("a", 3.0), "updateVideoDuration");
        awaitTask(repository.updateToFailed("a", 331, "ProbeDuration Error"), "updateToFailed");
        EXPECT_EQ(notified, 3);
        ASSERT_EQ(repository.tasks().size(), 1);
        EXPECT_EQ(repository.tasks().at(0)->videoDuration, 3.0);
        EXPECT_TRUE(repository.tasks().at(0)->failed);
        // Disposed at the end of each case so the next case starts with no leftover temporary
        // files.
        awaitTask(repository.dispose(), "dispose");
    }
}

// The repository is destroyed while its two operations are still pending. They finish without
// calling the listener, and the added task is still saved.
TEST_F(PermanentTaskRepositoryTest, QueueGoneWhileSavingCallsNoListenerAndKeepsTheChange)
{
    auto repository = openRepository();
    int notified = 0;
    repository->addListener([&] { ++notified; });
    auto adding = repository->addTasks({ task("a") });
    auto removing = repository->removeTask("unknown");
    repository.reset();
    awaitTask(std::move(adding), "adding");
    awaitTask(std::move(removing), "removing");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(storedIds(), QStringList { "a" });
}

// A listener can remove itself while it is being called. The others still run in the order they
// were added, and the second notification skips the removed one.
TEST_F(PermanentTaskRepositoryTest, ListenersRunInOrderAndMayRemoveThemselves)
{
    auto repository = openRepository();
    QStringList calls;
    TaskRepository::ListenerId once = 0;
    repository->addListener([&] { calls << "first"; });
    once = repository->addListener([&] {
        calls << "once";
        repository->removeListener(once);
    });
    repository->addListener([&] { calls << "last"; });
    awaitTask(repository->addTasks({ task("a") }), "addTasks");
    awaitTask(repository->updateVideoDuration("a", 2), "updateVideoDuration");
    EXPECT_EQ(calls, QStringList({ "first", "once", "last", "first", "last" }));
}

} // namespace
