#pragma once

#include <QList>
#include <QScrollArea>

#include <functional>
#include <memory>

namespace vandrel::services {
class VideoEntity;
}

namespace vandrel::screens {

class SingleThumbnailView;

// The create page's row of video tiles: each follows its video's thumbnails, a tap selects it and
// a drag of its handle moves it. The scroll bar stays visible.
class ThumbnailStrip : public QScrollArea {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(int)> onTap;
        // Positions as a reorderable list reports them: the new one counts before the entry is
        // taken out (dropping the first of five behind the last gives 0 and 5).
        std::function<void(int oldIndex, int newIndex)> onReorder;
    };

    explicit ThumbnailStrip(Handlers handlers, QWidget* parent = nullptr);
    ~ThumbnailStrip() override;

    // Rebuilds the tiles when the videos or the selection differ from what is shown.
    void setEntries(const QList<std::shared_ptr<services::VideoEntity>>& entries, int selectedIndex);
    QList<SingleThumbnailView*> tiles() const { return m_tiles; }
    // Where a drag that ends at this x (in the strip's content) drops: the position before which
    // the entry goes, counting the dragged entry itself.
    int dropIndexAt(int contentX) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearTiles();
    void startDrag(int index);

    Handlers m_handlers;
    QWidget* m_row = nullptr;
    QList<SingleThumbnailView*> m_tiles;
    // What the tiles show: the videos' shared info holders and the selection.
    QList<const void*> m_shownInfos;
    int m_shownSelection = -1;
    std::function<void()> m_unsubscribe;
    int m_dragFrom = -1;
    QWidget* m_dragHandle = nullptr;
};

} // namespace vandrel::screens
