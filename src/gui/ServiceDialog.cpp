#include "gui/ServiceDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The settings keys of the client's files, shared by every service the window calls.
const char* const FileKeys[] = {"service/clientCertificate", "service/clientKey", "service/caCertificates"};

} // namespace

// The settings are held by reference and have to outlive the dialog, since accept writes to them.
ServiceDialog::ServiceDialog(const Purpose& purpose, QSettings& remembered, Chooser choose, QWidget* parent)
    : QDialog(parent), m_remembered(remembered), m_urlKey(QStringLiteral("service/") + purpose.urlKey),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle(purpose.title);
    auto* explanation = new QLabel(purpose.explanation);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);

    // The order must match m_fields. A line without a chooser title is the URL: it gets no Browse
    // button and has no entry in FileKeys.
    const struct {
        const char* label;
        const char* chooserTitle;
    } rows[] = {
        {QT_TR_NOOP("Service &URL"), nullptr},
        {QT_TR_NOOP("Client &certificate"), QT_TR_NOOP("Client certificate (PEM)")},
        {QT_TR_NOOP("Client &key"), QT_TR_NOOP("Private key of the client certificate (PEM)")},
        {QT_TR_NOOP("C&A certificates"), QT_TR_NOOP("CA certificates the service's certificate verifies with (PEM)")},
    };
    auto* grid = new QGridLayout;
    for (std::size_t index = 0; index < m_fields.size(); ++index) {
        auto* field = new QLineEdit;
        field->setMinimumWidth(360);
        m_fields[index] = field;
        auto* label = new QLabel(tr(rows[index].label));
        label->setBuddy(field);
        const int row = static_cast<int>(index);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        connect(field, &QLineEdit::textChanged, this, &ServiceDialog::UpdateOk);
        if (rows[index].chooserTitle == nullptr)
            continue;
        // Fields 1 to 3 use keys 0 to 2, hence the index less one.
        field->setText(remembered.value(QString::fromLatin1(FileKeys[index - 1])).toString());
        auto* browse = new QPushButton(tr("Browse..."));
        browse->setAutoDefault(false);
        const QString title = tr(rows[index].chooserTitle);
        // The captures are copies, because a click comes after the constructor's locals are gone.
        // A cancelled chooser leaves the field as it was.
        connect(browse, &QPushButton::clicked, this, [field, title, choose] {
            if (const std::optional<std::string> path = choose(title))
                field->setText(QString::fromStdString(*path));
        });
        grid->addWidget(browse, row, 2);
    }
    m_fields[0]->setPlaceholderText(purpose.urlHint);
    // The URL is filled last. Setting a file's text in the loop already runs UpdateOk, which stops
    // at the still empty URL and so does not reach fields that have not been created yet.
    m_fields[0]->setText(remembered.value(m_urlKey).toString());
    grid->setColumnStretch(1, 1);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &ServiceDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ServiceDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(grid);
    layout->addWidget(m_buttons);
    UpdateOk();
}

ServiceAddress ServiceDialog::Address() const
{
    const auto text = [this](std::size_t index) { return m_fields.at(index)->text().trimmed().toStdString(); };
    return {text(0), {text(1), text(2), text(3)}, {}};
}

// Cancel does not come through here, so it leaves the remembered values alone.
void ServiceDialog::accept()
{
    m_remembered.setValue(m_urlKey, m_fields[0]->text().trimmed());
    for (std::size_t index = 1; index < m_fields.size(); ++index)
        m_remembered.setValue(QString::fromLatin1(FileKeys[index - 1]), m_fields[index]->text().trimmed());
    QDialog::accept();
}

void ServiceDialog::UpdateOk()
{
    // Blanks alone count as empty, in line with the trimmed text that Address returns.
    const bool filled = std::all_of(m_fields.begin(), m_fields.end(),
                                    [](const QLineEdit* field) { return !field->text().trimmed().isEmpty(); });
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(filled);
}
