/*
 * Stores only the folder's absolute path and checks on disk, when asked, that it exists.
 */
#include "ui/kit/ChosenFolder.h"

#include <QDir>
#include <QFileInfo>

QString ChosenFolder::folder() const
{
    return !m_last.isEmpty() && QFileInfo(m_last).isDir() ? m_last : QDir::homePath();
}

void ChosenFolder::remember(const QString& chosenFile)
{
    m_last = QFileInfo(chosenFile).absolutePath();
}
