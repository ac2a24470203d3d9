#include "pogledporocila.h"

#include "modelporocila.h"
#include "postavitevporocila.h"
#include "sporocila.h"
#include "tiskporocila.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

const QString kTiskNeZacne = QStringLiteral("Tiskanja poročila ni bilo mogoče začeti.");
const QString kPredogledNeZacne = QStringLiteral("Predogleda tiskanja ni bilo mogoče odpreti.");
const QString kNiTiskalnika = QStringLiteral("V sistemu ni nobenega tiskalnika.");

// Pages from which a print shows its progress (and can be stopped).
constexpr int StraniZNapredkom = 20;

// The report's font, of the size its style sheet sets.
QFont pisavaPorocila(const QFont &osnova, bool krepka) {
    QFont f = osnova;
    f.setPixelSize(postavitev::PisavaPik);
    f.setBold(krepka);
    return f;
}

// Why the file `datoteka` cannot be written; std::nullopt when it can. Opens it the way the print
// engine does, without cutting an existing file short, and leaves no new file behind.
std::optional<QString> napakaDatoteke(const QString &datoteka) {
    const QString stavek =
        QStringLiteral("Datoteke %1 ni mogoče zapisati.").arg(QDir::toNativeSeparators(datoteka));
    QFile poskus(datoteka);
    const bool obstaja = poskus.exists();
    if (!poskus.open(QIODevice::WriteOnly | QIODevice::Append))
        return stavek + u'\r' + poskus.errorString();
    poskus.close();
    if (!obstaja)
        poskus.remove();
    return std::nullopt;
}

// Why the printer's output could not be opened: the file it writes, or the printer itself.
QString razlogIzhoda(const QPrinter &t) {
    const QString datoteka = t.outputFileName();
    if (datoteka.isEmpty())
        return t.printerName().isEmpty()
                   ? kNiTiskalnika
                   : QStringLiteral("Tiskalnik %1 ne sprejme tiskanja.").arg(t.printerName());
    return napakaDatoteke(datoteka).value_or(
        QStringLiteral("Datoteke %1 ni mogoče zapisati.").arg(QDir::toNativeSeparators(datoteka)));
}

// Keeps the wait cursor up while a report is read.
class CakajKazalec {
public:
    CakajKazalec() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CakajKazalec() { QApplication::restoreOverrideCursor(); }
    CakajKazalec(const CakajKazalec &) = delete;
    CakajKazalec &operator=(const CakajKazalec &) = delete;
};

} // namespace

PogledPorocila::PogledPorocila(QWidget *parent) : QWidget(parent) {
    m_strani = new QStackedWidget(this);
    auto *plast = new QVBoxLayout(this);
    plast->setContentsMargins(0, 0, 0, 0);
    plast->addWidget(m_strani);

    // The report as rows: its header block above a table of its five columns.
    m_stranTabele = new QWidget(m_strani);
    m_stranTabele->setAutoFillBackground(true);
    QPalette bela = m_stranTabele->palette();
    bela.setColor(QPalette::Window, Qt::white);
    m_stranTabele->setPalette(bela);
    m_glava = new QLabel(m_stranTabele);
    m_glava->setObjectName(QStringLiteral("Glava1"));
    m_glava->setTextFormat(Qt::PlainText);
    m_glava->setFont(pisavaPorocila(font(), true));
    m_glava->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_glava->setContentsMargins(8, 8, 8, 8);

    m_model = new ModelPorocila(this);
    m_tabela = new QTableView(m_stranTabele);
    m_tabela->setObjectName(QStringLiteral("Tabela1"));
    m_tabela->setFont(pisavaPorocila(font(), false));
    m_tabela->setModel(m_model);
    m_tabela->setShowGrid(false);
    m_tabela->setWordWrap(false);
    m_tabela->setTextElideMode(Qt::ElideRight);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setFrameShape(QFrame::NoFrame);
    // Rows of one height, never measured one by one: a view of a million rows opens at once.
    QHeaderView *vrstice = m_tabela->verticalHeader();
    vrstice->hide();
    vrstice->setSectionResizeMode(QHeaderView::Fixed);
    vrstice->setDefaultSectionSize(m_tabela->fontMetrics().height() + 4);
    QHeaderView *stolpci = m_tabela->horizontalHeader();
    stolpci->setFont(pisavaPorocila(font(), true));
    stolpci->setHighlightSections(false);
    stolpci->setSectionResizeMode(QHeaderView::Interactive);
    stolpci->setStretchLastSection(true);
    // The report's column widths, spread over its table's width as a browser does; never so
    // narrow that a heading or an eight-digit tax number is cut.
    const int stevilka = m_tabela->fontMetrics().horizontalAdvance(u"00000000"_qs) + 12;
    for (int c = 0; c < PrebranoPorocilo::SteviloStolpcev; ++c) {
        int w = PrebranoPorocilo::sirina(c) * postavitev::SirinaTabele / postavitev::SirinaStolpcev;
        w = std::max(w, stolpci->sectionSizeHint(c));
        if (c == PrebranoPorocilo::Stevilka || c == PrebranoPorocilo::Davcna)
            w = std::max(w, stevilka);
        stolpci->resizeSection(c, w);
    }

    auto *plastTabele = new QVBoxLayout(m_stranTabele);
    plastTabele->setContentsMargins(0, 0, 0, 0);
    plastTabele->setSpacing(0);
    plastTabele->addWidget(m_glava);
    plastTabele->addWidget(m_tabela, 1);
    m_strani->addWidget(m_stranTabele);

    // Any other HTML file, and the reason when a file cannot be read.
    m_brskalnik = new QTextBrowser(m_strani);
    m_brskalnik->setObjectName(QStringLiteral("Brskalnik1"));
    m_brskalnik->setOpenLinks(false);
    m_brskalnik->setOpenExternalLinks(false);
    m_strani->addWidget(m_brskalnik);
    // A plain text view lays out only what it shows, whatever the length.
    m_besedilo = new QPlainTextEdit(m_strani);
    m_besedilo->setObjectName(QStringLiteral("Besedilo1"));
    m_besedilo->setReadOnly(true);
    m_besedilo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_strani->addWidget(m_besedilo);
    m_strani->setCurrentWidget(m_brskalnik);
}

PogledPorocila::~PogledPorocila() = default;

void PogledPorocila::prikazi(const QString &pot, const QString &ime) {
    prikazi(QFile::encodeName(pot), ime);
}

void PogledPorocila::prikazi(const QByteArray &pot, const QString &ime) {
    m_ime = ime.isEmpty() ? QFileInfo(QFile::decodeName(pot)).completeBaseName() : ime;
    Izid<NalozenoPorocilo> n = [&] {
        const CakajKazalec cakaj;
        return naloziPorocilo(pot);
    }();
    m_imaPorocilo = false;
    if (!n) {
        pokaziBesedilo(QStringLiteral("Poročila %1 ni mogoče prebrati.\n%2")
                           .arg(QDir::toNativeSeparators(QFile::decodeName(pot)), n.sporocilo()),
                       false);
    } else if (n->oblika == NalozenoPorocilo::Oblika::Porocilo) {
        pokaziTabelo(std::move(n->porocilo));
        m_imaPorocilo = true;
    } else if (n->oblika == NalozenoPorocilo::Oblika::Stran) {
        pokaziBesedilo(n->dokument, true);
        m_imaPorocilo = true;
    } else {
        // Laid out as a page it would take too long: its text, said why.
        pokaziSamoBesedilo(QStringLiteral("Datoteka ni poročilo v obliki tega programa in je "
                                          "prevelika ali preveč zapletena za prikaz kot stran; "
                                          "prikazano je njeno besedilo.\n\n") +
                           n->dokument);
    }
    Q_EMIT prikazano(m_imaPorocilo);
}

void PogledPorocila::izprazni() {
    m_model->nastavi(nullptr);
    m_glava->clear();
    m_brskalnik->clear();
    m_besedilo->clear();
    m_strani->setCurrentWidget(m_brskalnik);
    m_imaPorocilo = false;
    Q_EMIT prikazano(false);
}

void PogledPorocila::pokaziTabelo(std::shared_ptr<const PrebranoPorocilo> porocilo) {
    m_brskalnik->clear();
    m_besedilo->clear();
    m_glava->setText(porocilo->glava().vrstice().join(u'\n'));
    m_model->nastavi(std::move(porocilo));
    m_tabela->scrollToTop();
    m_strani->setCurrentWidget(m_stranTabele);
}

void PogledPorocila::pokaziBesedilo(const QString &besedilo, bool html) {
    m_model->nastavi(nullptr);
    m_glava->clear();
    m_besedilo->clear();
    if (html)
        m_brskalnik->setHtml(besedilo);
    else
        m_brskalnik->setPlainText(besedilo);
    m_strani->setCurrentWidget(m_brskalnik);
}

void PogledPorocila::pokaziSamoBesedilo(const QString &besedilo) {
    m_model->nastavi(nullptr);
    m_glava->clear();
    m_brskalnik->clear();
    m_besedilo->setPlainText(besedilo);
    m_strani->setCurrentWidget(m_besedilo);
}

bool PogledPorocila::imaPorocilo() const {
    return m_imaPorocilo;
}

bool PogledPorocila::jeTabela() const {
    return m_imaPorocilo && m_model->porocilo() != nullptr;
}

QPrinter &PogledPorocila::tiskalnik() {
    if (!m_tiskalnik)
        m_tiskalnik = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_tiskalnik;
}

void PogledPorocila::natisni() {
    if (!m_imaPorocilo)
        return;
    QPrinter &t = tiskalnik();
    if (!t.isValid()) {
        sporocila().sporocilo(kTiskNeZacne + u'\r' + kNiTiskalnika);
        return;
    }
    // The job, and the PDF file the dialog proposes, bear the report's name; a PDF goes to the
    // folder of the last one.
    t.setDocName(m_ime);
    if (!t.outputFileName().isEmpty())
        t.setOutputFileName(QFileInfo(t.outputFileName()).dir().filePath(m_ime + u".pdf"_qs));
    QPrintDialog dialog(&t, window());
    dialog.setWindowTitle(QStringLiteral("Natisni poročilo"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const Izid<void> izid = natisniNa(t, true); !izid)
        sporocila().sporocilo(izid.sporocilo());
}

void PogledPorocila::predogled() {
    if (!m_imaPorocilo)
        return;
    QPrinter &t = tiskalnik();
    if (!t.isValid()) {
        sporocila().sporocilo(kPredogledNeZacne + u'\r' + kNiTiskalnika);
        return;
    }
    // The preview shows the whole report, whatever range the last print had.
    const int od = t.fromPage(), do_ = t.toPage();
    const QPrinter::PrintRange obseg = t.printRange();
    t.setPrintRange(QPrinter::AllPages);
    t.setFromTo(0, 0);
    std::optional<QString> napaka;
    {
        QPrintPreviewDialog dialog(&t, window());
        dialog.setWindowTitle(QStringLiteral("Predogled tiskanja"));
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *p) {
            if (const Izid<void> izid = natisniNa(*p); !izid)
                napaka = izid.sporocilo();
        });
        dialog.exec();
    }
    t.setPrintRange(obseg);
    t.setFromTo(od, do_);
    // The preview's own print button prints through the same pages; its failure says so itself.
    if (napaka)
        sporocila().sporocilo(*napaka);
}

Izid<void> PogledPorocila::natisniNa(QPrinter &t, bool sPreklicem) {
    if (!m_imaPorocilo)
        return {};
    if (!t.isValid())
        return Izid<void>::napaka(kTiskNeZacne + u'\r' + kNiTiskalnika);

    if (!jeTabela()) {
        // The document view prints through its own engine, which does not tell whether it could
        // start; the output is checked first.
        if (!t.outputFileName().isEmpty())
            if (const auto napaka = napakaDatoteke(t.outputFileName()))
                return Izid<void>::napaka(kTiskNeZacne + u'\r' + *napaka);
        m_brskalnik->document()->print(&t);
        return {};
    }

    TiskPorocila tisk(m_model->porocilo(), t, QApplication::font());
    std::unique_ptr<QProgressDialog> napredek;
    const auto obStrani = [&](int stran, int strani) {
        if (strani < StraniZNapredkom)
            return true;
        if (!napredek) {
            napredek = std::make_unique<QProgressDialog>(window());
            napredek->setWindowTitle(QStringLiteral("Taborin"));
            napredek->setLabelText(QStringLiteral("Pripravljam strani poročila …"));
            napredek->setWindowModality(Qt::ApplicationModal);
            napredek->setMinimumDuration(0);
            napredek->setAutoClose(false);
            napredek->setAutoReset(false);
            if (sPreklicem)
                napredek->setCancelButtonText(QStringLiteral("Prekliči"));
            else
                napredek->setCancelButton(nullptr);
            napredek->setRange(0, strani);
            napredek->show();
        }
        napredek->setValue(stran);
        if (!napredek->wasCanceled())
            return true;
        t.abort(); // where the system can take a job back
        return false;
    };
    const TiskPorocila::Izid izid = tisk.natisni(t, t.fromPage(), t.toPage(), obStrani);
    napredek.reset();
    if (!izid.zacet)
        return Izid<void>::napaka(kTiskNeZacne + u'\r' + razlogIzhoda(t));
    if (izid.preklicano) {
        // A file cut short is no copy of the report.
        if (!t.outputFileName().isEmpty())
            QFile::remove(t.outputFileName());
        return {};
    }
    if (izid.napakaStrani)
        return Izid<void>::napaka(
            QStringLiteral("Tiskanje poročila se ni izteklo: tiskalnik ni sprejel strani %1.")
                .arg(t.fromPage() > 0 ? t.fromPage() + izid.strani : izid.strani + 1));
    if (izid.strani == 0)
        return Izid<void>::napaka(QStringLiteral("V poročilu ni strani, ki ste jih izbrali."));
    return {};
}
