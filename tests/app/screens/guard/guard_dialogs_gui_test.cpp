/*
 * Drives the platform plugin's Qt file-open dialog in a real window and checks what its pickFiles
 * task returns. A global test environment loads the project's English translations once, before
 * any test runs. For each parameter case, two empty files are made in a temporary home and
 * pickFiles is started. openDialog then finds the dialog among the top-level widgets, and the test
 * either selects files and accepts, or rejects. The awaited result is compared with the files that
 * were chosen, or with no answer at all.
 */
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "platform/plugins/file_dialog/qt_file_open_dialog.h"
#include "tests/support/await_task.h"
#include "tests/support/temp_home.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

namespace {

// The project's own English texts, so that arguments show up in the dialogs.
class EnglishTexts : public testing::Environment {
public:
    void SetUp() override
    {
        using vandrel::services::AppConfig;
        const QString root = qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/assets/translations";
        vandrel::services::Localization::instance().initialize(
            { AppConfig::supportedLocales(), { root }, { "en", {} }, { "en", {} }, {} });
    }
};
// Registering at static initialisation puts the environment in place before any test runs. gtest
// takes ownership of it, so it is never deleted here.
const auto* const englishTexts = testing::AddGlobalTestEnvironment(new EnglishTexts);

// Polls for up to 5 seconds and returns the last visible top-level widget with that object name.
// It returns null if none appears, or if the match is not a T, because qobject_cast then yields
// null.
template <typename T> T* openDialog(const QString& name)
{
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (auto* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == name && widget->isVisible()) {
                    found = qobject_cast<T*>(widget);
                }
            }
            return found != nullptr;
        },
        5000);
    return found;
}

struct FileDialogCase {
    const char* name;
    bool allowMultiple;
    bool accept;
};

class FileOpenDialogChoice : public testing::TestWithParam<FileDialogCase> { };

TEST_P(FileOpenDialogChoice, ReturnsTheChosenFilesOrNone)
{
    vandrel::test_support::TempHome home;
    QStringList files;
    // The names hold a space and single quotes, so the multiple-file selection below has to quote
    // each name.
    for (const char* name : { "a clip.mp4", "b 'clip'.mov" }) {
        QFile file(QDir(home.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        files << file.fileName();
    }
    QWidget window;
    window.show();
    vandrel::platform::QtFileOpenDialog picker([&window] { return &window; });
    vandrel::platform::FileOpenOptions options;
    options.nameFilters = { "Videos (*.mp4 *.mov)" };
    options.allowMultiple = GetParam().allowMultiple;
    auto task = picker.pickFiles(options);
    auto* dialog = openDialog<QFileDialog>(vandrel::platform::QtFileOpenDialog::kObjectName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->fileMode(), GetParam().allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setDirectory(home.path());
    if (GetParam().accept) {
        // With allowMultiple, both names go in one string, each in double quotes. Otherwise only
        // the first file is selected, so the single case expects files[0] alone.
        dialog->selectFile(GetParam().allowMultiple ? "\"a clip.mp4\" \"b 'clip'.mov\"" : "a clip.mp4");
        // accept is called through the meta-object rather than directly, so the call goes the same
        // way a slot invocation would.
        QMetaObject::invokeMethod(dialog, "accept");
    } else {
        dialog->reject();
    }
    // A rejected dialog answers with an empty optional. An accepted one answers with the chosen
    // paths, in the order the files were created.
    const auto chosen = awaitTask(std::move(task), "task");
    if (!GetParam().accept) {
        EXPECT_FALSE(chosen);
    } else if (GetParam().allowMultiple) {
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, files);
    } else {
        EXPECT_EQ(chosen, QStringList { files[0] });
    }
}

// Each case is named after its name field, so the test names end in single, multiple and
// cancelled.
INSTANTIATE_TEST_SUITE_P(Choices, FileOpenDialogChoice,
    testing::Values(FileDialogCase { "single", false, true }, FileDialogCase { "multiple", true, true },
        FileDialogCase { "cancelled", true, false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
