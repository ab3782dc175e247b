#pragma once

#include <QString>

// Where a file dialog opens: the folder of the file last chosen with it, while that folder exists, else the home
// folder; never the program's working folder, which the user did not choose and may not even know.
class ChosenFolder final {
public:
    QString folder() const;
    // The file the user chose; its folder is where the next dialog opens.
    void remember(const QString& chosenFile);

private:
    QString m_last;
};
