#pragma once

#include <QImage>
#include <QString>

namespace vandrel::trim_editor {

// The slider's selection in strip coordinates and the pictures it paints with. Never changed in
// place: the notifier replaces it whole. A null image is one that has not loaded yet.
struct ThumbnailSliderState {
    QImage coverImage;
    QImage leftArrowImage;
    QImage rightArrowImage;
    QImage indicatorImage;
    double thumbnailScrollViewContentWidth = 0.0;
    double selectedLeftPosition = 60.0;
    double selectedRightPosition = 140.0;

    QString toString() const;
    friend bool operator==(const ThumbnailSliderState&, const ThumbnailSliderState&) = default;
};

} // namespace vandrel::trim_editor
