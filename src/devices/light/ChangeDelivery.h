#pragma once

// Whether a light takes the changes sent to it, as far as its answers tell. A light that answers pings but takes no
// connection (it hangs, or another program holds its port) gives no word about an upload: once an upload has failed
// on its transport too often, the light does not take changes, and it does again as soon as it answers any request.
// Meanwhile its row says so: the light shows what it last reported, and an edit it did not take is not shown as
// taken.
class ChangeDelivery final {
public:
    enum class State { taken, notTaken };
    enum class Event {
        // An upload failed on its transport as often as it may, while the light answered pings.
        uploadUnanswered,
        // The light answered a request, whatever the answer.
        answered,
    };

    State state() const { return m_state; }
    // Moves on by the event; true when the state changed.
    bool handle(Event event);

    static State next(State state, Event event);

private:
    State m_state = State::taken;
};
