// Prints how long the trim editor takes to keep a range and to erase one (its three commands),
// against the same FFmpeg commands started directly, and the ratio of the two.
//
//   bench_trim [seconds=120] [size=1280x720] [runs=5]
//
// The editor's working folders lie below a temporary home, never in the user's documents.

#include "app/services/media/ffmpeg_location.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/utility/path_utils.h"
#include "app/trim_editor/duration_extension.h"
#include "app/trim_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/trim_commands.h"
#include "app/trim_editor/video_editor_notifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vandrel;
using namespace vandrel::trim_editor;
using namespace std::chrono_literals;

namespace {

bool runBare(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One keep or erase through the editor, from the call to its success, in milliseconds.
std::optional<double> timeEditor(EditorMode mode, const QString& clip, Duration length)
{
    VideoEditorNotifier notifier;
    notifier.addVideoFile(clip);
    notifier.switchMode(mode);
    notifier.loadVideoThumbnails(0, length, clip);
    notifier.setSelectedLeftDuration(length / 4);
    notifier.setSelectedRightDuration(length * 3 / 4);
    QEventLoop loop;
    bool ok = false;
    auto done = [&](bool success) {
        ok = success;
        loop.quit();
    };
    QElapsedTimer timer;
    timer.start();
    auto failed = [&](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        done(false);
    };
    if (mode == EditorMode::trim) {
        notifier.trimVideo([&] { done(false); }, failed, [&](const QString&) { done(true); });
    } else {
        notifier.eraseVideo([&] { done(false); }, failed, [&](const QString&) { done(true); });
    }
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    QFile::remove(QDir(services::PathUtils::getTempDirectory()).filePath("tempFile1.mp4"));
    return ok ? std::optional(elapsed) : std::nullopt;
}

// The same commands, started one after another without the editor.
std::optional<double> timeBare(EditorMode mode, const QString& ffmpeg, const QString& clip, Duration length)
{
    const QDir temp(services::PathUtils::getTempDirectory());
    const QString output = temp.filePath("bare.mp4");
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    if (mode == EditorMode::trim) {
        ok = runBare(ffmpeg,
            TrimCommands::trim(DurationExtension::toTimeString(length / 4),
                DurationExtension::toTimeString(length * 3 / 4), clip, output));
    } else {
        const QString part1 = temp.filePath("bare1.mp4");
        const QString part2 = temp.filePath("bare2.mp4");
        const QString list = temp.filePath("bare_list.txt");
        QFile file(list);
        ok = file.open(QIODevice::WriteOnly) && file.write(TrimCommands::concatList(part1, part2)) > 0;
        file.close();
        const qint64 from = wholeMilliseconds(length / 4) / 1000;
        const qint64 to = wholeMilliseconds(length * 3 / 4) / 1000;
        ok = ok && runBare(ffmpeg, TrimCommands::head(from, clip, part1))
            && runBare(ffmpeg, TrimCommands::tail(to, clip, part2))
            && runBare(ffmpeg, TrimCommands::concat(list, output));
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    QFile::remove(output);
    return ok ? std::optional(elapsed) : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication application(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 120;
    const QString size = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("1280x720");
    const int runs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;

    services::FFmpegLocation location = services::FFmpegLocation::standard();
    location.stagingPath = QDir(home.path()).filePath("staging/ffmpeg.zip");
    location.installFolder = QDir(home.path()).filePath("cache/ffmpeg");
    if (!services::FFmpegSetup::installFromArchive(location, nullptr)) {
        std::fprintf(stderr, "cannot unpack %s\n", qPrintable(location.archivePath));
        return 1;
    }
    MediaProcessor::setInstance(std::make_shared<FFmpegMediaProcessorWindows>(location));

    const QString clip = QDir(home.path()).filePath("clip.mp4");
    if (!runBare(location.ffmpegPath(),
            { "-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=30").arg(size), "-f",
                "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", QString::number(seconds), "-c:v",
                "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                clip })) {
        std::fprintf(stderr, "cannot make the clip\n");
        return 1;
    }
    const Duration length = fromMilliseconds(qint64(seconds * 1000));
    std::printf("clip: %.0f s %s, %.1f MiB; %d runs each, medians\n", seconds, qPrintable(size),
        double(QFileInfo(clip).size()) / 1048576.0, runs);
    for (const auto mode : { EditorMode::trim, EditorMode::erase }) {
        std::vector<double> editor;
        std::vector<double> bare;
        for (int i = 0; i < runs; ++i) {
            const auto e = timeEditor(mode, clip, length);
            const auto b = timeBare(mode, location.ffmpegPath(), clip, length);
            if (!e || !b) {
                std::fprintf(stderr, "a run failed\n");
                return 1;
            }
            editor.push_back(*e);
            bare.push_back(*b);
        }
        const double e = median(editor);
        const double b = median(bare);
        std::printf("%-6s editor %8.1f ms   bare %8.1f ms   ratio %.2f\n", mode == EditorMode::trim ? "keep" : "erase",
            e, b, e / b);
    }
    return 0;
}
