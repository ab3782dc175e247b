#pragma once

#include <QStringView>

// Version texts as feeds and builds write them ("1.10.2", "312", "2.0b3"), compared by their segments: runs of digits
// compare as numbers of any length ("1.10" is newer than "1.9"), runs of letters as text, and the separators between
// them ('.', '-', '_', '+', blanks) only separate them. Where one version runs out first, the rest of the other
// decides: zeros change nothing ("1.0.0" is "1.0"), a number makes it newer ("1.0.1" after "1.0"), letters make it a
// pre-release of the shorter one ("1.0b1" before "1.0"). A number outranks letters in the same place ("1.0.1" after
// "1.0b1").
class SoftwareVersion final {
public:
    SoftwareVersion() = delete;

    // Negative when a is older than b, zero when they are the same version, positive when a is newer.
    static int compare(QStringView a, QStringView b);
};
