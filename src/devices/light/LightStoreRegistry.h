#pragma once

#include "platform/MainThread.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

// One store per light serial number, created on first use by a factory that a higher layer installs (the scenes
// layer installs the favourites stores at launch). Main thread only: the stores are the interface's models.
template <typename Store, typename... Arguments> class LightStoreRegistry final {
public:
    using Factory = std::function<std::unique_ptr<Store>(const QString& serialNumber, Arguments... arguments)>;

    // Replaces the factory and forgets the stores made so far.
    void setFactory(Factory factory)
    {
        MainThread::assertMainThread("LightStoreRegistry::setFactory");
        m_factory = std::move(factory);
        m_stores.clear();
    }

    // The store of the serial number; nothing while no factory is installed or when it makes none.
    Store* store(const QString& serialNumber, Arguments... arguments)
    {
        MainThread::assertMainThread("LightStoreRegistry::store");
        const auto found = m_stores.find(serialNumber);
        if (found != m_stores.end()) {
            return found->second.get();
        }
        if (!m_factory) {
            return nullptr;
        }
        std::unique_ptr<Store> made = m_factory(serialNumber, arguments...);
        Store* result = made.get();
        if (made) {
            m_stores.emplace(serialNumber, std::move(made));
        }
        return result;
    }

private:
    Factory m_factory;
    std::map<QString, std::unique_ptr<Store>> m_stores;
};
