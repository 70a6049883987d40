#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace vandrel::screens {

// A sentence that wraps like running text and whose links are controls of their own: Tab reaches
// each link, Space or Enter presses it, and an assistive tool finds it by its label and presses it.
// A link inside a rich-text label reacts to the mouse alone.
class LinkSentence : public QWidget {
    Q_OBJECT
public:
    struct Piece {
        QString text;
        // The link's semantics label; empty for plain words.
        QString link;
    };

    explicit LinkSentence(const QList<Piece>& pieces, const QColor& linkColor, QWidget* parent = nullptr);

    // The words as a reader hears them, without the marks of the links.
    QString plainText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The link with that semantics label was pressed.
    void linkActivated(const QString& link);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A stretch of the sentence drawn in one go: plain words, or a link, or the part of either
    // between two places where a line may break.
    struct Run {
        QString text;
        QPushButton* link = nullptr;
        // Whether a line may break before it; otherwise it stays on the line of the run before.
        bool breakBefore = true;
    };

    // Where each run goes in lines `width` wide; returns the height those lines take.
    int arrange(int width, QList<QRect>* places) const;
    void followFont();
    void place();

    QList<Run> m_runs;
    QList<QRect> m_places;
};

} // namespace vandrel::screens
