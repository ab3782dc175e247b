/*
 * Orders two version texts by walking them in step and returns -1, 0 or 1. Each text is cut into
 * runs of digits and runs of letters, and the first pair that differs decides. When one text ends
 * first, what remains of the other decides.
 */
#include "foundation/updates/SoftwareVersion.h"

#include <algorithm>
#include <optional>

namespace {

enum class PartKind { number, letters };

struct Part {
    PartKind kind;
    // A view into the text given to compare, valid only as long as that text lives.
    QStringView text;
};

bool isZero(const Part& part)
{
    return part.kind == PartKind::number &&
           std::all_of(part.text.begin(), part.text.end(), [](QChar c) { return c == u'0'; });
}

// ASCII digits only: digits of other scripts pass isLetterOrNumber and so end up in letter parts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The next part at or after the position, skipping separators; nothing at the end.
std::optional<Part> nextPart(QStringView version, qsizetype& position)
{
    while (position < version.size() && !version.at(position).isLetterOrNumber()) {
        ++position;
    }
    if (position >= version.size()) {
        return std::nullopt;
    }
    const qsizetype start = position;
    const bool digits = isDigit(version.at(position));
    // A change between digits and letters ends a part even without a separator: "2b1" gives "2",
    // "b" and "1".
    while (position < version.size() && version.at(position).isLetterOrNumber() &&
           isDigit(version.at(position)) == digits) {
        ++position;
    }
    return Part{digits ? PartKind::number : PartKind::letters, version.mid(start, position - start)};
}

// Digit runs of any length, without converting them: a feed's "99999999999999999999" must not overflow.
int compareNumbers(QStringView a, QStringView b)
{
    const auto trimmed = [](QStringView digits) {
        qsizetype zeros = 0;
        // Stops before the last digit, so "000" becomes "0" and not an empty text.
        while (zeros + 1 < digits.size() && digits.at(zeros) == u'0') {
            ++zeros;
        }
        return digits.mid(zeros);
    };
    a = trimmed(a);
    b = trimmed(b);
    // With leading zeros gone, the longer run is the larger number: "10" beats "9", which a plain
    // text comparison would reverse.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

// The order of a version's remaining parts against nothing: zeros change nothing ("1.0.0" is "1"), then a number
// makes it newer and letters make it a pre-release.
int compareRest(QStringView version, qsizetype position, const Part& first)
{
    std::optional<Part> part = first;
    while (part && isZero(*part)) {
        part = nextPart(version, position);
    }
    if (!part) {
        return 0;
    }
    return part->kind == PartKind::number ? 1 : -1;
}

int comparePart(const Part& a, const Part& b)
{
    // A number outranks letters in the same place, so "1.0.1" is newer than "1.0b1".
    if (a.kind != b.kind) {
        return a.kind == PartKind::number ? 1 : -1;
    }
    const int order = a.kind == PartKind::number ? compareNumbers(a.text, b.text) : a.text.compare(b.text);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

int SoftwareVersion::compare(QStringView a, QStringView b)
{
    qsizetype positionA = 0;
    qsizetype positionB = 0;
    for (;;) {
        const std::optional<Part> partA = nextPart(a, positionA);
        const std::optional<Part> partB = nextPart(b, positionB);
        if (!partA && !partB) {
            return 0;
        }
        if (!partA) {
            // Negated because compareRest judges b: for "1" against "1.0.1" it skips the 0, finds
            // the 1 and returns 1, so a is older.
            return -compareRest(b, positionB, *partB);
        }
        if (!partB) {
            return compareRest(a, positionA, *partA);
        }
        if (const int order = comparePart(*partA, *partB); order != 0) {
            return order;
        }
    }
}
