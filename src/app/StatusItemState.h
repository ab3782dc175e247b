#pragma once

#include "platform/Clock.h"

#include <chrono>

// What the person has done with the program's icon, and what the program may still open on their behalf: the part of
// a click on the icon, a second start, the launch's end and the closing of the last window that depends on what
// happened before. The status item coordinator tells it each of these events and does what it answers, weighing
// what holds at that moment (a key held, a modal window, the preferences, a tray, the windows shown) itself.
//
// The launch opens the lights on the person's behalf once it completes, unless the program started at login, and once
// no modal question holds the program (a click does nothing under one). Until the launch completes a second start is
// not answered and a closed window ends nothing; nor does one while the launch's own click is still to come, as that
// click opens a window. A person who clicked the icon, opened its menu or closed the lights shown has taken the
// program in hand, and the launch opens nothing for them: it would close a popover they opened, open over the menu
// and take its keys, or come back after their Escape.
//
// A press on the icon while the popover shows is a press outside the popup, which closes it before the icon hears
// the click the press began: that click, the next one within closingClickSpan, only closed the popover. A popover
// that closed another way (Escape, the next click, another window in front) holds back no click. A right press on the
// icon is the press its menu opens on: where it closed the popover, the icon never heard it, and the menu opens
// all the same.
//
// A tray that goes leaves the program as one started without a tray: its lights open in the main window at once,
// whatever the launch's stage (started at login, nothing else would open it), so that it can be reached.
//
// While the person's quit asks each window to close, and from then on while the program ends, what closes opens
// nothing in its place (the set-up window's end would bring the lights back), and nothing else opens anything either.
// A quit that a window refused leaves the program in the person's hands.
//
// Main thread only.
class StatusItemState final {
public:
    enum class State {
        // The launch runs and the person has done nothing yet.
        launching,
        // The launch runs; the person has clicked the icon, opened its menu or closed the lights shown.
        launchingInTheirHands,
        // As launchingInTheirHands, and a press outside the popover closed it last.
        launchingPopoverClosedByPress,
        // The launch completed; its click, which opens the lights, waits for the modal questions to be answered.
        launchClickWaiting,
        // The program opens nothing unasked any more.
        launched,
        // As launched, and a press outside the popover closed it last.
        popoverClosedByPress,
        // The person quit before the launch completed: the windows are being asked to close, or the program ends.
        launchingQuitting,
        // The person quit: the windows are being asked to close, or the program ends.
        quitting,
    };

    enum class Event {
        launchCompleted,
        launchCompletedAtLogin,
        // No modal window holds the program any more since the launch completed.
        launchClickDue,
        // A click on the icon, whatever the button or the keys held.
        iconClicked,
        menuOpened,
        popoverClosedByPress,
        // A right press on the icon closed the popover: the press the icon's menu opens on, which the popup took.
        popoverClosedByMenuPress,
        // The popover closed another way: Escape, the next click, another window in front, detached to a window.
        popoverClosed,
        // closingClickSpan has passed since a press outside the popover closed it.
        closingClickSpanPassed,
        // The program was started again.
        reopenRequested,
        lastWindowClosed,
        // The set-up of a new light ended, whichever way, and its window closed.
        setupEnded,
        // The tray went, taking the status item along: nothing is left to reach the program by but its windows.
        trayLost,
        // The person asked to quit: every window is asked to close.
        quitStarted,
        // A window refused to close (a question answered Cancel): the program goes on.
        quitRefused,
    };

    enum class Action {
        none,
        // A click on the icon, the launch's click, a second start, the set-up's end or the tray's going: what the
        // icon's standard action shows, where nothing that holds now stands in the way.
        openLights,
        // The launch's click comes once no modal window is open (launchClickDue).
        waitForModalWindows,
        // The program ends where nothing is left to reach it by (no tray, no window).
        endProgram,
        // The icon's menu opens where the press was.
        openMenu,
    };

    struct Move {
        State next;
        Action action;
        bool operator==(const Move&) const = default;
    };

    // A click on the icon within this much after a press outside the popover closed it only closed it.
    static constexpr std::chrono::milliseconds closingClickSpan{300};

    // The one rule: the next state and what to do.
    static Move move(State state, Event event);

    // The clock tells when a click came after a press closed the popover; it outlives the state.
    explicit StatusItemState(const Clock& clock) : m_clock(clock) {}

    State state() const { return m_state; }
    bool isLaunchComplete() const;

    // Moves on the event and tells what to do. A click first lets a closing click span that has passed end.
    Action handle(Event event);

private:
    const Clock& m_clock;
    State m_state = State::launching;
    // When a press outside the popover last closed it, in the states that remember one.
    Clock::TimePoint m_popoverClosedByPressAt;
};
