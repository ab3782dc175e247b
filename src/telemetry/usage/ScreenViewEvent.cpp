/*
 * Reports an opened screen, with its name as the sole property.
 */
#include "telemetry/usage/ScreenViewEvent.h"

QString ScreenViewEvent::eventName() const
{
    return QStringLiteral("screen_view");
}

PropertyMap ScreenViewEvent::properties() const
{
    return {{QStringLiteral("screen_name"), screenName}};
}
