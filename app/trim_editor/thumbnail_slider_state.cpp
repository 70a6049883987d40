/*
 * Renders the state as a single line of text, showing each picture only by its pixel size, or
 * null, and never its content.
 */
#include "app/trim_editor/thumbnail_slider_state.h"

namespace vandrel::trim_editor {

namespace {

QString imageText(const QImage& image)
{
    // A 58 by 50 picture prints as 58x50.
    return image.isNull() ? QStringLiteral("null") : QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

} // namespace

QString ThumbnailSliderState::toString() const
{
    return QStringLiteral("ThumbnailSliderState(coverImage: %1, leftArrowImage: %2, rightArrowImage: %3, "
                          "indicatorImage: %4, thumbnailScrollViewContentWidth: %5, selectedLeftPosition: %6, "
                          "selectedRightPosition: %7)")
        .arg(imageText(coverImage), imageText(leftArrowImage), imageText(rightArrowImage), imageText(indicatorImage))
        .arg(thumbnailScrollViewContentWidth)
        .arg(selectedLeftPosition)
        .arg(selectedRightPosition);
}

} // namespace vandrel::trim_editor
