/*
 * Checks setSemanticsLabel on three kinds of widget. A QLabel shows its label as the accessible
 * Name and its shown words as the Description, and the Description follows later text changes. A
 * QPushButton keeps the toolkit's own role and actions. A QScrollArea's accessible interface
 * answers a child index outside its range with nullptr.
 */
#include "app/views/common/semantics.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

using vandrel::screens::setSemanticsLabel;

namespace {

QString accessibleText(QWidget* widget, QAccessible::Text kind)
{
    auto* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(kind) : QStringLiteral("<none>");
}

} // namespace

// The key-like label replaces the accessible name; the words a label shows must still reach an
// assistive tool, and follow the label when it changes.
TEST(SemanticsLabel, LabelKeepsItsKeyAsNameAndOffersItsWordsAsDescription)
{
    // Each case gives the label's text format, the text it shows and the words expected in the
    // Description. In the rich-text case the tags are dropped and "&amp;" is read as "&". In the
    // plain-text case "<b>" stays as written.
    const struct {
        Qt::TextFormat format;
        QString text;
        QString read;
    } cases[] = {
        { Qt::PlainText, QStringLiteral("Error 202"), QStringLiteral("Error 202") },
        { Qt::PlainText, QStringLiteral("a <b> c"), QStringLiteral("a <b> c") },
        { Qt::RichText, QStringLiteral("Hello, <b>Ann</b> &amp; co"), QStringLiteral("Hello, Ann & co") },
    };
    for (const auto& c : cases) {
        QLabel label;
        label.setTextFormat(c.format);
        // The label is set before the text here, so the Description has to pick up text that
        // arrives afterwards.
        setSemanticsLabel(&label, QStringLiteral("error_dialog__title"));
        label.setText(c.text);
        EXPECT_EQ(accessibleText(&label, QAccessible::Name), QStringLiteral("error_dialog__title"));
        EXPECT_EQ(accessibleText(&label, QAccessible::Description), c.read) << c.text.toStdString();
    }

    // This is the opposite order: the text exists first, then the label is set, then the text
    // changes.
    QLabel label(QStringLiteral("before"));
    setSemanticsLabel(&label, QStringLiteral("x__message"));
    EXPECT_EQ(accessibleText(&label, QAccessible::Description), QStringLiteral("before"));
    label.setText(QStringLiteral("after"));
    EXPECT_EQ(accessibleText(&label, QAccessible::Description), QStringLiteral("after"));
}

TEST(SemanticsLabel, OtherWidgetsKeepTheToolkitsOwnAccessibility)
{
    QPushButton button(QStringLiteral("Retry"));
    setSemanticsLabel(&button, QStringLiteral("message_dialog__ok_button"));
    auto* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_NE(accessible->actionInterface(), nullptr);

    // This label is never passed to setSemanticsLabel, so its Name stays the words it shows.
    QLabel plain(QStringLiteral("E-mail address"));
    EXPECT_EQ(accessibleText(&plain, QAccessible::Name), QStringLiteral("E-mail address"));
}

// A screen reader asks for children by the count it read a moment before; a list rebuilt in
// between must answer with nothing, not read past its end.
TEST(SemanticsLabel, ScrollAreaAnswersAStaleChildIndexWithNothing)
{
    QLabel labelled;
    setSemanticsLabel(&labelled, QStringLiteral("create_select_page__title"));

    QScrollArea area;
    auto* list = new QWidget;
    area.setWidget(list);
    auto* accessible = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(accessible, nullptr);
    const int count = accessible->childCount();
    EXPECT_GT(count, 0);
    // Indices equal to the count, past it, far past it and negative must all answer nullptr.
    for (const int index : { count, count + 3, 1000, -1 }) {
        EXPECT_EQ(accessible->child(index), nullptr) << index;
    }
    // Index 0 must still give a child, so the nullptr checks above cannot pass just because every
    // child is missing.
    EXPECT_NE(accessible->child(0), nullptr);
}
