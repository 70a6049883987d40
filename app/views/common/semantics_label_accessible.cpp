/*
 * Gives labelled QLabels the static-text role and answers their description with the text they
 * show, while every other text kind keeps the widget's default.
 */
#include "app/views/common/semantics_label_accessible.h"

#include <QLabel>
#include <QTextDocumentFragment>

namespace vandrel::screens {

SemanticsLabelAccessible::SemanticsLabelAccessible(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{
}

QString SemanticsLabelAccessible::text(QAccessible::Text kind) const
{
    if (kind != QAccessible::Description) {
        return QAccessibleWidget::text(kind);
    }
    const auto* label = static_cast<const QLabel*>(widget());
    // An explicit accessible description set on the label wins over its shown text.
    if (!label->accessibleDescription().isEmpty()) {
        return label->accessibleDescription();
    }
    // Rich-text labels (links, bold parts) are read as the words they show, without markup.
    if (label->textFormat() == Qt::PlainText) {
        return label->text();
    }
    // Any other format, rich or automatically detected, is parsed as HTML and flattened to plain
    // text.
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

QAccessibleInterface* SemanticsLabelAccessible::factory(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (label == nullptr || !label->property(kLabelledProperty).toBool()) {
        return nullptr;
    }
    return new SemanticsLabelAccessible(label);
}

} // namespace vandrel::screens
