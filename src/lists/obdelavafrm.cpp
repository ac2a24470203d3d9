/*
 * The processing dialog builds its one page of controls, takes the user through confirming a
 * payment date and choosing a payer kind, then runs one pass and shows its progress. Confirming
 * the date asks the injected steviloDatumov for the lists already sent that day, which sets index
 * and enables the payer group. Choosing a kind enables "&Obdelaj", and ParametriOK1Click builds
 * the parameters and calls obdelajSeznam over vir when it is set, else over the state's seznam
 * lines. While the pass runs, m_obdeluje makes done() and close events do nothing, so m_rezultat,
 * error and doExit are complete before the caller reads them.
 */
#include "obdelavafrm.h"

#include "barve.h"
#include "krajsanje.h"
#include "listformat.h"
#include "oddaniseznami.h"
#include "sporocila.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TObdelavaFrm1 *ObdelavaFrm1 = nullptr;

namespace {

// Shared by the date's label and the date field, so hovering either gives the same hint.
const QString kNamigDatuma = QStringLiteral("Označite datum dneva na katerega ste izvedli plačilo");

// Progress is shown at most this often: a showing costs as much as thousands of rows.
constexpr qint64 kOsvezevanjeMs = 40;

} // namespace

TObdelavaFrm1::TObdelavaFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_stanje(stanje) {
    setObjectName(QStringLiteral("ObdelavaFrm1"));
    setWindowTitle(QStringLiteral("Obdelava"));
    zgradi();
    // No payer kind counts as chosen yet; ParametriOK1Click writes the checked one here only when
    // a pass starts.
    m_stanje.placnik = -1;
}

void TObdelavaFrm1::zgradi() {
    PageControl1 = new QTabWidget(this);
    Parametri1 = new QWidget(PageControl1);
    PageControl1->addTab(Parametri1, QStringLiteral("Parametri in obdelava"));

    Label1 = new QLabel(QStringLiteral("Datoteka"), Parametri1);
    // A long name is cut in the middle, where it tells least, and shown whole as a tooltip.
    ImeDatoteke1 = new KrajsanaOznaka(Parametri1);
    ImeDatoteke1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ImeDatoteke1->setMinimumWidth(260);
    // Lets eventFilter turn a left click on the name into ImeDatoteke1Click.
    ImeDatoteke1->installEventFilter(this);

    Label2 = new QLabel(QStringLiteral("Datum plačila"), Parametri1);
    Label2->setToolTip(kNamigDatuma);
    DatePicker1 = new QDateEdit(Parametri1);
    DatePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DatePicker1->setCalendarPopup(true);
    DatePicker1->setToolTip(kNamigDatuma);
    DatePicker1->setDate(QDate::currentDate());
    // Enter in the date confirms it, as the button beside it does.
    DatePicker1->installEventFilter(this);
    SpeedButton1 = new QToolButton(Parametri1);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpeedButton1->setAccessibleName(QStringLiteral("Potrdi datum"));
    SpeedButton1->setToolTip(QStringLiteral("Potrdi datum plačila (Enter)"));
    DatumOpomba1 =
        new QLabel(QStringLiteral("OPOMBA: Izberite pravilni datum in potrdite."), Parametri1);
    DatumOpomba1->setWordWrap(true);
    // Red that reads well on the window's background, light or dark.
    barve::obarvajBesedilo(*DatumOpomba1, Qt::red);
    // The note keeps its place when it hides: the dialog does not change its height.
    QSizePolicy mesto = DatumOpomba1->sizePolicy();
    mesto.setRetainSizeWhenHidden(true);
    DatumOpomba1->setSizePolicy(mesto);

    PlacnikGroup1 = new QGroupBox(QStringLiteral("Plačnik"), Parametri1);
    m_placniki = new QButtonGroup(this);
    auto *skupina = new QVBoxLayout(PlacnikGroup1);
    // The button id is its index in PlacnikItems, so checkedId(), PlacnikItems.value() and
    // tipPlacnika() all agree on the payer kind.
    for (int i = 0; i < 3; ++i) {
        auto *gumb = new QRadioButton(besediloPlacnika(i), PlacnikGroup1);
        m_placniki->addButton(gumb, i);
        skupina->addWidget(gumb);
        PlacnikItems << gumb;
    }

    ParametriOK1 = new QPushButton(QStringLiteral("&Obdelaj"), Parametri1);
    // As default button it takes Enter anywhere in the dialog; eventFilter takes Enter in the date
    // field first, so there it confirms the date instead.
    ParametriOK1->setDefault(true);

    Bevel1 = new QFrame(Parametri1);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label3 = new QLabel(QStringLiteral("Obdelava"), Parametri1);
    Infotxt1 = new QLabel(Parametri1);
    ProgressBar1 = new QProgressBar(Parametri1);
    ProgressBar1->setTextVisible(false);
    ProgressTxt1 = new QLabel(Parametri1);
    ProgressTxt1->setAlignment(Qt::AlignCenter);

    auto *g = new QGridLayout(Parametri1);
    int v = 0;
    g->addWidget(Label1, v++, 0, 1, 3);
    g->addWidget(ImeDatoteke1, v++, 0, 1, 3);
    g->addWidget(Label2, v++, 0, 1, 3);
    g->addWidget(DatePicker1, v, 0, 1, 2);
    g->addWidget(SpeedButton1, v++, 2);
    g->addWidget(DatumOpomba1, v++, 0, 1, 3);
    g->addWidget(PlacnikGroup1, v++, 0, 1, 3);
    g->addWidget(ParametriOK1, v++, 1, 1, 2, Qt::AlignRight);
    g->addWidget(Bevel1, v++, 0, 1, 3);
    g->addWidget(Label3, v++, 0, 1, 3);
    g->addWidget(Infotxt1, v++, 0, 1, 3);
    g->addWidget(ProgressBar1, v++, 0, 1, 3);
    g->addWidget(ProgressTxt1, v++, 0, 1, 3);

    auto *plast = new QVBoxLayout(this);
    plast->addWidget(PageControl1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TObdelavaFrm1::SpeedButton1Click);
    // idToggled fires for the button turned off as well as the one turned on; only the one turned
    // on may enable "&Obdelaj".
    connect(m_placniki, &QButtonGroup::idToggled, this, [this](int, bool izbran) {
        if (izbran)
            PlacnikGroup1Click();
    });
    connect(ParametriOK1, &QPushButton::clicked, this, &TObdelavaFrm1::ParametriOK1Click);
}

int TObdelavaFrm1::placnikIndex() const {
    // QButtonGroup gives -1 when no button is checked, as after izbrisiPlacnik.
    return m_placniki->checkedId();
}

void TObdelavaFrm1::izbrisiPlacnik() {
    // An exclusive group never lets its last checked button go.
    m_placniki->setExclusive(false);
    for (QRadioButton *gumb : std::as_const(PlacnikItems))
        gumb->setChecked(false);
    m_placniki->setExclusive(true);
}

void TObdelavaFrm1::pripravi() {
    error = false;
    DatePicker1->setDate(QDate::currentDate());
    DatePicker1->setEnabled(true);
    SpeedButton1->setEnabled(true);
    izbrisiPlacnik();
    PlacnikGroup1->setEnabled(false);
    ParametriOK1->setEnabled(false);
}

void TObdelavaFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Spontaneous shows, such as restoring a minimised window, come from the window system;
    // resetting the form only on the program's own show() keeps what the user entered.
    if (e->spontaneous())
        return;
    FormShow();
    FormActivate();
    // As large as its controls need, centred on the screen rather than over the window that
    // opened it.
    zaslon::umesti(*this);
}

void TObdelavaFrm1::FormShow() {
    doExit = false;
    DatumOpomba1->setVisible(true);
    ImeDatoteke1->setText(m_stanje.seznamFileName);
    PageControl1->setCurrentWidget(Parametri1);
    naziv = m_stanje.naziv;
    naslov = m_stanje.naslov;
    e_mail = m_stanje.email;
    davcna = m_stanje.davcna;
    pogodba = m_stanje.pogodba;
    Infotxt1->clear();
    ProgressTxt1->clear();
    // A placeholder range until the pass starts and napredek sets the real maximum.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    DatePicker1->setFocus();
}

void TObdelavaFrm1::FormActivate() {
    // The repeat after manual correction keeps the date and payer kind of the first showing.
    if (error && placnikIndex() >= 0) {
        DatePicker1->setEnabled(false);
        PlacnikGroup1->setEnabled(false);
        SpeedButton1->setEnabled(false);
        ParametriOK1->setFocus();
    }
    error = false;
}

void TObdelavaFrm1::SpeedButton1Click() {
    DatumOpomba1->setVisible(false);
    // This "dd.MM.yyyy" form goes to the register lookup and to the state; the header record takes
    // "ddMMyyyy", which ParametriOK1Click builds.
    const QString d = DatePicker1->date().toString(QStringLiteral("dd.MM.yyyy"));
    if (!sporocila().vprasanje(VrstaVprasanja::Potrditev,
                               QStringLiteral("Izbrali ste sledeči datum ") + d +
                                   QStringLiteral(". Je to pravilen datum plačila premij?"))) {
        // No to the date does not offer another date: the whole dialog is rejected.
        reject();
        return;
    }
    // A dialog created without steviloDatumov treats the lookup as failed, with its own message.
    const Izid<int> steviloOddanih =
        steviloDatumov ? steviloDatumov(d, m_stanje.davcna)
                       : Izid<int>::napaka(QStringLiteral("Zbirka podatkov ni odprta."));
    if (!steviloOddanih) {
        // The payer group stays disabled: without the count there is no submission number.
        sporocila().napaka(QStringLiteral("Števila seznamov, ki so za ta datum že oddani, ni "
                                          "mogoče prebrati iz zbirke podatkov.\r\r") +
                           steviloOddanih.sporocilo());
        return;
    }
    // With two lists already sent for the date, index is 2 and this list's header carries
    // submission number 3.
    index = *steviloOddanih;
    m_stanje.datum = d;
    // The register already holds lists for this date: going on needs a Yes, and anything else
    // rejects the dialog.
    if (index > 0 &&
        !sporocila().vprasanje(VrstaVprasanja::Informacija, vprasanjeOddanih(index, d, naziv))) {
        reject();
        return;
    }
    PlacnikGroup1->setEnabled(true);
    // Focus goes to the checked kind, or to the first one when none is checked (-1 becomes 0).
    if (QRadioButton *prvi = PlacnikItems.value(qMax(0, placnikIndex())))
        prvi->setFocus();
}

void TObdelavaFrm1::PlacnikGroup1Click() {
    if (placnikIndex() >= 0)
        ParametriOK1->setEnabled(true);
}

void TObdelavaFrm1::ImeDatoteke1Click() {
    // ParametriOK1Click checks again, so this test only skips calls that would do nothing.
    if (ParametriOK1->isEnabled())
        ParametriOK1Click();
}

bool TObdelavaFrm1::eventFilter(QObject *o, QEvent *e) {
    if (o == ImeDatoteke1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
        ImeDatoteke1Click();
    // The file name's click is not consumed and falls through to QDialog.
    if (o == DatePicker1 && e->type() == QEvent::KeyPress) {
        const int tipka = static_cast<QKeyEvent *>(e)->key();
        if ((tipka == Qt::Key_Return || tipka == Qt::Key_Enter) && SpeedButton1->isEnabled()) {
            // The date as typed, even if the field has not taken it yet.
            DatePicker1->interpretText();
            SpeedButton1Click();
            // Consumed, so the default button "&Obdelaj" does not also fire on the same key.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TObdelavaFrm1::ParametriOK1Click() {
    // Only a confirmed date and a chosen payer kind let processing start, whatever calls this.
    const int placnik = placnikIndex();
    // napredek lets events through while the pass runs, so a second call can arrive here mid-pass;
    // m_obdeluje turns it back.
    if (!ParametriOK1->isEnabled() || placnik < 0 || m_obdeluje)
        return;
    ParametriOK1->setEnabled(false);
    {
        // The rollback sets m_obdeluje back to false when the block ends, even by exception, so
        // the done() calls below are not ignored.
        const QScopedValueRollback obdeluje(m_obdeluje, true);
        // An invalid timer makes the first napredek call repaint at once.
        m_osvezeno.invalidate();
        m_stanje.placnik = placnik;
        Infotxt1->setText(QStringLiteral("Obdelujem..."));
        Infotxt1->repaint();
        ProgressBar1->setRange(
            0, int(qMax<qsizetype>(1, (vir ? vir->steviloVrstic() : m_stanje.seznam.size()) - 1)));
        datum = DatePicker1->date().toString(QStringLiteral("ddMMyyyy"));
        tip = tipPlacnika(placnik);
        std::optional<QString> glava;
        if (jeRocniVnos && jeRocniVnos())
            glava = sestaviGlavo(davcna, datum, index + 1, tip, pogodba);

        PovratniKlici klici;
        klici.napredek = [this](qsizetype pozicija, qsizetype maksimum, const QString &besedilo) {
            napredek(pozicija, maksimum, besedilo);
        };
        // zaMrezo is true: the grid rows are always handed out, because an error opens the manual
        // entry grid on them.
        const ParametriObdelave parametri{datum, tip, index, true};
        m_rezultat = {};
        if (vir) {
            m_rezultat = obdelajSeznam(m_stanje, *vir, parametri, klici, prejemniki, glava);
        } else {
            if (glava) {
                if (m_stanje.seznam.isEmpty())
                    m_stanje.seznam.append(*glava);
                else
                    m_stanje.seznam[0] = *glava;
            }
            m_rezultat = obdelajSeznam(m_stanje, parametri, klici);
        }
        error = m_rezultat.error;
        doExit = m_rezultat.doExit;
    }
    // Outside the rollback scope, so m_obdeluje is false again and done() takes effect.
    if (doExit) {
        done(QDialog::Rejected);
        return;
    }
    Infotxt1->setText(QStringLiteral("Obdelano"));
    Infotxt1->repaint();
    ProgressTxt1->setText(QStringLiteral("Shranjujem..."));
    ProgressTxt1->repaint();
    ProgressTxt1->setText(QStringLiteral("Shranjeno"));
    ProgressTxt1->repaint();
    sporocila().sporocilo(
        error ? QStringLiteral("Med obdelavo podatkov je prišlo do napake, ki se je ne da "
                               "avtomatsko popraviti! Odpiram ročni vnos podatkov.")
              : QStringLiteral("Obdelava se je uspešno izvedla."));
    ParametriOK1->setEnabled(true);
    done(QDialog::Accepted);
}

void TObdelavaFrm1::napredek(qsizetype pozicija, qsizetype maksimum, const QString &besedilo) {
    // The maximum is kept at least 1, so the bar has a valid range even for a list with no payment
    // rows.
    ProgressBar1->setRange(0, int(qMax<qsizetype>(1, maksimum)));
    // Clamped to the range: a position past the maximum shows a full bar.
    ProgressBar1->setValue(int(qMin(pozicija, qMax<qsizetype>(1, maksimum))));
    ProgressTxt1->setText(besedilo);
    // Bar and text are set on every call but repainted only on the last row (pozicija >=
    // maksimum), on the first call, or 40 ms after the last repaint. With maksimum 12, the call at
    // 12 always paints.
    if (pozicija < maksimum && m_osvezeno.isValid() && !m_osvezeno.hasExpired(kOsvezevanjeMs))
        return;
    m_osvezeno.start();
    ProgressBar1->repaint();
    ProgressTxt1->repaint();
    // The window system's own requests (exposure, the liveness ping) are served so a long list
    // does not look frozen; the user's input waits until processing ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TObdelavaFrm1::done(int r) {
    // The pass's own outcome paths call done() only after m_obdeluje is reset; any call made
    // during the pass is dropped, so the dialog never ends with a partial result.
    if (m_obdeluje)
        return;
    QDialog::done(r);
}

void TObdelavaFrm1::closeEvent(QCloseEvent *e) {
    // The title bar's close button is refused while a pass runs, for the same reason.
    if (m_obdeluje) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
