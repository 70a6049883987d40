// How the upload queue compares with the fastest bare way to keep the same list on disk, for 100,
// 1,000 and 4,000 stored tasks: one change (update, add, remove; wall time from the call until its
// await returns) against the same change made to the same JSON document with nlohmann-json and
// written atomically to a file of its own (temporary file, flushed to disk, renamed), and a cold
// start of the queue from its file (a fresh store and queue: file read, every element deciphered,
// decoded and its files checked) against reading, parsing and deciphering the same file bare. The
// two are alternated, change by change and load by load, and the ratio of each pair is printed as
// min/median/max. A second pass probes how long the event loop is blocked per change. Half the
// tasks are finished (duration, copies, addresses, workflow id), as a queue in use looks.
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

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace vandrel;
using services::PermanentTaskRepository;
using services::SecureLocalStorage;
using services::UploadTask;

namespace {

const QByteArray kKey("0123456789abcdef0123456789ABCDEF");
const QByteArray kIv(16, '\x5a');
constexpr auto kStoredKey = "SecureLocalStorage_TaskRepository_UploadTask";
// Processor time of the calling thread: the work a change puts on the event loop's thread, which
// the machine's other load does not inflate the way it inflates wall time.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Counts the time the event loop spends away from its idle point while a change is pending: a
// zero-interval timer runs whenever the loop is free, so any gap between its runs is time the loop
// was busy with something else (the change's own work on the loop). On a loaded machine a gap also
// holds the time the thread waited for a processor, so the thread's processor time within the gaps
// is counted beside their length: that is the work the change put on the loop. It keeps a processor
// busy while it runs, so changes are timed in a pass of their own without it.
class LoopProbe {
public:
    LoopProbe()
    {
        m_clock.start();
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    struct Blocked {
        double wallMs = 0;
        double processorMs = 0;
    };

    void begin()
    {
        m_active = true;
        m_blocked = {};
        m_last = m_clock.nsecsElapsed();
        m_lastCpuMs = threadCpuMs();
        m_timer.start();
    }

    // How long the loop was blocked since begin(), and the thread's processor time within that.
    Blocked end()
    {
        tick();
        m_active = false;
        m_timer.stop();
        return m_blocked;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const double cpuMs = threadCpuMs();
        // Below this a gap is the loop's own round trip, not work.
        constexpr qint64 kIdleRoundTripNs = 50'000;
        if (m_active && now - m_last > kIdleRoundTripNs) {
            m_blocked.wallMs += static_cast<double>(now - m_last) / 1e6;
            m_blocked.processorMs += cpuMs - m_lastCpuMs;
        }
        m_last = now;
        m_lastCpuMs = cpuMs;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_active = false;
    qint64 m_last = 0;
    double m_lastCpuMs = 0;
    Blocked m_blocked;
};

struct Figures {
    std::vector<double> values;

    void add(double value) { values.push_back(value); }
    double at(double fraction) const
    {
        if (values.empty()) {
            return 0;
        }
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5)];
    }
    double min() const { return at(0); }
    double median() const { return at(0.5); }
    double max() const { return at(1); }
};

// The program's figure and the bare one of each pair, and their ratio.
struct Paired {
    Figures program, bare, ratio;

    void add(double programMs, double bareMs)
    {
        program.add(programMs);
        bare.add(bareMs);
        ratio.add(programMs / std::max(bareMs, 1e-6));
    }
};

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void touch(const QString& path)
{
    // The folder may have gone: a queue that starts with nothing stored clears the temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The yardstick: the same document kept with nlohmann-json and OpenSSL and nothing else.
class BareStore {
public:
    using Json = nlohmann::ordered_json;

    explicit BareStore(std::string path)
        : m_path(std::move(path))
    {
    }

    // Reads, parses and deciphers the whole file, and checks each task's video and thumbnail, as a
    // start of the queue must; the tasks are kept for the changes that follow.
    std::size_t load()
    {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        m_document = Json::parse(text.str());
        m_tasks.clear();
        for (const auto& element : m_document.at(kStoredKey)) {
            auto task = Json::parse(decipher(element.get_ref<const std::string&>()));
            if (::access(task.at("video").get_ref<const std::string&>().c_str(), F_OK) == 0
                && ::access(task.at("image").get_ref<const std::string&>().c_str(), F_OK) == 0) {
                m_tasks.push_back(std::move(task));
            }
        }
        return m_tasks.size();
    }

    void update(std::size_t index, double seconds)
    {
        m_tasks[index]["videoDuration"] = seconds;
        list()[index] = encipher(m_tasks[index].dump());
        write();
    }

    void add(const Json& task)
    {
        m_tasks.push_back(task);
        list().push_back(encipher(task.dump()));
        write();
    }

    void remove(std::size_t index)
    {
        m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(index));
        list().erase(list().begin() + static_cast<std::ptrdiff_t>(index));
        write();
    }

private:
    Json& list() { return m_document[kStoredKey]; }

    // A temporary file beside the target, flushed to disk and renamed over it: what the program's
    // store does for every change.
    void write() const
    {
        const auto text = m_document.dump();
        const auto temporary = m_path + ".bare";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0
            || ::close(fd) != 0 || ::rename(temporary.c_str(), m_path.c_str()) != 0) {
            std::fprintf(stderr, "the bare write failed\n");
            std::exit(1);
        }
    }

    static std::string encipher(const std::string& plain)
    {
        std::string cipher(plain.size() + 16, '\0');
        int written = 0;
        int last = 0;
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(kKey.data()),
            reinterpret_cast<const unsigned char*>(kIv.data()));
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(cipher.data()), &written,
            reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(cipher.data()) + written, &last);
        EVP_CIPHER_CTX_free(context);
        cipher.resize(static_cast<std::size_t>(written + last));
        std::string text(4 * ((cipher.size() + 2) / 3) + 1, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
            reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
        text.resize(static_cast<std::size_t>(length));
        return text;
    }

    static std::string decipher(const std::string& text)
    {
        std::string cipher(text.size(), '\0');
        int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()),
            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        length -= static_cast<int>(std::count(text.end() - std::min<std::size_t>(2, text.size()), text.end(), '='));
        std::string plain(static_cast<std::size_t>(std::max(length, 0)) + 16, '\0');
        int written = 0;
        int last = 0;
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(kKey.data()),
            reinterpret_cast<const unsigned char*>(kIv.data()));
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &written,
            reinterpret_cast<const unsigned char*>(cipher.data()), length);
        EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plain.data()) + written, &last);
        EVP_CIPHER_CTX_free(context);
        plain.resize(static_cast<std::size_t>(written + last));
        return plain;
    }

    std::string m_path;
    Json m_document;
    std::vector<Json> m_tasks;
};

class Bench {
public:
    explicit Bench(const QString& home)
        : m_home(home)
        , m_videos(QDir(home).filePath(QStringLiteral("Documents/VandrelCapture/Aufnahmen/Werkstatt Schulung "
                                                      "2026/Kapitel 03 – Montage der Baugruppe")))
        , m_storePath(QDir(home).filePath(QStringLiteral(".local/share/VandrelTests/local_storage.json")))
    {
    }

    QString storePath() const { return m_storePath; }
    std::string barePath() const { return QDir(m_home).filePath(QStringLiteral("bare_store.json")).toStdString(); }

    std::shared_ptr<SecureLocalStorage> openStore() const
    {
        return std::make_shared<SecureLocalStorage>(services::AesCipher(kKey, kIv), m_storePath);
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
    Paired update, add, remove, load, loadCpu;
    Figures blocked, blockedCpu, uiCpu;
};

double elapsedMs(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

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
    QFile::copy(bench.storePath(), QString::fromStdString(bench.barePath()));

    // Cold starts: the store and the queue are made anew each time, so the file is read and every
    // element deciphered and decoded again (the page cache holds the file for both).
    BareStore bare(bench.barePath());
    std::unique_ptr<PermanentTaskRepository> queue;
    for (int i = 0; i < 7; ++i) {
        queue.reset();
        QElapsedTimer timer;
        timer.start();
        double cpuBefore = threadCpuMs();
        queue = std::make_unique<PermanentTaskRepository>(bench.openStore());
        co_await queue->initialize();
        const double programMs = elapsedMs(timer);
        const double programCpuMs = threadCpuMs() - cpuBefore;
        timer.start();
        cpuBefore = threadCpuMs();
        const auto bareLoaded = bare.load();
        const double bareMs = elapsedMs(timer);
        result.load.add(programMs, bareMs);
        result.loadCpu.add(programCpuMs, threadCpuMs() - cpuBefore);
        if (queue->tasks().size() != size || bareLoaded != static_cast<std::size_t>(size)) {
            std::fprintf(stderr, "loaded %lld and bare %zu of %d tasks\n",
                static_cast<long long>(queue->tasks().size()), bareLoaded, size);
            std::exit(1);
        }
    }

    // One change, timed from the call until its await returns, then the same change made bare; or,
    // in the probing pass, the program's change alone with the loop probed meanwhile.
    bool probing = false;
    const auto measureChange = [&](Paired& figures, auto change, auto bareChange) -> QCoro::Task<void> {
        if (probing) {
            probe.begin();
            co_await change();
            const auto blocked = probe.end();
            result.blocked.add(blocked.wallMs);
            result.blockedCpu.add(blocked.processorMs);
            bareChange();
            co_return;
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        co_await change();
        const double programMs = elapsedMs(timer);
        result.uiCpu.add(threadCpuMs() - cpuBefore);
        timer.start();
        bareChange();
        figures.add(programMs, elapsedMs(timer));
    };
    for (const bool pass : { false, true }) {
        probing = pass;
        for (int round = 0; round < rounds; ++round) {
            const auto updatedIndex = static_cast<std::size_t>(random() % queue->tasks().size());
            const auto updated = queue->tasks().at(static_cast<qsizetype>(updatedIndex))->id;
            const double seconds = 10.0 + round;
            co_await measureChange(
                result.update, [&] { return queue->updateVideoDuration(updated, seconds); },
                [&] { bare.update(updatedIndex, seconds); });

            const QList<UploadTask> added { bench.task(false) };
            const auto addedJson = BareStore::Json::parse(added.first().toJson().dump());
            co_await measureChange(
                result.add, [&] { return queue->addTasks(added); }, [&] { bare.add(addedJson); });

            const auto removedIndex = static_cast<std::size_t>(random() % (queue->tasks().size() - 1));
            const auto removed = queue->tasks().at(static_cast<qsizetype>(removedIndex))->id;
            co_await measureChange(
                result.remove, [&] { return queue->removeTask(removed); }, [&] { bare.remove(removedIndex); });
        }
    }

    // What the last change stored is what a restart finds.
    queue.reset();
    PermanentTaskRepository check(bench.openStore());
    co_await check.initialize();
    if (check.tasks().size() != size
        || QFileInfo(bench.storePath()).size() != QFileInfo(QString::fromStdString(bench.barePath())).size()) {
        std::fprintf(stderr, "the stored queue does not match the bare one\n");
        std::exit(1);
    }
    co_return result;
}

void printPaired(const char* what, const Paired& p)
{
    std::printf("  %-8s program %7.2f  bare %7.2f   ratio %5.2f / %5.2f / %5.2f\n", what, p.program.median(),
        p.bare.median(), p.ratio.min(), p.ratio.median(), p.ratio.max());
}

QCoro::Task<int> run(int rounds, std::vector<int> sizes)
{
    LoopProbe probe;
    for (const int size : sizes) {
        const auto r = co_await measure(size, rounds, probe);
        std::printf("%d tasks, file %.0f kB: medians in ms; ratio program/bare min / median / max\n", r.tasks,
            static_cast<double>(r.fileBytes) / 1000.0);
        printPaired("load", r.load);
        printPaired("load cpu", r.loadCpu);
        printPaired("update", r.update);
        printPaired("add", r.add);
        printPaired("remove", r.remove);
        std::printf("  %-8s event loop blocked per change: median %.2f ms, max %.2f ms, of it on a processor median "
                    "%.2f ms, max %.2f ms; its thread's processor time per change: median %.2f ms, max %.2f ms\n",
            "blocked", r.blocked.median(), r.blocked.max(), r.blockedCpu.median(), r.blockedCpu.max(), r.uiCpu.median(),
            r.uiCpu.max());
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
        sizes = { 100, 1000, 4000 };
    }
    std::printf("upload queue against bare nlohmann-json, 7 cold loads and %d changes of each kind per size, each "
                "paired with the bare one; then as many changes with the loop probed\n",
        rounds);
    int status = 1;
    std::optional<QCoro::Task<void>> driver;
    QTimer::singleShot(0, [&] { driver.emplace(drive(rounds, sizes, &status)); });
    application.exec();
    return status;
}
