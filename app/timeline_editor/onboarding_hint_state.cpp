/*
 * Loads, shows and advances the one-time hint step, storing the index under kStoreKey after each
 * change so the next session resumes from it.
 */
#include "app/timeline_editor/onboarding_hint_state.h"

#include "app/timeline_editor/editor_local_storage.h"

namespace vandrel::timeline_editor {

OnboardingHintState::OnboardingHintState(EditorLocalStorage& storage, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
{
}

QStringList OnboardingHintState::introduceSteps()
{
    return { QStringLiteral("editor__introduce_1") };
}

void OnboardingHintState::load()
{
    // Until load runs, the index is -1, which isDue treats as not due.
    m_stepIndex = m_storage.getInt(QString::fromLatin1(kStoreKey)).value_or(0);
    emit changed();
}

void OnboardingHintState::show()
{
    if (!isDue()) {
        return;
    }
    m_visible = true;
    m_storage.setInt(QString::fromLatin1(kStoreKey), m_stepIndex);
    emit changed();
}

void OnboardingHintState::onPointerDown()
{
    if (!isDue()) {
        return;
    }
    // With the single step, going from 0 to 1 makes isDue false, and the stored 1 keeps the hint
    // away in later sessions.
    ++m_stepIndex;
    m_storage.setInt(QString::fromLatin1(kStoreKey), m_stepIndex);
    emit changed();
}

} // namespace vandrel::timeline_editor
