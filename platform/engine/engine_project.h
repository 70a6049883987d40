#pragma once

#include <string>
#include <vector>

namespace vandrel::engine {

// Where the engine finds what it runs: the data folder (relative paths are taken beside the
// executable) with the application library, and the arguments of the application's entry point.
class EngineProject {
public:
    explicit EngineProject(std::wstring dataPath)
        : m_dataPath(std::move(dataPath))
    {
    }

    const std::wstring& DataPath() const { return m_dataPath; }
    void SetEntryPointArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    const std::vector<std::string>& EntryPointArguments() const { return m_arguments; }

private:
    std::wstring m_dataPath;
    std::vector<std::string> m_arguments;
};

} // namespace vandrel::engine
