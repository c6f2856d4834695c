/*
 * Keeps named page lists and a position in the active one. Every query reads Pages(), which is
 * empty when no path is active. With position -1 or an empty list, all moves return false and all
 * page queries return -1. Activate needs the name to be added first with AddPath.
 */
#include "TQxWizardPaths.h"

#include <QStringList>

#include <stdexcept>

void TQxWizardPaths::AddPath(const QString &name, const QString &pages)
{
    QList<int> list;
    // Empty parts are skipped and each part is trimmed. For example, "0; 2;;5;" gives [0, 2, 5].
    for (const QString &part : pages.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int page = part.trimmed().toInt(&ok);
        // A bad part throws before anything is stored, so an existing path with this name stays as
        // it was.
        if (!ok || page < 0)
            throw std::runtime_error(QStringLiteral("Percorso \"%1\" non valido: %2").arg(name, pages).toStdString());
        list.append(page);
    }
    if (list.isEmpty())
        throw std::runtime_error(QStringLiteral("Percorso \"%1\" senza pagine").arg(name).toStdString());
    // insert replaces any existing path with the same name.
    m_paths.insert(name, list);
    // Replacing the active path restarts it at its first page, because the old position may lie
    // beyond the new list.
    if (name == m_active)
        m_position = 0;
}

void TQxWizardPaths::Activate(const QString &name)
{
    if (!m_paths.contains(name))
        throw std::runtime_error(QStringLiteral("Percorso \"%1\" inesistente").arg(name).toStdString());
    m_active = name;
    m_position = 0;
}

int TQxWizardPaths::CurrentPage() const
{
    const QList<int> pages = Pages();
    return m_position >= 0 && m_position < pages.size() ? pages.at(m_position) : -1;
}

bool TQxWizardPaths::CanGoNext() const
{
    return m_position >= 0 && m_position + 1 < Pages().size();
}

bool TQxWizardPaths::CanGoBack() const
{
    return m_position > 0;
}

int TQxWizardPaths::NextPage() const
{
    return CanGoNext() ? Pages().at(m_position + 1) : -1;
}

int TQxWizardPaths::PreviousPage() const
{
    return CanGoBack() ? Pages().at(m_position - 1) : -1;
}

bool TQxWizardPaths::Next()
{
    if (!CanGoNext())
        return false;
    ++m_position;
    return true;
}

bool TQxWizardPaths::Back()
{
    if (!CanGoBack())
        return false;
    --m_position;
    return true;
}

bool TQxWizardPaths::GoTo(int page)
{
    // indexOf finds the first occurrence when a page appears more than once in the path.
    const int at = Pages().indexOf(page);
    if (at < 0)
        return false;
    m_position = at;
    return true;
}
