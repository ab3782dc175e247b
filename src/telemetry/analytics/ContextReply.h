#pragma once

#include <functional>
#include <memory>

class QObject;

// A call that a worker thread hands to an object's own thread, unless the object is gone by then. A QPointer cannot
// carry it: the worker would test it and then post to an object that its thread may delete in between. Here the
// object's destruction and the worker's post take one lock, so a post either reaches the object's event queue before
// the object empties that queue on destruction, or sees the object gone and drops the call.
//
// Made on the object's thread while the object lives; posted from any thread, once (copies share the one call).
class ContextReply final {
public:
    // A null context or call makes a reply that posts nothing.
    ContextReply(QObject* context, std::function<void()> call);

    void post() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
