#include "mainfrm.h"

#include "aplikacija.h"
#include "imena.h"
#include "inifile.h"
#include "izbirafrm.h"
#include "listformat.h"
#include "makereport.h"
#include "obdelava.h"
#include "obdelavafrm.h"
#include "pisecseznama.h"
#include "podrobnostidatotek.h"
#include "sporocila.h"
#include "varnedatoteke.h"
#include "vnosfrm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>

// Taking up a list: the menu command, dropped files, the command line, and the one import
// routine they share.

namespace {

const QString kVseDatoteke = QStringLiteral("Vse datoteke (*.csv *.dat)");

QString zRazlogom(const QString &stavek, const QString &razlog) {
    return razlog.isEmpty() ? stavek : stavek + QStringLiteral("\r\r") + razlog;
}

// The corrected list and the report of one processing: processing writes both into files of
// their own in the temporary folder as it goes, readable by the user alone and never through a
// link; they take the places of the list's working copy and "Report.htm" only once the list is
// finished, and go when it is not.
class IzhodObdelave {
public:
    IzhodObdelave(const QString &mapa, const QString &ime, KodiranjeSeznama kodiranje,
                  std::function<ReportGlava()> glava)
        : m_seznam(QFile::encodeName(mapa), 0600), m_porocilo(QFile::encodeName(mapa), 0600) {
        m_napakaSeznama = m_seznam.odpri({QFile::encodeName(ime)});
        if (!m_napakaSeznama)
            m_pisecSeznama.emplace(m_seznam.datoteka(0), kodiranje);
        const QByteArray porocilo = QFile::encodeName(imena::porocilo);
        m_napakaPorocila = m_porocilo.odpri({porocilo});
        if (!m_napakaPorocila)
            m_pisecPorocila.emplace(m_porocilo.datoteka(0), std::move(glava));
    }
    // The writers of the files that could be made.
    std::vector<PrejemnikVrstic *> prejemniki() {
        std::vector<PrejemnikVrstic *> p;
        if (m_pisecSeznama)
            p.push_back(&*m_pisecSeznama);
        if (m_pisecPorocila)
            p.push_back(&*m_pisecPorocila);
        return p;
    }
    Izid<void> zapisiSeznam() {
        if (m_napakaSeznama)
            return Izid<void>::napaka(opisNapake(*m_napakaSeznama));
        if (!m_pisecSeznama->zapisano())
            return Izid<void>::napaka(m_seznam.datoteka(0).errorString());
        if (const auto napaka = m_seznam.zakljuci())
            return Izid<void>::napaka(opisNapake(*napaka));
        return {};
    }
    Izid<void> zapisiPorocilo(const ReportGlava &glava) {
        if (m_napakaPorocila)
            return Izid<void>::napaka(opisNapake(*m_napakaPorocila));
        if (!m_pisecPorocila->zakljuci(glava).zapisano)
            return Izid<void>::napaka(m_porocilo.datoteka(0).errorString());
        if (const auto napaka = m_porocilo.zakljuci())
            return Izid<void>::napaka(opisNapake(*napaka));
        return {};
    }

private:
    SkupnoPisanje m_seznam;
    SkupnoPisanje m_porocilo;
    std::optional<NapakaCilja> m_napakaSeznama;
    std::optional<NapakaCilja> m_napakaPorocila;
    std::optional<PisecSeznama> m_pisecSeznama;
    std::optional<PisecPorocila> m_pisecPorocila;
};

// The steps after the processing dialog run without a window of their own.
class CakalniKazalec {
public:
    CakalniKazalec() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CakalniKazalec() { QApplication::restoreOverrideCursor(); }
    CakalniKazalec(const CakalniKazalec &) = delete;
    CakalniKazalec &operator=(const CakalniKazalec &) = delete;
};

} // namespace

void TMainFrm1::zgradiOpenDlg() {
    OpenDlg1 = new QFileDialog(this, QStringLiteral("Uvozi datoteko (*.csv, *.dat)"));
    OpenDlg1->setObjectName(QStringLiteral("OpenDlg1"));
    // Qt's own dialog, so that every text the user reads is ours and Slovenian.
    OpenDlg1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDlg1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDlg1->setFileMode(QFileDialog::ExistingFile);
    // The names show without their patterns; the first two carry theirs in the name itself.
    OpenDlg1->setOption(QFileDialog::HideNameFilterDetails);
    OpenDlg1->setNameFilters({QStringLiteral("Excel datoteka (*.csv) (*.csv)"),
                              QStringLiteral("ASCII datoteka (*.dat) (*.dat)"), kVseDatoteke});
    OpenDlg1->selectNameFilter(kVseDatoteke);
    OpenDlg1->setLabelText(QFileDialog::LookIn, QStringLiteral("Išči v:"));
    OpenDlg1->setLabelText(QFileDialog::FileName, QStringLiteral("Ime datoteke:"));
    OpenDlg1->setLabelText(QFileDialog::FileType, QStringLiteral("Vrsta datotek:"));
    OpenDlg1->setLabelText(QFileDialog::Accept, QStringLiteral("&Odpri"));
    OpenDlg1->setLabelText(QFileDialog::Reject, QStringLiteral("Prekliči"));
    OpenDlg1->setProxyModel(new PodrobnostiDatotek(OpenDlg1));
}

bool TMainFrm1::zaposleno() const {
    if (m_uvozTece || QApplication::activeModalWidget())
        return true;
    const QWidgetList okna = QApplication::topLevelWidgets();
    return std::any_of(okna.cbegin(), okna.cend(), [](const QWidget *w) {
        return w->isVisible() && qobject_cast<const QDialog *>(w);
    });
}

void TMainFrm1::Uvozi1Click() {
    if (ini) {
        if (const QString mapa = zadnjiSeznami::mapa(*ini); !mapa.isEmpty() && QDir(mapa).exists())
            OpenDlg1->setDirectory(mapa);
    }
    if (OpenDlg1->exec() != QDialog::Accepted)
        return;
    const QStringList izbrane = OpenDlg1->selectedFiles();
    if (!izbrane.isEmpty())
        uvoziDatoteko(izbrane.first());
}

void TMainFrm1::AcceptFiles(const QStringList &paths) {
    // A drop while one of our dialogs is open would start a second import inside the first.
    if (paths.isEmpty() || zaposleno())
        return;
    // The first file only; the path is taken whole (a cut path would name another file).
    const QString pot = paths.first();
    if (IzbiraFrm1 && IzbiraFrm1->exec() == QDialog::Accepted)
        uvoziDatoteko(pot);
}

void TMainFrm1::sprejmiSeznam(const QString &pot) {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    if (pot.isEmpty())
        return;
    if (zaposleno()) {
        sporocila().sporocilo(
            QStringLiteral("Seznama \"%1\" ni mogoče uvoziti, ker je odprto drugo okno programa. "
                           "Ko delo v njem končate, seznam odprite znova.")
                .arg(QDir::toNativeSeparators(pot)));
        return;
    }
    AcceptFiles({pot});
}

void TMainFrm1::uvoziDatoteko(const QString &pot) {
    // A list from a file is no typed list, whatever the grid held last.
    if (VnosFrm1)
        VnosFrm1->isManual = false;
    // Its working copy takes its name in the temporary folder: a list that is that very file,
    // by whatever path, would be overwritten by the corrected list and deleted at the end.
    const QString kopija = tempPath + QFileInfo(pot).fileName();
    const std::optional<Istovetnost> seznam = istovetnostPoti(QFile::encodeName(pot));
    if (seznam && seznam == istovetnostPoti(QFile::encodeName(kopija))) {
        sporocila().napaka(
            QStringLiteral("Seznama \"%1\" ni mogoče uvoziti iz začasne mape programa, kamor "
                           "program pod istim imenom zapiše popravljeni seznam. Premaknite ga v "
                           "drugo mapo in ga uvozite od tam.")
                .arg(QDir::toNativeSeparators(pot)));
        return;
    }
    if (QFileInfo(pot).isFile())
        zapomniSeznam(QFileInfo(pot).absoluteFilePath());
    uvoziSeznam(pot);
}

void TMainFrm1::zapomniSeznam(const QString &pot) {
    if (!ini)
        return;
    // A settings file that cannot be written costs the menu its entry, not the import.
    try {
        zadnjiSeznami::zapomni(*ini, pot);
    } catch (const IniWriteError &) {
    }
}

void TMainFrm1::napolniZadnjeSeznami() {
    ZadnjiSeznami1->clear();
    const QStringList seznami = ini ? zadnjiSeznami::preberi(*ini) : QStringList();
    ZadnjiSeznami1->setEnabled(!seznami.isEmpty());
    const QFontMetrics pisava(ZadnjiSeznami1->font());
    for (qsizetype i = 0; i < seznami.size(); ++i) {
        const QString &pot = seznami.at(i);
        const QFileInfo f(pot);
        // The name first, then its folder, shortened in the middle when it is long; an "&" in
        // either is no access key.
        QString mapa =
            pisava.elidedText(QDir::toNativeSeparators(f.absolutePath()), Qt::ElideMiddle, 320);
        QString ime = f.fileName();
        ime.replace(u'&', QStringLiteral("&&"));
        mapa.replace(u'&', QStringLiteral("&&"));
        QAction *a =
            ZadnjiSeznami1->addAction(QStringLiteral("&%1 %2  (%3)").arg(i + 1).arg(ime, mapa));
        a->setStatusTip(QDir::toNativeSeparators(pot));
        a->setToolTip(QDir::toNativeSeparators(pot));
        connect(a, &QAction::triggered, this,
                [this, pot] { brezNapak([&] { odpriZadnjiSeznam(pot); }); });
    }
}

void TMainFrm1::odpriZadnjiSeznam(const QString &pot) {
    if (!QFileInfo(pot).isFile()) {
        sporocila().sporocilo(
            QStringLiteral("Seznama \"%1\" ni več, zato je odstranjen iz zadnjih seznamov.")
                .arg(QDir::toNativeSeparators(pot)));
        if (ini) {
            try {
                zadnjiSeznami::pozabi(*ini, pot);
            } catch (const IniWriteError &) {
            }
        }
        return;
    }
    uvoziDatoteko(pot);
}

void TMainFrm1::uvoziSeznam(const QString &pot) {
    if (m_uvozTece)
        return;
    const QScopedValueRollback tece(m_uvozTece, true);

    // Every way in starts a fresh list; a repeat follows only a grid confirmed in this import.
    if (ObdelavaFrm1)
        ObdelavaFrm1->pripravi();
    QString datoteka = pot;
    while (!fileIsSelected(datoteka))
        datoteka = tempPath + seznamFileName;
}

bool TMainFrm1::fileIsSelected(const QString &fName) {
    if (!ObdelavaFrm1)
        return true;
    // The dialog's flag tells a repeat on the correction file from a fresh list.
    const bool ponovitev = ObdelavaFrm1->error;

    // A file that cannot be opened ends the import before anything changes. Once it opens, the
    // old list goes first, so that a long list is not read while the last one is still held.
    const auto neBere = [&](const QString &razlog) {
        ObdelavaFrm1->error = false; // the import ends here
        sporocila().napaka(zRazlogom(QStringLiteral("Datoteke \"%1\" ni mogoče prebrati.")
                                         .arg(QDir::toNativeSeparators(fName)),
                                     razlog));
        return true;
    };
    if (const QString razlog = razlogNeberljivosti(fName); !razlog.isEmpty())
        return neBere(razlog);
    ObdelavaFrm1->pozabiRezultat();
    seznam.clear();
    std::optional<VirSeznama> vir = preberiVir(fName);
    if (!vir)
        return neBere(QString());
    prevzemiImeSeznama(*this, fName, ponovitev);
    const KodiranjeSeznama kodiranje = vir->kodiranje();

    Report1->setEnabled(false);
    Poslji1->setEnabled(false);

    Panels[1]->setText(seznamFileName);
    if (seznamFileExt == u".csv")
        Panels[0]->setText(QStringLiteral("Excel \"csv\" datoteka"));
    else if (seznamFileExt == u".dat")
        Panels[0]->setText(QStringLiteral("ASCII \"dat\" datoteka"));

    if (const std::optional<QString> oznaka = opisOznakeDatoteke(fName))
        sporocila().sporocilo(*oznaka);

    if (ponovitev)
        ObdelavaFrm1->ParametriOK1->setEnabled(true);

    // Processing writes the corrected list and the report's rows as it goes.
    std::optional<IzhodObdelave> izhod;
    izhod.emplace(tempPath, seznamFileName, kodiranje,
                  [this] { return reportGlava(*this, QDate::currentDate()); });
    ObdelavaFrm1->vir = std::move(*vir);
    ObdelavaFrm1->prejemniki = izhod->prejemniki();
    // The blocks this processing adds follow those of a first processing of the list.
    const qsizetype napakeOd = napake.size();
    const auto pozabi = qScopeGuard([] { ObdelavaFrm1->pozabiRezultat(); });
    if (ObdelavaFrm1->exec() != QDialog::Accepted)
        return true;

    // Tax numbers that fail their check digit are likely typos: named before the list goes on,
    // and No corrects them in the grid as an error would.
    // The grid then opens on the first of them.
    qsizetype zacetnaVrstica = 0;
    if (const RezultatObdelave &r = ObdelavaFrm1->rezultat();
        !ObdelavaFrm1->error && !r.napacneKontrolne.isEmpty() &&
        !sporocila().vprasanje(VrstaVprasanja::Opozorilo, vprasanjeKontrolnih(r))) {
        const QList<qsizetype> &kontrolne = r.napacneKontrolne;
        ObdelavaFrm1->error = true;
        zacetnaVrstica = kontrolne.first() - 1; // list line 1 is the grid's first row
        zaRocniPopravek(*this);
    }

    if (ObdelavaFrm1->error) {
        izhod.reset(); // nothing of this processing is written
        if (!VnosFrm1) {
            ObdelavaFrm1->error = false;
            return true;
        }
        if (VnosFrm1->AddLine1)
            VnosFrm1->AddLine1->setEnabled(false);
        if (VnosFrm1->DelLine1)
            VnosFrm1->DelLine1->setEnabled(false);
        VnosFrm1->isManual = false;
        VnosFrm1->nastaviPopravek(ObdelavaFrm1->rezultat().mreza, kodiranje, napakeOd,
                                  zacetnaVrstica);
        if (VnosFrm1->exec() == QDialog::Accepted)
            return false;            // the correction file awaits processing
        ObdelavaFrm1->error = false; // a cancelled grid ends the import: the next list is fresh
        return true;
    }

    Izid<void> porocilo;
    {
        const CakalniKazalec cakaj;
        if (const Izid<void> shranjen = izhod->zapisiSeznam(); !shranjen) {
            sporocila().napaka(
                zRazlogom(QStringLiteral("Popravljenega seznama ni mogoče zapisati v \"%1\".")
                              .arg(QDir::toNativeSeparators(tempPath + seznamFileName)),
                          shranjen.sporocilo()));
            return true;
        }
        Poslji1->setEnabled(true);
        Report1->setEnabled(true);
        porocilo = izhod->zapisiPorocilo(reportGlava(*this, QDate::currentDate()));
    }
    if (!porocilo) {
        // An older report must not pass for this list's, neither shown nor archived with it.
        QFile::remove(tempPath + imena::porocilo);
        Report1->setEnabled(false);
        sporocila().napaka(zRazlogom(QStringLiteral("Poročila ni mogoče zapisati v \"%1\".")
                                         .arg(QDir::toNativeSeparators(tempPath + imena::porocilo)),
                                     porocilo.sporocilo()));
    }

    if (porocilo &&
        sporocila().vprasanje(VrstaVprasanja::Potrditev,
                              QStringLiteral("Želite pogledati vsebino popravljenega seznama?")))
        Report1Click();
    if (sporocila().vprasanje(VrstaVprasanja::Potrditev,
                              QStringLiteral("Seznam je pripravljen za pošiljanje. Pošljem?")))
        Poslji1Click();
    return true;
}
