#pragma once

#include "app/screens/create/create_edit_result.h"
#include "app/services/utility/value_notifier.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace vandrel::engine {
class Navigator;
}

namespace vandrel::screens {

// The pages the create page opens that live elsewhere: the two video editors and the task list.

// The timeline editor (`timeline` true) or the trim editor for the video at `path`; the trim editor
// pauses while `ipBlocked` is set.
QCoro::Task<std::optional<CreateEditResult>> openVideoEditor(engine::Navigator& navigator, QString path, bool timeline,
    std::shared_ptr<services::ValueNotifier<bool>> ipBlocked);

// The upload task list, which replaces the create page after an upload.
QWidget* makeTaskPage();

} // namespace vandrel::screens
