#pragma once

#include "beriporocilo.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The archive of sent lists' reports: the folder "Porocila" in the program folder, one report per
// submitted list.

// The key the archive is listed by: the file's modification day as yymmdd, a blank and its name.
QString kljucArhiva(const QDate &dan, const QString &ime);

// One report in the archive folder.
struct PorociloVArhivu {
    QByteArray ime; // the file's name as the system gives it
    QString prikaz; // the name as shown; a name that is not valid UTF-8 shows too
    QDate dan;      // of its last modification, local time
    std::optional<GlavaPorocila> glava; // its header block; none when it is not our layout
};

// The reports in `mapa`: files named *.htm (letter case ignored) that are regular files, a link
// counting by what it leads to, and not hidden; newest day first and, within a day, by name in
// descending order, letter case ignored. Each report's header is read from its first bytes,
// without waiting on anything. An empty or missing folder gives an empty list.
QList<PorociloVArhivu> porocilaVArhivu(const QString &mapa);
