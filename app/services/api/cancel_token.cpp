/*
 * Marks the token cancelled only once, then emits the cancelled signal.
 */
#include "app/services/api/cancel_token.h"

namespace vandrel::services {

void CancelToken::cancel()
{
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    emit cancelled();
}

} // namespace vandrel::services
