/*
 * Paints the trim editor's thumbnail strip: the pictures, dimming for the selection, the playhead
 * image and two rounded handles with arrows. It forwards mouse input to the controller as either a
 * drag or a tap. Pictures are decoded from the editor state's byte list only when that list
 * changes. Drawing uses strip coordinates, shifted right by the side space and left by the
 * controller's scroll offset. The selection positions from the slider notifier are in those same
 * coordinates.
 */
#include "app/trim_editor/thumbnail_slider.h"

#include "app/trim_editor/thumbnail_slider_controller.h"
#include "app/trim_editor/thumbnail_slider_notifier.h"
#include "app/trim_editor/trim_images.h"
#include "app/trim_editor/video_editor_notifier.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vandrel::trim_editor {

namespace {

constexpr double kSide = ThumbnailSliderController::kSideSpace;
constexpr double kHeight = ThumbnailSliderController::kThumbnailHeight;
// A press that moves less than this is a tap.
constexpr double kTapSlop = 3;

// A 16-wide box of full strip height with its two outer corners rounded at radius 4. The left
// handle lies to the left of x and the right handle to the right, so both sit outside the
// selection.
QPainterPath handlePath(double x, bool left)
{
    QPainterPath path;
    const QRectF box(left ? x - 16 : x, 0, 16, kHeight);
    const double r = 4;
    if (left) {
        path.moveTo(box.right(), box.top());
        path.lineTo(box.left() + r, box.top());
        path.quadTo(box.left(), box.top(), box.left(), box.top() + r);
        path.lineTo(box.left(), box.bottom() - r);
        path.quadTo(box.left(), box.bottom(), box.left() + r, box.bottom());
        path.lineTo(box.right(), box.bottom());
    } else {
        path.moveTo(box.left(), box.top());
        path.lineTo(box.right() - r, box.top());
        path.quadTo(box.right(), box.top(), box.right(), box.top() + r);
        path.lineTo(box.right(), box.bottom() - r);
        path.quadTo(box.right(), box.bottom(), box.right() - r, box.bottom());
        path.lineTo(box.left(), box.bottom());
    }
    path.closeSubpath();
    return path;
}

} // namespace

ThumbnailSlider::ThumbnailSlider(VideoEditorNotifier* editor, ThumbnailSliderNotifier* slider,
    ThumbnailSliderController* controller, int thumbnailCount, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_slider(slider)
    , m_controller(controller)
    , m_count(thumbnailCount)
{
    setMouseTracking(false);
    connect(editor, &VideoEditorNotifier::stateChanged, this, [this] {
        refreshPictures();
        update();
    });
    connect(slider, &ThumbnailSliderNotifier::stateChanged, this, qOverload<>(&QWidget::update));
    connect(controller, &ThumbnailSliderController::changed, this, qOverload<>(&QWidget::update));
    refreshPictures();
}

void ThumbnailSlider::setAvailableWidth(double width)
{
    m_availableWidth = width;
    setFixedSize(sizeHint());
    update();
}

void ThumbnailSlider::setFrameShape(double heightOverWidth)
{
    if (m_frameShape != heightOverWidth) {
        m_frameShape = heightOverWidth;
        update();
    }
}

double ThumbnailSlider::thumbnailWidth() const
{
    // The cells share equally what remains after both side spaces, so the thumbnail count decides
    // each cell's width.
    return (m_availableWidth - 2 * kSide) / m_count;
}

QSize ThumbnailSlider::sizeHint() const
{
    // The ceiling keeps a fractional cell width from cutting a pixel off the last cell. The extra
    // height gives a larger touch area below the strip.
    return { int(std::ceil(m_count * thumbnailWidth() + 2 * kSide)),
        int(kHeight + ThumbnailSliderController::kTouchExtraHeight) };
}

void ThumbnailSlider::refreshPictures()
{
    // Comparing against the last decoded list skips re-decoding JPEGs on the many editor state
    // changes that leave the thumbnails alone.
    if (!m_editor || m_editor->state().byteList == m_decodedFrom) {
        return;
    }
    m_decodedFrom = m_editor->state().byteList;
    m_pictures.clear();
    for (const auto& bytes : std::as_const(m_decodedFrom)) {
        // Bytes that fail to decode give a null image, which drawCover skips. That cell then shows
        // only the faint first picture, or plain grey.
        m_pictures.append(QImage::fromData(bytes, "JPG"));
    }
}

void ThumbnailSlider::paintEvent(QPaintEvent*)
{
    if (!m_slider || !m_editor || !m_controller) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // After this shift, x = 0 is the left edge of the first cell, matching the selection positions
    // stored in the slider state.
    painter.translate(kSide - m_controller->scrollOffset(), 0);
    const double cell = thumbnailWidth();
    const double w = cell * m_count;

    // Thumbnail row: the first picture faintly under every cell, each cell's own over it.
    auto drawCover = [&](const QImage& image, const QRectF& target, double opacity) {
        if (image.isNull()) {
            return;
        }
        const QSizeF source = image.size();
        // Aspect fill, then clip to the cell. For example, a 160x90 picture in a 40x60 cell with
        // m_frameShape below 1 is scaled to about 106.7x60, centred on the cell and clipped to its
        // 40-pixel width.
        QSizeF scaled = m_frameShape >= 1 ? QSizeF(target.width(), target.width() * source.height() / source.width())
                                          : QSizeF(target.height() * source.width() / source.height(), target.height());
        const QRectF box(target.center().x() - scaled.width() / 2, target.center().y() - scaled.height() / 2,
            scaled.width(), scaled.height());
        painter.save();
        painter.setClipRect(target);
        painter.setOpacity(opacity);
        painter.drawImage(box, image);
        painter.restore();
    };
    for (int i = 0; i < m_count; ++i) {
        const QRectF target(i * cell, 0, cell, kHeight);
        painter.fillRect(target, QColor(0x21, 0x21, 0x21));
        // The faint first picture fills cells whose own picture has not arrived yet, so the row
        // never shows gaps once one picture exists.
        if (!m_pictures.isEmpty()) {
            drawCover(m_pictures.first(), target, 0.2);
        }
        if (i < m_pictures.size()) {
            drawCover(m_pictures.at(i), target, 1.0);
        }
    }

    const auto& state = m_slider->state();
    const double left = state.selectedLeftPosition;
    const double right = state.selectedRightPosition;
    auto dim = [&](const QRectF& area) {
        // Zero-width areas, such as a selection that touches the strip's end, draw nothing.
        if (area.width() <= 0) {
            return;
        }
        if (state.coverImage.isNull()) {
            painter.fillRect(area, QColor(0, 0, 0, 153));
        } else {
            painter.save();
            painter.setBrushOrigin(0, 0);
            painter.fillRect(area, QBrush(state.coverImage));
            painter.restore();
        }
    };
    // Trim mode keeps the selection, so everything outside it is dimmed. Other modes dim the
    // selected range itself, which is the part to be removed.
    if (m_editor->state().mode == EditorMode::trim) {
        dim(QRectF(0, 0, left, kHeight));
        dim(QRectF(right, 0, w - right, kHeight));
    } else {
        dim(QRectF(left, 0, right - left, kHeight));
    }

    const qint64 total = wholeMilliseconds(m_editor->state().videoDuration);
    // Example: 2500 ms played of 10000 ms gives 0.25, which places the indicator a quarter of the
    // way along the cells. A zero duration keeps it at the start.
    const double fraction = total > 0 ? double(wholeMilliseconds(m_editor->state().currentVideoDuration)) / total : 0;
    if (!state.indicatorImage.isNull()) {
        painter.drawImage(QRectF(w * fraction - 4.2, -6, 10, 70), state.indicatorImage);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TrimImages::accent());
    painter.drawPath(handlePath(left, true));
    painter.drawPath(handlePath(right, false));
    if (!state.leftArrowImage.isNull()) {
        // The left handle spans left-16 to left, so this 4-wide arrow drawn from left-10 is
        // centred at left-8, the handle's middle. The right arrow mirrors it at right+8.
        painter.drawImage(QRectF(left - 8 - 2, kHeight / 2 - 5, 4, 10), state.leftArrowImage);
    }
    if (!state.rightArrowImage.isNull()) {
        painter.drawImage(QRectF(right + 8 - 2, kHeight / 2 - 5, 4, 10), state.rightArrowImage);
    }
}

void ThumbnailSlider::mousePressEvent(QMouseEvent* event)
{
    if (!m_controller) {
        return;
    }
    m_pressX = m_lastX = event->position().x();
    m_dragging = false;
    // Every press starts a controller drag. The release then decides whether it ends as a drag or
    // counts as a tap.
    m_controller->dragStart(m_pressX);
}

void ThumbnailSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_controller || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const double x = event->position().x();
    // Movement under the slop after a press is ignored, so small jitter still ends as a tap.
    if (!m_dragging && std::abs(x - m_pressX) < kTapSlop) {
        return;
    }
    m_dragging = true;
    // The controller receives deltas rather than positions. The first delta after crossing the
    // slop covers the whole distance moved since the press.
    m_controller->dragUpdate(x - m_lastX);
    m_lastX = x;
}

void ThumbnailSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_controller) {
        return;
    }
    if (m_dragging) {
        m_controller->dragEnd();
    } else {
        m_controller->tap(event->position().x());
    }
    m_dragging = false;
}

} // namespace vandrel::trim_editor
