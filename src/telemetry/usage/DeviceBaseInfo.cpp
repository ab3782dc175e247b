/*
 * Maps a light's identity to the property keys that the light events start from.
 */
#include "telemetry/usage/DeviceBaseInfo.h"

PropertyMap DeviceBaseInfo::properties() const
{
    return {
        {QStringLiteral("manufacturer"), manufacturer},
        {QStringLiteral("model"), model},
        {QStringLiteral("product_id"), productId},
        {QStringLiteral("product_uuid"), productUUID},
    };
}
