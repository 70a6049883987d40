#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vandrel::screens {

// The look of the full-screen one-button pages (IP restriction, alert): the logo and slogan on a
// dark gradient, and in front an 80 px icon that says what the page is about, a title, the texts
// and a pill button.
class GuardPage : public QWidget {
    Q_OBJECT
public:
    explicit GuardPage(const QPixmap& icon, QWidget* parent = nullptr);

protected:
    QLabel* slogan() const { return m_slogan; }
    QLabel* addTitle(const QString& semanticsLabel);
    // A message line under the title; `spacing` is the gap above it.
    QLabel* addText(const QString& semanticsLabel, int spacing, int alpha, bool italic = false);
    QWidget* addDivider();
    QPushButton* setButton(const QString& semanticsLabel);

    // Sizes the message texts to the window; call after their texts change.
    void fitTexts();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_slogan = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<QLabel*> m_texts;
    QWidget* m_content = nullptr;
};

} // namespace vandrel::screens
