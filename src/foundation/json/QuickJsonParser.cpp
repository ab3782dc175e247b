/*
 * Parses JSON by recursive descent over a byte range: value() picks a reader from the first
 * character, and object() and array() come back to it through items(). The readers share one
 * cursor, which only moves forward, and a nesting depth. A false return passes straight up to
 * parse(), which drops the partly built value, so a failing reader need not restore the cursor,
 * the depth or its output.
 */
#include "QuickJsonParser.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters a string holds as they are: printable ASCII other than the quote and the backslash.
bool isPlain(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

// Puts the top bits in the lead byte and six bits in each continuation byte. U+20AC takes the
// three-byte branch: 0xE0 | 0x02, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC. Surrogates are not
// checked here; escape() has refused or combined them before it calls.
void appendUtf8(std::string& out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace

QuickJsonParser::QuickJsonParser(const char* begin, const char* end) : m_position(begin), m_end(end) {}

std::optional<Json> QuickJsonParser::parse(const char* begin, const char* end)
{
    QuickJsonParser parser(begin, end);
    Json json;
    if (!parser.value(json)) {
        return std::nullopt;
    }
    // Only whitespace may follow the top-level value: "1 2" reads as 1 and is then declined for
    // the 2.
    parser.skipWhitespace();
    if (!parser.atEnd()) {
        return std::nullopt;
    }
    return json;
}

bool QuickJsonParser::skipPast(char c)
{
    skipWhitespace();
    if (atEnd() || *m_position != c) {
        return false;
    }
    ++m_position;
    return true;
}

bool QuickJsonParser::enterNesting()
{
    ++m_position;
    // The limit itself is allowed: 256 open containers pass and the 257th is declined. This also
    // bounds how deep value() recurses, and with it the stack used.
    return ++m_depth <= JsonCoding::maximumNestingDepth;
}

bool QuickJsonParser::value(Json& out)
{
    skipWhitespace();
    if (atEnd()) {
        return false;
    }
    switch (*m_position) {
    case '{':
        return object(out);
    case '[':
        return array(out);
    case '"':
        // The string is created inside out first, so string() appends straight to its final
        // storage.
        out = Json::string_t();
        return string(out.get_ref<Json::string_t&>());
    case 't':
        // Set before the word is checked; on a mismatch the whole parse fails, so the early value
        // is never seen.
        out = true;
        return literal("true");
    case 'f':
        out = false;
        return literal("false");
    case 'n':
        out = nullptr;
        return literal("null");
    default:
        return number(out);
    }
}

template <typename ReadItem> bool QuickJsonParser::items(char close, const ReadItem& readItem)
{
    if (!enterNesting()) {
        return false;
    }
    // An empty container has to be settled here, because the loop demands an item after the
    // opening bracket and after each comma. That demand is also what declines "[1,]".
    if (skipPast(close)) {
        --m_depth;
        return true;
    }
    do {
        if (!readItem()) {
            return false;
        }
    } while (skipPast(','));
    --m_depth;
    return skipPast(close);
}

bool QuickJsonParser::object(Json& out)
{
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    return items('}', [this, &members] {
        std::string key;
        skipWhitespace();
        // string() steps over the opening quote without looking at it, so the quote is checked
        // before the call.
        if (atEnd() || *m_position != '"' || !string(key) || !skipPast(':')) {
            return false;
        }
        // Of repeated keys the last one counts, as in nlohmann's parser.
        return value(members[std::move(key)]);
    });
}

bool QuickJsonParser::array(Json& out)
{
    out = Json::array();
    auto& elements = out.get_ref<Json::array_t&>();
    // The reference to the new element stays valid while value() fills it, since nested items are
    // added inside that element and not to this array.
    return items(']', [this, &elements] { return value(elements.emplace_back()); });
}

bool QuickJsonParser::string(std::string& out)
{
    ++m_position; // the opening quote
    while (!atEnd()) {
        // A local cursor: the compiler need not store the member after every character.
        const char* run = m_position;
        const char* cursor = run;
        while (cursor != m_end && isPlain(*cursor)) {
            ++cursor;
        }
        // A whole run of plain characters is appended at once. What stopped it is the end of the
        // text, a quote, a backslash, a control character or a byte from 0x80 up, told apart
        // below.
        out.append(run, cursor);
        m_position = cursor;
        if (atEnd()) {
            return false;
        }
        if (*m_position == '"') {
            ++m_position;
            return true;
        }
        if (*m_position == '\\') {
            if (!escape(out)) {
                return false;
            }
        } else if (!multiByteCharacter(out)) {
            // Control characters end up here as well: they must be escaped.
            return false;
        }
    }
    return false;
}

bool QuickJsonParser::escape(std::string& out)
{
    ++m_position; // the backslash
    if (atEnd()) {
        return false;
    }
    // The one-letter escapes, and the characters they stand for.
    constexpr std::string_view letters = "\"\\/bfnrt";
    // Must keep the order of letters, as the index found there is used here: 'n' is at index 5 and
    // gives the line feed.
    constexpr std::string_view characters = "\"\\/\b\f\n\r\t";
    const char letter = *m_position++;
    if (const std::size_t index = letters.find(letter); index != std::string_view::npos) {
        out.push_back(characters[index]);
        return true;
    }
    if (letter != 'u') {
        return false;
    }
    unsigned codePoint = 0;
    if (!codeUnit(codePoint) || (codePoint >= 0xDC00 && codePoint <= 0xDFFF)) {
        return false;
    }
    // A character beyond the Basic Multilingual Plane comes as a pair of UTF-16 surrogates; either half alone is not
    // text.
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
        unsigned low = 0;
        if (m_end - m_position < 2 || m_position[0] != '\\' || m_position[1] != 'u') {
            return false;
        }
        m_position += 2;
        if (!codeUnit(low) || low < 0xDC00 || low > 0xDFFF) {
            return false;
        }
        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, codePoint);
    return true;
}

// Reads exactly four hex digits, most significant first: "00e9" builds up 0, 0, 0xE, 0xE9. The
// cursor moves only once all four have proved valid.
bool QuickJsonParser::codeUnit(unsigned& unit)
{
    if (m_end - m_position < 4) {
        return false;
    }
    unit = 0;
    for (const char* digit = m_position; digit != m_position + 4; ++digit) {
        const char c = *digit;
        unsigned nibble = 0;
        if (isDigit(c)) {
            nibble = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            nibble = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            nibble = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        unit = (unit << 4) | nibble;
    }
    m_position += 4;
    return true;
}

bool QuickJsonParser::multiByteCharacter(std::string& out)
{
    // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing beyond U+10FFFF. The first continuation
    // byte's range depends on the lead byte, the others are always 0x80 to 0xBF.
    const auto lead = static_cast<unsigned char>(*m_position);
    int continuations = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F would
        // encode a surrogate, as ED A0 80 does for U+D800.
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        // After F0, a second byte below 90 would be overlong; after F4, one above 8F would lie
        // beyond U+10FFFF.
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return false;
    }
    // The cursor is still on the lead byte, so one byte more than the continuations must remain:
    // two continuations need three bytes.
    if (m_end - m_position <= continuations) {
        return false;
    }
    for (int i = 1; i <= continuations; ++i) {
        const auto byte = static_cast<unsigned char>(m_position[i]);
        if (byte < low || byte > high) {
            return false;
        }
        low = 0x80;
        high = 0xBF;
    }
    out.append(m_position, static_cast<std::size_t>(continuations) + 1);
    m_position += continuations + 1;
    return true;
}

// The scan decides where the number ends, and from_chars then converts just that stretch. The scan
// cannot be left out, because from_chars also takes forms JSON forbids, such as 01.
bool QuickJsonParser::number(Json& out)
{
    // The grammar first: an optional minus, 0 or digits without a leading zero, an optional fraction, an optional
    // exponent.
    const char* start = m_position;
    const bool negative = *m_position == '-';
    if (negative) {
        ++m_position;
    }
    if (atEnd() || !isDigit(*m_position)) {
        return false;
    }
    // After a leading 0 no more digits are taken: "012" reads as 0, and the caller declines the
    // text at the leftover 1.
    if (*m_position++ != '0') {
        while (!atEnd() && isDigit(*m_position)) {
            ++m_position;
        }
    }
    bool whole = true;
    if (!atEnd() && *m_position == '.') {
        // A fraction or exponent makes the number a float even when its value is integral, so 4.0
        // and 1e2 do not become integers.
        whole = false;
        if (++m_position == m_end || !isDigit(*m_position)) {
            return false;
        }
        while (!atEnd() && isDigit(*m_position)) {
            ++m_position;
        }
    }
    if (!atEnd() && (*m_position == 'e' || *m_position == 'E')) {
        whole = false;
        ++m_position;
        if (!atEnd() && (*m_position == '+' || *m_position == '-')) {
            ++m_position;
        }
        if (atEnd() || !isDigit(*m_position)) {
            return false;
        }
        while (!atEnd() && isDigit(*m_position)) {
            ++m_position;
        }
    }

    // Then the value, typed as nlohmann types it; a whole number beyond 64 bits becomes a float there too.
    if (whole && negative) {
        Json::number_integer_t integer = 0;
        if (std::from_chars(start, m_position, integer).ec == std::errc()) {
            out = integer;
            return true;
        }
    } else if (whole) {
        Json::number_unsigned_t integer = 0;
        // 18446744073709551615 still fits; one more is reported as out of range and goes on to the
        // float conversion below.
        if (std::from_chars(start, m_position, integer).ec == std::errc()) {
            out = integer;
            return true;
        }
    }
    // Beyond the range of a double: nlohmann refuses an overflow and takes an underflow as zero; both are left to it.
    Json::number_float_t floating = 0.0;
    if (std::from_chars(start, m_position, floating).ec != std::errc()) {
        return false;
    }
    out = floating;
    return true;
}

// Checks the word but not what follows it: "truex" passes here and is declined by the caller,
// which finds the x where a comma, a closing bracket or the end is due.
bool QuickJsonParser::literal(std::string_view word)
{
    // The length test comes first so that memcmp never reads past the end of the text.
    if (static_cast<std::size_t>(m_end - m_position) < word.size() ||
        std::memcmp(m_position, word.data(), word.size()) != 0) {
        return false;
    }
    m_position += word.size();
    return true;
}
