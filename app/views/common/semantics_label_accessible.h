#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace vandrel::screens {

// A text label that carries a key-like accessibility label. The key takes the place of the
// accessible name, so without this the words on screen would reach no assistive tool at all;
// they are offered as the description instead, read live so that later changes are seen.
class SemanticsLabelAccessible : public QAccessibleWidget {
public:
    explicit SemanticsLabelAccessible(QLabel* label);

    QString text(QAccessible::Text kind) const override;

    // The factory that Qt asks first for every object; it answers only for labelled QLabels.
    static QAccessibleInterface* factory(const QString& className, QObject* object);
    static constexpr const char* kLabelledProperty = "vandrelSemanticsLabel";
};

} // namespace vandrel::screens
