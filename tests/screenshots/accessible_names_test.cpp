// Every control a user can press, on every page and dialog the program shows, carries a name that
// assistive tools read and find it by: a screen reader that says only "button" leaves the user
// guessing, and a journey that looks for the control by its label cannot find it. The keyboard
// focus, where it starts and wherever Tab takes it, rests only on such controls in sight.

#include "platform/engine/navigation/navigator.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"
#include "tests/support/wait_bound.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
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

// A keyboard or screen-reader user meets a page where its focus starts and at each stop Tab makes:
// every one is a control in sight that says what it is.
TEST(AccessibleNames, FocusStartsAndStopsOnlyOnNamedControlsInSight)
{
    // The video view's one control appears when its video has loaded, after the page opened.
    const QStringList lateControls { QStringLiteral("video_view") };
    QStringList faults;
    inspectEveryScene([&](const QString& scene, vandrel::engine::Navigator& window) {
        const auto controls = window.findChildren<QWidget*>();
        const bool anyControl = std::any_of(controls.cbegin(), controls.cend(), [&](QWidget* widget) {
            return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && inSight(widget, &window);
        });
        // A page without a control keeps the focus on its layer, where keys reach nothing beneath.
        if (!anyControl) {
            return;
        }
        QWidget* first = window.focusWidget();
        if (const QString fault = focusFault(first, &window); !fault.isNull() && !lateControls.contains(scene)) {
            faults << scene + QStringLiteral(": first focus ") + fault + describeWidget(first);
        }
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, kHangMs)) {
            faults << scene + QStringLiteral(": the window never took the focus");
            return;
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
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
