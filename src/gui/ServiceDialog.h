#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "online/RequestSending.h"

class QDialogButtonBox;
class QLineEdit;
class QSettings;

// Asks in one dialog for a TR-03129 service: its URL and the client's TLS files (certificate,
// private key, the CA certificates the service's must verify with), each a PEM file with a
// chooser. It offers what was given last, from the window's own settings, and remembers it
// there on OK: the URL under the purpose's key, the files' paths (never what they hold) for
// every purpose alike. OK waits until every field is filled.
class ServiceDialog : public QDialog {
    Q_OBJECT
public:
    // What the service is asked for.
    struct Purpose {
        QString title;
        // What OK does, above the fields.
        QString explanation;
        // The settings key of the URL and the URL's form, shown while the field is empty.
        QString urlKey;
        QString urlHint;
    };
    // Opens a file chooser with the title given; the path chosen, nothing on Cancel.
    using Chooser = std::function<std::optional<std::string>(const QString& title)>;

    ServiceDialog(const Purpose& purpose, QSettings& remembered, Chooser choose, QWidget* parent = nullptr);

    // The fields, as the operator left them.
    ServiceAddress Address() const;
    QLineEdit* UrlField() const { return m_fields[0]; }
    QLineEdit* FileField(int index) const { return m_fields.at(static_cast<std::size_t>(index) + 1); }

    // OK: the fields are remembered.
    void accept() override;

private:
    void UpdateOk();

    QSettings& m_remembered;
    QString m_urlKey;
    // The URL, then the client's certificate, its key and the CA certificates.
    std::array<QLineEdit*, 4> m_fields{};
    QDialogButtonBox* m_buttons;
};
