/*
 * Shows the full-screen question asked before a recording is dropped: a title, a message with a
 * red bold middle part, and No/Yes buttons that emit answered(false) and answered(true).
 * retranslate fills every text from Localized. The constructor calls it once, and the page calls
 * it again each time the question is about to show.
 */
#include "app/recorder/cancel_confirm_view.h"

#include "app/recorder/localized.h"
#include "app/recorder/recorder_semantics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::recorder {

CancelConfirmView::CancelConfirmView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recorder__cancel_confirm"));
    // WA_StyledBackground lets this plain QWidget paint the black background from its stylesheet.
    // The id selector keeps that background off the child labels and buttons.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#recorder__cancel_confirm { background: black; }"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(18);
    // Stretches above and below the content keep the block centred vertically.
    column->addStretch(1);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 24px; font-weight: 600;"));
    m_title->setAlignment(Qt::AlignCenter);
    m_message = new QLabel(this);
    // Rich text is what lets the middle part of the message be styled differently from the rest.
    m_message->setTextFormat(Qt::RichText);
    m_message->setStyleSheet(QStringLiteral("color: white; font-size: 17px;"));
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    column->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    buttons->addStretch(1);
    m_no = new QPushButton(this);
    setSemanticsLabel(m_no, QStringLiteral("CancelRecordOptionNo"));
    m_no->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #424242; border-radius: 8px; "
                                       "padding: 10px 28px; font-size: 16px; }"));
    m_yes = new QPushButton(this);
    setSemanticsLabel(m_yes, QStringLiteral("CancelRecordOptionConfirm"));
    m_yes->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #e53935; border-radius: 8px; "
                                        "padding: 10px 28px; font-size: 16px; }"));
    buttons->addWidget(m_no);
    buttons->addWidget(m_yes);
    buttons->addStretch(1);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->addStretch(1);
    // Each button emits a fixed answer; the view keeps no state of its own about the choice.
    connect(m_no, &QPushButton::clicked, this, [this] { emit answered(false); });
    connect(m_yes, &QPushButton::clicked, this, [this] { emit answered(true); });
    retranslate();
}

void CancelConfirmView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The question replaces the recording view whose controls held the focus: a keyboard user
    // answers it at once, and the answer ready is the one that loses nothing.
    m_no->setFocus(Qt::OtherFocusReason);
}

void CancelConfirmView::retranslate()
{
    m_title->setText(Localized::string(QStringLiteral("recorder__cancel_confirm_title")));
    // Each translated part is HTML-escaped, because the label renders rich text. A translation
    // containing "<" or "&" then shows literally, and only the markup added here takes effect.
    m_message->setText(Localized::string(QStringLiteral("recorder__cancel_confirm_msg_part_1")).toHtmlEscaped()
        + QStringLiteral("<b style=\"color:#e53935\">")
        + Localized::string(QStringLiteral("recorder__cancel_confirm_msg_part_2")).toHtmlEscaped()
        + QStringLiteral("</b>")
        + Localized::string(QStringLiteral("recorder__cancel_confirm_msg_part_3")).toHtmlEscaped());
    m_no->setText(Localized::string(QStringLiteral("recorder__no")));
    m_yes->setText(Localized::string(QStringLiteral("recorder__yes_im_sure")));
}

} // namespace vandrel::recorder
