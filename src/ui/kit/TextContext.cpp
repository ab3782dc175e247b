/*
 * Translates under the stored context; only a null comment takes the shared note.
 */
#include "ui/kit/TextContext.h"

#include <QCoreApplication>

QString TextContext::operator()(const char* text, const char* comment) const
{
    return QCoreApplication::translate(m_context, text, comment != nullptr ? comment : m_comment);
}
