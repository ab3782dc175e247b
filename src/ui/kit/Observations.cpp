/*
 * Each followed path becomes a PathObserver parented to one QObject made on demand, so deleting
 * that object ends them all, and a later follow() starts a fresh set.
 */
#include "ui/kit/Observations.h"

#include "platform/PathObserver.h"

Observations::Observations() = default;

Observations::~Observations() = default;

Observations::Observations(Observations&& other) noexcept = default;

Observations& Observations::operator=(Observations&& other) noexcept = default;

void Observations::stop()
{
    m_owner.reset();
}

void Observations::follow(QObject* root, PropertyPath path, Handler handler)
{
    if (root == nullptr) {
        return;
    }
    if (!m_owner) {
        m_owner = std::make_unique<QObject>();
    }
    new PathObserver(root, path.toString(), std::move(handler), m_owner.get());
}
