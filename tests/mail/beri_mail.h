#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What Python's email package reads from a mail: the view of a real mail program, to compare
// the composed mail against. Empty object when the reader could not run.
QJsonObject beriMail(const QByteArray &surovo);

// The same for a mail file on disk.
QJsonObject beriMailDatoteko(const QString &pot);

// The strings of a JSON array (addresses, body lines).
QStringList nizi(const QJsonValue &v);
