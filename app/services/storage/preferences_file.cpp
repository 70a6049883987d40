#include "app/services/storage/preferences_file.h"

#include "app/services/storage/atomic_file_writer.h"
#include "app/services/storage/stored_json_reader.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

namespace vandrel::services {

namespace {

Q_LOGGING_CATEGORY(lcPreferences, "vandrel.storage")

// Most stored texts are base64 and need no escaping; those are copied as they are, which is what
// keeps rendering a large list cheap. Anything else goes through the JSON library.
void appendText(std::string& out, const std::string& text)
{
    if (!isPlainJsonText(text)) {
        out += Json(text).dump();
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

template <typename Elements, typename AppendElement>
void appendArray(std::string& out, const Elements& elements, AppendElement appendElement)
{
    out += '[';
    bool first = true;
    for (const auto& element : elements) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendElement(element);
    }
    out += ']';
}

// The same text as Json::dump() without indentation.
void appendJson(std::string& out, const Json& value)
{
    if (value.is_string()) {
        appendText(out, value.get_ref<const std::string&>());
    } else if (value.is_array()) {
        appendArray(out, value, [&out](const Json& element) { appendJson(out, element); });
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) {
                out += ',';
            }
            first = false;
            appendText(out, key);
            out += ':';
            appendJson(out, member);
        }
        out += '}';
    } else {
        out += value.dump();
    }
}

void appendTextList(std::string& out, const PreferencesFile::TextList& texts)
{
    appendArray(out, texts, [&out](const auto& text) { appendText(out, *text); });
}

// A list read from the file is kept as shared texts when it is one, so that reading it and
// writing it back copy none of them.
std::shared_ptr<const PreferencesFile::TextList> takeTexts(Json& value)
{
    if (!value.is_array()) {
        return nullptr;
    }
    auto& elements = value.get_ref<Json::array_t&>();
    if (!std::all_of(elements.begin(), elements.end(), [](const Json& element) { return element.is_string(); })) {
        return nullptr;
    }
    PreferencesFile::TextList texts;
    texts.reserve(elements.size());
    for (auto& element : elements) {
        texts.push_back(std::make_shared<const std::string>(std::move(element.get_ref<std::string&>())));
    }
    return std::make_shared<const PreferencesFile::TextList>(std::move(texts));
}

// A replacement is written to a temporary copy beside the file, named after it with a dot and six
// letters or digits, then renamed over it; a kill between the two leaves the copy, and nothing else
// would ever remove it. Only names of that form are touched, so no other file in the folder goes.
void removeInterruptedWrites(const QString& filePath)
{
    const QFileInfo target(filePath);
    const auto dir = target.dir();
    const QRegularExpression ownCopy(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(target.fileName()) + "\\.[A-Za-z0-9]{6}"));
    const auto candidates
        = dir.entryList({ target.fileName() + QStringLiteral(".??????") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const auto& name : candidates) {
        if (ownCopy.match(name).hasMatch() && !QFile::remove(dir.filePath(name))) {
            qCWarning(lcPreferences) << "cannot remove the interrupted write" << dir.filePath(name);
        }
    }
}

} // namespace

std::shared_ptr<PreferencesFile> PreferencesFile::shared(const QString& filePath)
{
    static QHash<QString, std::weak_ptr<PreferencesFile>> files;
    const auto key = QFileInfo(filePath).absoluteFilePath();
    if (auto existing = files.value(key).lock()) {
        return existing;
    }
    auto file = std::make_shared<PreferencesFile>(filePath);
    files.insert(key, file);
    return file;
}

PreferencesFile::PreferencesFile(QString filePath)
    : m_filePath(std::move(filePath))
    , m_writer(std::make_unique<AtomicFileWriter>(m_filePath))
{
    removeInterruptedWrites(m_filePath);
    QFile file(m_filePath);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPreferences) << "cannot read the preferences file" << m_filePath << file.errorString();
        return;
    }
    auto document = readStoredJson(file.readAll());
    if (!document || !document->is_object()) {
        // A damaged file must not stop the application from starting; its values are lost either way.
        qCWarning(lcPreferences) << "the preferences file" << m_filePath << "is damaged; starting without it";
        return;
    }
    for (auto& [key, value] : document->items()) {
        auto texts = takeTexts(value);
        m_values.emplace_back(key,
            texts ? Value { nullptr, std::move(texts) }
                  : Value { std::make_shared<const Json>(std::move(value)), nullptr });
    }
}

PreferencesFile::~PreferencesFile() = default;

const PreferencesFile::Value* PreferencesFile::find(const QString& key) const
{
    const auto name = key.toStdString();
    const auto it
        = std::find_if(m_values.begin(), m_values.end(), [&](const auto& entry) { return entry.first == name; });
    return it == m_values.end() ? nullptr : &it->second;
}

std::shared_ptr<const Json> PreferencesFile::value(const QString& key) const
{
    const auto* found = find(key);
    if (found == nullptr) {
        return nullptr;
    }
    if (found->json) {
        return found->json;
    }
    auto list = Json::array();
    list.get_ref<Json::array_t&>().reserve(found->texts->size());
    for (const auto& text : *found->texts) {
        list.push_back(*text);
    }
    return std::make_shared<const Json>(std::move(list));
}

std::shared_ptr<const PreferencesFile::TextList> PreferencesFile::textList(const QString& key) const
{
    const auto* found = find(key);
    return found == nullptr ? nullptr : found->texts;
}

QCoro::Task<bool> PreferencesFile::setValue(const QString& key, Json value)
{
    return set(key, { std::make_shared<const Json>(std::move(value)), nullptr });
}

QCoro::Task<bool> PreferencesFile::setTextList(const QString& key, TextList texts)
{
    return set(key, { nullptr, std::make_shared<const TextList>(std::move(texts)) });
}

QCoro::Task<bool> PreferencesFile::set(const QString& key, Value value)
{
    auto name = key.toStdString();
    const auto it
        = std::find_if(m_values.begin(), m_values.end(), [&](const auto& entry) { return entry.first == name; });
    if (it == m_values.end()) {
        m_values.emplace_back(std::move(name), std::move(value));
    } else {
        it->second = std::move(value);
    }
    return write();
}

QCoro::Task<bool> PreferencesFile::remove(const QString& key)
{
    const auto name = key.toStdString();
    const auto it
        = std::find_if(m_values.begin(), m_values.end(), [&](const auto& entry) { return entry.first == name; });
    if (it == m_values.end()) {
        return []() -> QCoro::Task<bool> { co_return true; }();
    }
    m_values.erase(it);
    return write();
}

QCoro::Task<bool> PreferencesFile::write()
{
    // A snapshot of pointers to values that are never changed in place: cheap to take here, safe to read there.
    auto render = [values = m_values] {
        // Sized for the long lists, so the text is not moved as it grows.
        std::size_t size = 2;
        for (const auto& [key, value] : values) {
            size += key.size() + 16;
            if (value.texts) {
                for (const auto& text : *value.texts) {
                    size += text->size() + 3;
                }
            }
        }
        std::string out;
        out.reserve(size);
        out += '{';
        bool first = true;
        for (const auto& [key, value] : values) {
            if (!first) {
                out += ',';
            }
            first = false;
            appendText(out, key);
            out += ':';
            if (value.texts) {
                appendTextList(out, *value.texts);
            } else {
                appendJson(out, *value.json);
            }
        }
        out += '}';
        return out;
    };
    const auto written = co_await m_writer->write(std::move(render));
    co_return written;
}

} // namespace vandrel::services
