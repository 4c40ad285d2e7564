#pragma once

#include <QString>

#include <functional>
#include <optional>

class QSettings;

// The folder of the hierarchy the window works on. The working folder when it holds the
// settings file (the window was started there); otherwise, as from the applications menu in
// the home folder, the operator chooses one, offered the folder chosen last, which is
// remembered for the next start in the user's settings of the program (under the XDG
// config folder, never in the home folder itself).
class HierarchyFolder {
public:
    // Asks for a folder, starting at the one given; empty when the operator cancelled.
    using Chooser = std::function<QString(const QString& start)>;

    HierarchyFolder(QSettings& remembered, Chooser choose);

    // The folder, or nothing when the operator cancelled the choice.
    std::optional<QString> Find(const QString& working) const;

private:
    QSettings& m_remembered;
    Chooser m_choose;
};
