#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace vandrel::screens {

// A page's top bar: a back chevron at the left and the centred title.
class AppBar : public QWidget {
    Q_OBJECT
public:
    AppBar(const QString& backLabel, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QToolButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }

signals:
    void backPressed();

private:
    QToolButton* m_back = nullptr;
    QLabel* m_title = nullptr;
};

} // namespace vandrel::screens
