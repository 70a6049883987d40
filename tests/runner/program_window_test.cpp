// The built program on the X display: its window as the Windows layer created it (from the
// layer's trace) and as X shows it, its title bar theme, its arguments and its exit codes.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

#include <csignal>

namespace {

QString outputDir()
{
    return qEnvironmentVariable("VANDREL_OUTPUT_DIR");
}

// One run of the program with its own home, trace and registry file.
class ProgramRun {
public:
    // By default the run starts the built program from the output folder; the two tests on
    // start-up and arguments pass a copy made by programWithProbe instead.
    explicit ProgramRun(QString program = QDir(outputDir()).filePath("VandrelCapture"))
        : m_program(std::move(program))
    {
        // The environment starts from this process's own, then points HOME and the trace into a
        // fresh temporary folder and drops three inherited variables, so each run starts from
        // nothing left by another run or by the test machine.
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("HOME", m_home.path());
        m_environment.insert("VANDREL_WIN32_TRACE", tracePath());
        m_environment.remove("VANDREL_CONFIG_FILE");
        m_environment.remove("QT_QPA_PLATFORM");
        m_environment.remove("DBUS_SESSION_BUS_ADDRESS");
        // The constructor already writes a light theme (value 1), so a run that never calls
        // setLightTheme still has a registry file to read.
        setLightTheme(1);
        m_environment.insert("VANDREL_REGISTRY_FILE", registryPath());
    }
    ~ProgramRun()
    {
        // A test that fails an assertion returns with the program still running; killing it here
        // keeps its window from staying on the shared display.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString tracePath() const { return QDir(m_home.path()).filePath("win32-trace.txt"); }
    QString registryPath() const { return QDir(m_home.path()).filePath("registry.reg"); }
    QString homePath() const { return m_home.path(); }
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    // Written whole and renamed into place, as a settings writer does.
    void setLightTheme(int value)
    {
        QFile file(registryPath() + ".new");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The field width 8 with '0' padding gives eight digits, e.g. 1 becomes 00000001. Base 10
        // gives the same digits as hexadecimal only for values below 10, such as the 0 and 1 these
        // tests pass.
        file.write(
            QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\n"
                           "\"AppsUseLightTheme\"=dword:%1\n")
                .arg(value, 8, 10, QLatin1Char('0'))
                .toUtf8());
        file.close();
        // QFile::rename does not replace an existing file, so the old file is removed first. The
        // running program thus only ever sees a complete file, either old or new.
        QFile::remove(registryPath());
        ASSERT_TRUE(QFile::rename(registryPath() + ".new", registryPath()));
    }
    void start(const QStringList& arguments = {})
    {
        m_process.setProcessEnvironment(m_environment);
        // Only the error channel is forwarded, so the program's errors show in the test output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(m_program, arguments);
        ASSERT_TRUE(m_process.waitForStarted(10000));
    }
    QStringList trace() const
    {
        QFile file(tracePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        // The file ends with a newline; SkipEmptyParts drops the empty piece after it, so the
        // lines compare whole with the expected text.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    bool waitForTrace(const QString& line, int timeout = 60000)
    {
        // The whole trace file is read again at every poll, so lines written after the call are
        // seen too. Returns false on timeout.
        return QTest::qWaitFor([&] { return trace().contains(line); }, timeout);
    }
    qint64 pid() const { return m_process.processId(); }
    std::optional<int> waitForExit(int timeout = 60000)
    {
        // A timeout or a crash gives nullopt, which never equals std::optional<int>(0), so such a
        // run fails the exit-code checks.
        if (!m_process.waitForFinished(timeout) || m_process.exitStatus() != QProcess::NormalExit) {
            return std::nullopt;
        }
        return m_process.exitCode();
    }

private:
    QTemporaryDir m_home;
    QString m_program;
    QProcessEnvironment m_environment;
    QProcess m_process;
};

// The X display the tests run on.
class Display {
public:
    // XOpenDisplay(nullptr) uses the DISPLAY variable and may return null; tests check open()
    // before calling anything else.
    Display()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~Display()
    {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    bool open() const { return m_display != nullptr; }

    // The top-level window of the process whose title starts with the text (there is no window
    // manager: the program's windows are the root's children). Other suites' windows may share the
    // display and the title, hence the process check.
    std::optional<Window> findWindow(const QString& titlePrefix, qint64 pid)
    {
        Window root = DefaultRootWindow(m_display);
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::optional<Window> found;
        // XQueryTree returns zero on failure, and then no window is found.
        if (XQueryTree(m_display, root, &root, &parent, &children, &count) == 0) {
            return found;
        }
        for (unsigned int i = 0; i < count && !found; ++i) {
            XTextProperty name {};
            if (XGetWMName(m_display, children[i], &name) != 0 && name.value != nullptr) {
                // The name is read for nitems bytes, so it does not depend on a terminating zero.
                const auto title
                    = QString::fromUtf8(reinterpret_cast<const char*>(name.value), static_cast<int>(name.nitems));
                if (title.startsWith(titlePrefix) && windowPid(children[i]) == pid) {
                    found = children[i];
                }
                XFree(name.value);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    std::optional<qint64> windowPid(Window window)
    {
        // Xlib hands format-32 properties back as an array of long, hence the cast to unsigned
        // long rather than a 32-bit type.
        const Atom property = XInternAtom(m_display, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::optional<qint64> pid;
        // A window without _NET_WM_PID yields nullopt, which never equals a real pid, so such
        // windows are skipped.
        if (XGetWindowProperty(
                m_display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
                == Success
            && data != nullptr) {
            if (format == 32 && count == 1) {
                pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data));
            }
            XFree(data);
        }
        return pid;
    }

    XWindowAttributes attributes(Window window)
    {
        XWindowAttributes attributes {};
        // The status is ignored; on failure the zeroed struct has map_state IsUnmapped, so the
        // waits in the tests keep polling.
        XGetWindowAttributes(m_display, window, &attributes);
        return attributes;
    }

    // What a window manager's close button sends.
    void requestClose(Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        // Nothing else flushes the display before the test waits for the exit, so without this
        // flush the request might never be sent.
        XFlush(m_display);
    }

private:
    ::Display* m_display;
};

struct ScaleCase {
    const char* factor;
    QString created;
    QString sizedByTheApplication;
};

TEST(ProgramWindow, CreatedHiddenAtTheMonitorsScaleShownAfterTheFirstFrameThenSizedByTheApplication)
{
    // Each pair is one size scaled by the factor. 1920 x 1080 and 1600 x 900 are both 1280 x 720.
    // 1440 x 810 and 1200 x 675 are both 960 x 540. x=12 is 10 × 1.25 = 12.5, cut down.
    const ScaleCase cases[] = {
        { "1.5", "x=15 y=15 width=1920 height=1080", "WM_SIZE width=1440 height=810" },
        { "1.25", "x=12 y=12 width=1600 height=900", "WM_SIZE width=1200 height=675" },
    };
    Display display;
    ASSERT_TRUE(display.open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        ProgramRun run;
        run.setEnvironment("QT_SCREEN_SCALE_FACTORS", c.factor);
        run.start();
        // Both waits must succeed before the snapshot, so it holds the size and the show lines.
        ASSERT_TRUE(run.waitForTrace(c.sizedByTheApplication));
        ASSERT_TRUE(run.waitForTrace("ShowWindow command=1"));
        const auto trace = run.trace();
        ASSERT_FALSE(trace.isEmpty());
        EXPECT_EQ(trace.first(),
            "CreateWindowExW class=VANDREL_RUNNER_WINDOW title=\"Vandrel Capture\" visible=0 " + c.created);
        // indexOf gives -1 for a missing line. frame is asserted present, and a missing show line
        // makes EXPECT_LT fail.
        const auto frame = trace.indexOf("frame");
        const auto shown = trace.indexOf("ShowWindow command=1");
        ASSERT_GE(frame, 0);
        EXPECT_LT(frame, shown);

        // On the display: mapped, 960 x 540 logical pixels.
        std::optional<Window> window;
        // Mapping happens some time after the show call, so the window is polled for until X
        // reports it viewable.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                window = display.findWindow("Vandrel Capture", run.pid());
                return window && display.attributes(*window).map_state == IsViewable;
            },
            30000));
        // Splitting "WM_SIZE width=1440 height=810" gives the pieces "WM_SIZE", "width=1440" and
        // "height=810", so the X size must equal the size the application set.
        const auto size = c.sizedByTheApplication.split(' ');
        EXPECT_EQ(QStringLiteral("width=%1").arg(display.attributes(*window).width), size[1]);
        EXPECT_EQ(QStringLiteral("height=%1").arg(display.attributes(*window).height), size[2]);

        display.requestClose(*window);
        EXPECT_EQ(run.waitForExit(), std::optional<int>(0));
        EXPECT_TRUE(run.trace().contains("PostQuitMessage code=0"));
    }
}

TEST(ProgramWindow, TitleBarFollowsTheThemeValueAndItsChange)
{
    Display display;
    ProgramRun run;
    // The theme is 0 before start and the trace expects value=1; rewriting it to 1 while the
    // program runs must bring value=0.
    run.setLightTheme(0);
    run.start();
    ASSERT_TRUE(run.waitForTrace("DwmSetWindowAttribute attribute=20 value=1"));
    ASSERT_TRUE(run.waitForTrace("ShowWindow command=1"));
    run.setLightTheme(1);
    ASSERT_TRUE(run.waitForTrace("DwmSetWindowAttribute attribute=20 value=0"));

    std::optional<Window> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (window = display.findWindow("Vandrel Capture", run.pid())).has_value(); }, 30000));
    display.requestClose(*window);
    EXPECT_EQ(run.waitForExit(), std::optional<int>(0));
}

// What a logout or shutdown (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) send: each
// ends the program as closing its window does, through the window's destruction, with code 0.
TEST(ProgramWindow, TerminationRequestsCloseTheWindowAndEndWithCodeZero)
{
    struct Case {
        const char* name;
        int signalNumber;
    };
    const Case cases[] = { { "SIGTERM", SIGTERM }, { "SIGHUP", SIGHUP }, { "SIGINT", SIGINT } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.start();
        ASSERT_TRUE(run.waitForTrace("ShowWindow command=1"));
        // The signal goes straight to the program's pid, as a session, terminal or Ctrl+C would
        // send it.
        ASSERT_EQ(::kill(static_cast<pid_t>(run.pid()), c.signalNumber), 0);
        EXPECT_EQ(run.waitForExit(), std::optional<int>(0));
        const auto trace = run.trace();
        const auto destroyed = trace.indexOf("DestroyWindow class=VANDREL_RUNNER_WINDOW");
        EXPECT_GE(destroyed, 0) << trace.join('\n').toStdString();
        // The quit message must come after the window's destruction; if either line is missing,
        // this check fails.
        EXPECT_GT(trace.indexOf("PostQuitMessage code=0"), destroyed);
    }
}

// A copy of the program with the stand-in application library in its data folder.
QString programWithProbe(const QTemporaryDir& dir, bool withLibrary)
{
    const auto program = QDir(dir.path()).filePath("VandrelCapture");
    EXPECT_TRUE(QFile::copy(QDir(outputDir()).filePath("VandrelCapture"), program));
    // The copy is made executable for its owner, so that it can be started.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    if (withLibrary) {
        EXPECT_TRUE(QDir(dir.path()).mkdir("data"));
        // The library is placed in data/ beside the copy; without it, the start-up test expects
        // exit code 1.
        EXPECT_TRUE(QFile::copy(QDir(qEnvironmentVariable("VANDREL_PROBE_DATA")).filePath("libapp.so"),
            QDir(dir.path()).filePath("data/libapp.so")));
    }
    return program;
}

TEST(ProgramArguments, NonAsciiArgumentsReachTheApplicationAsTheSameUtf8)
{
    QTemporaryDir dir;
    ProgramRun run(programWithProbe(dir, true));
    const auto received = QDir(run.homePath()).filePath("arguments.txt");
    run.setEnvironment("VANDREL_PROBE_ARGUMENTS", received);
    run.setEnvironment("VANDREL_PROBE_QUIT", "1");
    const QStringList arguments { QStringLiteral("Grüße aus Köln"), QStringLiteral("日本語"), QStringLiteral("plain") };
    run.start(arguments);
    EXPECT_EQ(run.waitForExit(), std::optional<int>(0));

    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), arguments.join('\n').toUtf8() + '\n');
}

TEST(ProgramStart, MissingApplicationLibraryEndsWithCodeOneAndShowsNothing)
{
    QTemporaryDir dir;
    ProgramRun run(programWithProbe(dir, false));
    run.start();
    EXPECT_EQ(run.waitForExit(), std::optional<int>(1));
    const auto trace = run.trace();
    ASSERT_FALSE(trace.isEmpty());
    // The window is still created first, but it is never shown and the program ends with code 1.
    EXPECT_TRUE(trace.first().startsWith("CreateWindowExW"));
    EXPECT_FALSE(trace.contains("ShowWindow command=1"));
}

} // namespace
