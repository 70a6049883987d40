/*
 * Shows marked-up text as a word-wrapped 18 px black rich-text label. setMarkedUpText keeps the
 * source and rebuilds the label text in two steps. First spans() splits the text at each
 * "<b>…</b>" run. Then toHtml() escapes every span and wraps only the bold ones in tags.
 */
#include "app/views/desktop/html_text.h"

#include <QRegularExpression>

namespace vandrel::screens {

HtmlText::HtmlText(const QString& markedUp, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("html_text"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    QFont font = this->font();
    font.setPixelSize(18);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setMarkedUpText(markedUp);
}

void HtmlText::setMarkedUpText(const QString& markedUp)
{
    m_markedUp = markedUp;
    setText(toHtml(spans(markedUp)));
}

QList<HtmlText::Span> HtmlText::spans(const QString& markedUp)
{
    // Shortest runs, case-sensitive; "." stops at a line break, so a run never spans lines.
    static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"));
    QList<Span> result;
    qsizetype position = 0;
    auto matches = bold.globalMatch(markedUp);
    bool first = true;
    while (matches.hasNext()) {
        const auto match = matches.next();
        // Take "a<b>x</b>b<b>y</b>". The first match gives "a", then "x" bold, then an empty plain
        // span. The second match fills that span with "b", read from position 9, and adds "y" and
        // another empty span. The tail after the loop leaves that last span empty.
        if (first) {
            result.append({ markedUp.mid(0, match.capturedStart()), false });
            first = false;
        } else {
            result.last().text = markedUp.mid(position, match.capturedStart() - position);
        }
        result.append({ match.captured(1), true });
        result.append({ QString(), false });
        position = match.capturedEnd();
    }
    // With no match, even with an unclosed "<b>", the whole text is one plain span.
    if (first) {
        result.append({ markedUp, false });
    } else {
        result.last().text = markedUp.mid(position);
    }
    return result;
}

QString HtmlText::toHtml(const QList<Span>& spans)
{
    // pre-wrap keeps spaces and line breaks as written instead of collapsing them.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    for (const auto& span : spans) {
        const QString escaped = span.text.toHtmlEscaped();
        html += span.bold ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    html += QStringLiteral("</span>");
    return html;
}

} // namespace vandrel::screens
