/*
 * Finds and reads the terms of use. A blank or whitespace-only setting selects the built-in
 * resource; otherwise the trimmed name is taken inside the program folder. beriPogoje returns the
 * decoded HTML, or the file's error text when opening or reading fails.
 */
#include "pogoji.h"

#include "viri.h"

#include <QDir>
#include <QFile>
QString potPogojev(const QString &termsFile, const QString &mapaPrograma) {
    if (termsFile.trimmed().isEmpty())
        return viri::pogoji;
    return QDir(mapaPrograma).filePath(termsFile.trimmed());
}

Izid<QString> beriPogoje(const QString &pot) {
    viri::zagotovi();
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return Izid<QString>::napaka(f.errorString());
    const QByteArray vsebina = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Izid<QString>::napaka(f.errorString());
    return dekodirajHtml(vsebina);
}
