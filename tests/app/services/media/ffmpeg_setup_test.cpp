/*
 * Tests FFmpegSetup, which brings a bundled FFmpeg archive through a staging copy into a cache
 * folder, and ZipExtractor, which does the unpacking. Locations come from locationUnder, so each
 * test works in its own temporary root. writeZip builds small archives with libzip, including Unix
 * modes and symbolic links, to feed the extractor entries that try to leave the target or follow
 * links. The setup tests check that unpacking happens off the caller's thread, that an already
 * unpacked copy is used without a worker, and how a staging folder reached through a link or owned
 * by another account is handled.
 */
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/media/zip_extractor.h"
#include "tests/support/await_task.h"
#include "tests/support/media_fixtures.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using namespace vandrel::test_support;

namespace {

// An entry's name and data; for a symbolic link the data is the link target, as zip archives store
// links.
struct Entry {
    QString name;
    QByteArray content;
    bool symlink = false;
};

void writeZip(const QString& path, const std::vector<Entry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        // libzip reads the buffer when the archive is closed; the copy lives until then.
        auto* data = static_cast<char*>(malloc(std::max<qsizetype>(entry.content.size(), 1)));
        memcpy(data, entry.content.constData(), entry.content.size());
        zip_source_t* source = zip_source_buffer(archive, data, entry.content.size(), 1);
        const auto index = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name.toStdString();
        const zip_uint32_t mode = entry.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0755);
        // The Unix mode goes in the high 16 bits of the external attributes. 0755 keeps ordinary
        // entries executable, and S_IFLNK marks a link.
        zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    // Closing writes the archive. An ASSERT in a void helper only returns from the helper, so the
    // calling test goes on.
    ASSERT_EQ(zip_close(archive), 0);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that is missing or cannot be opened gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FFmpegSetup, UnpacksTheArchiveOnAWorkerAndKeepsTheProgramsRunnable)
{
    QTemporaryDir root;
    const auto location = locationUnder(root.path());
    // An older staging copy is replaced.
    QDir().mkpath(QFileInfo(location.stagingPath).absolutePath());
    QFile stale(location.stagingPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    FFmpegSetup setup(location);
    // This is checked straight after construction, before any waiting, so a result here would mean
    // the unpack ran inside the constructor.
    EXPECT_FALSE(setup.result().has_value()) << "the unpack does not run on the caller's thread";
    EXPECT_TRUE(awaitTask(setup.wait(), "wait"));
    EXPECT_EQ(setup.result(), true);

    EXPECT_EQ(location.ffmpegPath(), root.filePath("cache/ffmpeg/ffmpeg-master-latest-linux64-gpl/bin/ffmpeg"));
    for (const auto& program : { location.ffmpegPath(), location.ffprobePath() }) {
        EXPECT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        EXPECT_FALSE(runToEnd(program, { "-version" }).isEmpty());
    }
    // The staging copy must match the archive byte for byte, replacing the five stale bytes
    // written above.
    EXPECT_EQ(contentOf(location.stagingPath), contentOf(location.archivePath));
    // The staging folder must not be readable by group or others, nor writable by others.
    EXPECT_EQ(QFile::permissions(QFileInfo(location.stagingPath).absolutePath())
            & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
}

TEST(FFmpegSetup, SourcesInOrderOfPreference)
{
    QTemporaryDir installed;
    // An unpacked copy is made first, so the first case has programs but no archive.
    ASSERT_TRUE(FFmpegSetup::installFromArchive(locationUnder(installed.path()), nullptr));

    QTemporaryDir empty;
    const struct {
        const char* name;
        FFmpegLocation location;
        bool expected;
    } cases[] = {
        { "unpacked, archive gone", locationUnder(installed.path(), empty.filePath("none.zip")), true },
        { "neither", locationUnder(empty.path(), empty.filePath("none.zip")), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FFmpegSetup setup(c.location);
        // Both outcomes are known at construction: an unpacked copy needs no worker, and with no
        // archive there is nothing to unpack.
        EXPECT_EQ(setup.result(), c.expected) << "decided without a worker";
        EXPECT_EQ(awaitTask(setup.wait(), "wait"), c.expected);
    }
}

TEST(FFmpegSetup, RefusesAStagingFolderItDoesNotOwnAlone)
{
    QTemporaryDir root;
    auto location = locationUnder(root.path());
    // The staging folder is a link to somewhere else.
    QDir().mkpath(root.filePath("elsewhere"));
    QDir().mkpath(root.filePath("tmp"));
    // The link stands where the staging folder goes, so an archive copy written through it would
    // appear as elsewhere/ffmpeg.zip.
    ASSERT_TRUE(QFile::link(root.filePath("elsewhere"), root.filePath("tmp/ffmpeg")));
    QString error;
    EXPECT_FALSE(FFmpegSetup::installFromArchive(location, &error));
    EXPECT_FALSE(location.isInstalled());
    EXPECT_FALSE(QFile::exists(root.filePath("elsewhere/ffmpeg.zip")));
}

TEST(ZipExtractor, RefusesEntriesThatLeaveTheTarget)
{
    QTemporaryDir root;
    const auto target = root.filePath("cache/ffmpeg");
    const struct {
        const char* name;
        Entry bad;
    } cases[] = {
        { "parent", { "../escape.txt", "x" } },
        { "deep parent", { "top/bin/../../../escape.txt", "x" } },
        { "absolute", { root.filePath("escape.txt"), "x" } },
        { "backslash", { "..\\escape.txt", "x" } },
        { "symbolic link", { "top/bin/ffmpeg-link", "/bin/sh", true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto archive = root.filePath("bad.zip");
        // The good entry comes first, so the last check shows the archive is refused as a whole
        // before anything is written.
        writeZip(archive, { { "top/bin/ffmpeg", "#!/bin/sh\n" }, c.bad });
        QString error;
        EXPECT_FALSE(ZipExtractor::extractAll(archive, target, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(root.filePath("escape.txt")));
        EXPECT_FALSE(QFile::exists(root.filePath("cache/escape.txt")));
        EXPECT_FALSE(QFile::exists(target + "/top/bin/ffmpeg")) << "nothing is written from a refused archive";
    }

    const auto good = root.filePath("good.zip");
    // Two dots inside a file name are not a parent step and must be allowed.
    writeZip(good, { { "top/bin/ffmpeg", "#!/bin/sh\n" }, { "top/readme..txt", "dots are fine" } });
    EXPECT_TRUE(ZipExtractor::extractAll(good, target));
    EXPECT_TRUE(QFileInfo(target + "/top/bin/ffmpeg").isExecutable());
    EXPECT_EQ(contentOf(target + "/top/readme..txt"), QByteArray("dots are fine"));
}

TEST(ZipExtractor, DoesNotFollowALinkAlreadyInTheTarget)
{
    const struct {
        const char* name;
        // Below the target: the link's place, pointing at root/elsewhere.
        const char* link;
    } cases[] = {
        { "folder of an entry", "top/bin" },
        { "top folder", "top" },
        { "the entry itself", "top/bin/ffmpeg" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const auto target = root.filePath("cache/ffmpeg");
        const QString link = target + "/" + c.link;
        // Only the link's parent folders are made, so the link itself stands where the extractor
        // would create a folder or file.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(QDir().mkpath(root.filePath("elsewhere")));
        ASSERT_TRUE(QFile::link(root.filePath("elsewhere"), link));
        const auto archive = root.filePath("ffmpeg.zip");
        writeZip(archive, { { "top/bin/ffmpeg", "#!/bin/sh\n" }, { "top/bin/ffprobe", "#!/bin/sh\n" } });
        QString error;
        EXPECT_FALSE(ZipExtractor::extractAll(archive, target, &error));
        EXPECT_TRUE(error.contains("symbolic link")) << error.toStdString();
        // Nothing may appear in the link's destination, hidden files included.
        EXPECT_TRUE(QDir(root.filePath("elsewhere")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// Another account set FFmpeg up first (its staging folder is then its own): this account's set-up
// still succeeds.
TEST(FFmpegSetup, AnotherAccountsSetUpDoesNotLockThisOneOut)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable("runuser").isEmpty()) {
        GTEST_SKIP() << "needs root and runuser to run a set-up as another account";
    }
    // otherHome is handed to kOther before the other account's set-up runs in it.
    constexpr uid_t kOther = 65534;
    QTemporaryDir root;
    // Others need read and search access to the root to reach the shared tmp and otherHome below
    // it.
    QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ReadOther | QFile::ExeOther);
    // A temporary folder shared by everyone, as the system's is.
    const auto shared = root.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(shared));
    // 01777 makes tmp writable by everyone with the sticky bit set, so each account can remove
    // only its own files.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const auto otherHome = root.filePath("other");
    ASSERT_TRUE(QDir().mkpath(otherHome));
    ASSERT_EQ(::chown(QFile::encodeName(otherHome).constData(), kOther, kOther), 0);

    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start("runuser",
        { "-u", "nobody", "--", "env", "-u", "XDG_CACHE_HOME", "HOME=" + otherHome, "TMPDIR=" + shared,
            QDir(qEnvironmentVariable("VANDREL_OUTPUT_DIR")).filePath("ffmpeg_setup_child") });
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitCode(), 0) << "the other account's set-up failed";

    const auto ownHome = root.filePath("own");
    ASSERT_TRUE(QDir().mkpath(ownHome));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("HOME", QFile::encodeName(ownHome));
    qputenv("TMPDIR", QFile::encodeName(shared));
    qunsetenv("XDG_CACHE_HOME");
    // standard() and the install run while the overridden variables are in force. HOME, TMPDIR and
    // XDG_CACHE_HOME are restored only afterwards.
    const auto location = FFmpegLocation::standard();
    QString error;
    const bool installed = FFmpegSetup::installFromArchive(location, &error);
    qputenv("HOME", oldHome);
    // A variable that was absent before is removed again rather than set to empty.
    oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
    if (!oldCache.isNull()) {
        qputenv("XDG_CACHE_HOME", oldCache);
    }
    EXPECT_TRUE(installed) << error.toStdString();
    // With the other account's staging folder already in the shared tmp, this account's staging
    // path must lie under its own home.
    EXPECT_TRUE(location.stagingPath.startsWith(ownHome)) << location.stagingPath.toStdString();
    EXPECT_EQ(QFileInfo(QFileInfo(location.stagingPath).absolutePath()).ownerId(), ::geteuid());
}

TEST(ZipExtractor, DamagedArchiveFails)
{
    QTemporaryDir root;
    const auto archive = root.filePath("damaged.zip");
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first 2000 bytes of a real archive make a truncated one.
    file.write(contentOf(builtArchive()).left(2000));
    file.close();
    EXPECT_FALSE(ZipExtractor::extractAll(archive, root.filePath("out")));
    EXPECT_FALSE(ZipExtractor::extractAll(root.filePath("missing.zip"), root.filePath("out")));
}

} // namespace
