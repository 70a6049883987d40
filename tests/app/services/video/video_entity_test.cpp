/*
 * Tests VideoEntity, its info value and VideoPickerImplWindows against scripted collaborators:
 * FakeMediaProcessor records probe requests that the test answers, ScriptedThumbnails records
 * extraction requests and writes thumbnails when told, and FakeCloudLogger collects reports. A run
 * probes first, then asks once for six thumbnails, whose paths are added to the info one by one.
 * Copies made with copyWith share that info and the run; the run is cancelled, and its thumbnails
 * become removable by the temp folder's clean-up, once the last copy is gone or the entity is
 * deleted. The picker tests check the overlay around the dialog and the entities built from the
 * picked files.
 */
#include "app/services/picker/video_picker_impl_windows.h"
#include "app/services/utility/path_utils.h"
#include "app/services/utility/temp_file_holds.h"
#include "app/services/video/video_entity_factory.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/upload_fakes.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using namespace vandrel::test_support;

namespace {

// Thumbnails written and announced when the test says so.
class ScriptedThumbnails : public VideoThumbnail {
public:
    // Keeps every request and the latest handlers; the returned Cancel only sets a flag, so a test
    // can see whether the entity cancelled.
    Cancel createThumbnails(int count, QString videoPath, Handlers h) override
    {
        requests.emplace_back(count, videoPath);
        handlers = std::move(h);
        cancelled = false;
        return [this] { cancelled = true; };
    }
    QString emitThumbnail(int index)
    {
        // Writes a real file into the temp folder, named after the index, before announcing it, so
        // the clean-up tests can tell held files from leftovers.
        const QString path = QDir(PathUtils::getTempDirectory()).filePath(QStringLiteral("run_%1.jpg").arg(index));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("jpeg");
        file.close();
        handlers.onThumbnail(path);
        return path;
    }
    std::vector<std::pair<int, QString>> requests;
    Handlers handlers;
    bool cancelled = false;
};

class VideoEntityTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The video only has to exist, so that whether delete_ removes it can be checked.
        video = QDir(home.path()).filePath("recording.mp4");
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::shared_ptr<VideoEntity> make(bool deleteVideo) const
    {
        // Every entity shares the same three fakes, so requests and reports from copies all land
        // in one place.
        return VideoEntityFactory({ media, logger, thumbnails }).create(deleteVideo, video);
    }

    TempHome home;
    std::shared_ptr<FakeMediaProcessor> media = std::make_shared<FakeMediaProcessor>();
    std::shared_ptr<FakeCloudLogger> logger = std::make_shared<FakeCloudLogger>();
    std::shared_ptr<ScriptedThumbnails> thumbnails = std::make_shared<ScriptedThumbnails>();
    QString video;
};

TEST(VideoEntityInfo, DurationStringAndCopies)
{
    const struct {
        std::optional<double> duration;
        std::optional<QString> text;
    } cases[] = { { 3725, "62:05" }, { 59.99, "00:59" }, { 0, "00:00" }, { std::nullopt, std::nullopt } };
    for (const auto& c : cases) {
        EXPECT_EQ(VideoEntityInfo(c.duration, std::nullopt).durationString(), c.text);
    }
    const VideoEntityInfo info(12.5, QStringList { "a.jpg" });
    EXPECT_EQ(info.copyWith(), info);
    EXPECT_EQ(info.copyWith(3.0), VideoEntityInfo(3.0, QStringList { "a.jpg" }));
    // A nullopt duration keeps the old one, while an empty list still replaces the thumbnails.
    EXPECT_EQ(info.copyWith(std::nullopt, QStringList {}), VideoEntityInfo(12.5, QStringList {}));
    EXPECT_EQ(info.toString(), "VideoEntityInfo(duration: 12.5, thumbnails: [a.jpg])");
}

TEST_F(VideoEntityTest, ProbesThenGrowsTheThumbnailListOneByOne)
{
    auto entity = make(true);
    std::vector<qsizetype> seen;
    // Records the list length at each change: the probe's duration arrives with no thumbnails (0),
    // then each thumbnail adds one change.
    entity->info().addListener(
        [&] { seen.push_back(entity->info().value().thumbnails().value_or(QStringList()).size()); });
    entity->createThumbnails();
    ASSERT_EQ(media->probes.size(), 1u);
    EXPECT_EQ(media->probes[0].video, video);
    // No extraction is asked for until the probe answers.
    EXPECT_TRUE(thumbnails->requests.empty());
    media->probes[0].succeedProbe(42.0);
    EXPECT_EQ(entity->info().value().duration(), 42.0);
    ASSERT_EQ(thumbnails->requests.size(), 1u);
    EXPECT_EQ(thumbnails->requests[0], std::make_pair(6, video));
    for (int i = 1; i <= 6; ++i) {
        thumbnails->emitThumbnail(i);
    }
    EXPECT_EQ(seen, (std::vector<qsizetype> { 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_TRUE(logger->reports.empty());
}

TEST_F(VideoEntityTest, AFailedProbeIsReportedAndThumbnailsStillCome)
{
    auto entity = make(false);
    entity->createThumbnails();
    // A failed probe leaves the duration empty but still starts extraction; a later frame error
    // keeps the thumbnail already made, and both failures reach the logger with their own type in
    // the order they happened.
    media->probes[0].fail(QString("no duration"));
    ASSERT_EQ(thumbnails->requests.size(), 1u);
    thumbnails->emitThumbnail(1);
    thumbnails->handlers.onError("frame 2 failed");
    EXPECT_FALSE(entity->info().value().duration());
    EXPECT_EQ(entity->info().value().thumbnails()->size(), 1);
    ASSERT_EQ(logger->reports.size(), 2u);
    EXPECT_EQ(
        logger->reports[0], std::make_pair(std::optional<QString>("no duration"), CloudLoggerErrorType::probeDuration));
    EXPECT_EQ(logger->reports[1],
        std::make_pair(std::optional<QString>("frame 2 failed"), CloudLoggerErrorType::createThumbnails));
}

TEST_F(VideoEntityTest, OneRunPerEntityEvenWhenAskedAgainDuringTheProbe)
{
    auto entity = make(false);
    entity->createThumbnails();
    // A second call while probing, and a third after a thumbnail has arrived, start nothing: one
    // probe and one extraction per entity.
    entity->createThumbnails();
    EXPECT_EQ(media->probes.size(), 1u);
    media->probes[0].succeedProbe(3.0);
    thumbnails->emitThumbnail(1);
    entity->createThumbnails();
    EXPECT_EQ(media->probes.size(), 1u);
    EXPECT_EQ(thumbnails->requests.size(), 1u);
}

TEST_F(VideoEntityTest, CopyWithSharesTheInfoAndChangesOnlyTheName)
{
    auto entity = make(true);
    // The copy gets the new name but the same file, deleteVideo and the very same info object, so
    // thumbnails from a run started on the original show in the copy.
    auto named = entity->copyWith("Onboarding");
    EXPECT_EQ(named->workflowName(), "Onboarding");
    EXPECT_EQ(entity->workflowName(), "");
    EXPECT_EQ(named->file(), video);
    EXPECT_TRUE(named->deleteVideo());
    entity->createThumbnails();
    media->probes[0].succeedProbe(3.0);
    thumbnails->emitThumbnail(1);
    EXPECT_EQ(named->info().value().thumbnails()->size(), 1);
    EXPECT_EQ(&named->info(), &entity->info());
}

// The create page swaps an entry for its copy at every keystroke of the name: the run goes on for
// whichever copy is left, once for all of them.
TEST_F(VideoEntityTest, RenamedWhileRunningTheCopiesGetEveryThumbnailFromOneRun)
{
    auto entity = make(false);
    entity->createThumbnails();
    auto renamed = entity->copyWith("O");
    // Only copies hold the run from here on, and each copy's createThumbnails finds the run
    // already going.
    entity.reset();
    renamed->createThumbnails();
    media->probes.at(0).succeedProbe(3.0);
    renamed = renamed->copyWith("On");
    QStringList written;
    for (int i = 1; i <= 6; ++i) {
        written << thumbnails->emitThumbnail(i);
        renamed = renamed->copyWith(renamed->workflowName() + "b");
        renamed->createThumbnails();
    }
    EXPECT_EQ(media->probes.size(), 1u);
    EXPECT_EQ(thumbnails->requests.size(), 1u);
    EXPECT_EQ(renamed->info().value().duration(), 3.0);
    EXPECT_EQ(renamed->info().value().thumbnails(), written);
    // The clean-up runs while the latest copy lives, so every thumbnail it holds must survive.
    TempFileHolds::removeFolderExceptHeld(PathUtils::getTempDirectory());
    for (const auto& path : written) {
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
}

TEST_F(VideoEntityTest, WhenTheLastCopyGoesTheRunStops)
{
    auto entity = make(false);
    entity->createThumbnails();
    auto renamed = entity->copyWith("named");
    media->probes.at(0).succeedProbe(3.0);
    thumbnails->emitThumbnail(1);
    // Dropping the original leaves the copy holding the run; only dropping the last holder cancels
    // the extraction.
    entity.reset();
    EXPECT_FALSE(thumbnails->cancelled);
    renamed.reset();
    EXPECT_TRUE(thumbnails->cancelled);
}

TEST_F(VideoEntityTest, TheQueuesCleanUpLeavesTheThumbnailsOfALiveEntityAlone)
{
    auto entity = make(false);
    entity->createThumbnails();
    media->probes[0].succeedProbe(3.0);
    const QString thumbnail = thumbnails->emitThumbnail(1);
    auto copy = entity->copyWith("named");
    entity.reset();
    // The copy still holds the thumbnail, so the clean-up keeps it; once the copy is gone the same
    // clean-up removes it.
    TempFileHolds::removeFolderExceptHeld(PathUtils::getTempDirectory());
    EXPECT_TRUE(QFile::exists(thumbnail));
    copy.reset();
    TempFileHolds::removeFolderExceptHeld(PathUtils::getTempDirectory());
    EXPECT_FALSE(QFile::exists(thumbnail));
}

struct DeleteCase {
    const char* name;
    bool deleteVideo;
    // How far the run got before the delete: 0 probing, n thumbnails written.
    int thumbnailsBefore;
    // The delete comes through a copy made after the run started; the entity that started it is gone.
    bool throughCopy = false;
};

class VideoEntityDelete : public VideoEntityTest, public testing::WithParamInterface<DeleteCase> { };

TEST_P(VideoEntityDelete, RemovesItsFilesAndStopsTheRun)
{
    // With thumbnailsBefore 0 the delete arrives while the probe is outstanding; otherwise after
    // the probe and that many thumbnails.
    auto entity = make(GetParam().deleteVideo);
    entity->createThumbnails();
    if (GetParam().throughCopy) {
        entity = entity->copyWith("renamed");
    }
    QStringList written;
    if (GetParam().thumbnailsBefore > 0) {
        media->probes[0].succeedProbe(3.0);
        for (int i = 1; i <= GetParam().thumbnailsBefore; ++i) {
            written << thumbnails->emitThumbnail(i);
        }
    }
    // Deleting disposes the info, removes the video only when deleteVideo is set, removes every
    // thumbnail written and stops whichever step is running.
    awaitTask(entity->delete_(), "delete_");
    EXPECT_TRUE(entity->info().isDisposed());
    EXPECT_EQ(QFile::exists(video), !GetParam().deleteVideo);
    for (const auto& path : written) {
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    }
    if (GetParam().thumbnailsBefore == 0) {
        // The probe was cancelled: its late answer starts no extraction.
        EXPECT_TRUE(*media->probes[0].cancelled);
        // Calls the probe's callback directly, as an answer that arrives despite the cancel.
        media->probes[0].onProbed(3.0);
        EXPECT_TRUE(thumbnails->requests.empty());
    } else {
        EXPECT_TRUE(thumbnails->cancelled);
    }
    // The written thumbnails were the only files in the temp folder, so it must now hold none.
    EXPECT_TRUE(QDir(PathUtils::getTempDirectory()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoEntityDelete,
    testing::Values(DeleteCase { "picked_file_during_probe", false, 0 },
        DeleteCase { "recording_during_probe", true, 0 }, DeleteCase { "picked_file_with_thumbnails", false, 3 },
        DeleteCase { "recording_with_thumbnails", true, 6 }, DeleteCase { "renamed_during_probe", true, 0, true },
        DeleteCase { "renamed_during_extraction", false, 2, true }),
    [](const auto& info) { return std::string(info.param.name); });

// The file dialog and the overlay, scripted.
class ScriptedDialog : public vandrel::platform::FileOpenDialog {
public:
    QCoro::Task<std::optional<QStringList>> pickFiles(vandrel::platform::FileOpenOptions options) override
    {
        // Records the options and whether the overlay was up while the dialog opened, then throws
        // or answers as scripted.
        seen = options;
        overlayDuringDialog = overlayShowing && *overlayShowing;
        if (throws) {
            throw std::runtime_error("no display");
        }
        co_return answer;
    }
    std::optional<QStringList> answer;
    bool throws = false;
    vandrel::platform::FileOpenOptions seen;
    const bool* overlayShowing = nullptr;
    bool overlayDuringDialog = false;
};

class RecordingOverlay : public ProgressOverlay {
public:
    void show(const QString& message) override
    {
        showing = true;
        messages << message;
    }
    void dismiss() override { showing = false; }
    bool showing = false;
    QStringList messages;
};

struct PickCase {
    // answer is what the dialog returns, throws makes it fail, allowMultiple is the expected
    // dialog option and files the expected entity files, nullopt when no entities should come
    // back.
    const char* name;
    int maxVideos;
    std::optional<QStringList> answer;
    bool throws;
    bool allowMultiple;
    std::optional<QStringList> files;
};

class VideoPickerPick : public testing::TestWithParam<PickCase> { };

TEST_P(VideoPickerPick, OpensTheDialogUnderTheOverlayAndMakesEntities)
{
    auto dialog = std::make_shared<ScriptedDialog>();
    auto overlay = std::make_shared<RecordingOverlay>();
    dialog->overlayShowing = &overlay->showing;
    dialog->answer = GetParam().answer;
    dialog->throws = GetParam().throws;
    VideoPickerImplWindows picker(dialog, overlay,
        std::make_shared<VideoEntityFactory>(VideoEntity::Services { std::make_shared<FakeMediaProcessor>(),
            std::make_shared<FakeCloudLogger>(), std::make_shared<ScriptedThumbnails>() }));
    const auto entities = awaitTask(picker.pickVideos(GetParam().maxVideos), "pickVideos");
    // The overlay must be up while the dialog is open and down afterwards, even when the dialog
    // throws; a throw gives no entities instead of an exception.
    EXPECT_TRUE(dialog->overlayDuringDialog);
    EXPECT_FALSE(overlay->showing);
    // Without loaded texts the key itself is the message.
    EXPECT_EQ(overlay->messages, QStringList { "video_picker__process_dialog_message" });
    EXPECT_EQ(dialog->seen.allowMultiple, GetParam().allowMultiple);
    ASSERT_EQ(dialog->seen.nameFilters.size(), 1);
    EXPECT_TRUE(dialog->seen.nameFilters[0].contains("*.mp4"));
    ASSERT_EQ(entities.has_value(), GetParam().files.has_value());
    if (entities) {
        QStringList files;
        // Picked files become entities that keep the video, have no name and have no thumbnails
        // yet.
        for (const auto& entity : *entities) {
            files << entity->file();
            EXPECT_FALSE(entity->deleteVideo());
            EXPECT_EQ(entity->workflowName(), "");
            EXPECT_FALSE(entity->info().value().thumbnails());
        }
        EXPECT_EQ(files, *GetParam().files);
    }
}

// A maxVideos of 1 turns off multiple selection; above 1 the count isn't enforced, as three files
// come back from a limit of 2. Empty paths are dropped and the picked order is kept.
INSTANTIATE_TEST_SUITE_P(Cases, VideoPickerPick,
    testing::Values(PickCase { "cancelled", 10, std::nullopt, false, true, std::nullopt },
        PickCase { "single_file_only", 1, QStringList { "/v/a.mp4" }, false, false, QStringList { "/v/a.mp4" } },
        PickCase { "order_kept_empty_skipped_no_limit", 2, QStringList { "/v/b.mov", "", "/v/a.mp4", "/v/c.mkv" },
            false, true, QStringList { "/v/b.mov", "/v/a.mp4", "/v/c.mkv" } },
        PickCase { "dialog_failed", 10, std::nullopt, true, true, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
