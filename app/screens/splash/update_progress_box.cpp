/*
 * Draws the update progress panel: a rounded white card with a title and a content area that
 * matches the current UpdateStatus. showProgress takes each progress value and sets the title. It
 * rebuilds the content only when the status differs from the one shown. For downloads it updates
 * the percentage text and bar in place. The error content offers the manual download link and a
 * retry button, which call onOpenUrl and onRetry when these are set.
 */
#include "app/screens/splash/update_progress_box.h"

#include "app/screens/splash/update_progress_dialog.h"
#include "app/services/localization/localization.h"
#include "app/views/common/activity_indicator.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/button_caption.h"
#include "app/views/common/semantics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;
using services::UpdateProgress;
using services::UpdateStatus;

namespace {

// Builds a word-wrapped plain-text label with the given pixel size, 15 by default, and a semantics
// label; the caller's layout takes ownership.
QLabel* textLabel(const QString& text, const QString& semanticsLabel, int pixelSize = 15)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    setSemanticsLabel(label, semanticsLabel);
    return label;
}

} // namespace

// Only the card and title are built here; the content comes with the first showProgress.
UpdateProgressBox::UpdateProgressBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("update_progress_dialog"));
    // Translucent, so the corners outside the rounded rectangle painted in paintEvent stay clear.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(440);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 24, 24, 16);
    m_layout->setSpacing(20);
    m_title = textLabel(QString(), QStringLiteral("update_progress_dialog__title"), 20);
    QFont font = m_title->font();
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    m_layout->addWidget(m_title);
}

void UpdateProgressBox::showProgress(const UpdateProgress& progress)
{
    m_title->setText(UpdateProgressDialog::titleOf(progress));
    // A stream of downloadFile values keeps the same label and bar; only a change of status
    // rebuilds them.
    if (m_shown != progress.status) {
        rebuild(progress);
    }
    // Relies on rebuild having created m_message and m_bar for this status.
    if (progress.status == UpdateStatus::downloadFile) {
        // Example: 42 gives the download message followed by "42%" and moves the bar, whose range
        // is 0 to 100, to 42.
        const int percent = UpdateProgressDialog::percentOf(progress);
        m_message->setText(translate(QStringLiteral("update_progress_dialog__download_file_message"))
            + QString::number(percent) + QLatin1Char('%'));
        m_bar->setValue(percent);
    }
    // Each status has a different content height, so the card is refitted.
    adjustSize();
}

void UpdateProgressBox::rebuild(const UpdateProgress& progress)
{
    if (m_content != nullptr) {
        // The old content is freed later by the event loop, once control returns there.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    // Reset so m_bar stays null for every status but downloadFile.
    m_message = nullptr;
    m_bar = nullptr;
    m_shown = progress.status;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    const QString messageLabel = QStringLiteral("update_progress_dialog__message");

    switch (progress.status) {
    case UpdateStatus::prepare:
    case UpdateStatus::openFile: {
        column->setSpacing(20);
        column->addWidget(new ActivityIndicator, 0, Qt::AlignHCenter);
        m_message = textLabel(translate(progress.status == UpdateStatus::prepare
                                      ? QStringLiteral("update_progress_dialog__prepar_message")
                                      : QStringLiteral("update_progress_dialog__open_file_message")),
            messageLabel);
        m_message->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_message);
        break;
    }
    case UpdateStatus::downloadFile: {
        column->setSpacing(20);
        m_message = textLabel(QString(), messageLabel);
        m_message->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_message);
        m_bar = new QProgressBar;
        m_bar->setRange(0, 100);
        m_bar->setTextVisible(false);
        m_bar->setFixedSize(300, 6);
        setSemanticsLabel(m_bar, QStringLiteral("update_progress_dialog__indicator"));
        m_bar->setAccessibleDescription(QStringLiteral("update_progress_dialog__indicator_value"));
        column->addWidget(m_bar, 0, Qt::AlignHCenter);
        break;
    }
    case UpdateStatus::error: {
        column->setSpacing(5);
        // Without an error the message line is empty.
        m_message = textLabel(progress.error ? progress.error->message : QString(), messageLabel);
        column->addWidget(m_message);
        column->addWidget(textLabel(translate(QStringLiteral("update_progress_dialog__manually_download_message")),
            QStringLiteral("update_progress_dialog__manually_download_message")));
        // Without a URL the link shows an empty caption and passes an empty string on click.
        const QString url = progress.url.value_or(QString());
        auto* link = new QPushButton(buttonCaption(url));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0; }")
                                .arg(colors::blue().name()));
        setSemanticsLabel(link, QStringLiteral("update_progress_dialog__manually_download_url"));
        connect(link, &QPushButton::clicked, this, [this, url] {
            if (onOpenUrl) {
                onOpenUrl(url);
            }
        });
        column->addWidget(link, 0, Qt::AlignLeft);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* retry
            = new QPushButton(buttonCaption(translate(QStringLiteral("update_progress_dialog__retry_button_caption"))));
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; font-weight: bold; }")
                .arg(colors::blue().name()));
        setSemanticsLabel(retry, QStringLiteral("update_progress_dialog__retry_button"));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (onRetry) {
                onRetry();
            }
        });
        actions->addWidget(retry);
        column->addSpacing(10);
        column->addLayout(actions);
        break;
    }
    }
    // Placed below the title; the old content leaves the layout when it is deleted.
    m_layout->addWidget(m_content);
    m_content->show();
}

// Fills a rounded rectangle with radius 12 over the whole widget; nothing else is painted.
void UpdateProgressBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, colors::white());
}

} // namespace vandrel::screens
