/*
 * Builds one thumbnail tile: a TapArea covering the whole widget holds a Shimmer that wraps a
 * coloured rounded box with the image and a drag handle, while a position badge and a duration
 * band float above them. rebuild derives every visible state from the stored thumbnails, duration
 * and selection, so both the constructor and setInfo end in it. The handle's mouse events are
 * filtered here, turning a press moved past the drag distance into reorderStarted and a plain
 * press and release into the tap callback.
 */
#include "app/views/common/single_thumbnail_view.h"

#include "app/views/common/app_colors.h"
#include "app/views/common/icons.h"
#include "app/views/common/semantics.h"
#include "app/views/common/shimmer.h"
#include "app/views/common/tap_area.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

// Inset of the image and handle inside the box, height of the handle row, and the box's corner
// radius; the image uses a radius 2 smaller.
constexpr int kPadding = 4;
constexpr int kHandleHeight = 20;
constexpr int kRadius = 8;

// Reads the image at path, applying its orientation tag, and returns a square pixmap of the given
// side at the screen's device pixel ratio, with rounded corners; an unreadable file gives a null
// pixmap, which leaves the label empty.
QPixmap roundedThumbnail(const QString& path, int side)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), kRadius - 2, kRadius - 2);
    painter.setClipPath(clip);
    // Cover the square, cropping the longer side.
    const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatioByExpanding);
    const QRectF target((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled.width(), scaled.height());
    painter.drawImage(target, image);
    return pixmap;
}

// The rounded box whose colour tells the tile's state.
class TileBox : public QWidget {
public:
    using QWidget::QWidget;
    // Set by rebuild before each update: blue when selected, light grey while loading, dark grey
    // otherwise.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(path, color);
    }
};

// A band over the image, shaded from transparent to black towards its bottom.
class DurationBand : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The shade is painted and its painter closed before QLabel draws the text on top of it.
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            QLinearGradient shade(0, 0, 0, height());
            shade.setColorAt(0, QColor(0, 0, 0, 0));
            shade.setColorAt(1, QColor(0, 0, 0, 0xb0));
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), kRadius - 2, kRadius - 2);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(path, shade);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

SingleThumbnailView::SingleThumbnailView(
    int index, bool isSelected, std::function<void(int)> onTap, SingleThumbnailSize size, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_isSelected(isSelected)
    , m_onTap(std::move(onTap))
    , m_size(size)
{
    setObjectName(QStringLiteral("single_thumbnail_view"));
    const int side = imageSide(size);
    // With the large size (side 72) the widget is 80 wide and 100 tall: the padded image with the
    // handle row below it.
    setFixedSize(side + 2 * kPadding, side + kHandleHeight + 2 * kPadding);

    m_tile = new TapArea(this);
    setSemanticsLabel(m_tile, QStringLiteral("single_thumbnail_view__thumbnail_") + QString::number(index));
    m_tile->setGeometry(rect());
    auto* tileLayout = new QVBoxLayout(m_tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);

    auto* box = new TileBox;
    m_box = box;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    boxLayout->setSpacing(0);
    m_image = new QLabel(box);
    m_image->setObjectName(QStringLiteral("single_thumbnail_view__image"));
    m_image->setFixedSize(side, side);
    boxLayout->addWidget(m_image);
    m_handle = new QLabel(box);
    m_handle->setObjectName(QStringLiteral("single_thumbnail_view__drag_handle_") + QString::number(index));
    m_handle->setAccessibleName(m_handle->objectName());
    m_handle->setAlignment(Qt::AlignCenter);
    m_handle->setFixedHeight(kHandleHeight);
    m_handle->setCursor(Qt::OpenHandCursor);
    // The handle's mouse events go through eventFilter below, which tells a drag from a tap.
    m_handle->installEventFilter(this);
    boxLayout->addWidget(m_handle);

    // The shimmer wraps the whole box, so while loading the box, image and handle are all
    // recoloured by the sweep.
    m_shimmer = Shimmer::fromColors(colors::lightGrey(), box, colors::lighterGrey(), true);
    m_shimmer->setParent(m_tile);
    tileLayout->addWidget(m_shimmer);

    // Over the tile's top left: the position; over the image's bottom: the duration.
    m_number = new QLabel(m_tile);
    m_number->setObjectName(QStringLiteral("single_thumbnail_view__number"));
    m_number->setTextFormat(Qt::PlainText);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setFixedSize(20, 20);
    m_number->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 10px; font-size: 11px; font-weight: bold;")
            .arg(colors::blue().name()));
    m_number->move(0, 0);
    m_duration = new DurationBand(m_tile);
    m_duration->setObjectName(QStringLiteral("single_thumbnail_view__duration"));
    m_duration->setTextFormat(Qt::PlainText);
    m_duration->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_duration->setContentsMargins(4, 0, 4, 2);
    m_duration->setStyleSheet(QStringLiteral("color: white; font-size: 11px;"));
    // For side 72 the band spans y 52 to 76, the bottom 24 pixels of the image, which starts at y
    // 4.
    m_duration->setGeometry(kPadding, kPadding + side - 24, side, 24);

    connect(m_tile, &TapArea::clicked, this, [this] {
        if (m_onTap) {
            m_onTap(m_index);
        }
    });
    // No thumbnails are set yet, so the tile starts in its loading state with the shimmer running.
    rebuild();
}

void SingleThumbnailView::setInfo(
    const std::optional<QStringList>& thumbnails, const std::optional<QString>& durationString)
{
    m_thumbnails = thumbnails;
    m_durationString = durationString;
    rebuild();
}

bool SingleThumbnailView::isLoading() const
{
    return !m_thumbnails || m_thumbnails->isEmpty();
}

void SingleThumbnailView::rebuild()
{
    const bool loading = isLoading();
    const int side = imageSide(m_size);
    // m_box is only ever the TileBox created in the constructor, so the cast holds.
    static_cast<TileBox*>(m_box)->color
        = m_isSelected ? colors::blue() : (loading ? colors::lightGrey() : colors::darkGrey());
    m_box->update();
    // isLoading guarantees a non-empty list on this branch, so first() is valid; only the first
    // thumbnail is shown.
    m_image->setPixmap(loading ? QPixmap() : roundedThumbnail(m_thumbnails->first(), side));
    m_handle->setPixmap(icons::dragIndicator(20, m_isSelected ? colors::white() : colors::grey()));
    m_shimmer->setShimmerEnabled(loading);

    // The badge and duration hide while loading or selected; the duration also needs a known text.
    const bool marked = !loading && !m_isSelected;
    m_number->setText(QString::number(m_index + 1));
    m_number->setVisible(marked);
    // Raising keeps the overlays above the shimmer, which sits in the tile's layout beneath them.
    m_number->raise();
    m_duration->setText(m_durationString.value_or(QString()));
    m_duration->setVisible(marked && m_durationString.has_value());
    m_duration->raise();
}

bool SingleThumbnailView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle) {
        return false;
    }
    // Returning true for these three events stops them reaching the handle, so the press never
    // propagates up to the tile and cannot trigger its clicked signal.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressPosition = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_dragging = false;
        return true;
    case QEvent::MouseMove:
        // Only the first move past the platform's drag distance, measured as a Manhattan length
        // from the press, starts a reorder; later moves are just consumed.
        if (!m_dragging
            && (static_cast<QMouseEvent*>(event)->position().toPoint() - m_pressPosition).manhattanLength()
                >= QApplication::startDragDistance()) {
            m_dragging = true;
            emit reorderStarted(m_index);
        }
        return true;
    case QEvent::MouseButtonRelease:
        // A press on the handle that never became a drag is a tap like anywhere else.
        if (!std::exchange(m_dragging, false) && m_onTap) {
            m_onTap(m_index);
        }
        return true;
    default:
        return false;
    }
}

} // namespace vandrel::screens
