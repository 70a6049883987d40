// The trim editor's words, time texts, FFmpeg argument lists and result names: the pieces whose
// exact form other programs (FFmpeg's concat demuxer) or the user read.

#include "app/screens/subsystem_locales.h"
#include "app/trim_editor/app_error.h"
#include "app/trim_editor/duration_extension.h"
#include "app/trim_editor/localized.h"
#include "app/trim_editor/trim_commands.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "app/trim_editor/video_editor_state.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace vandrel::trim_editor;
using vandrel::services::AppLocale;
using namespace std::chrono_literals;

namespace {

// Resets the editor texts to English with no region when a test ends, so the next test starts from
// that locale even after a failed expectation.
class LocaleGuard {
public:
    ~LocaleGuard() { Localized::setLocale(AppLocale { QStringLiteral("en"), {} }); }
};

TEST(TrimEditorTexts, LookUpByLanguageTagWithKeyAsFallback)
{
    LocaleGuard guard;
    EXPECT_EQ(Localized::string(QStringLiteral("Editor_Save")), QStringLiteral("Save"));
    // Some languages are found without a region and others need one: zh alone and de return the
    // key itself, as does a key with no text.
    const struct {
        AppLocale locale;
        const char* key;
        QString text;
    } cases[] = {
        { { "zh", "CN" }, "Editor_Save", QStringLiteral("保存") },
        { { "zh", {} }, "Editor_Save", QStringLiteral("Editor_Save") },
        { { "fr", "CA" }, "Editor_Cancel", QStringLiteral("Écarter") },
        { { "ko", {} }, "Editor_Trim", QStringLiteral("편집하기") },
        { { "ru", {} }, "Editor_Not_Enough_Disk_Space",
            QStringLiteral("Недостаточно места для хранения, пожалуйста, освободите некоторое пространство.") },
        { { "ja", {} }, "Editor_Processed_Frames", QStringLiteral("ビデオフレームを処理中です:") },
        { { "pt", "BR" }, "Editor_Voice_Over", QStringLiteral("Voz Sobreposta") },
        { { "es", "MX" }, "Editor_Unknown", QStringLiteral("Editor_Unknown") },
        { { "de", {} }, "Editor_Save", QStringLiteral("Editor_Save") },
    };
    for (const auto& c : cases) {
        Localized::setLocale(c.locale);
        EXPECT_EQ(Localized::string(QString::fromLatin1(c.key)), c.text) << c.locale.toLanguageTag().toStdString();
    }
}

TEST(TrimEditorTexts, FollowTheApplicationsUiLocale)
{
    LocaleGuard guard;
    // The editor texts follow the locale handed to applySubsystemLocales, with no direct setLocale
    // call.
    vandrel::screens::applySubsystemLocales({ QStringLiteral("zh"), QStringLiteral("CN") });
    EXPECT_EQ(Localized::string(QStringLiteral("Editor_Undo")), QStringLiteral("复原"));
    vandrel::screens::applySubsystemLocales({ QStringLiteral("ja"), {} });
    EXPECT_EQ(Localized::string(QStringLiteral("Editor_Undo")), QStringLiteral("回復"));
}

TEST(TrimEditorTexts, ErrorTextFormFollowsTheEditorsLanguage)
{
    LocaleGuard guard;
    // The FFmpeg error's description stays the same under another locale, while the disk-space
    // description is translated; codes 700 and 701 stay the same.
    EXPECT_EQ(AppError::ffmpegError().toMessage(), QStringLiteral("Error Code: 701, Description: FFmpeg Error."));
    Localized::setLocale({ QStringLiteral("zh"), QStringLiteral("CN") });
    EXPECT_EQ(AppError::notEnoughDiskSpace().toMessage(),
        QStringLiteral("Error Code: 700, Description: 存储空间不足，请释放一些存储空间。"));
    EXPECT_EQ(AppError::ffmpegError().toMessage(), QStringLiteral("Error Code: 701, Description: FFmpeg Error."));
}

TEST(TrimEditorTexts, TimeStrings)
{
    // A nonzero duration under one second shows 00:01 in the plain form but 00:00 in the erase
    // form. Longer durations drop the fraction in both, so 5700 ms gives 00:05. Hours appear only
    // when present, and the 100-hour case expects 01:00:01.
    const struct {
        Duration duration;
        const char* time;
        const char* eraseTime;
    } cases[] = {
        { 0ms, "00:00", "00:00" },
        { 400ms, "00:01", "00:00" },
        { 999ms, "00:01", "00:00" },
        { 5700ms, "00:05", "00:05" },
        { 65s, "01:05", "01:05" },
        { 1h + 2min + 5s, "01:02:05", "01:02:05" },
        { 100h + 1s, "01:00:01", "01:00:01" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DurationExtension::toTimeString(c.duration), QString::fromLatin1(c.time)) << c.duration.count();
        EXPECT_EQ(DurationExtension::toEraseModeTimeString(c.duration), QString::fromLatin1(c.eraseTime))
            << c.duration.count();
    }
}

// Which ranges a trim and an erase keep, each in one run; paths reach FFmpeg whole and absolute.
TEST(TrimEditorCommands, EachEditIsOneRunOfItsKeptRanges)
{
    // The path holds an apostrophe, double quotes, an en dash and accented letters, and each case
    // expects it unchanged as one argument.
    const QString input = QStringLiteral("/videos/it's a \"clip\" – ünï.mp4");
    // No probe: the times as asked.
    const auto inputs = [](const vandrel::services::KeptRangesCommand& command) {
        // Joins the arguments with | and keeps only what comes before the first -map, that is, the
        // inputs and any filter.
        return command.arguments().join(QLatin1Char('|')).section(QStringLiteral("|-map"), 0, 0);
    };
    // Times go in as milliseconds and come out as seconds with six decimals. trim(400, 65000)
    // seeks to 0.4 s and keeps 64.6 s. Erasing 12.9–20.25 s keeps two ranges and joins their video
    // with concat. An erase that starts at 0, or whose flag marks it as reaching the end, keeps
    // one range and needs no filter.
    const struct {
        const char* name;
        vandrel::services::KeptRangesCommand command;
        QString inputs;
    } cases[] = {
        { "trim", TrimCommands::trim(400, 65000, input, {}), "-y|-ss|0.400000|-t|64.600000|-i|" + input },
        { "erase the middle", TrimCommands::erase(12900, 20250, false, input, {}),
            "-y|-ss|0.000000|-t|12.900000|-i|" + input + "|-ss|20.250000|-i|" + input + "|-i|" + input
                + "|-filter_complex|[0:v:0][1:v:0]concat=n=2:v=1:a=0[v]" },
        { "erase from the start", TrimCommands::erase(0, 20250, false, input, {}), "-y|-ss|20.250000|-i|" + input },
        { "erase to the end", TrimCommands::erase(12900, 30000, true, input, {}),
            "-y|-ss|0.000000|-t|12.900000|-i|" + input },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inputs(c.command), c.inputs) << c.name;
    }
    // A relative path could start with "-" and be read as an option.
    EXPECT_TRUE(TrimCommands::trim(1, 2, QStringLiteral("-i.mp4"), {}).arguments().at(6).startsWith(QLatin1Char('/')));
}

TEST(TrimEditorResult, NameHasABlankAndNoColon)
{
    // The second argument adds microseconds after the milliseconds, padded to three digits (7
    // gives 007) and left out when 0.
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    EXPECT_EQ(VideoEditorNotifier::resultFileName(time, 456), QStringLiteral("2024-03-05 14_07_09.123456.mp4"));
    EXPECT_EQ(VideoEditorNotifier::resultFileName(time, 0), QStringLiteral("2024-03-05 14_07_09.123.mp4"));
    EXPECT_EQ(VideoEditorNotifier::resultFileName(time, 7), QStringLiteral("2024-03-05 14_07_09.123007.mp4"));
}

TEST(TrimEditorState, UndoNeedsHistoryAndFinishedThumbnails)
{
    VideoEditorState state;
    EXPECT_EQ(state.currentVideo(), QString());
    state.videoFilePath = QStringLiteral("/in.mp4");
    EXPECT_EQ(state.currentVideo(), QStringLiteral("/in.mp4"));
    state.thumbnailsFinished = true;
    EXPECT_FALSE(state.canUndo());
    // Once a temp file exists it becomes the current video, and undo needs it together with
    // finished thumbnails.
    state.tempFilePaths = QStringList { QStringLiteral("/t/tempFile1.mp4") };
    EXPECT_TRUE(state.canUndo());
    EXPECT_EQ(state.currentVideo(), QStringLiteral("/t/tempFile1.mp4"));
    // Fewer pictures than expected (a first frame that failed) still allow undo once extraction ends.
    state.numberOfThumbnails = 8;
    state.byteList = { QByteArray("jpeg") };
    EXPECT_TRUE(state.canUndo());
    // An undo already in progress blocks another.
    state.isUndoing = true;
    EXPECT_FALSE(state.canUndo());
    EXPECT_TRUE(state.toString().startsWith(QStringLiteral("VideoEditorState(isLoading: ")));
}

} // namespace
