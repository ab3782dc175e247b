#include "foundation/json/FastJsonReader.h"

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// simdjson reads "-0" as the integer 0, as it reads "0"; nlohmann types the first as signed and the second as
// unsigned. A "-0" inside a string is taken for one too: that text only goes the slower way.
bool holdsNegativeZeroInteger(std::string_view text)
{
    for (std::size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
        const std::size_t next = at + 2;
        if (next == text.size() || (text[next] != '.' && text[next] != 'e' && text[next] != 'E')) {
            return true;
        }
    }
    return false;
}

// The element and everything inside it as nlohmann builds it.
Json toJson(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object object = element.get_object().value_unsafe();
        Json json = Json::object();
        auto& members = json.get_ref<Json::object_t&>();
        for (const simdjson::dom::key_value_pair member : object) {
            // Of repeated keys the last one counts, as in nlohmann's parser.
            members[std::string(member.key)] = toJson(member.value);
        }
        return json;
    }
    case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array array = element.get_array().value_unsafe();
        Json json = Json::array();
        auto& elements = json.get_ref<Json::array_t&>();
        elements.reserve(array.size());
        for (const simdjson::dom::element item : array) {
            elements.push_back(toJson(item));
        }
        return json;
    }
    case simdjson::dom::element_type::INT64: {
        const std::int64_t integer = element.get_int64().value_unsafe();
        if (integer < 0) {
            return Json(static_cast<Json::number_integer_t>(integer));
        }
        return Json(static_cast<Json::number_unsigned_t>(integer));
    }
    case simdjson::dom::element_type::UINT64:
        return Json(static_cast<Json::number_unsigned_t>(element.get_uint64().value_unsafe()));
    case simdjson::dom::element_type::DOUBLE:
        return Json(static_cast<Json::number_float_t>(element.get_double().value_unsafe()));
    case simdjson::dom::element_type::STRING:
        return Json(Json::string_t(element.get_string().value_unsafe()));
    case simdjson::dom::element_type::BOOL:
        return Json(element.get_bool().value_unsafe());
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

// One parser a thread, kept between documents so that its buffers are allocated once. Its depth limit stays when it
// grows for a larger document.
simdjson::dom::parser* threadParser()
{
    thread_local simdjson::dom::parser parser;
    const auto depth = static_cast<std::size_t>(JsonCoding::maximumNestingDepth);
    if (parser.max_depth() != depth &&
        parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, depth) != simdjson::SUCCESS) {
        return nullptr;
    }
    return &parser;
}

} // namespace

std::optional<Json> FastJsonReader::read(const char* begin, const char* end)
{
    const std::string_view text(begin, static_cast<std::size_t>(end - begin));
    simdjson::dom::parser* parser = threadParser();
    if (parser == nullptr || holdsNegativeZeroInteger(text)) {
        return std::nullopt;
    }
    // The text is copied into the parser's own buffer, which has the padding simdjson reads past the end.
    simdjson::dom::element root;
    if (parser->parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return toJson(root);
}
