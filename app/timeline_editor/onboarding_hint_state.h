#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace vandrel::timeline_editor {

class EditorLocalStorage;

// The one-time hint over the thumbnail strip: due while the stored step index is below the number of
// steps, shown after the first frame, and gone for good with the first pointer-down anywhere.
class OnboardingHintState : public QObject {
    Q_OBJECT
public:
    static constexpr auto kStoreKey = "editor__introduce_index";

    OnboardingHintState(EditorLocalStorage& storage, QObject* parent = nullptr);

    // The steps' translation keys.
    static QStringList introduceSteps();

    // Reads the stored index (none counts as 0).
    void load();
    // After the first frame: shows the due step and stores its index.
    void show();
    // A pointer went down somewhere in the application.
    void onPointerDown();

    int stepIndex() const { return m_stepIndex; }
    bool isDue() const { return m_stepIndex >= 0 && m_stepIndex < int(introduceSteps().size()); }
    bool isVisible() const { return m_visible && isDue(); }
    QString currentKey() const { return isDue() ? introduceSteps().at(m_stepIndex) : QString(); }

signals:
    void changed();

private:
    EditorLocalStorage& m_storage;
    int m_stepIndex = -1;
    bool m_visible = false;
};

} // namespace vandrel::timeline_editor
