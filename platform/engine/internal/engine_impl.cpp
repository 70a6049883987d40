/*
 * Implements the engine and its plug-in registrars. Each registrar owns the plug-ins added to it
 * and a list of window-procedure delegates, and it hooks itself into the engine while it has at
 * least one delegate. ProcessTopLevelMessage offers each window message to the hooked registrars
 * in hook order until a delegate returns a result. scheduleFrame coalesces frame requests into one
 * queued drawFrame, which grabs the view and runs the one-shot next-frame callback.
 */
#include "platform/engine/internal/engine_impl.h"

#include "platform/win32/qt_bridge.h"

#include <QPixmap>
#include <QTimer>

#include <algorithm>

namespace vandrel::engine {

RegistrarImpl::RegistrarImpl(EngineImpl& engine, std::string name)
    : m_engine(engine)
    , m_name(std::move(name))
{
}

RegistrarImpl::~RegistrarImpl()
{
    // Plug-ins are destroyed first, while the engine still lists this registrar, so their
    // destructors can unregister delegates. Only then is the registrar unhooked.
    destroyPlugins();
    m_engine.unhook(this);
}

BinaryMessenger* RegistrarImpl::Messenger()
{
    return m_engine.Messenger();
}

void RegistrarImpl::AddPlugin(std::unique_ptr<Plugin> plugin)
{
    if (plugin) {
        m_plugins.push_back(std::move(plugin));
    }
}

int RegistrarImpl::RegisterTopLevelWindowProcDelegate(WindowProcDelegate delegate)
{
    // Ids start at 1 and are never reused, so a stale id removes nothing.
    const int id = m_nextId++;
    m_delegates.emplace_back(id, std::move(delegate));
    if (m_delegates.size() == 1) {
        m_engine.hook(this);
    }
    return id;
}

void RegistrarImpl::UnregisterTopLevelWindowProcDelegate(int id)
{
    std::erase_if(m_delegates, [id](const auto& entry) { return entry.first == id; });
    if (m_delegates.empty()) {
        m_engine.unhook(this);
    }
}

std::optional<LRESULT> RegistrarImpl::offer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Over a copy: a delegate may unregister itself or another one.
    const auto delegates = m_delegates;
    for (const auto& [id, delegate] : delegates) {
        if (delegate) {
            // The first delegate that returns a value ends the search, and later delegates never
            // see the message.
            if (auto result = delegate(window, message, wParam, lParam)) {
                return result;
            }
        }
    }
    return std::nullopt;
}

void RegistrarImpl::destroyPlugins()
{
    // Plug-ins unregister their delegates while this registrar still exists.
    while (!m_plugins.empty()) {
        auto plugin = std::move(m_plugins.back());
        m_plugins.pop_back();
        plugin.reset();
    }
}

EngineImpl::EngineImpl()
    : m_context(std::make_unique<QObject>())
{
}

EngineImpl::~EngineImpl()
{
    // Dropping the callback and the context first means that no queued drawFrame or next-frame
    // callback runs during teardown. Qt discards a single-shot timer whose context object is
    // deleted.
    m_nextFrame = nullptr;
    m_context.reset();
    // Every plug-in of every registrar is destroyed, last registrar first, before any registrar is
    // freed. m_hub is declared first and so is destroyed last, which lets plug-ins still reach the
    // messenger.
    for (auto it = m_registrars.rbegin(); it != m_registrars.rend(); ++it) {
        (*it)->destroyPlugins();
    }
    m_registrars.clear();
}

BinaryMessenger* EngineImpl::Messenger()
{
    return m_hub.platformSide();
}

PluginRegistrar* EngineImpl::GetRegistrarForPlugin(const std::string& name)
{
    for (const auto& registrar : m_registrars) {
        // Asking twice for the same name returns the same registrar, and an unknown name creates a
        // new one.
        if (registrar->name() == name) {
            return registrar.get();
        }
    }
    m_registrars.push_back(std::make_unique<RegistrarImpl>(*this, name));
    return m_registrars.back().get();
}

void EngineImpl::ReloadSystemFonts()
{
    // Qt resolves fonts when text is laid out: laying the view out again picks up what changed.
    win32::trace(QStringLiteral("ReloadSystemFonts"));
    if (m_view) {
        for (auto* widget : m_view->findChildren<QWidget*>()) {
            widget->updateGeometry();
            widget->update();
        }
        m_view->update();
    }
}

void EngineImpl::SetNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
}

std::optional<LRESULT> EngineImpl::ProcessTopLevelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Iterates over a copy and skips registrars that were unhooked in the meantime, since a
    // delegate may remove the last delegate of another registrar.
    const auto hooked = m_hooked;
    for (auto* registrar : hooked) {
        if (std::find(m_hooked.begin(), m_hooked.end(), registrar) == m_hooked.end()) {
            continue;
        }
        if (auto result = registrar->offer(window, message, wParam, lParam)) {
            return result;
        }
    }
    return std::nullopt;
}

void EngineImpl::setView(QWidget* view)
{
    m_view = view;
}

void EngineImpl::scheduleFrame()
{
    // Calls made before the queued frame runs collapse into one frame.
    if (m_framePending || !m_context) {
        return;
    }
    m_framePending = true;
    QTimer::singleShot(0, m_context.get(), [this] { drawFrame(); });
}

void EngineImpl::drawFrame()
{
    m_framePending = false;
    // A frame is the view's content drawn once, whether or not the window is visible yet.
    if (m_view) {
        m_view->grab();
    }
    win32::trace(QStringLiteral("frame"));
    if (m_nextFrame) {
        // The callback is taken out before it is called, so a callback set from within it waits
        // for the following frame instead of being erased.
        auto callback = std::move(m_nextFrame);
        m_nextFrame = nullptr;
        callback();
    }
}

void EngineImpl::hook(RegistrarImpl* registrar)
{
    if (std::find(m_hooked.begin(), m_hooked.end(), registrar) == m_hooked.end()) {
        m_hooked.push_back(registrar);
    }
}

void EngineImpl::unhook(RegistrarImpl* registrar)
{
    std::erase(m_hooked, registrar);
}

std::vector<std::string> EngineImpl::registrarNames() const
{
    std::vector<std::string> names;
    for (const auto& registrar : m_registrars) {
        names.push_back(registrar->name());
    }
    return names;
}

std::unique_ptr<Engine> Engine::Create()
{
    return std::make_unique<EngineImpl>();
}

} // namespace vandrel::engine
