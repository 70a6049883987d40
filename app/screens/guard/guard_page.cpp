/*
 * Builds the shared look of the full-screen guard pages. The constructor lays out the logo and
 * slogan, a stretch, a content column that starts with the page's icon, and a larger stretch.
 * Subclasses then append a title, texts, dividers and a button to that column, and these appear in
 * the order they are called. Each added text is remembered so that fitTexts can size it again on
 * every resize and after each addition. paintEvent fills the whole page with a vertical gradient.
 */
#include "app/screens/guard/guard_page.h"

#include "app/views/common/semantics.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

// The widest a message text or the divider gets; fitTexts narrows the texts below this on small
// windows, but the divider stays at this width.
constexpr int kTextWidth = 320;

// Only WindowText is changed, so the rest of the inherited palette stays. The alpha runs from 0 to
// 255: the title uses 0xff (opaque) and the slogan uses 0x99 (dimmed).
void setWhite(QWidget* widget, int alpha)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
    widget->setPalette(palette);
}

} // namespace

GuardPage::GuardPage(const QPixmap& icon, QWidget* parent)
    : QWidget(parent)
{
    // The free height is split 1:2 between the stretches above and below the content. That puts
    // the content a third of the way down the spare space below the slogan.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->setSpacing(8);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("guard_page__logo"));
    // The logo of the splash and login pages, so the program wears one face on every page.
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/login_logo.png")));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    m_slogan = new QLabel(this);
    m_slogan->setObjectName(QStringLiteral("guard_page__slogan"));
    m_slogan->setAlignment(Qt::AlignCenter);
    setWhite(m_slogan, 0x99);
    layout->addWidget(m_slogan);
    layout->addStretch(1);

    // Every widget that the add methods create becomes a child of m_content and goes into m_column
    // in the order of the calls.
    m_content = new QWidget(this);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* iconLabel = new QLabel(m_content);
    iconLabel->setObjectName(QStringLiteral("guard_page__icon"));
    iconLabel->setPixmap(icon);
    m_column->addWidget(iconLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_content);
    layout->addStretch(2);
}

QLabel* GuardPage::addTitle(const QString& semanticsLabel)
{
    // A fixed gap of 24 separates the title from whatever is above it, usually the icon.
    m_column->addSpacing(24);
    auto* title = new QLabel(m_content);
    setSemanticsLabel(title, semanticsLabel);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    setWhite(title, 0xff);
    m_column->addWidget(title);
    return title;
}

QLabel* GuardPage::addText(const QString& semanticsLabel, int spacing, int alpha, bool italic)
{
    // The gap comes from the caller, so each page chooses how closely its lines group (0, 4 and 12
    // on the IP page).
    m_column->addSpacing(spacing);
    auto* text = new QLabel(m_content);
    setSemanticsLabel(text, semanticsLabel);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // Plain text, so translated strings and a client address are shown as written and never parsed
    // as markup.
    text->setTextFormat(Qt::PlainText);
    QFont font = text->font();
    font.setPixelSize(14);
    font.setItalic(italic);
    text->setFont(font);
    setWhite(text, alpha);
    m_column->addWidget(text, 0, Qt::AlignHCenter);
    // Registered and fitted at once, so a new text gets the current window's width before the next
    // resize.
    m_texts.append(text);
    fitTexts();
    return text;
}

QWidget* GuardPage::addDivider()
{
    auto* divider = new QFrame(m_content);
    // Fixed at the full text width and kept out of m_texts, so fitTexts never narrows it.
    divider->setFixedSize(kTextWidth, 24);
    divider->setObjectName(QStringLiteral("guard_page__divider"));
    divider->setStyleSheet(QStringLiteral("background: transparent; border: none;"
                                          "border-bottom: 1px solid rgba(255, 255, 255, 153); margin-bottom: 11px;"));
    m_column->addWidget(divider, 0, Qt::AlignHCenter);
    return divider;
}

QPushButton* GuardPage::setButton(const QString& semanticsLabel)
{
    // Each call appends one more button below the previous widgets; nothing is replaced.
    m_column->addSpacing(24);
    auto* button = new QPushButton(m_content);
    setSemanticsLabel(button, semanticsLabel);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(16);
    font.setBold(true);
    button->setFont(font);
    button->setMinimumSize(200, 44);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #4689F3; color: white; border: none;"
                                         " border-radius: 22px; padding: 0 28px; }"
                                         "QPushButton:pressed { background: #3670d0; }"));
    m_column->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

void GuardPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The gradient spans the current height, so it stretches with the window on every repaint.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x1b, 0x24, 0x3a));
    gradient.setColorAt(1, QColor(0x0a, 0x0e, 0x18));
    painter.fillRect(rect(), gradient);
}

void GuardPage::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, so width() below already holds the new size.
    QWidget::resizeEvent(event);
    fitTexts();
}

void GuardPage::fitTexts()
{
    // 320 wide on a wide window; otherwise the width less 32 on each side.
    const int textWidth = width() > 400 ? kTextWidth : std::max(0, width() - 64);
    for (auto* text : std::as_const(m_texts)) {
        // A fixed width makes each label wrap at exactly textWidth. The minimum height then
        // reserves as many lines as that wrap needs.
        text->setFixedWidth(textWidth);
        // A wrapped text inside a centred column gets no height for its width by itself.
        text->setMinimumHeight(text->heightForWidth(textWidth));
    }
}

} // namespace vandrel::screens
