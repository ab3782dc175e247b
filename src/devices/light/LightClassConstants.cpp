/*
 * Hands out product traits behind one pointer type, whether they are static, a table row or the
 * light's own, and derives the values that need translating or depend on how the light is
 * attached.
 */
#include "devices/light/LightClassConstants.h"

#include <QCoreApplication>

std::shared_ptr<const ProductTraits> LightClassConstants::genericTraits()
{
    // Static because referenced() does not keep its target alive.
    static const ProductTraits generic;
    return referenced(generic);
}

std::shared_ptr<const ProductTraits> LightClassConstants::referenced(const ProductTraits& traits)
{
    // Aliases an empty owner: shared without being owned.
    return std::shared_ptr<const ProductTraits>(std::shared_ptr<const ProductTraits>(), &traits);
}

std::shared_ptr<const ProductTraits> LightClassConstants::owned(ProductTraits&& traits)
{
    return std::make_shared<const ProductTraits>(std::move(traits));
}

QString LightClassConstants::productClassName() const
{
    return QString::fromLatin1(m_traits->className);
}

QString LightClassConstants::typeName() const
{
    // Qt returns the untranslated type name when no translation is installed for it.
    return QCoreApplication::translate(m_traits->className, m_traits->typeName);
}

int LightClassConstants::firmwareUpdateChunkSize() const
{
    return isAttachedByUSB() ? m_traits->usbFirmwareUpdateChunkSize : m_traits->firmwareUpdateChunkSize;
}

int LightClassConstants::firmwareUploadRetryCount() const
{
    return isAttachedByUSB() ? m_traits->usbFirmwareUploadRetryCount : m_traits->firmwareUploadRetryCount;
}
