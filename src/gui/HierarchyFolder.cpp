/*
 * Returns the working folder if the settings file is in it, without remembering it, and otherwise
 * asks the operator and stores the answer.
 */
#include "gui/HierarchyFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <utility>

#include "issuing/pages/KestrumSheet.h"

namespace {

const QString LastFolderKey = QStringLiteral("LastHierarchyFolder");

} // namespace

HierarchyFolder::HierarchyFolder(QSettings& remembered, Chooser choose)
    : m_remembered(remembered), m_choose(std::move(choose))
{
}

std::optional<QString> HierarchyFolder::Find(const QString& working) const
{
    if (QFileInfo::exists(QDir(working).filePath(QString::fromLatin1(KestrumSheet::SettingsFileName))))
        return working;
    const QString last = m_remembered.value(LastFolderKey).toString();
    // A remembered folder that no longer exists is passed over, and the choice then starts at the
    // working folder.
    const QString chosen = m_choose(!last.isEmpty() && QFileInfo(last).isDir() ? last : working);
    if (chosen.isEmpty())
        return std::nullopt;
    m_remembered.setValue(LastFolderKey, chosen);
    m_remembered.sync();
    return chosen;
}
