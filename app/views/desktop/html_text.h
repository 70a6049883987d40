#pragma once

#include <QLabel>
#include <QList>
#include <QString>

namespace vandrel::screens {

// A text in which runs marked "<b>" ... "</b>" are shown bold. Everything else is shown as it is
// written: the plain parts are escaped, so no other markup takes effect.
class HtmlText : public QLabel {
    Q_OBJECT
public:
    struct Span {
        QString text;
        bool bold = false;
        friend bool operator==(const Span&, const Span&) = default;
    };

    explicit HtmlText(const QString& markedUp, QWidget* parent = nullptr);

    void setMarkedUpText(const QString& markedUp);
    const QString& markedUpText() const { return m_markedUp; }

    // The root span (the text before the first marked run, possibly empty), then for each marked
    // run a bold span and the plain span up to the next run or the end.
    static QList<Span> spans(const QString& markedUp);
    static QString toHtml(const QList<Span>& spans);

private:
    QString m_markedUp;
};

} // namespace vandrel::screens
