#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace vandrel::timeline_editor {

class OnboardingHintState;

// The hint bubble with an arrow under its middle, shown above the strip while a hint step is due;
// any pointer-down in the application moves past the step.
class UserOnboardingTooltip : public QWidget {
    Q_OBJECT
public:
    UserOnboardingTooltip(OnboardingHintState* state, QWidget* parent);
    ~UserOnboardingTooltip() override;

    // Places the bubble with its arrow pointing at the top centre of `anchor` (in parent coordinates).
    void placeAbove(const QRect& anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<OnboardingHintState> m_state;
    QLabel* m_text;
    QLabel* m_close;
    QRect m_anchor;
};

} // namespace vandrel::timeline_editor
