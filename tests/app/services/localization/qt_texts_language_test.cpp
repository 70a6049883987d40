// Qt's own texts (the file dialog's buttons, its standard buttons) follow the UI language, as do
// the program's own texts inside Qt's dialogs, such as the picker's file-type filter.

#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/services/picker/video_picker_impl_windows.h"
#include "platform/plugins/file_dialog/qt_file_open_dialog.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::services;
using vandrel::test_support::awaitTask;

namespace {

// A progress overlay that shows nothing, so the picker can run without one.
class NoOverlay : public ProgressOverlay {
public:
    void show(const QString&) override { }
    void dismiss() override { }
};

QFileDialog* openFileDialog()
{
    // Polls the top-level widgets for up to 60000 ms until a visible one carries the dialog's
    // object name; returns null if none appears in time.
    QFileDialog* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (auto* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == vandrel::platform::QtFileOpenDialog::kObjectName && widget->isVisible()) {
                    // qobject_cast yields null if the named widget is not a QFileDialog, and
                    // polling then goes on.
                    found = qobject_cast<QFileDialog*>(widget);
                }
            }
            return found != nullptr;
        },
        60000);
    return found;
}

struct DialogTexts {
    QString open;
    QString cancel;
    QString filter;
};

// Opens the picker's real file dialog, reads what it says and closes it again.
DialogTexts pickerDialogTexts()
{
    // pickVideos opens the dialog without blocking; its task completes only after the dialog
    // closes.
    VideoPickerImplWindows picker(
        std::make_shared<vandrel::platform::QtFileOpenDialog>(nullptr), std::make_shared<NoOverlay>(), nullptr);
    auto task = picker.pickVideos(10);
    auto* dialog = openFileDialog();
    DialogTexts texts;
    if (dialog == nullptr) {
        ADD_FAILURE() << "the file dialog did not open";
        return texts;
    }
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
        for (auto* button : buttons->buttons()) {
            // The accept-role button is read as Open and any other as Cancel. Ampersands marking
            // mnemonics are stripped, so the texts compare to plain words.
            const auto role = buttons->buttonRole(button);
            (role == QDialogButtonBox::AcceptRole ? texts.open : texts.cancel)
                = button->text().remove(QLatin1Char('&'));
        }
    }
    // Found by Qt's object name; its current text is the picker's own filter label, which the
    // program translates rather than Qt.
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        texts.filter = types->currentText();
    }
    // Rejecting ends the pick, and the awaited task is then expected to be false.
    dialog->reject();
    EXPECT_FALSE(awaitTask(std::move(task), "pickVideos"));
    return texts;
}

class QtTextsLanguage : public testing::Test {
protected:
    void SetUp() override
    {
        const QString root = qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations");
        // Reads the real translation files from the source tree, with English as both fallback and
        // start locale.
        Localization::instance().initialize(
            { AppConfig::supportedLocales(), { root }, { "en", {} }, { "en", {} }, {} });
    }
};

TEST_F(QtTextsLanguage, TheFileDialogSpeaksTheUiLanguageAndFollowsEveryChange)
{
    struct Step {
        AppLocale locale;
        QString open;
        QString cancel;
        QString filterStart;
    };
    // Open and the filter are compared only by their start, because either may carry more text
    // after it.
    const Step steps[] = {
        { { "en", {} }, "Open", "Cancel", "Videos (*.avi " },
        { { "zh", "CN" }, "打开", "取消", "视频 (*.avi " },
        { { "ja", {} }, "開く", "キャンセル", "動画 (*.avi " },
        // Back to English: nothing of the last language stays behind.
        { { "en", {} }, "Open", "Cancel", "Videos (*.avi " },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.locale.toLanguageTag().toStdString());
        // The locale must change before each dialog is built, and a fresh dialog is opened per
        // step.
        ASSERT_TRUE(Localization::instance().setLocale(step.locale));
        const auto texts = pickerDialogTexts();
        EXPECT_TRUE(texts.open.startsWith(step.open)) << texts.open.toStdString();
        EXPECT_EQ(texts.cancel, step.cancel);
        EXPECT_TRUE(texts.filter.startsWith(step.filterStart)) << texts.filter.toStdString();
    }
}

TEST_F(QtTextsLanguage, AChineseStartLoadsQtsOwnTextsBeforeAnyChange)
{
    const QString root = qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations");
    Localization::instance().initialize({ AppConfig::supportedLocales(), { root }, { "en", {} }, { "zh", "CN" }, {} });
    // Qt's Cancel text is already Chinese right after initialize, with no setLocale call, so Qt's
    // own translations load at startup too.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "取消");
}

} // namespace
