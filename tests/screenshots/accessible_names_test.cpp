// Every control a user can press, on every page and dialog the program shows, carries a name that
// assistive tools read and find it by: a screen reader that says only "button" leaves the user
// guessing, and a journey that looks for the control by its label cannot find it.

#include "platform/engine/navigation/navigator.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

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

TEST(AccessibleNames, EveryPressableControlOfEveryPageHasAName)
{
    QTemporaryDir work;
    QStringList unnamed;
    QString scene;
    PageScreenshot::setInspector([&](vandrel::engine::Navigator& window) {
        QStringList found;
        collectUnnamed(QAccessible::queryAccessibleInterface(&window), found);
        for (const auto& control : found) {
            unnamed << scene + QStringLiteral(": ") + control;
        }
    });
    useLocale(QStringLiteral("en"));
    int inspected = 0;
    for (const auto& each : uiScenes(QStringLiteral("en"), work.path())) {
        scene = each.name;
        (void)each.render();
        ++inspected;
    }
    PageScreenshot::setInspector({});
    EXPECT_GT(inspected, 0);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
}

} // namespace
