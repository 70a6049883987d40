/*
 * Shows one task row: a 100x60 thumbnail with a white veil and a progress ring over it while the
 * task runs, the name, duration and status texts, one action button, and a divider below. setRow
 * stores the row for the button's signals, decodes the picture again only when its path changes,
 * and sets the colour and icon only when the kind changes. A click emits actionPressed with the
 * stored row, and a long press emits actionLongPressed.
 */
#include "app/screens/task_list/task_row_view.h"

#include "app/screens/task_list/progress_ring.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/icons.h"
#include "app/views/common/long_press_button.h"
#include "app/views/common/page_icons.h"
#include "app/views/common/semantics.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

constexpr int kIconSize = 35;
// The same size as the picture box built in the constructor; the crop in pictureOf depends on it.
constexpr QSize kPictureSize(100, 60);

QLabel* textLabel(QWidget* parent, int pixelSize, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text, so a task name is never read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

void setColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QColor green()
{
    return QColor(0x2e, 0x7d, 0x32);
}

// The thumbnail is a whole video frame (8192 px wide for some videos): read at the picture's size
// (a JPEG is decoded scaled down), so that neither a frame's worth of pixels is allocated for a
// 100x60 picture nor a frame larger than the image reader's limit is left out. Covers the box and
// keeps its top-left part.
QPixmap pictureOf(const QString& path)
{
    QImageReader reader(path);
    if (const QSize size = reader.size(); !size.isEmpty()) {
        // Expanding keeps the aspect ratio and covers the box: 1920x1080 becomes 106x60, and
        // 1080x1920 becomes 100x177.
        reader.setScaledSize(size.scaled(kPictureSize, Qt::KeepAspectRatioByExpanding));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        // A missing or unreadable file gives an empty pixmap, so only the grey background shows.
        return QPixmap();
    }
    // A format that does not tell its size before reading it is read whole.
    if (!reader.scaledSize().isValid()) {
        image = image.scaled(kPictureSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    // Keeps the top-left 100x60 part: the first 100 columns of a 106x60 image, or the top 60 rows
    // of a 100x177 one.
    return QPixmap::fromImage(image.copy(QRect(QPoint(0, 0), kPictureSize)));
}

} // namespace

TaskRowView::TaskRowView(QWidget* parent)
    : QWidget(parent)
{
    setSemanticsLabel(this, QStringLiteral("task_page__item"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);

    auto* pictureBox = new QWidget(this);
    pictureBox->setFixedSize(100, 60);
    m_picture = new QLabel(pictureBox);
    m_picture->setObjectName(QStringLiteral("task_page__item_image"));
    m_picture->setGeometry(0, 0, 100, 60);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(QStringLiteral("background: %1;").arg(colors::lighterGrey().name()));
    m_veil = new QWidget(pictureBox);
    m_veil->setGeometry(0, 0, 100, 60);
    // An alpha of 153 out of 255 fades the thumbnail behind the ring.
    m_veil->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 153);"));
    m_ring = new ProgressRing(pictureBox);
    m_ring->setObjectName(QStringLiteral("task_page__item_progress"));
    // Centres the 44 px ring in the box: (100-44)/2 = 28 and (60-44)/2 = 8.
    m_ring->move((100 - m_ring->width()) / 2, (60 - m_ring->height()) / 2);
    layout->addWidget(pictureBox, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = textLabel(this, 16, QStringLiteral("task_page__item_name"));
    m_duration = textLabel(this, 13, QStringLiteral("task_page__item_duration"));
    setColor(m_duration, colors::darkGrey());
    m_status = textLabel(this, 12, QStringLiteral("task_page__item_status"));
    texts->addWidget(m_name);
    texts->addWidget(m_duration);
    texts->addSpacing(10);
    texts->addWidget(m_status);
    texts->addStretch(1);
    layout->addLayout(texts, 1);

    m_action = new LongPressButton(this);
    setSemanticsLabel(m_action, QStringLiteral("task_page__item_action_button"));
    m_action->setFixedSize(50, 50);
    m_action->setIconSize(QSize(kIconSize, kIconSize));
    m_action->setAutoRaise(true);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; margin: 0; }"));
    layout->addWidget(m_action, 0, Qt::AlignTop);
    outer->addLayout(layout);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colors::lightGrey().name()));
    outer->addWidget(divider);

    // The signals carry m_row as it is at the time of the press, so they report the last row given
    // to setRow.
    connect(m_action, &LongPressButton::clicked, this, [this] { emit actionPressed(m_row); });
    connect(m_action, &LongPressButton::longPressed, this, [this] { emit actionLongPressed(m_row); });
}

void TaskRowView::setRow(const TaskRow& row)
{
    m_row = row;
    // On the first call there is no shown kind yet, so the colours and icon are always set once.
    const bool kindChanged = !m_shownKind || *m_shownKind != row.kind;
    m_shownKind = row.kind;
    if (m_shownImage != row.image) {
        m_shownImage = row.image;
        m_picture->setPixmap(pictureOf(row.image));
    }
    m_name->setText(row.name);
    m_duration->setText(row.duration);
    m_duration->setVisible(!row.duration.isEmpty());
    m_status->setText(row.status);
    const bool running = row.kind == TaskRow::Kind::running;
    m_veil->setVisible(running);
    m_ring->setVisible(running);
    if (running) {
        // The row's progress runs from 0 to 100 and the ring takes a fraction, so 42.5 becomes
        // 0.425; a missing progress draws an empty ring.
        m_ring->setProgress(row.progress.value_or(0) / 100.0, row.percentText);
    }
    m_action->setToolTip(row.actionHint);
    // Only a failed task's button does something when held down.
    m_action->setLongPressEnabled(row.kind == TaskRow::Kind::failed);
    // A running task's row is set again on every progress update; its colours and icon stay.
    if (!kindChanged) {
        return;
    }
    switch (row.kind) {
    case TaskRow::Kind::succeeded:
        setColor(m_status, green());
        m_action->setIcon(page_icons::done(kIconSize, green()));
        break;
    case TaskRow::Kind::failed:
        setColor(m_status, colors::red());
        m_action->setIcon(page_icons::replay(kIconSize, colors::red()));
        break;
    case TaskRow::Kind::running:
        setColor(m_status, colors::blue());
        m_action->setIcon(page_icons::stop(kIconSize, colors::blue()));
        break;
    case TaskRow::Kind::waiting:
        setColor(m_status, colors::black());
        m_action->setIcon(icons::close(kIconSize, colors::black()));
        break;
    }
}

} // namespace vandrel::screens
