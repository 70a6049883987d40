/*
 * Declares the engine implementation and the per-plug-in registrar. The engine owns its registrars
 * in creation order, and each registrar keeps a reference back to the engine. A registrar that has
 * delegates sits in the engine's hooked list, which ProcessTopLevelMessage walks.
 */
#pragma once

#include "platform/engine/engine.h"
#include "platform/engine/internal/messenger_hub.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vandrel::engine {

class EngineImpl;

class RegistrarImpl : public PluginRegistrar {
public:
    RegistrarImpl(EngineImpl& engine, std::string name);
    ~RegistrarImpl() override;

    BinaryMessenger* Messenger() override;
    void AddPlugin(std::unique_ptr<Plugin> plugin) override;
    int RegisterTopLevelWindowProcDelegate(WindowProcDelegate delegate) override;
    void UnregisterTopLevelWindowProcDelegate(int id) override;

    const std::string& name() const { return m_name; }
    std::optional<LRESULT> offer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void destroyPlugins();

private:
    EngineImpl& m_engine;
    std::string m_name;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    // Delegates in registration order, each paired with the id returned to its caller.
    std::vector<std::pair<int, WindowProcDelegate>> m_delegates;
    int m_nextId = 1;
};

class EngineImpl : public Engine {
public:
    EngineImpl();
    ~EngineImpl() override;

    BinaryMessenger* Messenger() override;
    PluginRegistrar* GetRegistrarForPlugin(const std::string& name) override;
    void ReloadSystemFonts() override;
    void SetNextFrameCallback(std::function<void()> callback) override;
    std::optional<LRESULT> ProcessTopLevelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The view whose content a frame draws (none for an engine without a view).
    void setView(QWidget* view);
    void scheduleFrame();
    // Registrars with window-procedure delegates hook themselves in and out.
    void hook(RegistrarImpl* registrar);
    void unhook(RegistrarImpl* registrar);
    // The registrar names in the order they were first asked for.
    std::vector<std::string> registrarNames() const;

private:
    void drawFrame();

    // Declared first so that it is destroyed last, after the registrars and their plug-ins.
    MessengerHub m_hub;
    // The context for queued frames; deleting it cancels any frame that is pending.
    std::unique_ptr<QObject> m_context;
    std::vector<std::unique_ptr<RegistrarImpl>> m_registrars;
    // Non-owning; the order in which registrars hooked in decides which one sees a window message
    // first.
    std::vector<RegistrarImpl*> m_hooked;
    std::function<void()> m_nextFrame;
    // Becomes null on its own if the view is deleted, so drawFrame and ReloadSystemFonts then skip
    // it.
    QPointer<QWidget> m_view;
    bool m_framePending = false;
};

} // namespace vandrel::engine
