#include "app/screens/create/thumbnail_strip.h"

#include "app/services/video/video_entity.h"
#include "app/views/common/single_thumbnail_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>

namespace vandrel::screens {

using services::VideoEntity;

ThumbnailStrip::ThumbnailStrip(Handlers handlers, QWidget* parent)
    : QScrollArea(parent)
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("create_setting_page__thumbnail_strip"));
    // Tab stops on the thumbnails, which it scrolls into sight, never on the strip itself.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Drawn for the dark column it stands in: a faint trough and a light handle, never the
    // toolkit's white bar.
    horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { background: rgba(255, 255, 255, 24); height: 8px;"
                       " margin: 0 8px; border: none; border-radius: 4px; }"
                       "QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 150); border-radius: 4px;"
                       " min-width: 32px; }"
                       "QScrollBar::handle:horizontal:hover { background: rgba(255, 255, 255, 200); }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none;"
                       " background: none; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addStretch(1);
    setWidget(m_row);
    viewport()->setAutoFillBackground(false);
}

ThumbnailStrip::~ThumbnailStrip()
{
    if (m_unsubscribe) {
        m_unsubscribe();
    }
}

void ThumbnailStrip::clearTiles()
{
    if (auto unsubscribe = std::exchange(m_unsubscribe, nullptr)) {
        unsubscribe();
    }
    m_dragFrom = -1;
    if (m_dragHandle != nullptr) {
        m_dragHandle->removeEventFilter(this);
        m_dragHandle = nullptr;
    }
    for (auto* tile : std::as_const(m_tiles)) {
        tile->deleteLater();
        tile->hide();
    }
    m_tiles.clear();
}

void ThumbnailStrip::setEntries(const QList<std::shared_ptr<VideoEntity>>& entries, int selectedIndex)
{
    QList<const void*> infos;
    for (const auto& entry : entries) {
        infos.append(&entry->info());
    }
    // A renamed entry is a new object sharing the same info: nothing the tiles show changed.
    if (infos == m_shownInfos && selectedIndex == m_shownSelection) {
        return;
    }
    clearTiles();
    m_shownInfos = infos;
    m_shownSelection = selectedIndex;

    auto* layout = static_cast<QHBoxLayout*>(m_row->layout());
    QList<std::function<void()>> unsubscribers;
    for (int position = 0; position < entries.size(); ++position) {
        auto* tile = new SingleThumbnailView(position, position == selectedIndex, m_handlers.onTap);
        layout->insertWidget(position, tile);
        m_tiles.append(tile);
        connect(tile, &SingleThumbnailView::reorderStarted, this, [this](int index) { startDrag(index); });

        auto& info = entries[position]->info();
        if (info.isDisposed()) {
            continue;
        }
        const auto show = [tile, &info] {
            if (!info.isDisposed()) {
                tile->setInfo(info.value().thumbnails(), info.value().durationString());
            }
        };
        show();
        // The holder outlives this strip only through the entity; keep the entity so the
        // unsubscription never touches a holder that is gone.
        const auto entity = entries[position];
        const auto id = info.addListener(show);
        unsubscribers.append([entity, id] {
            if (!entity->info().isDisposed()) {
                entity->info().removeListener(id);
            }
        });
    }
    m_unsubscribe = [unsubscribers] {
        for (const auto& unsubscribe : unsubscribers) {
            unsubscribe();
        }
    };
}

void ThumbnailStrip::startDrag(int index)
{
    if (index < 0 || index >= m_tiles.size()) {
        return;
    }
    m_dragFrom = index;
    m_dragHandle = m_tiles[index]->dragHandle();
    // The handle holds the mouse for the rest of the drag: its moves and release come through it.
    m_dragHandle->installEventFilter(this);
}

int ThumbnailStrip::dropIndexAt(int contentX) const
{
    int index = 0;
    for (const auto* tile : m_tiles) {
        if (tile->geometry().center().x() < contentX) {
            ++index;
        }
    }
    return index;
}

bool ThumbnailStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dragHandle && m_dragFrom >= 0) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint inViewport
                = viewport()->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            // Near an edge the strip scrolls, so an entry can travel past what is in sight.
            if (inViewport.x() < 24) {
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 12);
            } else if (inViewport.x() > viewport()->width() - 24) {
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 12);
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint inRow = m_row->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            const int from = std::exchange(m_dragFrom, -1);
            m_dragHandle->removeEventFilter(this);
            m_dragHandle = nullptr;
            const int to = dropIndexAt(inRow.x());
            if (m_handlers.onReorder && to != from && to != from + 1) {
                // Called after the tile has finished with its own release.
                QMetaObject::invokeMethod(
                    this, [this, from, to] { m_handlers.onReorder(from, to); }, Qt::QueuedConnection);
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vandrel::screens
