/*
 * Turns a list of favourites and one automatic mode into JSON and back, and copies, compares and
 * replaces them. The constructor and both setters run requirePresent(), so the writing, copying
 * and comparing methods dereference the favourites and the mode without a null check of their own.
 * Reading goes through the constructor as well, after readArray() has built the list and
 * readAutoMode() has settled on a mode.
 */
#include "foundation/lightsettings/RemoteControlSetting.h"

#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"
#include "foundation/logging/Logger.h"

#include <algorithm>
#include <utility>

namespace {

// qFatal() ends the process, so a null stops here instead of being dereferenced later. An empty
// list passes, because any_of over no elements is false.
void requirePresent(const RemoteControlSetting::Favourites& favourites, const RemoteControlAutoMode* autoMode)
{
    const bool favouriteMissing =
        std::any_of(favourites.begin(), favourites.end(), [](const auto& favourite) { return favourite == nullptr; });
    if (favouriteMissing || autoMode == nullptr) {
        qFatal("RemoteControlSetting needs every favourite and its automatic mode");
    }
}

// Reads every element of a JSON array with the element record's reader; the first element that cannot be read
// fails the whole array.
template <typename T> Decoded<std::vector<std::unique_ptr<T>>> readArray(const Json& array, const JsonPlace& place)
{
    if (!array.is_array()) {
        return DecodeError{QStringLiteral("%1: expected an array").arg(place.text())};
    }
    return RecordHelpers::decodeEach<T>(array, [&place](const Json& element, std::size_t index) {
        return T::fromJson(element, JsonPlace(place, index));
    });
}

// Lights have sent the automatic mode both as an object and as an array of objects; anything else gets a mode
// that targets and reports 500 lux.
std::unique_ptr<RemoteControlAutoMode> readAutoMode(const Json* value, const JsonPlace& place)
{
    // A missing member is turned into a decode error, so it takes the same path as an unreadable
    // one: logged, then replaced.
    Decoded<RemoteControlAutoMode> single = value != nullptr ? RemoteControlAutoMode::fromJson(*value, place)
                                                             : DecodeError{place.text() + QStringLiteral(": missing")};
    if (single) {
        return single.take();
    }
    LD_LOG(Error, Network,
           QStringLiteral("could not decode mode from respose, will try to decode array: %1").arg(single.error()));
    if (value != nullptr) {
        // The whole array has to read although just its first mode is used. An array whose second
        // element is broken therefore gives the default mode, not the first element, and so does
        // an empty array.
        auto modes = readArray<RemoteControlAutoMode>(*value, place);
        if (modes && !modes->empty()) {
            return std::move(modes->front());
        }
    }
    return std::make_unique<RemoteControlAutoMode>(RemoteControlAutoMode::defaultTargetLuxValue,
                                                   RemoteControlAutoMode::defaultTargetLuxValue);
}

} // namespace

RemoteControlSetting::RemoteControlSetting(Favourites favourites, std::unique_ptr<RemoteControlAutoMode> autoMode,
                                           QObject* parent)
    : QObject(parent), m_favourites(std::move(favourites)), m_autoMode(std::move(autoMode))
{
    // The check looks at the members, because the parameters have already been moved from and a
    // moved-from autoMode is null.
    requirePresent(m_favourites, m_autoMode.get());
}

Decoded<RemoteControlSetting> RemoteControlSetting::fromJson(const Json& json, const JsonPlace& place)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located, place);
    const Json* favouritesJson = reader.requiredArray("favourites");
    // favouritesJson may be dereferenced only after this check.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    auto favourites = readArray<RemoteControlFavourite>(*favouritesJson, reader.placeOf("favourites"));
    if (!favourites) {
        return DecodeError{favourites.error()};
    }
    // The mode is read last, so a record that fails on its favourites logs nothing about its mode.
    return std::make_unique<RemoteControlSetting>(std::move(*favourites.take()),
                                                  readAutoMode(reader.member("autoMode"), reader.placeOf("autoMode")));
}

Json RemoteControlSetting::toJson() const
{
    // Starting from an explicit array writes an empty list as [], which fromJson() accepts as an
    // array. A default Json value would be null.
    Json favourites = Json::array();
    for (const auto& favourite : m_favourites) {
        favourites.push_back(favourite->toJson());
    }
    return {{"favourites", std::move(favourites)}, {"autoMode", m_autoMode->toJson()}};
}

// The copy has no QObject parent, so the returned pointer is its sole owner.
std::unique_ptr<RemoteControlSetting> RemoteControlSetting::copy() const
{
    Favourites favourites;
    favourites.reserve(m_favourites.size());
    for (const auto& favourite : m_favourites) {
        favourites.push_back(favourite->copy());
    }
    return std::make_unique<RemoteControlSetting>(std::move(favourites), m_autoMode->copy());
}

bool RemoteControlSetting::isEqual(const RemoteControlSetting& other) const
{
    // The form of std::equal with both end iterators compares the lengths too, so two favourites
    // against three is unequal and reads nothing past the end. Order counts.
    return std::equal(m_favourites.begin(), m_favourites.end(), other.m_favourites.begin(), other.m_favourites.end(),
                      [](const auto& lhs, const auto& rhs) { return lhs->isEqual(*rhs); }) &&
           m_autoMode->isEqual(*other.m_autoMode);
}

QList<const RemoteControlFavourite*> RemoteControlSetting::favourites() const
{
    // The list holds plain pointers to favourites this object still owns; they dangle once
    // setFavourites() replaces them.
    return RecordHelpers::pointerList<const RemoteControlFavourite*>(m_favourites);
}

QList<RemoteControlFavourite*> RemoteControlSetting::favouriteList()
{
    return RecordHelpers::pointerList<RemoteControlFavourite*>(m_favourites);
}

// The assignment destroys the previous favourites before the signal goes out, so a slot has to
// fetch the list again and not use pointers it kept. The signal is sent even when the new list has
// equal content.
void RemoteControlSetting::setFavourites(Favourites favourites)
{
    requirePresent(favourites, m_autoMode.get());
    m_favourites = std::move(favourites);
    emit favouritesChanged();
}

void RemoteControlSetting::setAutoMode(std::unique_ptr<RemoteControlAutoMode> autoMode)
{
    requirePresent(m_favourites, autoMode.get());
    m_autoMode = std::move(autoMode);
    // Sent after the assignment, so that a slot calling autoMode() gets the new mode; the old one
    // is already destroyed.
    emit autoModeChanged();
}
