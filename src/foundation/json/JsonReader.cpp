#include "foundation/json/JsonReader.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

// Turns the parser's events into the reader's document. A value goes to the slot the text gives it: the document
// itself, the member under the key read last, or the next element of the innermost array. Each slot keeps what the
// previous document had there when the new value is of the same kind: a string keeps its storage, an array or object
// its elements and members, which the new text overwrites in turn and which are cut back when it closes.
class JsonReader::Builder final {
public:
    explicit Builder(JsonReader& reader) : m_reader(reader) {}

    bool null() { return set(nullptr); }
    bool boolean(bool value) { return set(value); }
    bool number_integer(Json::number_integer_t value) { return set(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return set(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return set(value); }
    bool string(Json::string_t& value)
    {
        Json& target = slot();
        if (target.is_string()) {
            // Copied into the storage the string has, which leaves the lexer its buffer for the next token too.
            target.get_ref<Json::string_t&>() = value;
        } else {
            // The lexer clears its buffer before the next token anyway.
            target = std::move(value);
        }
        return true;
    }
    bool binary(Json::binary_t& value) { return set(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*size*/) { return open(Json::value_t::object); }
    bool key(Json::string_t& name);
    bool end_object();
    bool start_array(std::size_t /*size*/) { return open(Json::value_t::array); }
    bool end_array();

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Json::exception& error)
    {
        m_error = QString::fromUtf8(error.what());
        return false;
    }

    const QString& error() const { return m_error; }

private:
    template <typename Value> bool set(Value&& value)
    {
        slot() = std::forward<Value>(value);
        return true;
    }

    // Where the next value goes. Elements are added to the innermost open container only, so the outer ones, and the
    // pointers to them, stay put.
    Json& slot()
    {
        if (m_reader.m_open.empty()) {
            return m_reader.m_document;
        }
        Open& innermost = m_reader.m_open.back();
        if (!innermost.container->is_array()) {
            return *m_member;
        }
        auto& elements = innermost.container->get_ref<Json::array_t&>();
        if (innermost.next == elements.size()) {
            elements.emplace_back();
        }
        return elements[innermost.next++];
    }

    // Refuses arrays and objects nested deeper than the limit as they open: the parser itself does not recurse, but
    // everything that later copies, compares or writes the value recurses once per level.
    bool open(Json::value_t type)
    {
        if (m_reader.m_open.size() == static_cast<std::size_t>(JsonCoding::maximumNestingDepth)) {
            m_error =
                QStringLiteral("arrays and objects nested deeper than %1 levels").arg(JsonCoding::maximumNestingDepth);
            return false;
        }
        Json& container = slot();
        if (container.type() != type) {
            container = Json(type);
        }
        m_reader.m_open.push_back(Open{&container, 0, m_reader.m_written.size(), false});
        return true;
    }

    JsonReader& m_reader;
    Json* m_member = nullptr; // the value of the key read last, which the next value fills
    QString m_error;
};

bool JsonReader::Builder::key(Json::string_t& name)
{
    Open& object = m_reader.m_open.back();
    auto& members = object.container->get_ref<Json::object_t&>();
    auto member = members.lower_bound(name);
    if (member != members.end() && !members.key_comp()(name, member->first)) {
        // A member the previous document had, or one this text repeats: the value that follows replaces it, so of
        // repeated keys the last one counts.
        object.reusedMember = true;
    } else {
        member = members.emplace_hint(member, std::move(name), nullptr);
    }
    m_reader.m_written.push_back(&member->second);
    m_member = &member->second;
    return true;
}

bool JsonReader::Builder::end_object()
{
    const Open& object = m_reader.m_open.back();
    auto& members = object.container->get_ref<Json::object_t&>();
    const auto first = m_reader.m_written.begin() + static_cast<std::ptrdiff_t>(object.firstWritten);
    auto last = m_reader.m_written.end();
    // Members that the text did not write are left from the previous document and go. When every member was added
    // by this text, none was written twice and the counts tell; otherwise the written ones are sorted to look them up.
    if (object.reusedMember || static_cast<std::size_t>(std::distance(first, last)) != members.size()) {
        std::sort(first, last, std::less<>());
        last = std::unique(first, last);
        if (static_cast<std::size_t>(std::distance(first, last)) != members.size()) {
            std::erase_if(members, [first, last](const auto& member) {
                return !std::binary_search(first, last, &member.second, std::less<>());
            });
        }
    }
    m_reader.m_written.resize(object.firstWritten);
    m_reader.m_open.pop_back();
    return true;
}

bool JsonReader::Builder::end_array()
{
    const Open& array = m_reader.m_open.back();
    auto& elements = array.container->get_ref<Json::array_t&>();
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(array.next), elements.end());
    m_reader.m_open.pop_back();
    return true;
}

namespace {

// Room for the open containers and written members of a typical reply, so that reading one does not grow them.
constexpr std::size_t initialOpenCapacity = 16;
constexpr std::size_t initialWrittenCapacity = 64;

} // namespace

JsonReader::JsonReader()
{
    reserveBuffers();
}

JsonReader::~JsonReader() = default;

bool JsonReader::read(const QByteArray& bytes, QString* error)
{
    // A text that failed to read leaves its containers open.
    m_open.clear();
    m_written.clear();
    Builder builder(*this);
    const char* begin = bytes.constData();
    if (Json::sax_parse(begin, begin + bytes.size(), &builder)) {
        return true;
    }
    if (error != nullptr) {
        *error = builder.error();
    }
    return false;
}

Json JsonReader::takeDocument()
{
    return std::exchange(m_document, Json());
}

void JsonReader::clear()
{
    m_document = Json();
    m_open = {};
    m_written = {};
    reserveBuffers();
}

void JsonReader::reserveBuffers()
{
    m_open.reserve(initialOpenCapacity);
    m_written.reserve(initialWrittenCapacity);
}
