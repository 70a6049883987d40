// Every control a user can press, on every page and dialog the program shows, carries a name that
// assistive tools read and find it by: a screen reader that says only "button" leaves the user
// guessing, and a journey that looks for the control by its label cannot find it. The keyboard
// focus, where it starts and wherever Tab takes it, rests only on such controls in sight.

#include "app/screens/create/create_setting_page.h"
#include "app/screens/picker/progress_dialog_overlay.h"
#include "app/services/picker/video_picker_impl_windows.h"
#include "app/views/common/semantics.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/file_dialog/qt_file_open_dialog.h"
#include "tests/app/screens/create/create_fakes.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"
#include "tests/support/wait_bound.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vandrel::test_support;

namespace {

bool pressable(QAccessibleInterface* accessible)
{
    switch (accessible->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
        return true;
    default:
        break;
    }
    auto* actions = accessible->actionInterface();
    return actions != nullptr
        && (actions->actionNames().contains(QAccessibleActionInterface::pressAction())
            || actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
}

QString describe(QAccessibleInterface* accessible)
{
    QObject* object = accessible->object();
    QStringList path;
    for (QObject* o = object; o != nullptr; o = o->parent()) {
        path.prepend(QString::fromLatin1(o->metaObject()->className())
            + (o->objectName().isEmpty() ? QString() : QLatin1Char('#') + o->objectName()));
    }
    return path.join(QStringLiteral(" > "));
}

void collectUnnamed(QAccessibleInterface* accessible, QStringList& unnamed)
{
    if (accessible == nullptr || accessible->state().invisible) {
        return;
    }
    if (pressable(accessible) && !accessible->state().disabled
        && accessible->text(QAccessible::Name).trimmed().isEmpty()) {
        unnamed << describe(accessible);
    }
    for (int i = 0; i < accessible->childCount(); ++i) {
        collectUnnamed(accessible->child(i), unnamed);
    }
}

// Renders every scene in English, handing each laid-out window to `inspect` with the scene's name.
void inspectEveryScene(const std::function<void(const QString& scene, vandrel::engine::Navigator&)>& inspect)
{
    QTemporaryDir work;
    QString scene;
    PageScreenshot::setInspector([&](vandrel::engine::Navigator& window) { inspect(scene, window); });
    useLocale(QStringLiteral("en"));
    int inspected = 0;
    for (const auto& each : uiScenes(QStringLiteral("en"), work.path())) {
        scene = each.name;
        (void)each.render();
        ++inspected;
    }
    PageScreenshot::setInspector({});
    EXPECT_GT(inspected, 0);
}

TEST(AccessibleNames, EveryPressableControlOfEveryPageHasAName)
{
    QStringList unnamed;
    inspectEveryScene([&](const QString& scene, vandrel::engine::Navigator& window) {
        QStringList found;
        collectUnnamed(QAccessible::queryAccessibleInterface(&window), found);
        for (const auto& control : found) {
            unnamed << scene + QStringLiteral(": ") + control;
        }
    });
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
}

QString spokenName(QWidget* widget)
{
    auto* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name).trimmed() : QString();
}

// What the user sees of the window at the control's centre is the control: not something lying
// beneath the page or a dialog's mask, nor a dot, nor a place scrolled out of the window.
bool inSight(QWidget* widget, QWidget* window)
{
    if (!widget->isVisible() || widget->width() <= 1 || widget->height() <= 1) {
        return false;
    }
    QWidget* shown = window->childAt(widget->mapTo(window, widget->rect().center()));
    return shown == widget || (shown != nullptr && widget->isAncestorOf(shown));
}

// Why the keyboard focus must not rest on the widget, or nothing when it may.
QString focusFault(QWidget* widget, QWidget* window)
{
    if (widget == nullptr) {
        return QStringLiteral("nothing");
    }
    if (!inSight(widget, window)) {
        return QStringLiteral("out of sight: ");
    }
    if (spokenName(widget).isEmpty()) {
        return QStringLiteral("nameless: ");
    }
    return {};
}

QString describeWidget(QWidget* widget)
{
    auto* accessible = widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return accessible != nullptr
        ? describe(accessible) + QStringLiteral(" %1x%2").arg(widget->width()).arg(widget->height())
        : QStringLiteral("-");
}

// Where the focus starts in the window and where each Tab takes it, round the whole cycle: every
// stop that is not a named control in sight. `checkFirst` is false where the first control appears
// only after the page has opened.
QStringList focusWalkFaults(const QString& scene, QWidget& window, bool checkFirst = true)
{
    QStringList faults;
    const auto controls = window.findChildren<QWidget*>();
    const bool anyControl = std::any_of(controls.cbegin(), controls.cend(), [&](QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && inSight(widget, &window);
    });
    // A page without a control keeps the focus on its layer, where keys reach nothing beneath.
    if (!anyControl) {
        return faults;
    }
    QWidget* first = window.focusWidget();
    if (const QString fault = focusFault(first, &window); !fault.isNull() && checkFirst) {
        faults << scene + QStringLiteral(": first focus ") + fault + describeWidget(first);
    }
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, kHangMs)) {
        faults << scene + QStringLiteral(": the window never took the focus");
        return faults;
    }
    QList<QWidget*> stops { QApplication::focusWidget() };
    // Round the whole cycle, back to a stop already made.
    for (qsizetype press = 0; press <= controls.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* stop = QApplication::focusWidget();
        if (stop == nullptr) {
            faults << scene + QStringLiteral(": Tab leaves the window");
            break;
        }
        if (stops.contains(stop)) {
            break;
        }
        stops << stop;
        if (const QString fault = focusFault(stop, &window); !fault.isNull()) {
            faults << scene + QStringLiteral(": Tab stops ") + fault + describeWidget(stop);
        }
    }
    return faults;
}

// A keyboard or screen-reader user meets a page where its focus starts and at each stop Tab makes:
// every one is a control in sight that says what it is.
TEST(AccessibleNames, FocusStartsAndStopsOnlyOnNamedControlsInSight)
{
    // The video view's one control appears when its video has loaded, after the page opened.
    const QStringList lateControls { QStringLiteral("video_view") };
    QStringList faults;
    inspectEveryScene([&](const QString& scene, vandrel::engine::Navigator& window) {
        faults << focusWalkFaults(scene, window, !lateControls.contains(scene));
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Picks videos with the program's own picker, which shows the busy overlay while the system's file
// dialog is open, then opens the create page with them, as home's import does.
QCoro::Task<> importThroughTheFileDialog(
    vandrel::services::VideoPicker& picker, vandrel::engine::Navigator& window, CreateFakes& fakes)
{
    const auto videos = co_await picker.pickVideos();
    if (videos) {
        (void)vandrel::screens::CreateSettingPage::open(window, *videos, false, fakes.services());
    }
}

// The create page reached the way a user reaches it: a key on home's import button, a path typed
// into the real file dialog and Return. The focus starts in the page's first field, so that what
// the user types next is the workflow's name, and Tab from there goes only to named controls.
TEST(AccessibleNames, CreatePageReachedThroughTheFileDialogStartsInItsFirstField)
{
    QTemporaryDir work;
    useLocale(QStringLiteral("en"));
    const QString clip = makeClip(work.path());
    CreateFakes fakes;
    fakes.seed();
    vandrel::engine::Navigator window;
    window.resize(PageScreenshot::kWindowSize);
    vandrel::engine::Navigator::setRoot(&window);
    const auto noRoot = qScopeGuard([] { vandrel::engine::Navigator::setRoot(nullptr); });
    auto* home = new QPushButton(QStringLiteral("Import"));
    vandrel::screens::setSemanticsLabel(home, QStringLiteral("home_page__gallery_button"));
    window.pushRoute(home);
    vandrel::services::VideoPickerImplWindows picker(
        std::make_shared<vandrel::platform::QtFileOpenDialog>([&window] { return &window; }),
        std::make_shared<vandrel::screens::ProgressDialogOverlay>(),
        std::make_shared<vandrel::services::VideoEntityFactory>(
            vandrel::services::VideoEntity::Services { fakes.media, fakes.logger, nullptr }));
    std::optional<QCoro::Task<>> imported;
    QObject::connect(home, &QPushButton::clicked, home,
        [&] { imported.emplace(importThroughTheFileDialog(picker, window, fakes)); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    home->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([home] { return home->hasFocus(); }, kHangMs));
    QTest::keyClick(home, Qt::Key_Space);

    QPointer<QFileDialog> dialog;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr && dialog->isVisible();
        },
        kHangMs));
    EXPECT_EQ(dialog->objectName(), vandrel::platform::QtFileOpenDialog::kObjectName);
    // The window system hands the keyboard to the dialog, and back to the program's window once the
    // dialog has gone.
    QApplication::setActiveWindow(dialog);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([name] { return name->hasFocus(); }, kHangMs));
    QTest::keyClicks(name, clip);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<vandrel::screens::CreateSettingPage*>(window.currentPage()) != nullptr; }, kHangMs));
    auto* page = static_cast<vandrel::screens::CreateSettingPage*>(window.currentPage());
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->state()->selectedWorkspace().has_value(); }, kHangMs));
    ASSERT_TRUE(dialog.isNull() || !dialog->isVisible());
    // The page opened while the dialog still had the keyboard; the window gets it back only now.
    QApplication::setActiveWindow(&window);

    auto* field = page->findChild<QLineEdit*>(QStringLiteral("create_setting_page__workflow_name_input"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(window.focusWidget(), field) << describeWidget(window.focusWidget()).toStdString();
    // What the user types goes into that field.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, kHangMs));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Line start"));
    EXPECT_EQ(field->text(), QStringLiteral("Line start"));
    field->clear();
    field->setFocus(Qt::OtherFocusReason);
    const QStringList faults = focusWalkFaults(QStringLiteral("create page after the file dialog"), window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
