/*
 * Keeps the favourite colours of one device in memory, backed by the user defaults under a key for
 * that device. The list is unset until loadColorsIfNeeded() fills it, so the public readers and
 * editors call that first. An edit changes the list, posts the change and then writes the whole
 * list back, in that order.
 */
#include "scenes/favorites/FavoriteColorsStore.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/config/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "scenes/favorites/FavoritesStorage.h"

FavoriteColorsStore::FavoriteColorsStore(const QString& serialNumber, UserDefaults& defaults,
                                         NotificationCenter& notificationCenter)
    : m_device(serialNumber), m_defaults(defaults), m_notificationCenter(notificationCenter)
{
}

FavoriteColorsStore::~FavoriteColorsStore() = default;

int FavoriteColorsStore::colorsCount()
{
    loadColorsIfNeeded();
    return static_cast<int>(m_colors->size());
}

std::optional<QColor> FavoriteColorsStore::color(int index)
{
    loadColorsIfNeeded();
    if (index < 0 || index >= m_colors->size()) {
        return std::nullopt;
    }
    return m_colors->at(index);
}

QList<QColor> FavoriteColorsStore::colors()
{
    loadColorsIfNeeded();
    return *m_colors;
}

void FavoriteColorsStore::removeColor(int index)
{
    loadColorsIfNeeded();
    if (index >= 0 && index < m_colors->size()) {
        m_colors->removeAt(index);
        didChange();
    }
    // Runs even for an index out of range: no change is posted then, but the loaded list is still
    // written, so default colours become stored ones.
    saveColors();
}

void FavoriteColorsStore::moveColor(int from, int to)
{
    loadColorsIfNeeded();
    const auto count = m_colors->size();
    if (from != to && from >= 0 && from < count && to >= 0 && to < count) {
        // `to` is the index the colour has afterwards: moving 0 to 2 in A, B, C gives B, C, A.
        m_colors->move(from, to);
        didChange();
    }
    saveColors();
}

void FavoriteColorsStore::append(const QColor& colour)
{
    loadColorsIfNeeded();
    m_colors->append(colour);
    didChange();
    saveColors();
}

void FavoriteColorsStore::loadColorsIfNeeded()
{
    // Loading happens once per store, so later changes to the defaults made elsewhere are not
    // picked up.
    if (m_colors) {
        return;
    }
    const std::optional<QStringList> texts =
        FavoritesStorage::storedTexts(m_defaults, DefaultsKeys::favoriteColorsKey(m_device));
    // Only a missing value brings in the default colours. A list that comes back empty stays
    // empty.
    if (!texts) {
        m_colors = defaultColors();
        return;
    }
    // A single text that is no colour is dropped; the others stay.
    m_colors.emplace();
    for (const QString& text : *texts) {
        if (const std::optional<QColor> colour = ColourHelpers::fromHexString(text)) {
            m_colors->append(*colour);
        }
    }
}

void FavoriteColorsStore::saveColors()
{
    if (!m_colors) {
        return;
    }
    QStringList texts;
    for (const QColor& colour : *m_colors) {
        texts.append(ColourHelpers::hexString(colour));
    }
    m_defaults.setValue(DefaultsKeys::favoriteColorsKey(m_device), texts);
    m_defaults.sync();
}

QList<QColor> FavoriteColorsStore::defaultColors()
{
    QList<QColor> colours;
    for (const Json& entry : FavoritesStorage::defaultArray(QStringLiteral("DefaultFavoriteColors.json"))) {
        const std::optional<double> hue = JsonCoding::number(entry, "hue");
        const std::optional<double> saturation = JsonCoding::number(entry, "saturation");
        const std::optional<double> brightness = JsonCoding::number(entry, "brightness");
        // An entry lacking one of the three numbers ends the program, while one whose numbers give
        // no colour is merely skipped below.
        if (!hue || !saturation || !brightness) {
            qFatal("could not decode scene JSON");
        }
        if (const std::optional<QColor> colour = ColourHelpers::fromVelbrinHsb(*hue, *saturation, *brightness, true)) {
            colours.append(*colour);
        }
    }
    return colours;
}

void FavoriteColorsStore::didChange()
{
    FavoritesStorage::postDidChange(m_notificationCenter, m_device);
}
