#include "mailposiljanje.h"

#include "imena.h"
#include "mailvsebina.h"
#include "okolje.h"
#include "varnedatoteke.h"
#include "workingstate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

const QString kNapakaSeznama = QStringLiteral("Prišlo je do napake pri pošiljanju seznama!");
const QString kNapakaTesta = QStringLiteral("Prišlo je do napake pri pošiljanju testne el. pošte!");
const QString kPreverite = QStringLiteral("Prosim preverite in popravite nastavitve.");

// Renames `od` to `na`, replacing a file of that name. Nothing happens when `od` is missing.
void preimenujZamenjaj(const QString &od, const QString &na) {
    if (!QFile::exists(od))
        return;
    QFile::remove(na);
    QFile::rename(od, na);
}

} // namespace

void preimenujDatVCsv(const WorkingState &s) {
    if (!s.seznamFileName.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
        return;
    preimenujZamenjaj(s.tempPath + s.seznamFileName,
                      s.tempPath + zamenjajKoncnico(s.seznamFileName, QStringLiteral(".csv")));
}

QString pripraviDatotekoPriponke(const WorkingState &s) {
    if (s.seznamFileName != imena::rocniVnos)
        return s.tempPath + zamenjajKoncnico(s.seznamFileName, QStringLiteral(".csv"));
    QString pripona;
    if (s.placnik == 0 || s.placnik == 1)
        pripona = QStringLiteral("_F");
    else if (s.placnik == 2)
        pripona = QStringLiteral("_P");
    const QString cilj =
        s.tempPath + zamenjajKoncnico(imena::rocniVnos, pripona + QStringLiteral(".csv"));
    if (cilj != s.tempPath + imena::rocniVnos)
        preimenujZamenjaj(s.tempPath + imena::rocniVnos, cilj);
    return cilj;
}

QString imeArhiva(const QString &datum, const QString &index, const QString &seznamFileName) {
    bool ok = false;
    const int n = index.trimmed().toInt(&ok);
    const QString stevilka = ok ? QString::number(n) : index.trimmed();
    return datum + QStringLiteral(" (0") + stevilka + QStringLiteral(") - ") +
           zamenjajKoncnico(seznamFileName, QStringLiteral(".htm"));
}

Izid<void> arhivirajPorocilo(const WorkingState &s) {
    QFile vir(s.tempPath + imena::porocilo);
    if (!vir.open(QIODevice::ReadOnly))
        return Izid<void>::napaka(vir.errorString());
    // Never over an archived report: two companies may send a list of one name for one date.
    bool prebrano = true;
    const Izid<QByteArray> ime = zapisiNovo(
        QFile::encodeName(s.pathName + imena::arhiv),
        QFile::encodeName(imeArhiva(s.datum, s.index, s.seznamFileName)), [&](QIODevice &kopija) {
            while (!vir.atEnd()) {
                const QByteArray kos = vir.read(1 << 20);
                prebrano = !kos.isEmpty();
                if (!prebrano || kopija.write(kos) != kos.size())
                    return false;
            }
            return true;
        });
    if (!ime)
        return Izid<void>::napaka(prebrano ? ime.sporocilo() : vir.errorString());
    return {};
}

QString opozoriloArhiva(const WorkingState &s, const QString &razlog) {
    return QStringLiteral("Seznam je bil uspešno poslan, vendar poročila ni bilo mogoče shraniti "
                          "v arhiv poročil.\rMapa arhiva: %1\r%2")
        .arg(QDir::toNativeSeparators(s.pathName + imena::arhiv), razlog);
}

SmtpSettings pripraviMailNastavitve(const WorkingState &s) {
    SmtpSettings n;
    n.host = s.email_smtp;
    n.port = static_cast<quint16>(s.email_port);
    n.security = smtpSecurityFromText(s.email_sec_type);
    if (s.email_user_required) {
        n.username = s.email_username;
        n.password = s.email_password;
    }
    return n;
}

MailPosiljanje::MailPosiljanje(QObject *parent) : QObject(parent) {
    connect(&m_client, &SmtpClient::stage, this,
            [this](SmtpStage stopnja, const QString &) { naStopnjo(stopnja); });
    connect(&m_client, &SmtpClient::transferStarted, this, [this] {
        m_uspeh = false;
        Q_EMIT status1(QStringLiteral("Pošiljam...."));
    });
    // Direct, so the bookkeeping runs before the connection is closed.
    connect(&m_client, &SmtpClient::accepted, this, &MailPosiljanje::poSprejemu,
            Qt::DirectConnection);
    connect(&m_client, &SmtpClient::finished, this, [this](const SmtpResult &izid) {
        if (posilja())
            konec(izid.ok && !m_napakaZapisa);
    });
}

void MailPosiljanje::naStopnjo(SmtpStage stopnja) {
    switch (stopnja) {
    case SmtpStage::Resolving:
        Q_EMIT status1(QStringLiteral("Iskanje..."));
        break;
    case SmtpStage::Connecting:
        Q_EMIT status1(QStringLiteral("Povezovanje..."));
        break;
    case SmtpStage::Connected:
        Q_EMIT status1(QStringLiteral("Povezava vzpostavljena"));
        break;
    case SmtpStage::Disconnecting:
        if (m_uspeh)
            Q_EMIT status1(QStringLiteral("Povezava se zaključuje..."));
        break;
    case SmtpStage::Disconnected:
        if (m_uspeh)
            Q_EMIT status1(QStringLiteral("Povezava zaključena"));
        break;
    case SmtpStage::Text:
        Q_EMIT status1(QStringLiteral("Status"));
        break;
    }
}

void MailPosiljanje::poSprejemu() {
    if (m_vrsta != Vrsta::Seznam || !m_stanje)
        return;
    const WorkingState &s = *m_stanje;
    Q_EMIT status1(QStringLiteral("Uspešno poslano."));
    if (!zapisDatuma || !zapisDatuma(s.davcna, s.datum)) {
        // The mail went out but is not recorded: report it as a failed send and keep the files.
        m_napakaZapisa = true;
        return;
    }
    if (const Izid<void> arhiv = arhivirajPorocilo(s); !arhiv)
        m_opozorilo = opozoriloArhiva(s, arhiv.sporocilo());
    izbrisiVmesneDatoteke(s);
    m_uspeh = true;
}

void MailPosiljanje::zacni(Vrsta vrsta, const QByteArray &sporocilo, const QString &od,
                           const QString &prejemnik, const SmtpSettings &nastavitve) {
    m_vrsta = vrsta;
    m_client.send(sporocilo, od, prejemnik, nastavitve);
}

void MailPosiljanje::konec(bool ok) {
    const Vrsta vrsta = std::exchange(m_vrsta, Vrsta::Nic);
    m_stanje = nullptr;
    if (vrsta == Vrsta::Seznam) {
        if (ok) {
            Q_EMIT status1(QStringLiteral("Poslano."));
        } else {
            m_uspeh = false;
            Q_EMIT status1(kNapakaSeznama);
            Q_EMIT status2(kPreverite);
        }
    } else if (ok) {
        Q_EMIT status1(QStringLiteral("Poslano. Prosim preverite za testno el. pošto na"));
        Q_EMIT status2(m_naslovTesta);
    } else {
        Q_EMIT status1(kNapakaTesta);
        Q_EMIT status2(kPreverite);
    }
    Q_EMIT koncano();
}

void MailPosiljanje::prekini() {
    if (m_client.isBusy())
        m_client.abort();
}

void MailPosiljanje::posljiMail(WorkingState &s, const QString &prejemnik) {
    // A send still running is cut and reported ended before this one begins.
    prekini();
    m_uspeh = false;
    m_opozorilo.clear();
    m_napakaZapisa = false;

    SmtpSettings nastavitve = pripraviMailNastavitve(s);
    nastavitve.connectTimeoutMs = 5000;
    nastavitve.limits = casovneMeje;
    const QString pot = pripraviDatotekoPriponke(s);

    QFile datoteka(pot);
    if (!datoteka.open(QIODevice::ReadOnly)) {
        m_vrsta = Vrsta::Seznam;
        konec(false);
        return;
    }
    Priponka priponka{imePriponke(s.pogodba, QFileInfo(pot).fileName()), datoteka.readAll()};
    datoteka.close();
    const MailSporocilo m =
        pripraviMailVsebino(s, prejemnik, std::move(priponka), QDateTime::currentDateTime(),
                            novMessageId(s.email), novaMeja());
    m_stanje = &s;
    zacni(Vrsta::Seznam, sestaviSporocilo(m), s.email, prejemnik, nastavitve);
}

void MailPosiljanje::posljiTestniMail(WorkingState &s) {
    prekini();
    m_napakaZapisa = false;
    const MailSporocilo m = testniMail(s, QDateTime::currentDateTime(), novMessageId(s.email));
    SmtpSettings nastavitve = pripraviMailNastavitve(s);
    nastavitve.limits = casovneMeje;
    m_naslovTesta = s.email;
    m_stanje = nullptr;
    Q_EMIT status1(QStringLiteral("Vzpostavljanje povezave...."));
    zacni(Vrsta::Test, sestaviSporocilo(m), s.email, s.email, nastavitve);
}
