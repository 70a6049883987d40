/*
 * Builds a pill-shaped filter field: an outer margin layout holds a fixed-height bordered frame,
 * whose row lays out a search icon, a borderless line edit that takes the spare width, and a clear
 * button. The text lives only in the line edit, which text() and setText() read and write. On each
 * change of text, typed or set, the clear button is first shown only while the text is non-empty,
 * and then the text goes to onChanged. A click on the clear button only calls onClear; emptying
 * the field is left to the caller.
 */
#include "app/views/desktop/filter_text_field.h"

#include "app/views/common/app_colors.h"
#include "app/views/common/icons.h"
#include "app/views/common/semantics.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace vandrel::screens {

FilterTextField::FilterTextField(const QString& hintText, std::function<void()> onClear,
    std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_onClear(std::move(onClear))
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("filter_text_field"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("filter_text_field__frame"));
    // The height also sets the corner radius: 40 / 2 = 20 px, so both ends are full half-circles.
    const int height = 40;
    frame->setFixedHeight(height);
    // The ID selector keeps the border on the frame alone; a plain QFrame rule would also reach
    // the icon, since QLabel is a QFrame.
    frame->setStyleSheet(
        QStringLiteral("#filter_text_field__frame { border: 1px solid %1; border-radius: %2px; background: white; }")
            .arg(colors::grey().name())
            .arg(height / 2));
    outer->addWidget(frame);

    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    auto* searchIcon = new QLabel(frame);
    searchIcon->setPixmap(icons::search(20, colors::grey()));
    setSemanticsLabel(searchIcon, QStringLiteral("filter_text_field__search_icon"));
    row->addWidget(searchIcon);

    m_edit = new QLineEdit(frame);
    setSemanticsLabel(m_edit, QStringLiteral("filter_text_field__text_field"));
    m_edit->setPlaceholderText(hintText);
    m_edit->setFrame(false);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; font-size: 15px; }"));
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::PlaceholderText, colors::grey());
    m_edit->setPalette(palette);
    row->addWidget(m_edit, 1);

    m_clear = new QToolButton(frame);
    setSemanticsLabel(m_clear, QStringLiteral("filter_text_field__clear_button"));
    m_clear->setIcon(icons::close(20, colors::grey()));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    row->addWidget(m_clear);

    // Each callback is checked first, because calling an empty std::function throws.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_onClear) {
            m_onClear();
        }
    });
    // The button is updated before onChanged runs, so the callback already sees it in its new
    // state.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        updateClearButton();
        if (m_onChanged) {
            m_onChanged(text);
        }
    });
    // The edit starts empty, so this hides the button until text arrives.
    updateClearButton();
}

QString FilterTextField::text() const
{
    return m_edit->text();
}

void FilterTextField::setText(const QString& text)
{
    m_edit->setText(text);
}

void FilterTextField::updateClearButton()
{
    m_clear->setVisible(!m_edit->text().isEmpty());
}

} // namespace vandrel::screens
