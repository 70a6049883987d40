#pragma once

#include <QAccessibleWidget>

namespace vandrel::screens {

class LongPressButton;

// A long-press button as assistive tools see it: a button with its press action and, while a long
// press means something, a second action that does what holding the button down does.
class LongPressButtonAccessible : public QAccessibleWidget {
public:
    explicit LongPressButtonAccessible(LongPressButton* button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
    QString localizedActionName(const QString& actionName) const override;
    QString localizedActionDescription(const QString& actionName) const override;

    // The factory that Qt asks for every object; it answers only for long-press buttons.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

private:
    LongPressButton* button() const;
};

} // namespace vandrel::screens
