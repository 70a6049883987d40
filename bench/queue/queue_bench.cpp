// Prints, for 10, 100, 1,000 and 5,000 stored tasks, what one change of the upload queue costs
// (update, add, remove: wall time from the call until its await returns), how long the event loop
// is blocked per change, and how long loading the queue at start-up takes. The real local store and
// queue run on a real event loop against a file in a temporary home folder; half the tasks are
// finished (duration, copies, addresses, workflow id), as a queue that has been in use looks.
//
// Usage: bench_queue [rounds per size] [sizes...]
#include "app/services/storage/aes_cipher.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/permanent_task_repository.h"
#include "tests/support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

using namespace vandrel;
using services::PermanentTaskRepository;
using services::SecureLocalStorage;
using services::UploadTask;

namespace {

// Counts the time the event loop spends away from its idle point while a change is pending: a
// zero-interval timer runs whenever the loop is free, so any gap between its runs is time the loop
// was busy with something else (the change's own work on the loop). It keeps a processor busy while
// it runs, so changes are timed in a pass of their own without it.
class LoopProbe {
public:
    LoopProbe()
    {
        m_clock.start();
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void begin()
    {
        m_active = true;
        m_blocked = 0;
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }

    // Milliseconds the loop was blocked since begin().
    double end()
    {
        tick();
        m_active = false;
        m_timer.stop();
        return m_blocked / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        // Below this a gap is the loop's own round trip, not work.
        constexpr qint64 kIdleRoundTripNs = 50'000;
        if (m_active && now - m_last > kIdleRoundTripNs) {
            m_blocked += now - m_last;
        }
        m_last = now;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_active = false;
    qint64 m_last = 0;
    qint64 m_blocked = 0;
};

struct Figures {
    std::vector<double> values;

    void add(double value) { values.push_back(value); }
    double median()
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void touch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        std::exit(1);
    }
}

class Bench {
public:
    explicit Bench(const QString& home)
        : m_home(home)
        , m_videos(QDir(home).filePath(QStringLiteral("Documents/VandrelCapture/Aufnahmen/Werkstatt Schulung "
                                                      "2026/Kapitel 03 – Montage der Baugruppe")))
        , m_storePath(QDir(home).filePath(QStringLiteral(".local/share/VandrelTests/local_storage.json")))
    {
        QDir().mkpath(m_videos);
        QDir().mkpath(temp());
    }

    QString storePath() const { return m_storePath; }

    std::shared_ptr<SecureLocalStorage> openStore() const
    {
        return std::make_shared<SecureLocalStorage>(
            services::AesCipher("0123456789abcdef0123456789ABCDEF", QByteArray(16, '\x5a')), m_storePath);
    }

    // A task as the create page makes it, with its video and thumbnail on disk; every other one has
    // been through every step.
    UploadTask task(bool finished)
    {
        const auto id = uuid();
        UploadTask task { .id = id,
            .name = QStringLiteral("Montage der Baugruppe – Schritt %1 (Werkstatt Schulung)").arg(++m_made),
            .languageId = QStringLiteral("de-de"),
            .workspaceId = uuid(),
            .workspaceIsPrivate = false,
            .video
            = QDir(m_videos).filePath(QStringLiteral("VID_20261214_%1_%2.mp4").arg(m_made, 6, 10, QChar('0')).arg(id)),
            .image = QDir(temp()).filePath(id + QStringLiteral("_thumbnail_0.jpg")),
            .isCamera = false,
            .deleteVideo = false,
            .enableAIToolkit = true };
        touch(task.video);
        touch(task.image);
        if (finished) {
            task.videoDuration = 187.433333;
            task.videoTranscoded = QDir(temp()).filePath(id + QStringLiteral("_transcoded.mp4"));
            const auto object = QStringLiteral("videos/org-%1/%2.mp4").arg(task.workspaceId, id);
            task.videoUpload
                = QStringLiteral("https://firebasestorage.googleapis.com/v0/b/vandrel-capture.appspot.com/o/")
                + QString(object).replace('/', QStringLiteral("%2F")) + QStringLiteral("?alt=media&token=") + uuid();
            task.videoUploadGs = QStringLiteral("gs://vandrel-capture.appspot.com/") + object;
            task.succeed = true;
            task.workflowId = uuid();
        }
        return task;
    }

private:
    QString temp() const { return QDir(m_home).filePath(QStringLiteral("Documents/VandrelCapture/temp")); }

    QString m_home;
    QString m_videos;
    QString m_storePath;
    int m_made = 0;
};

struct SizeResult {
    int tasks = 0;
    qint64 fileBytes = 0;
    Figures update, add, remove, blocked, load;
};

QCoro::Task<SizeResult> measure(int size, int rounds, LoopProbe& probe)
{
    test_support::TempHome home;
    Bench bench(home.path());
    std::mt19937 random(size);
    SizeResult result;
    result.tasks = size;

    {
        PermanentTaskRepository seed(bench.openStore());
        co_await seed.initialize();
        QList<UploadTask> tasks;
        for (int i = 0; i < size; ++i) {
            tasks.append(bench.task(i % 2 == 0));
        }
        co_await seed.addTasks(tasks);
    }
    result.fileBytes = QFileInfo(bench.storePath()).size();

    std::unique_ptr<PermanentTaskRepository> queue;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto loaded = std::make_unique<PermanentTaskRepository>(bench.openStore());
        co_await loaded->initialize();
        result.load.add(timer.nsecsElapsed() / 1e6);
        if (loaded->tasks().size() != size) {
            std::fprintf(stderr, "loaded %lld of %d tasks\n", static_cast<long long>(loaded->tasks().size()), size);
            std::exit(1);
        }
        queue = std::move(loaded);
    }

    // One change, timed from the call until its await returns, or with the loop probed meanwhile.
    bool probing = false;
    const auto measureChange = [&](Figures& figures, auto change) -> QCoro::Task<void> {
        QElapsedTimer timer;
        timer.start();
        if (probing) {
            probe.begin();
            co_await change();
            result.blocked.add(probe.end());
        } else {
            co_await change();
            figures.add(timer.nsecsElapsed() / 1e6);
        }
    };
    for (const bool pass : { false, true }) {
        probing = pass;
        for (int round = 0; round < rounds; ++round) {
            const auto updated = queue->tasks().at(random() % queue->tasks().size())->id;
            const double seconds = 10.0 + round;
            co_await measureChange(result.update, [&] { return queue->updateVideoDuration(updated, seconds); });

            const QList<UploadTask> added { bench.task(false) };
            co_await measureChange(result.add, [&] { return queue->addTasks(added); });

            const auto removed = queue->tasks().at(random() % (queue->tasks().size() - 1))->id;
            co_await measureChange(result.remove, [&] { return queue->removeTask(removed); });
        }
    }

    // What the last change stored is what a restart finds.
    PermanentTaskRepository check(bench.openStore());
    co_await check.initialize();
    if (check.tasks().size() != size || check.tasks().constLast()->id != queue->tasks().constLast()->id) {
        std::fprintf(stderr, "the stored queue does not match the one in memory\n");
        std::exit(1);
    }
    co_return result;
}

QCoro::Task<int> run(int rounds, std::vector<int> sizes)
{
    LoopProbe probe;
    std::printf("%6s %9s | %15s %15s %15s | %15s | %15s\n", "tasks", "file kB", "update ms", "add ms", "remove ms",
        "blocked ms", "load ms");
    std::printf("%6s %9s | %15s %15s %15s | %15s | %15s\n", "", "", "median/max", "median/max", "median/max",
        "median/max", "median/max");
    for (const int size : sizes) {
        auto r = co_await measure(size, rounds, probe);
        std::printf("%6d %9.0f | %7.2f/%-7.2f %7.2f/%-7.2f %7.2f/%-7.2f | %7.2f/%-7.2f | %7.2f/%-7.2f\n", r.tasks,
            r.fileBytes / 1000.0, r.update.median(), r.update.max(), r.add.median(), r.add.max(), r.remove.median(),
            r.remove.max(), r.blocked.median(), r.blocked.max(), r.load.median(), r.load.max());
        std::fflush(stdout);
    }
    co_return 0;
}

QCoro::Task<void> drive(int rounds, std::vector<int> sizes, int* status)
{
    *status = co_await run(rounds, std::move(sizes));
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::max(2, std::atoi(argv[i])));
    }
    if (sizes.empty()) {
        sizes = { 10, 100, 1000, 5000 };
    }
    std::printf("upload queue, %d changes of each kind per size (wall time until the await returns), then as many with "
                "the loop probed\n",
        rounds);
    int status = 1;
    std::optional<QCoro::Task<void>> driver;
    QTimer::singleShot(0, [&] { driver.emplace(drive(rounds, sizes, &status)); });
    application.exec();
    return status;
}
