#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes as UTF-8 text, or nothing when they are not valid UTF-8 (nothing is replaced).
std::optional<QString> utf8Text(const QByteArray& bytes);
