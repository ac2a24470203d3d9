#include "pogledporocila.h"

#include "barve.h"
#include "modelporocila.h"
#include "postavitevporocila.h"
#include "sporocila.h"
#include "tiskporocila.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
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

// The report's rows. Moving up and down with the keyboard keeps to the row-number column, so the
// numbers and tax numbers stay in view: Ctrl+End goes to the last row, not to its last cell.
class TabelaPorocila : public QTableView {
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction akcija, Qt::KeyboardModifiers tipke) override {
        const QModelIndex i = QTableView::moveCursor(akcija, tipke);
        if (akcija == MoveLeft || akcija == MoveRight || !i.isValid())
            return i;
        return i.siblingAtColumn(PrebranoPorocilo::Stevilka);
    }
};

// The room a cell's text has: the cell less the margins the style draws it with.
int robCelice(const QWidget *pogled) {
    return 2 * (pogled->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pogled) + 1);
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
    // A white page under black text, as the report is printed, in any colour scheme.
    barve::belaPodlaga(*m_stranTabele);
    m_glava = new QLabel(m_stranTabele);
    m_glava->setObjectName(QStringLiteral("Glava1"));
    m_glava->setTextFormat(Qt::PlainText);
    m_glava->setFont(pisavaPorocila(font(), true));
    m_glava->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_glava->setContentsMargins(8, 8, 8, 8);

    m_model = new ModelPorocila(this);
    m_tabela = new TabelaPorocila(m_stranTabele);
    m_tabela->setObjectName(QStringLiteral("Tabela1"));
    m_tabela->setFont(pisavaPorocila(font(), false));
    m_tabela->setModel(m_model);
    m_tabela->setShowGrid(false);
    // A message longer than its column wraps in a row made taller for it.
    m_tabela->setWordWrap(true);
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
    prilagodiStolpce();
    // The rows' heights follow the message column's width once it has settled: a showing
    // resizes it several times over.
    m_visine = new QTimer(this);
    m_visine->setSingleShot(true);
    m_visine->setInterval(0);
    connect(m_visine, &QTimer::timeout, this, &PogledPorocila::prilagodiVisine);
    connect(stolpci, &QHeaderView::sectionResized, this, [this](int stolpec) {
        if (stolpec == PrebranoPorocilo::Napake)
            m_visine->start();
    });

    zgradiIskalnik();
    plast->insertWidget(0, m_iskalnik);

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
    setFocusProxy(m_brskalnik);
}

void PogledPorocila::zgradiIskalnik() {
    m_iskalnik = new QWidget(this);
    m_iskalnik->setObjectName(QStringLiteral("Iskalnik1"));
    auto *oznaka = new QLabel(QStringLiteral("&Najdi:"), m_iskalnik);
    m_iskano = new QLineEdit(m_iskalnik);
    m_iskano->setObjectName(QStringLiteral("Iskano1"));
    m_iskano->setPlaceholderText(QStringLiteral("davčna številka ali besedilo napake"));
    m_iskano->setClearButtonEnabled(true);
    m_iskano->installEventFilter(this);
    oznaka->setBuddy(m_iskano);
    auto *naprej = new QPushButton(QStringLiteral("Na&slednji"), m_iskalnik);
    naprej->setObjectName(QStringLiteral("Naslednji1"));
    naprej->setToolTip(QStringLiteral("Naslednji zadetek (F3)"));
    naprej->setAutoDefault(false);
    auto *nazaj = new QPushButton(QStringLiteral("P&rejšnji"), m_iskalnik);
    nazaj->setObjectName(QStringLiteral("Prejsnji1"));
    nazaj->setToolTip(QStringLiteral("Prejšnji zadetek (Shift+F3)"));
    nazaj->setAutoDefault(false);
    m_niZadetkov = new QLabel(m_iskalnik);
    m_niZadetkov->setObjectName(QStringLiteral("NiZadetkov1"));
    auto *zapri = new QToolButton(m_iskalnik);
    zapri->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    zapri->setAutoRaise(true);
    zapri->setToolTip(QStringLiteral("Zapri iskanje (Esc)"));
    zapri->setAccessibleName(QStringLiteral("Zapri iskanje"));

    auto *vrsta = new QHBoxLayout(m_iskalnik);
    vrsta->setContentsMargins(6, 4, 6, 4);
    vrsta->addWidget(oznaka);
    vrsta->addWidget(m_iskano, 1);
    vrsta->addWidget(naprej);
    vrsta->addWidget(nazaj);
    vrsta->addWidget(m_niZadetkov);
    vrsta->addStretch();
    vrsta->addWidget(zapri);
    m_iskalnik->hide();

    connect(naprej, &QPushButton::clicked, this, [this] { najdi(false); });
    connect(nazaj, &QPushButton::clicked, this, [this] { najdi(true); });
    connect(zapri, &QToolButton::clicked, this, [this] {
        m_iskalnik->hide();
        setFocus();
    });
    connect(m_iskano, &QLineEdit::textChanged, m_niZadetkov, &QLabel::clear);
    new QShortcut(
        QKeySequence::Find, this, [this] { pokaziIskalnik(); }, Qt::WidgetWithChildrenShortcut);
    new QShortcut(
        QKeySequence::FindNext, this, [this] { najdi(false); }, Qt::WidgetWithChildrenShortcut);
    new QShortcut(
        QKeySequence::FindPrevious, this, [this] { najdi(true); }, Qt::WidgetWithChildrenShortcut);
}

void PogledPorocila::pokaziIskalnik() {
    m_iskalnik->show();
    m_iskano->setFocus(Qt::ShortcutFocusReason);
    m_iskano->selectAll();
}

bool PogledPorocila::eventFilter(QObject *objekt, QEvent *dogodek) {
    if (objekt == m_iskano && dogodek->type() == QEvent::KeyPress) {
        // Enter finds (with Shift, backwards); Escape puts the bar away rather than closing
        // the window.
        const auto *k = static_cast<QKeyEvent *>(dogodek);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            najdi(k->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            m_iskalnik->hide();
            setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(objekt, dogodek);
}

bool PogledPorocila::najdi(bool nazaj) {
    const QString besedilo = m_iskano->text();
    if (besedilo.isEmpty()) {
        pokaziIskalnik();
        return false;
    }
    const bool najdeno =
        jeTabela() ? najdiVTabeli(besedilo, nazaj) : najdiVBesedilu(besedilo, nazaj);
    m_niZadetkov->setText(najdeno ? QString() : QStringLiteral("Ni zadetkov."));
    return najdeno;
}

bool PogledPorocila::najdiVTabeli(const QString &besedilo, bool nazaj) {
    const std::shared_ptr<const PrebranoPorocilo> &p = m_model->porocilo();
    const qsizetype n = m_model->rowCount();
    if (!p || n == 0)
        return false;
    // From the chosen row; with none, from the top (or the bottom, backwards).
    const QModelIndex trenutna = m_tabela->currentIndex();
    const bool izbrana =
        trenutna.isValid() && m_tabela->selectionModel()->isRowSelected(trenutna.row(), {});
    const qsizetype od = izbrana ? trenutna.row() : (nazaj ? 0 : n - 1);
    for (qsizetype k = 1; k <= n; ++k) {
        const qsizetype r = ((od + (nazaj ? -k : k)) % n + n) % n;
        for (const int c : {PrebranoPorocilo::Stevilka, PrebranoPorocilo::Davcna,
                            PrebranoPorocilo::Znesek, PrebranoPorocilo::Napake}) {
            if (!p->celica(r, c).contains(besedilo, Qt::CaseInsensitive))
                continue;
            const QModelIndex i = m_model->index(int(r), PrebranoPorocilo::Stevilka);
            m_tabela->setCurrentIndex(i);
            m_tabela->scrollTo(i);
            return true;
        }
    }
    return false;
}

bool PogledPorocila::najdiVBesedilu(const QString &besedilo, bool nazaj) {
    const QTextDocument::FindFlags smer =
        nazaj ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The page or the plain text, whichever is shown; past the end it goes round.
    const auto isci = [&](auto *pogled) {
        if (pogled->find(besedilo, smer))
            return true;
        QTextCursor c = pogled->textCursor();
        c.movePosition(nazaj ? QTextCursor::End : QTextCursor::Start);
        pogled->setTextCursor(c);
        return pogled->find(besedilo, smer);
    };
    return m_strani->currentWidget() == m_besedilo ? isci(m_besedilo) : isci(m_brskalnik);
}

void PogledPorocila::prilagodiStolpce() {
    QHeaderView *stolpci = m_tabela->horizontalHeader();
    const QFontMetrics fm = m_tabela->fontMetrics();
    // The longest usual content: the last row number, a tax number of nine digits (a faulty
    // one too must be read), an amount in the millions.
    const QString vsebina[] = {
        QString(QString::number(std::max(m_model->rowCount(), 999)).size(), u'0'),
        QStringLiteral("000000000"), QStringLiteral("0000000,00"), QString()};
    for (int c = PrebranoPorocilo::Stevilka; c < PrebranoPorocilo::Napake; ++c)
        stolpci->resizeSection(c, std::max(stolpci->sectionSizeHint(c),
                                           fm.horizontalAdvance(vsebina[c]) + robCelice(m_tabela)));
}

void PogledPorocila::prilagodiVisine() {
    const std::shared_ptr<const PrebranoPorocilo> &p = m_model->porocilo();
    const int sirina = m_tabela->columnWidth(PrebranoPorocilo::Napake);
    if (!p || sirina == m_sirinaNapak)
        return;
    m_sirinaNapak = sirina;
    QHeaderView *vrstice = m_tabela->verticalHeader();
    const int ena = vrstice->defaultSectionSize();
    const QRect prostor(0, 0, std::max(1, sirina - robCelice(m_tabela)), 1 << 20);
    const QFontMetrics fm = m_tabela->fontMetrics();
    // A report uses a few messages many times over: each is measured once.
    QHash<QString, int> visine;
    // Told row by row, the header would place every row again for each; it is told once.
    vrstice->setUpdatesEnabled(false);
    for (const int r : m_vrsticeZNapako) {
        const QString napaka = p->celica(r, PrebranoPorocilo::Napake).toString();
        auto v = visine.constFind(napaka);
        if (v == visine.cend())
            v = visine.insert(
                napaka, std::max(ena, fm.boundingRect(prostor, Qt::TextWordWrap, napaka).height() +
                                          ena - fm.height()));
        vrstice->resizeSection(r, *v);
    }
    vrstice->setUpdatesEnabled(true);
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
    m_vrsticeZNapako.clear();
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
    m_vrsticeZNapako.clear();
    const qsizetype vrstic = std::min<qsizetype>(porocilo->vrstic(), INT_MAX);
    for (qsizetype r = 0; r < vrstic; ++r)
        if (!porocilo->celica(r, PrebranoPorocilo::Napake).isEmpty())
            m_vrsticeZNapako.push_back(int(r));
    m_model->nastavi(std::move(porocilo));
    prilagodiStolpce();
    m_sirinaNapak = -1;
    m_visine->start();
    m_tabela->scrollToTop();
    m_strani->setCurrentWidget(m_stranTabele);
    setFocusProxy(m_tabela);
}

void PogledPorocila::pokaziBesedilo(const QString &besedilo, bool html) {
    m_model->nastavi(nullptr);
    m_vrsticeZNapako.clear();
    m_glava->clear();
    m_besedilo->clear();
    if (html)
        m_brskalnik->setHtml(besedilo);
    else
        m_brskalnik->setPlainText(besedilo);
    m_strani->setCurrentWidget(m_brskalnik);
    setFocusProxy(m_brskalnik);
}

void PogledPorocila::pokaziSamoBesedilo(const QString &besedilo) {
    m_model->nastavi(nullptr);
    m_vrsticeZNapako.clear();
    m_glava->clear();
    m_brskalnik->clear();
    m_besedilo->setPlainText(besedilo);
    m_strani->setCurrentWidget(m_besedilo);
    setFocusProxy(m_besedilo);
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
