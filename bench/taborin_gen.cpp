// Writes a generated list file, e.g. for timing taborin-cli:
//   taborin-gen --vrstic 1000000 seznam.csv
//   taborin-gen --vrstic 1000000 --napacnih 0.05 --seme 7 seznam.dat
// The format follows the extension. Amounts without cents make processing ask, so run the
// checker with --odgovori da.
#include "generator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

int raba() {
    std::fputs("Uporaba: taborin-gen [--vrstic N] [--napacnih DELEZ] [--rocne] [--seme S] "
               "[--placnik 0|1|2] SEZNAM.csv|SEZNAM.dat\n",
               stderr);
    return 64;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    NastavitveGeneratorja n;
    QString pot;
    for (qsizetype i = 0; i < a.size(); ++i) {
        bool ok = true;
        if (a[i] == u"--vrstic" && i + 1 < a.size())
            n.vrstic = a[++i].toLongLong(&ok);
        else if (a[i] == u"--napacnih" && i + 1 < a.size())
            n.napacnih = a[++i].toDouble(&ok);
        else if (a[i] == u"--seme" && i + 1 < a.size())
            n.seme = a[++i].toULongLong(&ok);
        else if (a[i] == u"--placnik" && i + 1 < a.size())
            n.placnik = a[++i].toInt(&ok);
        else if (a[i] == u"--rocne")
            n.rocneNapake = true;
        else if (!a[i].startsWith(u"--") && pot.isEmpty())
            pot = a[i];
        else
            return raba();
        if (!ok || n.vrstic < 0 || n.napacnih < 0 || n.napacnih > 1)
            return raba();
    }
    const QString koncnica = QFileInfo(pot).suffix().toLower();
    if (koncnica != u"csv" && koncnica != u"dat")
        return raba();
    n.dat = koncnica == u"dat";

    QFile f(pot);
    const QByteArray bajti = generirajSeznam(n);
    if (!f.open(QIODevice::WriteOnly) || f.write(bajti) != bajti.size()) {
        std::fprintf(stderr, "Datoteke %s ni mogoče zapisati.\n", qPrintable(pot));
        return 73;
    }
    return 0;
}
