#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The archive of sent lists' reports: the folder "Porocila" in the program folder, one report per
// submitted list.

// The key the archive is listed by: the file's modification day as yymmdd, a blank and its name.
QString kljucArhiva(const QDate &dan, const QString &ime);

// The names of the reports in `mapa` (files matching *.htm, no folders, no hidden files), newest
// day first and, within a day, by name in descending order, letter case ignored. An empty or
// missing folder gives an empty list.
QStringList porocilaVArhivu(const QString &mapa);
