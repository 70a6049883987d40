// Prints how long VandrelCapture takes from exec to its first mapped window and how much memory it
// holds once its first page has settled, against a bare Qt Widgets program that opens one window of
// the same size after loading what the program loads before its first frame (its Qt modules, the
// message buses, the network-information back-end, a PNG read as the splash logo is): the two
// alternate, round by round, and the ratio of each round is printed as min/median/max. Beside them,
// the same bare window showing the first page's logo and line of text (so that it opens the font
// database too), and a plain bare window. Then, each in a fresh process, the parts of the program's start-up: loading
// the application library, localisation, the services with the local store, and building, laying out and painting the
// first page.
//
// Run it on an X display (xvfb-run) with the build's bin folder as given by CMake.

#include "app/services/auth/cloud_platform_options.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/vandrel_app.h"
#include "platform/cloud/firebase_app.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// ---- the parts of start-up, each timed in a process of its own ----

int phases(int argc, char** argv, const QString& configFile)
{
    using namespace vandrel;
    QApplication app(argc, argv);
    auto t = Clock::now();
    auto lap = [&t] {
        const auto now = Clock::now();
        const double ms = millis(now - t);
        t = now;
        return ms;
    };

    auto config = std::make_shared<services::AppConfig>(QStringLiteral(VANDREL_FLAVOR));
    config->setConfiguration(services::FlavorConfiguration::load(configFile));
    const double configuration = lap();

    const auto& locales = services::AppConfig::supportedLocales();
    services::Localization::instance().initialize({ locales,
        { QStringLiteral(":/assets/translations"),
            QStringLiteral(":/packages/vandrel_capture_video_editor2/assets/translations") },
        services::AppLocale { QStringLiteral("en"), {} }, services::AppLocale { QStringLiteral("en"), {} }, {} });
    const double localisation = lap();

    // The store opens its file on first use: the splash page's first read of the session.
    auto store = services::SecureLocalStorage::create(*config);
    const auto session = QCoro::waitFor(store->getString(QStringLiteral("bench_absent_key")));
    Q_UNUSED(session);
    const double storeOpen = lap();

    if (config->appCountry() == services::AppCountry::Global) {
        platform::cloud::FirebaseApp::initializeApp(services::cloudPlatformOptions(config->configuration()));
    }
    app::VandrelApp root(config);
    const double services = lap();

    // The first text measured opens the system's font database; the first page would pay for it.
    const int lineHeight = QFontMetrics(QApplication::font()).height();
    Q_UNUSED(lineHeight);
    const double fonts = lap();

    QWidget* view = root.build();
    view->resize(960, 540);
    const double build = lap();
    view->show();
    view->repaint();
    const double paint = lap();

    std::printf(
        "%.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", configuration, localisation, storeOpen, services, fonts, build, paint);
    return 0;
}

// ---- the measuring side ----

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv, int outFd = -1)
{
    std::vector<char*> argv;
    for (const auto& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The pid that owns a top-level window, from the property every Qt window carries.
long windowPid(Display* display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr && count == 1) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

struct Sample {
    double firstFrameMs = -1;
    long settledKiB = 0;
};

// Starts the program and waits for its first window of at least 960 x 540 to be mapped (the host
// maps its window after the first frame), then for its memory to settle: unchanged for a second.
Sample measure(const std::vector<std::string>& arguments, const std::vector<std::string>& env)
{
    Sample sample;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return sample;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto start = Clock::now();
    const pid_t pid = spawn(arguments, env);
    if (pid < 0) {
        XCloseDisplay(display);
        return sample;
    }
    const int fd = ConnectionNumber(display);
    while (sample.firstFrameMs < 0 && millis(Clock::now() - start) < 30000) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify) {
                continue;
            }
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width >= 960
                && attributes.height >= 540 && windowPid(display, event.xmap.window) == pid) {
                sample.firstFrameMs = millis(Clock::now() - start);
            }
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval wait { 0, 20000 };
        select(fd + 1, &set, nullptr, nullptr, &wait);
    }
    XCloseDisplay(display);
    long last = -1;
    int steady = 0;
    for (int i = 0; i < 150 && steady < 10; ++i) {
        usleep(100000);
        const long now = residentKiB(pid);
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
    sample.settledKiB = last;
    stop(pid);
    return sample;
}

pid_t startLocalcloud(const std::string& program, const std::string& dataDir, int& port)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = spawn({ program, "--port", "0", "--data", dataDir }, {}, fds[1]);
    close(fds[1]);
    std::string line;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    close(fds[0]);
    const auto match = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(QString::fromStdString(line));
    port = match.hasMatch() ? match.captured(1).toInt() : 0;
    return pid;
}

std::string runForLine(const std::vector<std::string>& arguments, const std::vector<std::string>& env)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = spawn(arguments, env, fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

int orchestrate(const std::string& self)
{
    const std::string bin = VANDREL_OUTPUT_DIR_TEXT;
    QTemporaryDir work;
    int port = 0;
    const pid_t cloud
        = startLocalcloud(bin + "/localcloud", work.filePath(QStringLiteral("cloud")).toStdString(), port);
    if (cloud < 0 || port == 0) {
        std::fprintf(stderr, "localcloud did not start\n");
        return 1;
    }
    QFile source(QStringLiteral(VANDREL_SOURCE_DIR_TEXT "/config/" VANDREL_FLAVOR ".json"));
    source.open(QIODevice::ReadOnly);
    QByteArray text = source.readAll();
    text.replace("127.0.0.1:47800", "127.0.0.1:" + QByteArray::number(port));
    const QString configPath = work.filePath(QStringLiteral("flavor.json"));
    QFile config(configPath);
    config.open(QIODevice::WriteOnly);
    config.write(text);
    config.close();

    auto freshHome = [&work](int run) {
        const QString home = work.filePath(QStringLiteral("home%1").arg(run));
        QDir().mkpath(home + QStringLiteral("/runtime"));
        QFile::setPermissions(
            home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::string h = home.toStdString();
        return std::vector<std::string> { "HOME=" + h, "XDG_DATA_HOME=" + h + "/share",
            "XDG_CONFIG_HOME=" + h + "/config", "XDG_CACHE_HOME=" + h + "/cache", "XDG_RUNTIME_DIR=" + h + "/runtime" };
    };

    struct Subject {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<double> frames;
        std::vector<double> kib;
    };
    // The main pair first: the program and a bare window that loads what the program loads before
    // its first frame; then that window showing the first page's logo and text, which opens the font
    // database as the program must; the plain window only shows what the modules cost by themselves.
    std::vector<Subject> subjects {
        { "VandrelCapture", { bin + "/VandrelCapture" }, {}, {} },
        { "bare window + the program's Qt modules", { bin + "/bench_startup_bare_modules" }, {}, {} },
        { "the same + the first page's logo and text", { bin + "/bench_startup_bare_first_page" }, {}, {} },
        { "bare Qt Widgets window", { bin + "/bench_startup_bare" }, {}, {} },
    };
    int run = 0;
    // One unmeasured round first: the page cache then holds every library for all of them. Then
    // the subjects alternate, round by round, so that the machine's load falls on each alike.
    for (int round = 0; round <= kRuns; ++round) {
        for (auto& subject : subjects) {
            auto env = freshHome(run++);
            env.push_back("VANDREL_CONFIG_FILE=" + configPath.toStdString());
            const Sample sample = measure(subject.arguments, env);
            if (round > 0) {
                subject.frames.push_back(sample.firstFrameMs);
                subject.kib.push_back(static_cast<double>(sample.settledKiB));
            }
        }
    }

    std::printf("Start-up, %d rounds, each subject once per round (fresh home folder, libraries in the page "
                "cache)\n",
        kRuns);
    std::printf("%-44s %22s %16s\n", "program", "first frame ms min/med/max", "settled RSS MiB");
    for (const auto& s : subjects) {
        std::printf("%-44s %6.0f /%6.0f /%6.0f %16.1f\n", s.name, minimum(s.frames), median(s.frames),
            maximum(s.frames), median(s.kib) / 1024.0);
    }
    const auto& app = subjects[0];
    for (size_t i = 1; i < subjects.size(); ++i) {
        std::vector<double> frameRatios;
        for (size_t r = 0; r < app.frames.size() && r < subjects[i].frames.size(); ++r) {
            frameRatios.push_back(app.frames[r] / subjects[i].frames[r]);
        }
        std::printf("ratio VandrelCapture / %-40s first frame, per round min %.2f median %.2f max %.2f   RSS %.2f\n",
            subjects[i].name, minimum(frameRatios), median(frameRatios), maximum(frameRatios),
            median(app.kib) / median(subjects[i].kib));
    }

    // The parts, each in a fresh process.
    std::vector<double> load;
    std::vector<double> loadAlone;
    std::vector<std::vector<double>> parts(7);
    for (int i = 0; i < kRuns; ++i) {
        auto env = freshHome(run++);
        load.push_back(std::atof(runForLine({ bin + "/bench_startup_loader", bin + "/data/libapp.so" }, env).c_str()));
        // The host has loaded Qt and its own libraries by then: what the application library adds.
        loadAlone.push_back(std::atof(runForLine(
            { bin + "/bench_startup_loader", bin + "/libvandrel_engine.so", bin + "/libvandrel_win32.so",
                bin + "/libpower_monitor_plugin.so", bin + "/libsso_bridge_plugin.so", bin + "/data/libapp.so" },
            env)
                                          .c_str()));
        const auto line = runForLine({ self, "--phases", configPath.toStdString() }, env);
        std::vector<double> values(7, 0);
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3],
                &values[4], &values[5], &values[6])
            == 7) {
            for (int p = 0; p < 7; ++p) {
                parts[p].push_back(values[p]);
            }
        }
    }
    std::printf("\nParts of the start-up, median ms (each in a fresh process)\n");
    std::printf("  %-58s %8.1f\n", "loading data/libapp.so and the libraries it needs", median(load));
    std::printf("  %-58s %8.1f\n", "  of which libapp.so itself (the host's libraries loaded)", median(loadAlone));
    const char* names[] = { "reading the flavour configuration", "localisation (eight locales' tables, one loaded)",
        "opening the encrypted local store and a first read", "registering the services",
        "opening the font database (first text measured)", "building the root view and splash page",
        "showing, laying out and painting the first page" };
    for (int p = 0; p < 7; ++p) {
        std::printf("  %-58s %8.1f\n", names[p], median(parts[p]));
    }
    stop(cloud);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--phases" && argc > 2) {
        return phases(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return 1;
    }
    return orchestrate(self);
}
