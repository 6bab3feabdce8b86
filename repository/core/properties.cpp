/*
 * Reads and writes the date, name, description and keywords of a folder or page row, and checks
 * texts against the column widths before any write. applyGroup reads each page through readProps,
 * overlays the GroupChange and writes the result with writeProps inside one transaction. The
 * remaining helpers convert between stored and shown text and between typed and stored dates, and
 * build numbered names.
 */
#include "properties.h"

#include "db_engine.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace orvo {

namespace {

QString keyColumn(PropsKind kind) {
    return kind == PropsKind::Folder ? QStringLiteral("ID") : QStringLiteral("PAGEID");
}

QString table(const DbEngine& db, PropsKind kind) {
    return db.table(kind == PropsKind::Folder ? "folders" : "pages");
}

// Reads go through the live view, so a trashed or missing row reads as nothing; writes go to the
// base table.
QString liveView(const DbEngine& db, PropsKind kind) {
    return db.table(kind == PropsKind::Folder ? "live_folders" : "live_pages");
}

// An invalid date is bound as a null QDateTime, so the column is written as NULL.
QVariant dateValue(const QDate& date) {
    return date.isValid() ? QVariant(date.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
}

bool refuse(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

} // namespace

QString columnOverflow(const QString& what, const QString& text, int width) {
    // The databases count characters, so a character outside the basic plane counts once.
    const qsizetype length = text.toUcs4().size();
    if (length <= width)
        return {};
    return QObject::tr("The %1 has %2 characters; at most %3 fit.").arg(what).arg(length).arg(width);
}

QString shownText(TextColumn column, const QString& stored) {
    const QString text = stored.trimmed();
    const char* name = column == TextColumn::Description ? "Description"
                       : column == TextColumn::Keywords  ? "Keywords"
                                                         : "Remarks";
    // The trimmed text is what gets compared, but a kept text is returned untrimmed.
    return text == QLatin1String("_") || text == QLatin1String(name) ? QString() : stored;
}

QString storedText(TextColumn column, const QString& stored, const QString& edited) {
    // An untouched field writes back the stored placeholder: "_" stays "_" rather than becoming
    // empty.
    return edited == shownText(column, stored) ? stored : edited;
}

std::optional<ObjectProps> readProps(const DbEngine& db, PropsKind kind, int id) {
    QSqlQuery q = db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT UserDate1, OrvName, Description, Keywords FROM %1 WHERE %2 = ?")
                       .arg(liveView(db, kind), keyColumn(kind)),
                   {id}) ||
        !q.next())
        return std::nullopt;
    return ObjectProps{q.value(0).toDate(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                       q.value(3).toString().trimmed()};
}

bool writeProps(DbEngine& db, PropsKind kind, int id, const ObjectProps& props, QString* error) {
    // All three widths are checked before any SQL runs; the date needs no check.
    for (const QString& overflow :
         {columnOverflow(QObject::tr("name"), props.name, kPropsNameWidth),
          columnOverflow(QObject::tr("description"), props.description, kPropsTextWidth),
          columnOverflow(QObject::tr("keywords text"), props.keywords, kPropsTextWidth)})
        if (!overflow.isEmpty())
            return refuse(error, overflow);
    QSqlQuery q = db.query();
    if (!execBound(q,
                   QStringLiteral("UPDATE %1 SET UserDate1 = ?, OrvName = ?, Description = ?, Keywords = ? "
                                  "WHERE %2 = ?")
                       .arg(table(db, kind), keyColumn(kind)),
                   {dateValue(props.date), props.name, props.description, props.keywords, id}))
        return refuse(error, q.lastError().text());
    if (error)
        error->clear();
    // A missing row updates nothing, so the error is cleared and the result is false.
    return q.numRowsAffected() == 1;
}

std::optional<QDate> parseUserDate(const QString& text) {
    const QLocale locale;
    QDate date = locale.toDate(text.trimmed(), QLocale::ShortFormat);
    // Two-digit years are read in this century.
    if (date.isValid() && date.year() < 1950)
        date = date.addYears(100);
    if (!date.isValid())
        date = QDate::fromString(text.trimmed(), Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

QString userDateText(const QDate& date) {
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

QString seriesName(const QString& base, int n, int width) {
    const QString digits = QString::number(n);
    // With base "Scan" and width 4, n = 7 gives Scan0007 and n = 12345 gives Scan12345; width 10
    // with n = 1 is capped at six zeros, giving Scan0000001.
    const int zeros = qBound(0, width - int(digits.size()), 6);
    return base + QString(zeros, u'0') + digits;
}

bool applyGroup(DbEngine& db, const QList<int>& pageIds, const GroupChange& change, QString* error) {
    DbTransaction transaction(db);
    if (!transaction.isOpen())
        return refuse(error, transaction.error());
    int n = change.start;
    QSqlQuery q = db.query();
    for (int id : pageIds) {
        const std::optional<ObjectProps> current = readProps(db, PropsKind::Page, id);
        // A page skipped here takes no number, so the series has no gaps.
        if (!current)
            continue; // deleted meanwhile
        ObjectProps p = *current;
        if (change.date)
            p.date = *change.date;
        if (change.name) {
            p.name = seriesName(*change.name, n, change.width);
            n += change.step;
        }
        if (change.description)
            p.description = *change.description;
        if (change.keywords)
            p.keywords = *change.keywords;
        QString why;
        // A false result with no reason means the row vanished between the read and the write;
        // that page is passed over and the rest continue. Returning early leaves the transaction
        // uncommitted.
        if (!writeProps(db, PropsKind::Page, id, p, &why) && !why.isEmpty())
            return refuse(error, current->name + QStringLiteral(": ") + why);
    }
    if (!transaction.commit())
        return refuse(error, transaction.error());
    return true;
}

} // namespace orvo
