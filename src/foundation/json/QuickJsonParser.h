#pragma once

#include "JsonCoding.h"

#include <optional>
#include <string>
#include <string_view>

// Parses the JSON documents lights send several times quicker than nlohmann's lexer, which copies every character it
// reads into a token buffer and counts lines for its error messages. That lexer was most of the cost of decoding a
// reply, and every light is polled for its values and settings every few seconds.
//
// The value it builds is exactly the one nlohmann::json::parse builds: numbers take the same JSON types (a whole
// number with a minus sign a signed integer, without one an unsigned integer, either a float when it does not fit
// 64 bits), and of repeated keys the last one counts. It accepts only text that nlohmann accepts as well, and
// declines the rest without saying why: JsonCoding::parse hands declined text to nlohmann, which words the error and
// still parses the few valid forms this parser leaves to it (a leading byte-order mark, a NUL byte that ends the
// text early, numbers too small for a double, which it takes as zero). Like JsonCoding::parse it declines arrays and
// objects nested deeper than JsonCoding::maximumNestingDepth.
class QuickJsonParser final {
public:
    static std::optional<Json> parse(const char* begin, const char* end);

private:
    QuickJsonParser(const char* begin, const char* end);

    // Each reads one item at the current position into out and moves past it; false when the text is declined.
    bool value(Json& out);
    bool object(Json& out);
    // The members of an object or the elements of an array, each read by readItem, up to the closing bracket.
    template <typename ReadItem> bool items(char close, const ReadItem& readItem);
    bool array(Json& out);
    bool string(std::string& out);
    bool escape(std::string& out);
    bool codeUnit(unsigned& unit);
    bool multiByteCharacter(std::string& out);
    bool number(Json& out);
    bool literal(std::string_view word);

    // Moves past the opening bracket; false when it nests too deep.
    bool enterNesting();
    void skipWhitespace()
    {
        while (m_position != m_end &&
               (*m_position == ' ' || *m_position == '\n' || *m_position == '\r' || *m_position == '\t')) {
            ++m_position;
        }
    }
    // Skips whitespace and then c; false when something else follows the whitespace.
    bool skipPast(char c);
    bool atEnd() const { return m_position == m_end; }

    const char* m_position;
    const char* m_end;
    int m_depth = 0;
};
