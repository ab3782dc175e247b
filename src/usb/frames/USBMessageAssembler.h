#pragma once

#include "usb/frames/USBResult.h"

#include <QByteArray>

#include <vector>

// Collects the frames of one incoming message (a reply or an unsolicited report) until the frame whose index is
// its count less one. Frames are taken in arrival order, neither reordered nor checked for gaps; a frame that
// could never end a message (count 0, index beyond the count) is refused, a frame with index 0 starts the message
// afresh, and a message that has not ended after 255 frames (the most a count can announce) is abandoned, so a
// light that never finishes cannot make the collection grow without bound.
class USBMessageAssembler final {
public:
    static constexpr std::size_t maximumFrameCount = 255;

    enum class Outcome {
        collecting, // taken; the message goes on
        complete,   // taken, and it ended the message
        refused,    // not taken: its index and count cannot belong to a message
        abandoned,  // taken, but the message grew past the limit and everything collected was dropped
    };

    Outcome add(const USBResult& frame);

    bool isEmpty() const { return m_frames.empty(); }
    // The first frame's type; the assembler must not be empty.
    USBResultType type() const;
    // The payloads of the collected frames, joined in arrival order (empty, not absent, without any).
    QByteArray payload() const;

    void clear() { m_frames.clear(); }

private:
    std::vector<USBResult> m_frames;
};
