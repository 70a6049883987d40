#pragma once

#include <QToolButton>

class QTimer;

namespace vandrel::screens {

// A button that tells a click from a press held down: a held press reports longPressed and no click.
class LongPressButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit LongPressButton(QWidget* parent = nullptr);

signals:
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer* m_timer = nullptr;
    bool m_held = false;
};

} // namespace vandrel::screens
