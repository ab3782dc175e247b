/*
 * Turns a test's script into one decision per request: the factories fill in only the fields their
 * kind uses, add() queues the rules in order, and take() spends the first usable one, so an
 * earlier rule hides a later one for the same request until it is used up.
 */
#include "tests/support/lightsim/FaultScript.h"

Fault Fault::withStatus(int status, std::optional<QByteArray> body)
{
    return {Kind::Status, status, std::move(body)};
}

Fault Fault::stall(std::chrono::milliseconds delay)
{
    return {Kind::Stall, 0, std::nullopt, delay};
}

Fault Fault::silence()
{
    return {Kind::Silence};
}

Fault Fault::drop()
{
    return {Kind::Drop};
}

Fault Fault::reset()
{
    return {Kind::Reset};
}

Fault Fault::oversized(qsizetype size)
{
    return {Kind::Oversized, 0, std::nullopt, {}, size};
}

Fault Fault::truncated()
{
    return {Kind::Truncated};
}

Fault Fault::garbage()
{
    return {Kind::Garbage};
}

RequestMatch RequestMatch::nth(int number)
{
    return {number, {}, {}};
}

RequestMatch RequestMatch::to(const QByteArray& method, const QString& path)
{
    return {std::nullopt, method, path};
}

RequestMatch RequestMatch::any()
{
    return {};
}

bool RequestMatch::matches(int requestNumber, const QByteArray& requestMethod, const QString& requestPath) const
{
    return (!number || *number == requestNumber) && (method.isEmpty() || method == requestMethod) &&
           (path.isEmpty() || path == requestPath);
}

void FaultScript::add(const RequestMatch& match, const Fault& fault, int times)
{
    m_rules.append({match, fault, times});
}

void FaultScript::clear()
{
    m_rules.clear();
}

std::optional<Fault> FaultScript::take(int requestNumber, const QByteArray& method, const QString& path)
{
    for (Rule& rule : m_rules) {
        // A spent rule stays in the list at 0 and is passed over. Added with times = 2, it counts
        // 2, 1, 0, and the third matching request falls through to later rules.
        if (rule.remaining != 0 && rule.match.matches(requestNumber, method, path)) {
            // A negative count, such as `always`, is left alone and so never runs out.
            if (rule.remaining > 0) {
                --rule.remaining;
            }
            return rule.fault;
        }
    }
    return std::nullopt;
}
