#pragma once

#include <QToolButton>

class QTimer;

namespace vandrel::screens {

// A button that tells a click from a press held down: a held press reports longPressed and no click.
// Those who cannot hold a mouse button reach the same through the Delete key while the button has
// the focus, or through the button's accessible action kLongPressAction.
class LongPressButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static const QString kLongPressAction;

    explicit LongPressButton(QWidget* parent = nullptr);

    // Whether a long press means anything right now; when it does not, the key and the accessible
    // action are not offered either.
    void setLongPressEnabled(bool enabled) { m_longPressEnabled = enabled; }
    bool isLongPressEnabled() const { return m_longPressEnabled; }

    // What assistive tools and the key ask for.
    void longPress();

signals:
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTimer* m_timer = nullptr;
    bool m_held = false;
    bool m_longPressEnabled = true;
};

} // namespace vandrel::screens
