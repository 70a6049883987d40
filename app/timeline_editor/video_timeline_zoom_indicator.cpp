/*
 * Shows a zoom-out button, the zoom percentage and a zoom-in button, and edits zoomIndex in the
 * shared timeline notifier. The buttons only write a new value through setZoomIndex. The label and
 * the buttons' enabled states change only in refresh, which the notifier's listener calls, so a
 * zoom changed elsewhere shows here as well.
 */
#include "app/timeline_editor/video_timeline_zoom_indicator.h"

#include "app/views/common/semantics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vandrel::timeline_editor {

namespace {

QPushButton* zoomButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    // The semantics label is the name an accessibility tool finds the button by.
    screens::setSemanticsLabel(button, name);
    button->setFixedSize(32, 32);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 16pt; border: none; }"
                                         "QPushButton:disabled { color: rgba(255,255,255,77); }"));
    return button;
}

} // namespace

VideoTimelineZoomIndicator::VideoTimelineZoomIndicator(
    services::ValueNotifier<VideoTimeline>& timeline, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_zoomOut = zoomButton(QStringLiteral("-"), QStringLiteral("video_timeline_zoom_indicator__zoom_out"));
    m_percentage = new QLabel;
    m_percentage->setFixedWidth(72);
    m_percentage->setAlignment(Qt::AlignCenter);
    m_percentage->setStyleSheet(QStringLiteral("color: white;"));
    m_zoomIn = zoomButton(QStringLiteral("+"), QStringLiteral("video_timeline_zoom_indicator__zoom_in"));
    row->addStretch();
    row->addWidget(m_zoomOut);
    row->addWidget(m_percentage);
    row->addWidget(m_zoomIn);
    row->addStretch();
    // A higher index means more frames per ruler item, so "-" adds one. zoomPercentage gives 200%
    // at index 0, 100% at index 4 and 25% at index 7.
    connect(m_zoomOut, &QPushButton::clicked, this, [this] { setZoomIndex(m_timeline.value().zoomIndex + 1); });
    connect(m_zoomIn, &QPushButton::clicked, this, [this] { setZoomIndex(m_timeline.value().zoomIndex - 1); });
    m_listener = m_timeline.addListener([this] { refresh(); });
    // Called once here so the widget shows the current zoom before any change arrives.
    refresh();
}

VideoTimelineZoomIndicator::~VideoTimelineZoomIndicator()
{
    if (!m_timeline.isDisposed()) {
        m_timeline.removeListener(m_listener);
    }
}

void VideoTimelineZoomIndicator::setZoomIndex(int index)
{
    auto timeline = m_timeline.value();
    // The index is clamped to 0..kMaxZoomIndex. The rest of the timeline is copied unchanged into
    // the new value.
    timeline.zoomIndex = std::clamp(index, 0, VideoTimeline::kMaxZoomIndex);
    m_timeline.setValue(timeline);
}

void VideoTimelineZoomIndicator::refresh()
{
    const auto& timeline = m_timeline.value();
    m_percentage->setText(QString::number(timeline.zoomPercentage()) + QLatin1Char('%'));
    // Each button is disabled at its end of the zoom range.
    m_zoomIn->setEnabled(timeline.zoomIndex != 0);
    m_zoomOut->setEnabled(timeline.zoomIndex != VideoTimeline::kMaxZoomIndex);
}

} // namespace vandrel::timeline_editor
