// The built program as a user starts it.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString programPath()
{
    // The executable is looked up by name in the folder that VANDREL_OUTPUT_DIR names.
    return QDir(qEnvironmentVariable("VANDREL_OUTPUT_DIR")).filePath("VandrelCapture");
}

QProcessEnvironment programEnvironment(const QTemporaryDir& home)
{
    auto env = QProcessEnvironment::systemEnvironment();
    // HOME points at a fresh temporary folder so the program starts with no earlier user files,
    // and the offscreen platform lets it run without a display.
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Removed so that a variable set outside the test cannot choose the configuration.
    env.remove("VANDREL_CONFIG_FILE");
    return env;
}

TEST(Program, StartsAndKeepsRunning)
{
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home));
    program.start(programPath(), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Still running after three seconds counts as a start; if it exits instead, its standard error
    // is printed with the failure.
    EXPECT_FALSE(program.waitForFinished(3000)) << program.readAllStandardError().toStdString();
    program.terminate();
    program.waitForFinished(5000);
}

TEST(Program, BrokenConfigurationStopsStartUpWithAMessage)
{
    // VANDREL_FLAVOR is a compile-time string.
    if (!QString(VANDREL_FLAVOR).endsWith("Dev")) {
        GTEST_SKIP() << "only a Dev build reads a configuration file other than its own";
    }
    QTemporaryDir home;
    const auto configPath = QDir(home.path()).filePath("broken.json");
    QFile config(configPath);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // url is given as a number, and the error is expected to name the path services.web.url.
    config.write(R"({"services": {"web": {"url": 42}}})");
    config.close();

    auto env = programEnvironment(home);
    env.insert("VANDREL_CONFIG_FILE", configPath);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(programPath(), {});
    ASSERT_TRUE(program.waitForFinished(15000));
    const auto errors = QString::fromUtf8(program.readAllStandardError());
    // A normal exit with code 1 means the program ended itself rather than crashing.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(errors.contains("cannot start")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("services.web.url")) << errors.toStdString();
}

} // namespace
