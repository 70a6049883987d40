#pragma once

#include "app/views/common/single_thumbnail_size.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include <QLabel>

namespace vandrel::screens {

class Shimmer;
class TapArea;

// The tile of one video in the create page's strip: its first thumbnail, its position, its
// duration, a drag handle and the selection colour; shimmering while the thumbnails are missing.
// The page feeds it the video's thumbnails and duration text each time they change.
class SingleThumbnailView : public QWidget {
    Q_OBJECT
public:
    SingleThumbnailView(int index, bool isSelected, std::function<void(int)> onTap,
        SingleThumbnailSize size = SingleThumbnailSize::large, QWidget* parent = nullptr);

    // Rebuilds the tile for the video's current thumbnails (none or empty: still loading) and
    // duration text (none: unknown).
    void setInfo(const std::optional<QStringList>& thumbnails, const std::optional<QString>& durationString);

    int index() const { return m_index; }
    bool isSelected() const { return m_isSelected; }
    bool isLoading() const;
    Shimmer* shimmer() const { return m_shimmer; }
    QWidget* dragHandle() const { return m_handle; }

signals:
    // The user pressed the drag handle and started to drag it: the strip reorders from here.
    void reorderStarted(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    int m_index;
    bool m_isSelected;
    std::function<void(int)> m_onTap;
    SingleThumbnailSize m_size;
    std::optional<QStringList> m_thumbnails;
    std::optional<QString> m_durationString;

    TapArea* m_tile = nullptr;
    QWidget* m_box = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_handle = nullptr;
    Shimmer* m_shimmer = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_duration = nullptr;
    QPoint m_pressPosition;
    bool m_dragging = false;
};

} // namespace vandrel::screens
