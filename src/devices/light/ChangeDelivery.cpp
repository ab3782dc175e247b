/*
 * Keeps a two-state record in which the latest event alone decides the state, so a repeated event
 * reports no change.
 */
#include "devices/light/ChangeDelivery.h"

bool ChangeDelivery::handle(Event event)
{
    const State previous = m_state;
    m_state = next(m_state, event);
    return m_state != previous;
}

ChangeDelivery::State ChangeDelivery::next(State state, Event event)
{
    switch (event) {
    case Event::uploadUnanswered:
        return State::notTaken;
    case Event::answered:
        return State::taken;
    }
    return state;
}
