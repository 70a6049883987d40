/*
 * Tests AesCipher against the openssl command-line tool, and tests SecureLocalStorage through the
 * JSON file it keeps in a temporary folder. Most storage tests open a store with a fixed key and
 * vector on prefs/local_storage.json and drive its coroutine setters and getters through
 * awaitTask. They then inspect the file directly with readFile, or reopen a fresh store to show
 * that values came from disk. In the file, keys carry the SecureLocalStorage_ prefix, strings and
 * list elements are stored as enciphered base64, and booleans as plain JSON. Some tests depend on
 * the VANDREL_SOURCE_DIR and VANDREL_OUTPUT_DIR environment variables, and one depends on a child
 * program that kills itself after awaited writes.
 */
#include "app/services/config/app_config.h"
#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/storage/aes_cipher.h"
#include "app/services/storage/local_storage_error.h"
#include "app/services/storage/secure_local_storage.h"
#include "tests/support/await_task.h"
#include "tests/support/temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;

namespace {

// A fixed 32-byte key and 16-byte vector, the sizes aes-256-cbc takes. The same pair goes to
// openssl and to every test store, so stored values can be compared with ciphertext made here.
const QByteArray kKey = "0123456789abcdef0123456789ABCDEF";
const QByteArray kIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// What OpenSSL's command-line tool makes of the input: an implementation independent of ours.
QByteArray openssl(const QByteArray& input, bool decrypt, bool withoutPadding = false)
{
    // -K and -iv hand openssl the raw key and vector in hex, so no password derivation or salt is
    // involved and its output can equal AesCipher's byte for byte. -a with -A makes it read and
    // write base64 on a single line.
    QStringList arguments { "enc", "-aes-256-cbc", "-K", QString::fromLatin1(kKey.toHex()), "-iv",
        QString::fromLatin1(kIv.toHex()), "-a", "-A" };
    if (decrypt) {
        arguments << "-d";
    }
    if (withoutPadding) {
        arguments << "-nopad";
    }
    QProcess process;
    process.start("openssl", arguments);
    // Failures use EXPECT_ rather than ASSERT_ because gtest's ASSERT_ macros only compile in
    // functions returning void.
    EXPECT_TRUE(process.waitForStarted());
    // Base64 input for decryption is ended with a line break. Plaintext for encryption is sent as
    // is, since any extra byte would be enciphered too.
    process.write(decrypt ? input + "\n" : input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const auto output = process.readAllStandardOutput();
    // Encrypted output is base64 plus a trailing newline, which is trimmed. Decrypted output is
    // the plaintext itself and is returned unchanged so its own whitespace survives.
    return decrypt ? output : output.trimmed();
}

struct Sample {
    const char* name;
    QString text;
};

// Built once on first use. "empty" and "one letter" pad to a single 16-byte block. The
// 16-character text fills a block exactly, so padding adds a whole second block. "multi-byte"
// exercises UTF-8, "long" is 2700 characters, and "json" holds quotes and backslashes.
const std::vector<Sample>& samples()
{
    static const std::vector<Sample> list = {
        { "empty", QString() },
        { "one letter", "a" },
        { "exactly one block", "0123456789abcdef" },
        { "multi-byte", QString::fromUtf8("Grüße, 你好 🎬 — ünïcödé") },
        { "long", QString("workflow ").repeated(300) },
        { "json", R"({"id":"3f1c","name":"Quote \" and \\ slash","video":"/tmp/a b/c.mp4"})" },
    };
    return list;
}

// A missing or unreadable file records a failure, and parsing the empty result then throws, which
// ends the test.
nlohmann::json readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return nlohmann::json::parse(file.readAll().toStdString());
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Each test gets its own temporary folder. open() builds a new store on the same file each time,
// so a value read through a second open() came from disk, not from the first store's memory.
class SecureLocalStorageTest : public ::testing::Test {
protected:
    // The prefs folder does not exist until a store writes, so the store has to create it.
    QString filePath() const { return m_dir.filePath("prefs/local_storage.json"); }
    std::unique_ptr<SecureLocalStorage> open() const
    {
        return std::make_unique<SecureLocalStorage>(AesCipher(kKey, kIv), filePath());
    }

    QTemporaryDir m_dir;
};

TEST(AesCipher, AgreesWithOpenSslBothWays)
{
    const AesCipher cipher(kKey, kIv);
    for (const auto& sample : samples()) {
        SCOPED_TRACE(sample.name);
        // Three directions are checked: our ciphertext must equal openssl's, openssl must decipher
        // ours back to the UTF-8 text, and we must decipher our own.
        const auto ours = cipher.encrypt(sample.text);
        // The ciphertext is base64, so the Latin-1 conversion keeps every character.
        EXPECT_EQ(ours.toLatin1(), openssl(sample.text.toUtf8(), false));
        EXPECT_EQ(QString::fromUtf8(openssl(ours.toLatin1(), true)), sample.text);
        EXPECT_EQ(cipher.decrypt(ours), sample.text);
    }
}

TEST(AesCipher, RefusesWhatDoesNotDecipher)
{
    const AesCipher cipher(kKey, kIv);
    const auto good = cipher.encrypt("secret text");
    const AesCipher otherKey(QByteArray(32, 'k'), kIv);
    // Each case must decipher to nullopt rather than throw. The cases are: characters outside
    // base64, nothing at all, 20 bytes (not a multiple of the 16-byte block), a ciphertext cut
    // short by four digits, text made with another key, and a correct ciphertext whose plaintext
    // bytes are not UTF-8.
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        { "not base64", "%%%not base64%%%" },
        { "empty", "" },
        { "not whole blocks", QString::fromLatin1(QByteArray(20, 'x').toBase64()) },
        { "truncated", good.left(good.size() - 4) },
        { "other key", otherKey.encrypt("secret text") },
        { "not UTF-8", QString::fromLatin1(openssl(QByteArray("\xff\xfe\xfd", 3), false)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cipher.decrypt(c.value), std::nullopt);
    }
    // Whole blocks whose last one ends in padding that is wrong, though the text before it reads well.
    for (const auto& block : { QByteArray("readable text\x01\x02\x03"), QByteArray("readable text\0\0\0", 16),
             QByteArray("readable texts!!"), QByteArray("0123456789abcdefreadable tex\x05\x04\x04\x04") }) {
        SCOPED_TRACE(block.toHex().toStdString());
        // -nopad makes openssl encipher the block as given, so its last bytes become padding that
        // is wrong. "01 02 03" ends in 3 but the bytes before it differ, and three zero bytes
        // claim a padding length of 0. A final "!" claims more than a block, and the 32-byte case
        // ends in 04 04 04 after a 05.
        EXPECT_EQ(cipher.decrypt(QString::fromLatin1(openssl(block, false, true))), std::nullopt);
    }
    // Refusals leave the cipher as it was.
    EXPECT_EQ(cipher.decrypt(good), QString("secret text"));
}

// The stored form is standard base64, with or without its padding, and nothing looser: every digit
// of every group counts, including the last, partial one.
TEST(AesCipher, ReadsBase64WithOrWithoutPaddingAndNothingElse)
{
    const AesCipher cipher(kKey, kIv);
    // One block ends in "==", two blocks in "=", three blocks in none.
    for (const QString text : { "short", "a text of two blocks", "a text of three blocks, all of them full" }) {
        SCOPED_TRACE(text.toStdString());
        // Lengths traced: "short" pads to 16 bytes, giving 24 digits ending "==". The 20-byte text
        // pads to 32 bytes, giving 44 digits ending "=". The 40-byte text pads to 48 bytes, giving
        // 64 digits with no "=".
        const auto stored = cipher.encrypt(text);
        const auto unpadded = QString(stored).remove('=');
        // For the one- and two-block texts this index falls in the last, partial group; for three
        // blocks it ends a whole group.
        const auto lastDigit = unpadded.size() - 1;
        EXPECT_EQ(cipher.decrypt(stored), text);
        EXPECT_EQ(cipher.decrypt(unpadded), text);
        // The first case never yields whole groups: 22 digits plus "=" give 23, 43 plus "===" give
        // 46, and 64 plus "===" give 67. The other cases insert a blank at index 8, append a
        // newline, put "==" after the first group, or swap one digit for a character outside the
        // alphabet.
        const struct {
            const char* name;
            QString value;
        } refused[] = {
            { "padding without a whole group", unpadded + "=" + (stored.endsWith("==") ? "" : "==") },
            { "a blank inside", QString(stored).insert(8, ' ') },
            { "a line break at the end", stored + "\n" },
            { "padding inside", QString(stored).insert(4, "==") },
            { "a foreign digit in the last group", QString(unpadded).replace(lastDigit, 1, '-') },
            { "a foreign digit in a whole group", QString(stored).replace(1, 1, '.') },
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(cipher.decrypt(c.value), std::nullopt);
        }
    }
}

TEST(AesCipher, ReadsKeyAndVectorFromEveryFlavour)
{
    for (const char* flavor : { "GlobalDev", "GlobalProd", "ChinaDev", "ChinaProd" }) {
        SCOPED_TRACE(flavor);
        // Flavour files are read from the source tree named by VANDREL_SOURCE_DIR. A round trip
        // through the cipher built from each file shows that its key and vector are usable.
        const auto configuration
            = FlavorConfiguration::load(qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/config/" + flavor + ".json");
        const auto cipher = AesCipher::fromConfiguration(*configuration);
        EXPECT_EQ(cipher.decrypt(cipher.encrypt("x")), QString("x"));
    }
    // Each broken configuration changes one thing: a key shorter than 32 characters, a vector that
    // is not base64, a vector of the wrong length, or no localStorage section at all.
    // fromConfiguration itself must throw ConfigurationError.
    const struct {
        const char* name;
        const char* json;
    } broken[] = {
        { "short key", R"({"localStorage":{"cipherKey":"short","cipherIv":"AAECAwQFBgcICQoLDA0ODw=="}})" },
        { "vector not base64", R"({"localStorage":{"cipherKey":"0123456789abcdef0123456789ABCDEF","cipherIv":"**"}})" },
        { "vector of 8 bytes",
            R"({"localStorage":{"cipherKey":"0123456789abcdef0123456789ABCDEF","cipherIv":"AAECAwQFBgc="}})" },
        { "missing", R"({})" },
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        const auto configuration = FlavorConfiguration::fromText(c.json, "test");
        EXPECT_THROW(AesCipher::fromConfiguration(*configuration), ConfigurationError);
    }
}

TEST_F(SecureLocalStorageTest, TextsRoundTripThroughTheFile)
{
    for (const auto& sample : samples()) {
        SCOPED_TRACE(sample.name);
        // The store made by open() lives only for this statement; the next line reads through a
        // new one.
        EXPECT_TRUE(awaitTask(open()->setString(sample.name, sample.text), "setString"));
        // A fresh store reads the file again.
        const auto read = awaitTask(open()->getString(sample.name), "getString");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, sample.text);
    }
}

TEST_F(SecureLocalStorageTest, StoredFormIsPrefixedEncipheredAndTyped)
{
    auto store = open();
    ASSERT_TRUE(awaitTask(store->setString("k", "a"), "setString"));
    const auto first = readFile(filePath())["SecureLocalStorage_k"];
    ASSERT_TRUE(first.is_string());
    // One letter pads to one 16-byte block, whose base64 is 24 characters.
    EXPECT_EQ(first.get<std::string>().size(), 24u);
    ASSERT_TRUE(awaitTask(store->setString("k", "a"), "setString"));
    // Because the vector is fixed, writing the same text again yields an identical stored value.
    EXPECT_EQ(readFile(filePath())["SecureLocalStorage_k"], first);

    ASSERT_TRUE(awaitTask(store->setBool("flag", true), "setBool"));
    ASSERT_TRUE(awaitTask(store->setStringList("list", { "one", "", "three" }), "setStringList"));
    const auto file = readFile(filePath());
    // Booleans are stored as plain JSON booleans, not enciphered.
    EXPECT_EQ(file["SecureLocalStorage_flag"], true);
    const AesCipher cipher(kKey, kIv);
    // Each list element is enciphered on its own, including the empty string, which becomes a full
    // block of padding.
    const auto expected = nlohmann::json::array({ cipher.encrypt("one").toStdString(), cipher.encrypt("").toStdString(),
        cipher.encrypt("three").toStdString() });
    EXPECT_EQ(file["SecureLocalStorage_list"], expected);
    // Exactly the three keys written, and nothing else, are in the file.
    EXPECT_EQ(file.size(), 3u);

    const auto reread = open();
    EXPECT_EQ(awaitTask(reread->getBool("flag"), "getBool"), std::optional<bool>(true));
    EXPECT_EQ(
        awaitTask(reread->getStringList("list"), "getStringList"), std::optional<QStringList>({ "one", "", "three" }));
}

// Unchanged elements keep their stored form without being enciphered again; whatever path an
// element takes, the file must hold exactly what enciphering the list as it is now gives.
TEST_F(SecureLocalStorageTest, ListWritesStoreEveryElementAsItIsNow)
{
    auto store = open();
    const AesCipher cipher(kKey, kIv);
    // Writes the list, then checks the file against a fresh encipherment of every element and
    // reads the list back through a new store.
    const auto expectStored = [&](const QStringList& list) {
        ASSERT_TRUE(awaitTask(store->setStringList("list", list), "setStringList"));
        auto expected = nlohmann::json::array();
        for (const auto& text : list) {
            expected.push_back(cipher.encrypt(text).toStdString());
        }
        EXPECT_EQ(readFile(filePath())["SecureLocalStorage_list"], expected);
        EXPECT_EQ(awaitTask(open()->getStringList("list"), "getStringList"), list);
    };
    QStringList list;
    for (int i = 0; i < 20; ++i) {
        list << QString("task %1").arg(i);
    }
    expectStored(list);
    // First a single change in place. Next, removing the first element and appending one shifts
    // every position. Then comes a move, plus a duplicate and an empty text at the end.
    list[3] = "task 3 changed";
    expectStored(list);
    list.removeAt(0);
    list << "task 20";
    expectStored(list);
    list.move(5, 10);
    list << list.at(2) << "";
    expectStored(list);
    // Several changes at once, each beside the next.
    list.remove(4, 2);
    // Traced from 22 elements: removing indexes 4 and 5 leaves 20, and the insert at 6 makes 21.
    // Removing index 9 brings it back to 20, and the element now at 9 is changed. So removals, an
    // insert and a change sit side by side.
    list.insert(6, "inserted");
    list.removeAt(9);
    list[9] = "task after a removed one changed";
    expectStored(list);
    // Equal texts in strings of their own, as a reader of the file makes them.
    QStringList rebuilt;
    for (const auto& text : std::as_const(list)) {
        // fromUtf8(toUtf8()) gives equal texts in separately built strings, so the store meets
        // equal content that shares no storage with what it wrote before.
        rebuilt << QString::fromUtf8(text.toUtf8());
    }
    rebuilt[7] = "task 7 changed";
    expectStored(rebuilt);
    // An empty list must be stored as an empty array and read back as an empty list.
    expectStored({});
}

TEST_F(SecureLocalStorageTest, AbsentKeysAreNullAndRemoveTakesAnyKind)
{
    auto store = open();
    EXPECT_EQ(awaitTask(store->getString("never"), "getString"), std::nullopt);
    EXPECT_EQ(awaitTask(store->getBool("never"), "getBool"), std::nullopt);
    EXPECT_EQ(awaitTask(store->getStringList("never"), "getStringList"), std::nullopt);
    // Reading absent keys must not create the file.
    EXPECT_FALSE(QFile::exists(filePath()));

    ASSERT_TRUE(awaitTask(store->setString("text", "t"), "setString"));
    ASSERT_TRUE(awaitTask(store->setBool("flag", false), "setBool"));
    ASSERT_TRUE(awaitTask(store->setStringList("list", { "x" }), "setStringList"));
    for (const char* key : { "text", "flag", "list", "never" }) {
        // remove reports success for every stored kind and for a key that was never set.
        EXPECT_TRUE(awaitTask(store->remove(key), "remove")) << key;
    }
    // After all removals, the file holds an empty JSON object.
    EXPECT_TRUE(readFile(filePath()).empty());
    EXPECT_EQ(awaitTask(open()->getBool("flag"), "getBool"), std::nullopt);
}

TEST_F(SecureLocalStorageTest, KeyOfAnotherKindIsAnError)
{
    auto store = open();
    ASSERT_TRUE(awaitTask(store->setString("text", "t"), "setString"));
    ASSERT_TRUE(awaitTask(store->setBool("flag", true), "setBool"));
    using vandrel::test_support::throwsOf;
    // A value of another kind is not treated as absent: the task throws LocalStorageError.
    EXPECT_TRUE(throwsOf<LocalStorageError>(store->getBool("text"), "getBool"));
    EXPECT_TRUE(throwsOf<LocalStorageError>(store->getStringList("text"), "getStringList"));
    EXPECT_TRUE(throwsOf<LocalStorageError>(store->getString("flag"), "getString"));
    // Still there for the right reader.
    EXPECT_EQ(awaitTask(store->getString("text"), "getString"), QString("t"));
}

TEST_F(SecureLocalStorageTest, UndecipherableValuesAreDroppedAndTheRestKept)
{
    const AesCipher otherKey(QByteArray(32, 'k'), kIv);
    {
        auto store = open();
        ASSERT_TRUE(awaitTask(store->setString("good", "kept"), "setString"));
    }
    auto file = readFile(filePath());
    file["SecureLocalStorage_notBase64"] = "@@@";
    file["SecureLocalStorage_otherKey"] = otherKey.encrypt("written elsewhere").toStdString();
    file["SecureLocalStorage_badPadding"] = openssl("readable text\x01\x02\x03", false, true).toStdString();
    const AesCipher cipher(kKey, kIv);
    // A list that mixes good elements with one that is not base64 and one that is not a string.
    file["SecureLocalStorage_list"] = nlohmann::json::array(
        { cipher.encrypt("first").toStdString(), "@@@", 7, cipher.encrypt("last").toStdString() });
    writeFile(filePath(), QByteArray::fromStdString(file.dump()));

    auto store = open();
    EXPECT_EQ(awaitTask(store->getString("notBase64"), "getString"), std::nullopt);
    EXPECT_EQ(awaitTask(store->getString("otherKey"), "getString"), std::nullopt);
    EXPECT_EQ(awaitTask(store->getString("badPadding"), "getString"), std::nullopt);
    // The bad list elements are dropped, and the good ones keep their order.
    EXPECT_EQ(
        awaitTask(store->getStringList("list"), "getStringList"), std::optional<QStringList>({ "first", "last" }));
    EXPECT_EQ(awaitTask(store->getString("good"), "getString"), QString("kept"));

    // Only reads happened since reopening, yet the bad entries are gone from disk. Reading them
    // must also rewrite the file, with the list reduced to its two good elements.
    const auto after = readFile(filePath());
    EXPECT_FALSE(after.contains("SecureLocalStorage_notBase64"));
    EXPECT_FALSE(after.contains("SecureLocalStorage_otherKey"));
    EXPECT_FALSE(after.contains("SecureLocalStorage_badPadding"));
    EXPECT_EQ(after["SecureLocalStorage_list"].size(), 2u);
    EXPECT_TRUE(after.contains("SecureLocalStorage_good"));
}

TEST_F(SecureLocalStorageTest, DamagedFileStartsEmptyAndIsReplaced)
{
    // The folder is made by hand so that damaged content exists before any store does.
    QDir().mkpath(QFileInfo(filePath()).absolutePath());
    writeFile(filePath(), "{ this is not json");
    auto store = open();
    // A file that is not JSON reads as empty instead of failing, and the next write replaces it.
    EXPECT_EQ(awaitTask(store->getString("any"), "getString"), std::nullopt);
    ASSERT_TRUE(awaitTask(store->setString("any", "value"), "setString"));
    EXPECT_EQ(awaitTask(open()->getString("any"), "getString"), QString("value"));
}

TEST_F(SecureLocalStorageTest, FileIsOwnerOnlyAndWrittenWhole)
{
    auto store = open();
    ASSERT_TRUE(awaitTask(store->setString("token", "secret"), "setString"));
    const auto permissions = QFile::permissions(filePath());
    // Masking out the owner read and write bits must leave nothing, so no group, other or execute
    // bit is set.
    EXPECT_EQ(permissions & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
        QFile::Permissions());
    // A wider mode left by someone else is narrowed again by the next write.
    QFile::setPermissions(filePath(), permissions | QFile::ReadOther | QFile::ReadGroup);
    ASSERT_TRUE(awaitTask(store->setBool("flag", true), "setBool"));
    EXPECT_FALSE(QFile::permissions(filePath()) & (QFile::ReadOther | QFile::ReadGroup));
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(QDir(QFileInfo(filePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
        QStringList { "local_storage.json" });
    // The secret is not readable in the file.
    QFile file(filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));
}

TEST_F(SecureLocalStorageTest, ChangesReachTheFileInOrderAlsoWhenTheStoreGoesAway)
{
    auto store = open();
    std::vector<QCoro::Task<bool>> pending;
    for (int i = 0; i < 20; ++i) {
        // Forty writes are started without being awaited, and a removal follows: 41 pending tasks
        // in all.
        pending.push_back(store->setString("counter", QString::number(i)));
        pending.push_back(store->setStringList("list", { "first", QString::number(i) }));
    }
    pending.push_back(store->remove("list"));
    // Seen at once, before any of it is on disk.
    EXPECT_EQ(awaitTask(store->getString("counter"), "getString"), QString("19"));
    EXPECT_EQ(awaitTask(store->getStringList("list"), "getStringList"), std::nullopt);
    // Destroying the store must still get every queued change into the file before the next line
    // reads it.
    store.reset();

    const AesCipher cipher(kKey, kIv);
    const auto file = readFile(filePath());
    EXPECT_EQ(file["SecureLocalStorage_counter"], cipher.encrypt("19").toStdString());
    EXPECT_FALSE(file.contains("SecureLocalStorage_list"));
    // Each task finishes with true, even though the store that made it is gone.
    for (auto& task : pending) {
        EXPECT_TRUE(awaitTask(std::move(task), "task"));
    }
}

TEST_F(SecureLocalStorageTest, ChangesReplaceTheFileInsteadOfRewritingIt)
{
    auto store = open();
    ASSERT_TRUE(awaitTask(store->setString("k", "old"), "setString"));
    // A second name for the file as it is now: a replacement leaves it alone, a write in place
    // (which a crash can leave half done) would change it.
    const auto link = m_dir.filePath("previous.json");
    ASSERT_EQ(::link(QFile::encodeName(filePath()).constData(), QFile::encodeName(link).constData()), 0);
    const auto before = readFile(link);

    ASSERT_TRUE(awaitTask(store->setString("k", "new"), "setString"));
    // The old content still sits under the link, which shows the store's path now names different
    // file data.
    EXPECT_EQ(readFile(link), before);
    EXPECT_NE(readFile(filePath()), before);
    EXPECT_EQ(awaitTask(open()->getString("k"), "getString"), QString("new"));
}

TEST_F(SecureLocalStorageTest, AnAwaitedChangeSurvivesAKillRightAfterIt)
{
    QProcess child;
    // The child program is found in the build output named by VANDREL_OUTPUT_DIR and gets the
    // store file as its only argument. It awaits two list writes, then raises SIGKILL.
    child.start(qEnvironmentVariable("VANDREL_OUTPUT_DIR") + "/store_then_kill_child", { filePath() });
    ASSERT_TRUE(child.waitForFinished(60000));
    // SIGKILL makes QProcess report a crash. A normal exit (code 2, 3 or 4 from the child) means
    // it stopped before the kill.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();

    // The key and vector must match the ones the child used.
    SecureLocalStorage store(AesCipher("0123456789abcdef0123456789ABCDEF", QByteArray(16, '\x07')), filePath());
    const auto list = awaitTask(store.getStringList("list"), "getStringList");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 4000);
    EXPECT_EQ(list->first(), "element 0 of a list that takes its time to reach the disk");
    // "changed" as the last element shows that the second awaited write reached the disk, not just
    // the first.
    EXPECT_EQ(list->last(), "changed");
}

TEST_F(SecureLocalStorageTest, OpeningRemovesOnlyTheCopiesThatInterruptedWritesLeft)
{
    const QDir folder = QFileInfo(filePath()).absoluteDir();
    {
        auto store = open();
        ASSERT_TRUE(awaitTask(store->setString("k", "kept"), "setString"));
    }
    // The complete file bytes, reused as the content of most planted copies.
    const QByteArray whole = [&] {
        QFile file(filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    // Only a name made of the file name, a dot and exactly six letters or digits counts as a copy
    // left by an interrupted write, whatever its content, even empty. Files kept are: a
    // three-letter suffix, a seven-character one, one with a hyphen, another base name, and one
    // with no dot.
    const struct {
        const char* name;
        QByteArray content;
        bool removed;
    } files[] = {
        { "local_storage.json.Ab12Cd", whole, true },
        { "local_storage.json.x9Y8z7", whole.left(whole.size() / 2), true },
        { "local_storage.json.000000", QByteArray(), true },
        { "local_storage.json.bak", whole, false },
        { "local_storage.json.Ab12Cde", whole, false },
        { "local_storage.json.Ab-2Cd", whole, false },
        { "other.json.Ab12Cd", whole, false },
        { "local_storage.jsonAb12Cd", whole, false },
    };
    for (const auto& f : files) {
        writeFile(folder.filePath(f.name), f.content);
    }

    // The next start: the store opens its file.
    auto store = open();
    // Opening the store and one read must be enough to clean the folder.
    EXPECT_EQ(awaitTask(store->getString("k"), "getString"), QString("kept"));
    for (const auto& f : files) {
        // Each file must exist exactly when it is not marked as removed.
        EXPECT_NE(folder.exists(f.name), f.removed) << f.name;
    }
}

TEST_F(SecureLocalStorageTest, UnwritableFileReportsFailure)
{
    // A folder where the file should be: the rename cannot succeed.
    QDir().mkpath(filePath());
    auto store = open();
    // A failed write is reported as false, not thrown, for each setter.
    EXPECT_FALSE(awaitTask(store->setString("k", "v"), "setString"));
    EXPECT_FALSE(awaitTask(store->setBool("b", true), "setBool"));
}

TEST(SecureLocalStorageDefault, LivesInTheApplicationDataFolder)
{
    // TempHome points the home folder elsewhere for this test, so the application data folder
    // falls inside it.
    vandrel::test_support::TempHome home;
    AppConfig config("GlobalDev");
    config.setConfiguration(
        FlavorConfiguration::load(qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/config/GlobalDev.json"));
    // create must place the file as local_storage.json in Qt's writable AppDataLocation.
    auto store = SecureLocalStorage::create(config);
    ASSERT_TRUE(awaitTask(store->setBool("flag", true), "setBool"));
    const auto expected
        = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("local_storage.json");
    EXPECT_TRUE(expected.startsWith(home.path()));
    EXPECT_TRUE(QFile::exists(expected));
}

} // namespace
