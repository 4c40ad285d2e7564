/*
 * Edits the day of a time stamp while holding its local time of day aside, and formats stamps for
 * the other windows. SetTimestamp splits the stamp into day and time, and Timestamp joins them
 * again.
 */
#include "gui/DatePicker.h"

#include <QDateTime>
#include <QLocale>

#include "codec/CVDate.h"

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent), m_timeOfDay(0, 0)
{
    setCalendarPopup(true);
    setDisplayFormat(DisplayFormat());
    setDateRange(FirstDate(), LastDate());
}

// The short date with the year in four digits, so that no century is guessed.
QString DatePicker::DisplayFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy"; a format that already has four digits must be left alone, or
    // its year would be doubled.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString DatePicker::DayText(std::int64_t timestamp)
{
    return QDateTime::fromSecsSinceEpoch(timestamp).date().toString(DisplayFormat());
}

QString DatePicker::MomentText(std::int64_t timestamp)
{
    return QDateTime::fromSecsSinceEpoch(timestamp).toString(DisplayFormat() + QStringLiteral(" HH:mm:ss"));
}

bool DatePicker::focusNextPrevChild(bool next)
{
    // Calls QWidget directly to pass over the section stepping of QDateTimeEdit.
    return QWidget::focusNextPrevChild(next);
}

QDate DatePicker::FirstDate()
{
    return QDate(CCVDate::FirstYear, 1, 1);
}

QDate DatePicker::LastDate()
{
    return QDate(CCVDate::LastYear, 12, 31);
}

void DatePicker::SetTimestamp(std::int64_t timestamp)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(timestamp, Qt::LocalTime);
    m_timeOfDay = local.isValid() ? local.time() : QTime(0, 0);
    // A clamped day is what Timestamp then returns, with the original time of day.
    setDate(local.isValid() ? qBound(FirstDate(), local.date(), LastDate()) : FirstDate());
}

std::int64_t DatePicker::Timestamp() const
{
    return QDateTime(date(), m_timeOfDay, Qt::LocalTime).toSecsSinceEpoch();
}
