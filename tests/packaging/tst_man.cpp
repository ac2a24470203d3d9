#include "datoteke.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QString pomoc(const QString &program) {
    QProcess p;
    p.start(program, {u"--help"_qs});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one section of a manual page, roff's escapes for '-' and fonts undone.
QString poglavje(const QString &stran, const QString &ime) {
    const qsizetype zacetek = stran.indexOf(u"\n.SH "_qs + ime + u'\n');
    if (zacetek < 0)
        return {};
    const qsizetype konec = stran.indexOf(u"\n.SH "_qs, zacetek + 1);
    QString besedilo = stran.mid(zacetek, konec < 0 ? -1 : konec - zacetek);
    static const QRegularExpression pisava(u"\\\\f[BIRP]"_qs);
    return besedilo.replace(u"\\-"_qs, u"-"_qs).remove(pisava);
}

QSet<QString> moznosti(const QString &besedilo) {
    static const QRegularExpression moznost(u"(?<![\\w-])(--?[a-z][a-z-]*|--(?=\\s))"_qs);
    QSet<QString> najdene;
    for (auto m = moznost.globalMatch(besedilo); m.hasNext();)
        najdene.insert(m.next().captured(1));
    return najdene;
}

QSet<QString> vsi(const QRegularExpression &vzorec, const QString &besedilo) {
    QSet<QString> najdeni;
    for (auto m = vzorec.globalMatch(besedilo); m.hasNext();)
        najdeni.insert(m.next().captured(1));
    return najdeni;
}

} // namespace

// A manual page that drifts from the program's help is caught here: every option of the help
// is described, no option is described that the program does not know, and the exit codes
// are the same.
class TstMan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesFollowTheHelp_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("stran");
        QTest::newRow("Taborin") << QStringLiteral(TABORIN_PROGRAM)
                                 << QStringLiteral(TABORIN_MAN_DIR "/Taborin.1");
        QTest::newRow("taborin-cli")
            << QStringLiteral(TABORIN_CLI) << QStringLiteral(TABORIN_MAN_DIR "/taborin-cli.1");
    }
    void pagesFollowTheHelp() {
        QFETCH(QString, program);
        QFETCH(QString, stran);
        const QString besedilo = pomoc(program);
        QVERIFY(besedilo.contains(u"--help"));
        const QString man = QString::fromUtf8(testi::preberi(stran));
        QCOMPARE(moznosti(poglavje(man, u"OPTIONS"_qs)), moznosti(besedilo));

        // The help lists the exit codes under "Izhodna koda:", one per line.
        const qsizetype kode = besedilo.indexOf(u"Izhodna koda:");
        if (kode < 0)
            return;
        static const QRegularExpression vPomoci(u"^\\s+(\\d+)\\s"_qs,
                                                QRegularExpression::MultilineOption);
        static const QRegularExpression vStrani(u"^\\.B (\\d+)$"_qs,
                                                QRegularExpression::MultilineOption);
        const QSet<QString> izPomoci = vsi(vPomoci, besedilo.mid(kode));
        QVERIFY(!izPomoci.isEmpty());
        QCOMPARE(vsi(vStrani, poglavje(man, u"EXIT STATUS"_qs)), izPomoci);
    }
};

QTEST_GUILESS_MAIN(TstMan)
#include "tst_man.moc"
