#pragma once

#include "telemetry/core/PropertyValue.h"

#include <QLocale>
#include <QString>

// The computer that analytics events come from: operating system, hardware, memory, screens, locale and time zone.
//
// Files are read below a root folder ("/" in the program, a made-up tree in tests): the operating system from
// etc/os-release (else usr/lib/os-release), maker, model and chassis from the DMI table in sys/class/dmi/id, the
// processor from proc/cpuinfo, memory from proc/meminfo and the graphics device from the PCI devices in
// sys/bus/pci/devices. What the process learns otherwise (kernel, screens, cores, locale, time zone) comes in as
// SystemFacts. Nothing here fails: a value that cannot be read takes its stand-in ("Unknown", 0).
struct DeviceContext final {
    // The main screen in pixels and how many screens there are; all 0 without screens.
    struct Screens final {
        int width = 0;
        int height = 0;
        int count = 0;

        bool operator==(const Screens& other) const = default;
    };

    struct SystemFacts final {
        // As uname(2) gives it.
        QString kernelRelease;
        Screens screens;
        int cpuCoreCount = 0;
        // The language code ("en" when there is none) and, when the locale has one, "_" and the region ("de_CH").
        QString locale;
        QString timezone;

        // The facts of this process; the screens only on the GUI thread (elsewhere it reports none), so a reader on
        // another thread takes the facts the GUI thread read.
        static SystemFacts current();
        static QString localeText(const QLocale& locale);
    };

    QString osName;
    QString osVersion;
    int osVersionMajor = 0;
    int osVersionMinor = 0;
    int osVersionPatch = 0;
    QString osBuild;
    QString mainboardModel;
    QString manufacturer;
    QString processorName;
    QString primaryGraphicsCardName;
    qint64 ramCapacity = 0;
    Screens screens;
    QString systemType;
    QString cpuArchitecture;
    int cpuCoreCount = 0;
    QString locale;
    QString timezone;

    static DeviceContext current();
    static DeviceContext read(const QString& rootFolder, const SystemFacts& facts);

    // The nineteen properties, from "$os" to "timezone".
    PropertyMap properties() const;

    bool operator==(const DeviceContext& other) const = default;
};
