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

class LocaleGuard {
public:
    ~LocaleGuard() { Localized::setLocale(AppLocale { QStringLiteral("en"), {} }); }
};

TEST(TrimEditorTexts, LookUpByLanguageTagWithKeyAsFallback)
{
    LocaleGuard guard;
    EXPECT_EQ(Localized::string(QStringLiteral("Editor_Save")), QStringLiteral("Save"));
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
    vandrel::screens::applySubsystemLocales({ QStringLiteral("zh"), QStringLiteral("CN") });
    EXPECT_EQ(Localized::string(QStringLiteral("Editor_Undo")), QStringLiteral("复原"));
    vandrel::screens::applySubsystemLocales({ QStringLiteral("ja"), {} });
    EXPECT_EQ(Localized::string(QStringLiteral("Editor_Undo")), QStringLiteral("回復"));
}

TEST(TrimEditorTexts, ErrorTextFormFollowsTheEditorsLanguage)
{
    LocaleGuard guard;
    EXPECT_EQ(AppError::ffmpegError().toMessage(), QStringLiteral("Error Code: 701, Description: FFmpeg Error."));
    Localized::setLocale({ QStringLiteral("zh"), QStringLiteral("CN") });
    EXPECT_EQ(AppError::notEnoughDiskSpace().toMessage(),
        QStringLiteral("Error Code: 700, Description: 存储空间不足，请释放一些存储空间。"));
    EXPECT_EQ(AppError::ffmpegError().toMessage(), QStringLiteral("Error Code: 701, Description: FFmpeg Error."));
}

TEST(TrimEditorTexts, TimeStrings)
{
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

TEST(TrimEditorCommands, ArgumentListsKeepEveryPathWhole)
{
    const QString input = QStringLiteral("/videos/it's a \"clip\" – ünï.mp4");
    const QString output = QStringLiteral("/tmp/VandrelCapture/temp/tempFile1.mp4");
    const QStringList encode { "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-fps_mode", "passthrough",
        "-enc_time_base:v", "-1", "-c:a", "aac" };
    EXPECT_EQ(TrimCommands::trim(400, 65000, input, output),
        QStringList({ "-ss", "0.400", "-y", "-i", input, "-t", "64.600" }) + encode + QStringList { output });
    EXPECT_EQ(TrimCommands::head(12900, input, output),
        QStringList({ "-y", "-i", input, "-to", "12.900" }) + encode + QStringList { output });
    EXPECT_EQ(TrimCommands::tail(20250, input, output),
        QStringList({ "-ss", "20.250", "-y", "-i", input }) + encode + QStringList { output });
    EXPECT_EQ(TrimCommands::concat(QStringLiteral("/t/video_list.txt"), output),
        QStringList({ "-f", "concat", "-safe", "0", "-y", "-i", "/t/video_list.txt", "-c", "copy", output }));
    // A relative path could start with "-" and be read as an option.
    EXPECT_TRUE(TrimCommands::tail(1, QStringLiteral("-i.mp4"), output).at(4).startsWith(QLatin1Char('/')));
}

TEST(TrimEditorCommands, ConcatListQuotesAndEscapesPaths)
{
    EXPECT_EQ(TrimCommands::concatList(QStringLiteral("/t/part1.mp4"), QStringLiteral("/t/part2.mp4")),
        QByteArray("file '/t/part1.mp4'\nfile '/t/part2.mp4'"));
    EXPECT_EQ(TrimCommands::concatList(QStringLiteral("/o'neil/part1.mp4"), QStringLiteral("/t y/ä.mp4")),
        QStringLiteral("file '/o'\\''neil/part1.mp4'\nfile '/t y/ä.mp4'").toUtf8());
}

TEST(TrimEditorResult, NameHasABlankAndNoColon)
{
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
    state.tempFilePaths = QStringList { QStringLiteral("/t/tempFile1.mp4") };
    EXPECT_TRUE(state.canUndo());
    EXPECT_EQ(state.currentVideo(), QStringLiteral("/t/tempFile1.mp4"));
    // Fewer pictures than expected (a first frame that failed) still allow undo once extraction ends.
    state.numberOfThumbnails = 8;
    state.byteList = { QByteArray("jpeg") };
    EXPECT_TRUE(state.canUndo());
    state.isUndoing = true;
    EXPECT_FALSE(state.canUndo());
    EXPECT_TRUE(state.toString().startsWith(QStringLiteral("VideoEditorState(isLoading: ")));
}

} // namespace
