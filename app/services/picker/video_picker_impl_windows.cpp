/*
 * Shows the busy overlay, opens the native file dialog filtered to the video extensions, turns
 * each chosen path into an entity through the factory, and dismisses the overlay. A std::exception
 * from the dialog is logged and handled like a cancel, giving no list.
 */
#include "app/services/picker/video_picker_impl_windows.h"

#include "app/services/localization/localization.h"

#include <QDebug>

namespace vandrel::services {

const QString VideoPickerImplWindows::kOverlayMessageKey = QStringLiteral("video_picker__process_dialog_message");
const QStringList VideoPickerImplWindows::kVideoExtensions { QStringLiteral("avi"), QStringLiteral("flv"),
    QStringLiteral("mkv"), QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("mpeg"), QStringLiteral("webm"),
    QStringLiteral("wmv") };

VideoPickerImplWindows::VideoPickerImplWindows(std::shared_ptr<platform::FileOpenDialog> dialog,
    std::shared_ptr<ProgressOverlay> overlay, std::shared_ptr<VideoEntityFactory> entities)
    : m_dialog(std::move(dialog))
    , m_overlay(std::move(overlay))
    , m_entities(std::move(entities))
{
}

QCoro::Task<std::optional<QList<std::shared_ptr<VideoEntity>>>> VideoPickerImplWindows::pickVideos(int maxVideos)
{
    m_overlay->show(translate(kOverlayMessageKey));
    QStringList patterns;
    for (const auto& extension : kVideoExtensions) {
        patterns << QStringLiteral("*.") + extension;
    }
    platform::FileOpenOptions options;
    // One filter made of the translated label and every extension, such as "<label> (*.avi *.flv
    // *.mkv *.mov *.mp4 *.mpeg *.webm *.wmv)".
    options.nameFilters = { translate(QStringLiteral("video_picker__file_filter_name")) + QStringLiteral(" (")
        + patterns.join(QLatin1Char(' ')) + QLatin1Char(')') };
    // A maxVideos of 1 or less opens a single-file dialog.
    options.allowMultiple = maxVideos > 1;

    std::optional<QStringList> paths;
    try {
        paths = co_await m_dialog->pickFiles(options);
    } catch (const std::exception& e) {
        // The overlay must not stay up over a dialog that never opened.
        qWarning() << "File dialog failed:" << e.what();
    }
    // Stays empty on cancel or a caught failure. When paths came back, the list exists even if all
    // of them were empty texts, which are skipped.
    std::optional<QList<std::shared_ptr<VideoEntity>>> entities;
    if (paths) {
        entities.emplace();
        for (const auto& path : *paths) {
            if (!path.isEmpty()) {
                entities->append(m_entities->create(false, path));
            }
        }
    }
    // Reached after the dialog returns, is cancelled or throws a std::exception.
    m_overlay->dismiss();
    co_return entities;
}

} // namespace vandrel::services
