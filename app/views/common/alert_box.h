#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vandrel::screens {

class KeyboardScrollArea;

// The look of a modal alert: a white rounded box with a title, a content that scrolls when long,
// and a row of text buttons at its end (a centred column when they do not fit on one row).
class AlertBox : public QWidget {
    Q_OBJECT
public:
    explicit AlertBox(QWidget* parent = nullptr);

    QLabel* setTitle(const QString& text, const QString& semanticsLabel);
    // The content is a plain text; it scrolls inside the box.
    QLabel* setMessage(const QString& text, const QString& semanticsLabel);
    // Placeholders keep their place in the row without being seen.
    void addPlaceholder();
    QPushButton* addButton(const QString& caption, const QColor& color, bool bold, const QString& semanticsLabel);
    // Lays the buttons out; call once they are all added.
    void finishActions();

    KeyboardScrollArea* scrollArea() const { return m_scroll; }

    // As wide as the box may be: the message is measured for that width, so the box must not
    // lay it out narrower when the window has the room.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The message's height at the width it is laid out at, up to the limit beyond which it scrolls.
    void fitMessageHeight(int width);

    QWidget* m_titleHolder = nullptr;
    QLabel* m_message = nullptr;
    KeyboardScrollArea* m_scroll = nullptr;
    QWidget* m_actions = nullptr;
    QList<QWidget*> m_actionWidgets;
};

} // namespace vandrel::screens
