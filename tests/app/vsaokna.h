/*
 * Sets up the program's windows for the GUI tests, and pripravi must run before okna or okno give
 * anything but null pointers. pripravi points TEMP at its own temporary folder, writes the
 * settings file, copies the empty database and stores one company in it. It then creates the main
 * window, fills the main window's WorkingState with a processed list and its reports, and creates
 * the dialogs. Every dialog gets that same WorkingState by reference and sits in one of the
 * program-wide window pointers, with the main window as its parent. The destructor deletes the
 * main window and with it the dialogs, then sets the program-wide pointers to null.
 */
#pragma once

// Every window of the program, made and wired as the program makes them, over a program folder
// and a temporary folder of their own: a database with one complete company, settings with the
// terms accepted, a processed list with its report, and an archived report.

#include "aboutfrm.h"
#include "baza.h"
#include "datoteke.h"
#include "emailfrm.h"
#include "izbirafrm.h"
#include "mainfrm.h"
#include "makereport.h"
#include "napakefrm.h"
#include "nastavitvefrm.h"
#include "obdelavafrm.h"
#include "pogojifrm.h"
#include "poslanifrm.h"
#include "reportviewfrm.h"
#include "sporocila.h"
#include "updatefrm.h"
#include "vnosfrm.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace testi {

// Fills every company field, so no window opens on an incomplete company. The SMTP server is the
// local address on port 25 with no encryption.
inline Podjetje popolnoPodjetje() {
    Podjetje p;
    p.ime = QStringLiteral("Čebelarstvo Žiri d.o.o.");
    p.naslov = QStringLiteral("Cesta 1, Ljubljana");
    p.e_mail = QStringLiteral("placila@podjetje.test");
    p.davcna = QStringLiteral("12345678");
    p.pogodba = QStringLiteral("123456789");
    p.k_ime = QStringLiteral("Ana");
    p.k_priimek = QStringLiteral("Novak");
    p.k_tel = QStringLiteral("01 234 56 78");
    p.smtp = QStringLiteral("127.0.0.1");
    p.port = 25;
    p.sec_type = QStringLiteral("BREZ");
    return p;
}

// The temporary folders live as long as this object. Members are destroyed in reverse order, so
// both folders go only after the destructor body has deleted the main window.
class VsaOkna {
public:
    QTemporaryDir program, temp;
    std::unique_ptr<TMainFrm1> glavno;

    // Folders, database and files, then the windows; false (and `napaka`) when a file could not
    // be made. `sprejeto`: the terms were accepted in an earlier run.
    bool pripravi(const QString &prazenBaza, bool sprejeto = true) {
        // QTemporaryDir makes its folder when constructed, so a failure shows here and not later
        // as a missing file.
        if (!program.isValid() || !temp.isValid())
            return neuspeh(QStringLiteral("no temporary folders"));
        // TEMP is set before the main window is created, so the main window takes the report
        // folder from this folder and not from the machine's own.
        qputenv("TEMP", QFile::encodeName(temp.path()));
        // With show=0 under [Agreement], the terms window stays closed at start-up. Without the
        // file, the program acts as on a first run.
        if (sprejeto &&
            !zapisi(program.filePath(QStringLiteral("Taborin.ini")), "[Agreement]\nshow=0\n"))
            return neuspeh(QStringLiteral("no settings file"));
        const QString baza = program.filePath(QStringLiteral("data.mdb"));
        // Whatever permission bits the source file has, the copy gets owner read and write, so the
        // database can be written into.
        if (!QFile::copy(prazenBaza, baza) ||
            !QFile::setPermissions(baza, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return neuspeh(QStringLiteral("no database"));
        {
            // The block ends b's lifetime after the company is saved, before the main window opens
            // the same file. b opened it exclusively.
            BazaPodjetij b;
            if (!b.odpri(baza, NacinOdpiranja::Izkljucno) || !b.shrani(popolnoPodjetje()))
                return neuspeh(QStringLiteral("no company"));
        }

        // The main window gets the program folder plus the name "Taborin" as its program path.
        glavno = std::make_unique<TMainFrm1>(nullptr, program.filePath(QStringLiteral("Taborin")));
        MainFrm1 = glavno.get();
        // The main window is a WorkingState, so every change made through stanje is seen by each
        // dialog that gets it below.
        WorkingState &stanje = *glavno;
        // A list processed for the company: its report in the temporary folder, an earlier one
        // in the archive.
        stanje.firmaTxt = popolnoPodjetje().ime;
        stanje.datum = QStringLiteral("15.02.2018");
        stanje.placnik = 0;
        stanje.davcna = QStringLiteral("12345678");
        stanje.pogodba = QStringLiteral("123456789");
        stanje.seznamFileName = QStringLiteral("placila za februar 2018.csv");
        stanje.izpis = {QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789"),
                        QStringLiteral("87654321;40,00"), QStringLiteral("1122334;25,50")};
        stanje.napake = {QStringLiteral("#2: "),
                         QStringLiteral("Dolžina davčne številke ni ustrezala kriterijem."),
                         QString()};
        // The report is made with a date of its own, then copied into the archive folder under a
        // long name. Any failure in either step gives the one message "no report".
        if (!makeReport(stanje, QDate(2018, 2, 20)) ||
            !QFile::copy(stanje.tempPath + QStringLiteral("Report.htm"),
                         stanje.pathName +
                             QStringLiteral("Porocila/15.02.2018 (01) - placila za februar "
                                            "2018 - popravljen seznam po klicu "
                                            "zavarovalnice.htm")))
            return neuspeh(QStringLiteral("no report"));

        glavno->Panels[0]->setText(QStringLiteral("Excel \"csv\" datoteka"));
        glavno->Panels[1]->setText(stanje.seznamFileName);
        glavno->Panels[2]->setText(stanje.firmaTxt);

        // As the program's entry makes them, in its order.
        UpdateFrm1 = new TUpdateFrm1(stanje, glavno.get());
        NastavitveFrm1 = new TNastavitveFrm1(stanje, glavno.get());
        NastavitveFrm1->nastaviBazo(&glavno->baza);
        AboutFrm1 = new TAboutFrm1(stanje, glavno.get());
        ObdelavaFrm1 = new TObdelavaFrm1(stanje, glavno.get());
        // The callback keeps this and reads glavno only when it is called, so it always uses the
        // database of the current main window.
        ObdelavaFrm1->steviloDatumov = [this](const QString &datum, const QString &davcna) {
            return glavno->baza.steviloDatumov(datum, davcna);
        };
        // VnosFrm1 is read at call time, so it does not matter that VnosFrm1 is created two lines
        // further down. Before it exists, the callback returns false.
        ObdelavaFrm1->jeRocniVnos = [] { return VnosFrm1 && VnosFrm1->isManual; };
        IzbiraFrm1 = new TIzbiraFrm1(glavno.get());
        VnosFrm1 = new TVnosFrm1(stanje, glavno.get());
        NapakeFrm1 = new TNapakeFrm1(stanje, glavno.get());
        EmailFrm1 = new TEmailFrm1(stanje, glavno.get());
        EmailFrm1->nastaviBazo(&glavno->baza);
        PogojiFrm1 = new TPogojiFrm1(stanje, glavno.get());
        ReportViewFrm1 = new TReportViewFrm1(stanje, glavno.get());
        PoslaniFrm1 = new TPoslaniFrm1(stanje, glavno.get());
        PoslaniFrm1->nastaviBazo(&glavno->baza);
        return true;
    }

    // The windows by the names the program gives them, the main window first.
    std::vector<std::pair<QString, QWidget *>> okna() const {
        // OpenDlg1 belongs to the main window, so it is looked up only if glavno exists. Before
        // pripravi or after the destructor, its pointer is null like the others.
        const std::pair<const char *, QWidget *> vsa[] = {
            {"MainFrm1", glavno.get()},
            {"UpdateFrm1", UpdateFrm1},
            {"NastavitveFrm1", NastavitveFrm1},
            {"AboutFrm1", AboutFrm1},
            {"ObdelavaFrm1", ObdelavaFrm1},
            {"IzbiraFrm1", IzbiraFrm1},
            {"VnosFrm1", VnosFrm1},
            {"NapakeFrm1", NapakeFrm1},
            {"EmailFrm1", EmailFrm1},
            {"PogojiFrm1", PogojiFrm1},
            {"ReportViewFrm1", ReportViewFrm1},
            {"PoslaniFrm1", PoslaniFrm1},
            {"OpenDlg1", glavno ? glavno->OpenDlg1 : nullptr}};
        std::vector<std::pair<QString, QWidget *>> r;
        for (const auto &[ime, okno] : vsa)
            r.emplace_back(QString::fromLatin1(ime), okno);
        return r;
    }

    // A linear search of okna() by name. It returns nullptr for an unknown name, and also before
    // pripravi has run.
    QWidget *okno(const QString &ime) const {
        for (const auto &[i, w] : okna())
            if (i == ime)
                return w;
        return nullptr;
    }

    // Deleting the main window also deletes every dialog parented to it, so the pointers are
    // cleared afterwards to keep later tests from reaching deleted windows.
    ~VsaOkna() {
        // The windows are the main window's children.
        glavno.reset();
        MainFrm1 = nullptr;
        UpdateFrm1 = nullptr;
        NastavitveFrm1 = nullptr;
        AboutFrm1 = nullptr;
        ObdelavaFrm1 = nullptr;
        IzbiraFrm1 = nullptr;
        VnosFrm1 = nullptr;
        NapakeFrm1 = nullptr;
        EmailFrm1 = nullptr;
        PogojiFrm1 = nullptr;
        ReportViewFrm1 = nullptr;
        PoslaniFrm1 = nullptr;
    }

    // The reason for the last failure of pripravi. It stays empty after a success.
    QString napaka;

private:
    // Records the reason and returns false, so each failed step in pripravi fits in one return
    // statement.
    bool neuspeh(const QString &zakaj) {
        napaka = zakaj;
        return false;
    }
};

} // namespace testi
