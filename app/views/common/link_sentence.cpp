/*
 * Lays out a sentence of plain words and link buttons as wrapped text. The constructor splits the
 * pieces into runs at the line breaks found across the whole sentence, making each link one flat
 * button. arrange places the runs line by line for a given width and serves both the size hints
 * and place. place fills m_places, which positions the buttons and guides paintEvent as it draws
 * the plain runs.
 */
#include "app/views/common/link_sentence.h"

#include "app/views/common/semantics.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vandrel::screens {

namespace {

int advance(const QFontMetricsF& metrics, const QString& text)
{
    // Rounded up so that summed widths never fall short of the drawn text.
    return int(std::ceil(metrics.horizontalAdvance(text)));
}

// A line that ends with a run does not count the blanks after its last word.
QString atLineEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.left(end);
}

} // namespace

LinkSentence::LinkSentence(const QList<Piece>& pieces, const QColor& linkColor, QWidget* parent)
    : QWidget(parent)
{
    QString whole;
    for (const auto& piece : pieces) {
        whole += piece.text;
    }
    // Where the language lets a line break: after a blank in English, between most characters in
    // Chinese, never before a closing mark.
    QSet<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, whole);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        breaks.insert(at);
    }

    const QString linkStyle
        = QStringLiteral("QPushButton { color: %1; border: none; padding: 0; background: transparent; }"
                         "QPushButton:focus { background: rgba(%2, %3, %4, 48); }")
              .arg(linkColor.name())
              .arg(linkColor.red())
              .arg(linkColor.green())
              .arg(linkColor.blue());
    qsizetype start = 0;
    for (const auto& piece : pieces) {
        if (!piece.link.isEmpty()) {
            // A link stays one button however many break points lie inside it. It may start a new
            // line only where a break falls at its start.
            auto* button = new QPushButton(piece.text, this);
            setSemanticsLabel(button, piece.link);
            button->setFlat(true);
            // Enter presses it as Space does.
            button->setAutoDefault(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(linkStyle);
            connect(button, &QPushButton::clicked, this, [this, link = piece.link] { emit linkActivated(link); });
            m_runs.append({ piece.text, button, breaks.contains(start) });
        } else {
            qsizetype from = 0;
            // Plain text is cut at each break inside it and at its end. Example: "see the " at
            // offset 0 with breaks at 4 and 8 gives the runs "see " and "the ", and the second run
            // has breakBefore set.
            for (qsizetype at = 1; at <= piece.text.size(); ++at) {
                if (at == piece.text.size() || breaks.contains(start + at)) {
                    m_runs.append({ piece.text.mid(from, at - from), nullptr, breaks.contains(start + from) });
                    from = at;
                }
            }
        }
        start += piece.text.size();
    }
    setAccessibleDescription(plainText());
    followFont();
}

QString LinkSentence::plainText() const
{
    QString text;
    for (const auto& run : m_runs) {
        text += run.text;
    }
    return text;
}

int LinkSentence::arrange(int width, QList<QRect>* places) const
{
    const QFontMetricsF metrics(font());
    const int lineHeight = int(std::ceil(metrics.height()));
    const int lineSpacing = int(std::ceil(metrics.lineSpacing()));
    int x = 0;
    int y = 0;
    for (qsizetype first = 0; first < m_runs.size();) {
        // The runs that no line may separate go together.
        qsizetype end = first + 1;
        while (end < m_runs.size() && !m_runs[end].breakBefore) {
            ++end;
        }
        int together = 0;
        for (qsizetype i = first; i < end; ++i) {
            // The group's last run is measured without its trailing blanks, so a word whose
            // following space would overflow still fits on the line.
            together += advance(metrics, i + 1 == end ? atLineEnd(m_runs[i].text) : m_runs[i].text);
        }
        // A group wraps only if it would overflow and the line is not empty. A group wider than
        // the whole width therefore stays alone on its line and overflows it.
        if (x > 0 && x + together > width) {
            x = 0;
            y += lineSpacing;
        }
        for (qsizetype i = first; i < end; ++i) {
            const int runWidth = advance(metrics, m_runs[i].text);
            if (places != nullptr) {
                places->append(QRect(x, y, runWidth, lineHeight));
            }
            x += runWidth;
        }
        first = end;
    }
    // Lines step by lineSpacing, but the last one adds only its height. Example: three lines with
    // height 17 and spacing 19 give 19 + 19 + 17 = 55.
    return m_runs.isEmpty() ? 0 : y + lineHeight;
}

int LinkSentence::heightForWidth(int width) const
{
    return arrange(width, nullptr);
}

QSize LinkSentence::sizeHint() const
{
    QList<QRect> places;
    // With no width limit, the sentence takes one line, so its natural width is the right edge of
    // the last run.
    const int height = arrange(QWIDGETSIZE_MAX, &places);
    return { places.isEmpty() ? 0 : places.last().right() + 1, height };
}

QSize LinkSentence::minimumSizeHint() const
{
    // As narrow as the widest stretch that no line may break.
    const QFontMetricsF metrics(font());
    int widest = 0;
    int together = 0;
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        // Each run counts with its trailing blanks trimmed toward the maximum. The blanks are then
        // added back, so the next run in the same group starts after them.
        if (m_runs[i].breakBefore) {
            together = 0;
        }
        together += advance(metrics, atLineEnd(m_runs[i].text));
        widest = std::max(widest, together);
        together += advance(metrics, m_runs[i].text) - advance(metrics, atLineEnd(m_runs[i].text));
    }
    return { widest, heightForWidth(widest) };
}

void LinkSentence::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        followFont();
    }
}

void LinkSentence::followFont()
{
    // A link sets its own font to be underlined, so it no longer follows the sentence's by itself.
    QFont underlined = font();
    underlined.setUnderline(true);
    for (const auto& run : std::as_const(m_runs)) {
        if (run.link != nullptr) {
            run.link->setFont(underlined);
        }
    }
    // The sizes depend on the font, so the layout is told to ask for them again.
    updateGeometry();
    place();
}

void LinkSentence::resizeEvent(QResizeEvent*)
{
    place();
}

void LinkSentence::place()
{
    m_places.clear();
    arrange(width(), &m_places);
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].link != nullptr) {
            m_runs[i].link->setGeometry(m_places[i]);
        }
    }
    update();
}

void LinkSentence::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal ascent = QFontMetricsF(font()).ascent();
    // Only plain runs are drawn here, since the link runs are buttons that paint themselves. The
    // text sits on the baseline, which is the rectangle's top plus the ascent.
    for (qsizetype i = 0; i < m_runs.size() && i < m_places.size(); ++i) {
        if (m_runs[i].link == nullptr) {
            painter.drawText(QPointF(m_places[i].left(), m_places[i].top() + ascent), m_runs[i].text);
        }
    }
}

} // namespace vandrel::screens
