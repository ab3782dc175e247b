#pragma once

#include "devices/light/DeviceServices.h"

#include <QHash>
#include <QString>

#include <optional>

#include <sys/types.h>

// The versions of the firmware images that ship with the program, each read once from its file. Every light reads
// the version of its class's image when it first needs it (its first connect), and a hundred lights of one class
// would each open and read the same file. The image is still looked for each time, as before, so that an image
// added, replaced or removed while the program runs is what the next light finds; only its version is kept, with
// the identity of the file it was read from (device, inode, size, modification and change times), and read again
// when the look finds another file or the file changed. The change time is the kernel's, stamped at every write
// and never set by a writer. Main thread only.
class ShippedFirmwareVersions final {
public:
    // The version of the image shipped under the firmware file name; nothing when none ships or it cannot be read.
    std::optional<FirmwareVersionInfo> version(const QString& firmwareFileName);

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};

        bool operator==(const FileIdentity& other) const;
    };
    struct Read {
        QString path;
        FileIdentity identity;
        std::optional<FirmwareVersionInfo> version;
    };

    // Nothing when the file cannot be looked at.
    static std::optional<FileIdentity> identityOf(const QString& path);

    // By firmware file name.
    QHash<QString, Read> m_read;
};
