#pragma once

#include <QScrollArea>

namespace vandrel::screens {

// A scroll area around a text that may be taller than its room. While the text overflows, the area
// is a Tab stop that the arrow keys, Page Up/Down and Home/End scroll, and it shows when it has the
// focus; while everything is in sight it is no stop at all, since there is nothing to reach.
class KeyboardScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit KeyboardScrollArea(QWidget* parent = nullptr);

    // Whether part of the content lies out of sight.
    bool overflows() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followOverflow();

    QWidget* m_focusFrame = nullptr;
};

} // namespace vandrel::screens
