#pragma once

#include <QAbstractSpinBox>
#include <QString>

// A serial number field: digits only, up and down arrows, unsigned 32-bit values. Unlike a
// QSpinBox it may be left empty, so that reading it can report that no number was entered.
class SerialEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SerialEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

signals:
    // The text changed, by the operator or the program.
    void TextChanged();

protected:
    StepEnabled stepEnabled() const override;
};
