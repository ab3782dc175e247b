#pragma once

#include <QString>

#include <optional>

class DocumentExchange;
class LightDevice;

// A light's name and hidden flag, as the user sets them. The user's name is kept as the custom name of the light's
// internal name, becomes the display name to upload where the product allows it, and is reported; the hidden flag is
// stored by serial number.
//
// Main thread only; it lives as long as its light.
class LightNaming final {
public:
    // The documents are the light's own, the only way in to its records for writing.
    LightNaming(LightDevice& light, DocumentExchange& documents);
    LightNaming(const LightNaming&) = delete;
    LightNaming& operator=(const LightNaming&) = delete;

    // See LightDevice for these.
    const QString& name() const;
    void setName(const QString& name);
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);
    void saveCustomName();
    void adoptDisplayName();
    void updateHiddenState();
    QString description() const;
    std::optional<QString> customName(const QString& name) const;

private:
    void renamed();
    void hiddenStateChanged();
    // The name before any renaming: the user's custom name for the internal name, else the internal name itself.
    QString initialName() const;

    LightDevice& m_light;
    DocumentExchange& m_documents;
    // Set by the first use of name().
    mutable std::optional<QString> m_name;
    bool m_hidden = false;
};
