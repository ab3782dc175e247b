/*
 * Joins a new hold to the live ones' token, or starts a fresh token once all have ended.
 */
#include "devices/light/LightValuesHold.h"

std::unique_ptr<LightValuesHold> LightValuesHold::Holds::take()
{
    std::shared_ptr<const int> token = m_token.lock();
    if (token == nullptr) {
        token = std::make_shared<const int>(0);
        m_token = token;
    }
    return std::unique_ptr<LightValuesHold>(new LightValuesHold(std::move(token)));
}
