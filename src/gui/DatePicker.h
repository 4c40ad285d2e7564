#pragma once

#include <QDateEdit>
#include <QTime>

#include <cstdint>

// A date picker over a time stamp (seconds since 1970 UTC): it shows the local short date
// with a calendar popup and changes only the date; the time of day of the stamp it was
// given is kept. Only the years 2000 to 2099 can be chosen, since certificates carry
// two-digit years; a stamp outside them shows the nearest allowed day.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    void SetTimestamp(std::int64_t timestamp);
    std::int64_t Timestamp() const;

    static QDate FirstDate();
    static QDate LastDate();
    // The day as the display language writes it (FormatDay): dd.MM.yyyy or yyyy-MM-dd.
    static QString DisplayFormat();
    // The local day of a time stamp in that format, as the window shows every date.
    static QString DayText(std::int64_t timestamp);
    // The local day and time of a time stamp, the day in that format.
    static QString MomentText(std::int64_t timestamp);

protected:
    // Tab leaves the picker instead of stepping through day, month and year.
    bool focusNextPrevChild(bool next) override;

private:
    QTime m_timeOfDay;
};
