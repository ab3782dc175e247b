#pragma once

#include <QString>

#include <optional>

// The HTTP method of a request to a light; the raw value is the method text.
enum class RequestMethod { get, put, post };

QString rawValue(RequestMethod method);

// Exact, case-sensitive match of "GET", "PUT" or "POST".
std::optional<RequestMethod> requestMethodFromRawValue(const QString& text);
