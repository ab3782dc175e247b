/*
 * Joins incoming frames into one message. A completed message stays stored so that type() and
 * payload() can read it, until clear() or the next frame with index 0 empties it.
 */
#include "usb/frames/USBMessageAssembler.h"

USBMessageAssembler::Outcome USBMessageAssembler::add(const USBResult& frame)
{
    // Refusing leaves the frames collected so far untouched.
    if (frame.index() >= frame.count()) {
        return Outcome::refused;
    }
    if (frame.index() == 0) {
        m_frames.clear();
    }
    m_frames.push_back(frame);
    if (frame.isLast()) {
        return Outcome::complete;
    }
    // Tested after isLast(), so a full message of 255 frames still completes on index 254.
    if (m_frames.size() >= maximumFrameCount) {
        m_frames.clear();
        return Outcome::abandoned;
    }
    return Outcome::collecting;
}

USBResultType USBMessageAssembler::type() const
{
    if (m_frames.empty()) {
        qFatal("USBMessageAssembler::type() of an empty message");
    }
    return m_frames.front().type();
}

QByteArray USBMessageAssembler::payload() const
{
    qsizetype length = 0;
    for (const USBResult& frame : m_frames) {
        length += frame.data() ? frame.data()->size() : 0;
    }
    QByteArray joined;
    joined.reserve(length);
    for (const USBResult& frame : m_frames) {
        if (frame.data()) {
            joined.append(*frame.data());
        }
    }
    return joined;
}
