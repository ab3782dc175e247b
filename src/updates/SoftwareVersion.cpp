/*
 * Orders two version texts by walking through both in step. compare() takes the next segment of
 * each with nextSegment(), and the first pair that differs decides through compareSegment(); once
 * one text has run out, compareRest() judges what the other has left. Segments are views into the
 * caller's texts, so nothing is copied.
 */
#include "updates/SoftwareVersion.h"

#include <algorithm>
#include <optional>

namespace {

enum class SegmentKind { number, letters };

struct Segment {
    SegmentKind kind;
    QStringView text;
};

bool isZero(const Segment& segment)
{
    return segment.kind == SegmentKind::number &&
           std::all_of(segment.text.begin(), segment.text.end(), [](QChar c) { return c == u'0'; });
}

// ASCII digits only: a digit of another script is treated as a letter.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The next segment at or after the position, skipping separators; nothing at the end.
std::optional<Segment> nextSegment(QStringView version, qsizetype& position)
{
    while (position < version.size() && !version.at(position).isLetterOrNumber()) {
        ++position;
    }
    if (position >= version.size()) {
        return std::nullopt;
    }
    const qsizetype start = position;
    // The first character fixes the kind, so a segment also ends where digits meet letters:
    // "2.0b3" gives 2, 0, b and 3.
    const bool digits = isDigit(version.at(position));
    while (position < version.size() && version.at(position).isLetterOrNumber() &&
           isDigit(version.at(position)) == digits) {
        ++position;
    }
    return Segment{digits ? SegmentKind::number : SegmentKind::letters, version.mid(start, position - start)};
}

// Digit runs of any length, without converting them: a feed's "99999999999999999999" must not overflow.
int compareNumbers(QStringView a, QStringView b)
{
    const auto trimmed = [](QStringView digits) {
        qsizetype zeros = 0;
        // The last digit is kept even when it is a zero: "007" becomes "7" and "000" becomes "0".
        while (zeros + 1 < digits.size() && digits.at(zeros) == u'0') {
            ++zeros;
        }
        return digits.mid(zeros);
    };
    a = trimmed(a);
    b = trimmed(b);
    // Without leading zeros the longer run is the larger number, 10 against 9; at equal length the
    // text order is the numeric order.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

// The order of a version's remaining parts against nothing: zeros change nothing ("1.0.0" is "1"), then a number
// makes it newer and letters make it a pre-release.
int compareRest(QStringView version, qsizetype position, const Segment& first)
{
    std::optional<Segment> segment = first;
    while (segment && isZero(*segment)) {
        segment = nextSegment(version, position);
    }
    if (!segment) {
        return 0;
    }
    return segment->kind == SegmentKind::number ? 1 : -1;
}

int compareSegment(const Segment& a, const Segment& b)
{
    if (a.kind != b.kind) {
        return a.kind == SegmentKind::number ? 1 : -1;
    }
    const int order = a.kind == SegmentKind::number ? compareNumbers(a.text, b.text) : a.text.compare(b.text);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

int SoftwareVersion::compare(QStringView a, QStringView b)
{
    qsizetype positionA = 0;
    qsizetype positionB = 0;
    for (;;) {
        const std::optional<Segment> segmentA = nextSegment(a, positionA);
        const std::optional<Segment> segmentB = nextSegment(b, positionB);
        if (!segmentA && !segmentB) {
            return 0;
        }
        if (!segmentA) {
            // compareRest() speaks for the text that goes on, here b, so its answer is turned
            // round: "1.0" against "1.0.1" gives -1.
            return -compareRest(b, positionB, *segmentB);
        }
        if (!segmentB) {
            return compareRest(a, positionA, *segmentA);
        }
        if (const int order = compareSegment(*segmentA, *segmentB); order != 0) {
            return order;
        }
    }
}
