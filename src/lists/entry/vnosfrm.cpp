#include "vnosfrm.h"

#include "imena.h"
#include "sporocila.h"
#include "vnos.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

TVnosFrm1 *VnosFrm1 = nullptr;

// Draws the row numbers as a fixed column and marked cells in light red; edits the tax number
// through its mask. Enter, Tab and leaving the editor keep what was typed, also an incomplete
// tax number, which then shows marked.
class DelegatVnosa : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Enter pressed in an editor, after its text has gone to the model.
    std::function<void()> obEnter;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override {
        // A plain line of the cell's own size: the default editor widens itself with its text
        // over the next cell.
        auto *le = new QLineEdit(parent);
        le->setFrame(false);
        const QString maska = TVnosFrm1::Grid1GetEditMask(index.column());
        if (!maska.isEmpty())
            le->setInputMask(maska);
        m_urejevalnik = le;
        return le;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override {
        // An editor opened and left without typing changes nothing; a masked one would
        // otherwise cut a faulty tax number to its mask.
        if (auto *le = qobject_cast<QLineEdit *>(editor); le && !le->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Hands an open editor's text to the model and closes it.
    void zakljuci() {
        if (QWidget *ed = m_urejevalnik) {
            m_urejevalnik = nullptr;
            Q_EMIT commitData(ed);
            Q_EMIT closeEditor(ed, NoHint);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        if (index.column() != ModelVnosa::Stevilka)
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionHeader h;
        h.rect = option.rect;
        h.palette = option.palette;
        // The row number is not a cell the user chooses, yet it reads like the headings.
        h.palette.setCurrentColorGroup(QPalette::Active);
        h.fontMetrics = option.fontMetrics;
        h.state = QStyle::State_Enabled | QStyle::State_Raised;
        h.text = index.data().toString();
        h.textAlignment = Qt::AlignCenter;
        const QWidget *w = option.widget;
        // The style clips the painter to the header it draws; the cells after it must not stay
        // clipped away.
        painter->save();
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_Header, &h, painter, w);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A marked cell is light red under black text, whatever the desktop's colour scheme.
        if (index.data(ModelVnosa::VlogaOznacena).toBool()) {
            option->backgroundBrush = QColor(255, 130, 130);
            option->palette.setColor(QPalette::Text, Qt::black);
        }
    }

    bool eventFilter(QObject *object, QEvent *event) override {
        auto *ed = qobject_cast<QWidget *>(object);
        if (!ed)
            return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(event);
            const bool nazaj = k->key() == Qt::Key_Backtab ||
                               (k->key() == Qt::Key_Tab && k->modifiers() & Qt::ShiftModifier);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                m_urejevalnik = nullptr;
                Q_EMIT commitData(ed);
                Q_EMIT closeEditor(ed, nazaj ? EditPreviousItem : EditNextItem);
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                m_urejevalnik = nullptr;
                Q_EMIT commitData(ed);
                Q_EMIT closeEditor(ed, NoHint);
                if (obEnter)
                    obEnter();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // A message box over the window, or a menu, takes the focus only for a while.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (w == ed)
                    return false;
            m_urejevalnik = nullptr;
            Q_EMIT commitData(ed);
            Q_EMIT closeEditor(ed, NoHint);
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    mutable QPointer<QWidget> m_urejevalnik;
};

namespace {

// The grid: Enter, copying and pasting go to the window; so does every move of the current cell.
class PogledVnosa : public QTableView {
public:
    using QTableView::QTableView;

    std::function<void()> obEnter;
    std::function<void()> obKopiraj;
    std::function<void()> obPrilepi;
    std::function<void()> obRazveljavi;
    std::function<void()> obPonovi;
    std::function<void()> obNoviVrstici;
    std::function<void()> obPreslednici;
    std::function<void(const QModelIndex &, const QModelIndex &)> obPremiku;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        const auto izvedi = [event](const std::function<void()> &f) {
            if (f)
                f();
            event->accept();
        };
        const Qt::KeyboardModifiers mod = event->modifiers() & ~Qt::KeypadModifier;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            return izvedi(obEnter);
        // Before Copy, which some platforms also bind to Ctrl+Insert.
        if (event->key() == Qt::Key_Insert && mod == Qt::ControlModifier)
            return izvedi(obNoviVrstici);
        if (event->matches(QKeySequence::Copy))
            return izvedi(obKopiraj);
        if (event->matches(QKeySequence::Paste))
            return izvedi(obPrilepi);
        if (event->matches(QKeySequence::Undo))
            return izvedi(obRazveljavi);
        if (event->matches(QKeySequence::Redo) ||
            (event->key() == Qt::Key_Y && mod == Qt::ControlModifier))
            return izvedi(obPonovi);
        // A blank typed over a cell would replace its text with nothing worth keeping.
        if (event->key() == Qt::Key_Space && mod == Qt::NoModifier)
            return izvedi(obPreslednici);
        QTableView::keyPressEvent(event);
    }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override {
        QTableView::currentChanged(current, previous);
        if (obPremiku)
            obPremiku(current, previous);
    }
};

constexpr int visinaVrstice = 18;
// A correction window is at least this wide, so the messages beside the rows can be read.
constexpr int sirinaPopravka = 760;
// The widths of the columns for a small font; a larger font widens the first three (see
// prilagodiStolpce), the comment column takes the rest of the window (in a correction shared
// with the messages).
constexpr int sirineStolpcev[] = {30, 60, 72, 196};

} // namespace

TVnosFrm1::TVnosFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje), m_model(new ModelVnosa(this)),
      m_delegat(new DelegatVnosa(this)) {
    setWindowTitle(vnos::naslov);
    setSizeGripEnabled(true);
    resize(520, 440);

    auto *pogled = new PogledVnosa(this);
    Grid1 = pogled;
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setModel(m_model);
    Grid1->setItemDelegate(m_delegat);
    Grid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Grid1->setTabKeyNavigation(true);
    Grid1->setShowGrid(true);
    Grid1->setWordWrap(false);
    // Every row the same height: the view then never measures rows, at any count of them.
    QHeaderView *vrstice = Grid1->verticalHeader();
    vrstice->setMinimumSectionSize(visinaVrstice);
    vrstice->setDefaultSectionSize(visinaVrstice);
    vrstice->setSectionResizeMode(QHeaderView::Fixed);
    vrstice->hide();
    QHeaderView *glava = Grid1->horizontalHeader();
    glava->setSectionResizeMode(QHeaderView::Fixed);
    glava->setStretchLastSection(false);
    glava->setHighlightSections(false);
    for (int s = ModelVnosa::Stevilka; s <= ModelVnosa::Komentar; ++s)
        Grid1->setColumnWidth(s, sirineStolpcev[s]);
    prilagodiStolpce();

    AddLine1 = new QPushButton(vnos::dodajVrstico, this);
    AddLine1->setObjectName(QStringLiteral("AddLine1"));
    DelLine1 = new QPushButton(vnos::odstraniVrstico, this);
    DelLine1->setObjectName(QStringLiteral("DelLine1"));
    PosLine1 = new QLabel(this);
    PosLine1->setObjectName(QStringLiteral("PosLine1"));
    PosLine1->setAlignment(Qt::AlignCenter);
    OKBtn1 = new QPushButton(vnos::vRedu, this);
    OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
    CancelBtn1 = new QPushButton(vnos::preklici, this);
    CancelBtn1->setObjectName(QStringLiteral("CancelBtn1"));

    auto *vrsticeGumbi = new QHBoxLayout;
    vrsticeGumbi->addWidget(AddLine1);
    vrsticeGumbi->addWidget(PosLine1, 1);
    vrsticeGumbi->addWidget(DelLine1);
    auto *koncniGumbi = new QHBoxLayout;
    koncniGumbi->addWidget(OKBtn1);
    koncniGumbi->addStretch(1);
    koncniGumbi->addWidget(CancelBtn1);
    auto *postavitev = new QVBoxLayout(this);
    postavitev->addWidget(Grid1, 1);
    postavitev->addLayout(vrsticeGumbi);
    postavitev->addLayout(koncniGumbi);
    setTabOrder(Grid1, AddLine1);
    setTabOrder(AddLine1, DelLine1);
    setTabOrder(DelLine1, OKBtn1);
    setTabOrder(OKBtn1, CancelBtn1);

    connect(AddLine1, &QPushButton::clicked, this, [this] { AddDelLineClick(1); });
    connect(DelLine1, &QPushButton::clicked, this, [this] { AddDelLineClick(2); });
    connect(OKBtn1, &QPushButton::clicked, this, &TVnosFrm1::OKBtn1Click);
    connect(CancelBtn1, &QPushButton::clicked, this, &TVnosFrm1::reject);

    pogled->obEnter = [this] { Grid1KeyDown(); };
    pogled->obKopiraj = [this] { kopiraj(); };
    pogled->obPrilepi = [this] { prilepi(); };
    pogled->obRazveljavi = [this] { razveljavi(); };
    pogled->obPonovi = [this] { ponovi(); };
    pogled->obNoviVrstici = [this] { novaVrstica(); };
    pogled->obPreslednici = [this] { uredi(); };
    pogled->obPremiku = [this](const QModelIndex &t, const QModelIndex &p) {
        Grid1SelectCell(t, p);
    };
    connect(m_model, &ModelVnosa::korakUveljavljen, this, &TVnosFrm1::korakUveljavljen);
    m_delegat->obEnter = [this] { Grid1KeyDown(); };

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const QScopedValueRollback z(m_brezOpomina, true);
        // The messages of processing belong to a correction only.
        Grid1->setColumnHidden(ModelVnosa::Napake, !m_model->jePopravek());
        Grid1->setCurrentIndex(m_model->index(0, ModelVnosa::Davcna));
        osveziPolozaj();
        FormResize();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TVnosFrm1::osveziPolozaj);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TVnosFrm1::osveziPolozaj);
    // The row numbers grow with the rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TVnosFrm1::prilagodiStolpce);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TVnosFrm1::prilagodiStolpce);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TVnosFrm1::prilagodiStolpce);
    // The focus entering the grid from another control of this window; not its own editor
    // closing, nor the window coming back after a message box.
    // The lambda holds what it compares, not the window: the focus also changes while the window
    // is being destroyed, when its members are gone.
    QTableView *const grid = Grid1;
    const QWidget *const okno = this;
    connect(qApp, &QApplication::focusChanged, this,
            [this, grid, okno](QWidget *staro, QWidget *novo) {
                if (novo == grid && staro && staro->window() == okno && !grid->isAncestorOf(staro))
                    Grid1Enter();
            });

    izprazni();
}

void TVnosFrm1::izprazni() {
    m_model->izprazni();
}

void TVnosFrm1::nastaviPopravek(MrezaVnosa vrstice, KodiranjeSeznama kodiranje, qsizetype napakeOd,
                                qsizetype zacetnaVrstica) {
    m_kodiranje = kodiranje;
    m_zacetnaVrstica = zacetnaVrstica;
    m_model->nastaviPopravek(std::move(vrstice), m_stanje.napake, napakeOd);
}

QString TVnosFrm1::Grid1GetEditMask(int stolpec) {
    return stolpec == ModelVnosa::Davcna ? QStringLiteral("99999999;_") : QString();
}

void TVnosFrm1::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window brought back from the task bar is not a new showing: the rows typed stay.
    if (event->spontaneous())
        return;
    zaslon::umesti(*this, QSize(520, 440), zaslon::Velikost::Spremenljiva);
    const QScopedValueRollback z(m_brezOpomina, true);
    if (isManual)
        obnoviRocniVnos();
    // What the window opened with is what a closing compares with.
    m_model->oznaciNespremenjen();
    // A correction shows the messages beside the rows: room for them, where the screen has it.
    if (m_model->jePopravek() && width() < sirinaPopravka) {
        const QScreen *zaslon = screen();
        const int najvec = zaslon ? zaslon->availableGeometry().width() : sirinaPopravka;
        resize(std::min(sirinaPopravka, najvec), height());
    }
    prilagodiStolpce();
    Grid1->setFocus(Qt::OtherFocusReason);
    Grid1Enter();
    if (m_zacetnaVrstica > 0 && m_zacetnaVrstica < m_model->vrstic()) {
        const QModelIndex zacetek = m_model->index(int(m_zacetnaVrstica), ModelVnosa::Davcna);
        Grid1->setCurrentIndex(zacetek);
        Grid1->scrollTo(zacetek);
    }
    m_zacetnaVrstica = 0;
    osveziPolozaj();
}

void TVnosFrm1::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TVnosFrm1::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        prilagodiStolpce();
}

void TVnosFrm1::FormResize() {
    // What the other columns took beyond their widths comes off the window's width first, so
    // the columns together fill the same width at any font.
    const int sirina = width() - m_siresi;
    const int ostanek = sirina >= 416 ? sirina - 220 : 196;
    if (Grid1->isColumnHidden(ModelVnosa::Napake)) {
        Grid1->setColumnWidth(ModelVnosa::Komentar, ostanek);
        return;
    }
    // A correction shares the rest between what followed the amount and the messages.
    const int zaZneskom = ostanek * 2 / 5;
    Grid1->setColumnWidth(ModelVnosa::Komentar, zaZneskom);
    Grid1->setColumnWidth(ModelVnosa::Napake, ostanek - zaZneskom);
}

int TVnosFrm1::potrebnaSirina(int stolpec) const {
    const QHeaderView *glava = Grid1->horizontalHeader();
    const QStyle *slog = Grid1->style();
    const int robGlave = 2 * slog->pixelMetric(QStyle::PM_HeaderMargin, nullptr, glava);
    const int robCelice = 2 * (slog->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid1) + 1);
    const QString naslov = m_model->headerData(stolpec, Qt::Horizontal).toString();
    // The longest usual content: the last row number, a tax number of nine digits (a faulty one
    // must be read to be mended), an amount up to 99.999,99.
    const QString vsebina = stolpec == ModelVnosa::Stevilka ? QString::number(m_model->vrstic())
                            : stolpec == ModelVnosa::Davcna ? QStringLiteral("000000000")
                                                            : QStringLiteral("00000,00");
    const int rob = stolpec == ModelVnosa::Stevilka ? robGlave : robCelice;
    // Text is laid out in fractions of a pixel; one pixel more for the grid line.
    const auto sirinaBesedila = [](const QFont &pisava, const QString &besedilo) {
        return int(std::ceil(QFontMetricsF(pisava).horizontalAdvance(besedilo)));
    };
    return 1 + std::max(sirinaBesedila(glava->font(), naslov) + robGlave,
                        sirinaBesedila(Grid1->font(), vsebina) + rob);
}

void TVnosFrm1::prilagodiStolpce() {
    int siresi = 0;
    for (int s = ModelVnosa::Stevilka; s <= ModelVnosa::Znesek; ++s) {
        const int sirina = std::max(sirineStolpcev[s], potrebnaSirina(s));
        if (Grid1->columnWidth(s) != sirina)
            Grid1->setColumnWidth(s, sirina);
        siresi += sirina - sirineStolpcev[s];
    }
    m_siresi = siresi;
    // The window never gets narrower than its columns: the row numbers are a fixed column, and
    // a grid scrolled sideways would hide them, and the tax numbers with them.
    int stolpci = 0;
    for (int sirina : sirineStolpcev)
        stolpci += sirina;
    const QMargins rob = layout() ? layout()->contentsMargins() : QMargins();
    setMinimumWidth(stolpci + m_siresi + 2 * Grid1->frameWidth() +
                    Grid1->verticalScrollBar()->sizeHint().width() + rob.left() + rob.right());
    FormResize();
}

void TVnosFrm1::obnoviRocniVnos() {
    const QString pot = m_stanje.tempPath + imena::rocniVnos;
    if (!QFileInfo::exists(pot))
        return;
    std::optional<vnos::ObnovljenVnos> o = vnos::obnoviVnosIzDatoteke(pot);
    if (!o)
        return;
    m_model->nastaviVrstice(std::move(o->vrstice), 1);
    for (auto k = o->komentarji.cbegin(); k != o->komentarji.cend(); ++k)
        m_model->nastaviCelico(k.key(), ModelVnosa::Komentar, k.value());
}

void TVnosFrm1::Grid1Enter() {
    Grid1->setCurrentIndex(m_model->index(0, ModelVnosa::Davcna));
}

void TVnosFrm1::Grid1SelectCell(const QModelIndex &trenutna, const QModelIndex &prejsnja) {
    osveziPolozaj();
    if (!isManual || m_brezOpomina || !prejsnja.isValid() || trenutna == prejsnja ||
        prejsnja.column() != ModelVnosa::Znesek || prejsnja.row() >= m_model->vrstic())
        return;
    const qsizetype r = prejsnja.row();
    if (!vnos::opomniNaZnesek(m_model->celica(r, ModelVnosa::Davcna),
                              m_model->celica(r, ModelVnosa::Znesek)))
        return;
    // After the move has finished: a box opened in the middle of a mouse click or of the
    // editor's closing would leave the grid half way.
    QMetaObject::invokeMethod(
        this, [] { sporocila().sporocilo(vnos::opozoriloZnesek); }, Qt::QueuedConnection);
}

void TVnosFrm1::Grid1KeyDown() {
    const QModelIndex t = Grid1->currentIndex();
    if (!t.isValid())
        return;
    QModelIndex naslednja;
    if (t.column() == ModelVnosa::Davcna || t.column() == ModelVnosa::Znesek)
        naslednja = m_model->index(t.row(), t.column() + 1);
    else if (t.column() == ModelVnosa::Komentar && t.row() + 1 < m_model->vrstic())
        naslednja = m_model->index(t.row() + 1, ModelVnosa::Davcna);
    if (!naslednja.isValid()) {
        if (t.column() == ModelVnosa::Komentar)
            OKBtn1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Grid1->setCurrentIndex(naslednja);
    Grid1->setFocus(Qt::OtherFocusReason);
    Grid1->edit(naslednja);
}

void TVnosFrm1::osveziPolozaj() {
    const QModelIndex t = Grid1->currentIndex();
    PosLine1->setText(
        QStringLiteral("%1/%2").arg(t.isValid() ? t.row() + 1 : 0).arg(m_model->vrstic()));
}

void TVnosFrm1::AddDelLineClick(int tag) {
    if (tag == 1) {
        m_model->dodajVrstico(vnos::najvecVrstic);
    } else if (tag == 2) {
        const QScopedValueRollback z(m_brezOpomina, true);
        m_model->odstraniVrstico();
    }
}

void TVnosFrm1::kopiraj() {
    const QItemSelection izbor = Grid1->selectionModel()->selection();
    qsizetype zgoraj = -1, spodaj = -1;
    int levo = ModelVnosa::Komentar, desno = ModelVnosa::Davcna;
    for (const QItemSelectionRange &r : izbor) {
        zgoraj = zgoraj < 0 ? r.top() : std::min<qsizetype>(zgoraj, r.top());
        spodaj = std::max<qsizetype>(spodaj, r.bottom());
        levo = std::min(levo, std::max<int>(r.left(), ModelVnosa::Davcna));
        desno = std::max(desno, r.right());
    }
    if (zgoraj < 0) {
        const QModelIndex t = Grid1->currentIndex();
        if (!t.isValid() || t.column() == ModelVnosa::Stevilka)
            return;
        zgoraj = spodaj = t.row();
        levo = desno = t.column();
    }
    QGuiApplication::clipboard()->setText(
        vnos::sestaviOdlozisce(m_model->celice(zgoraj, levo, spodaj, desno)));
}

void TVnosFrm1::prilepi() {
    const QList<QStringList> celice = vnos::razcleniOdlozisce(QGuiApplication::clipboard()->text());
    if (celice.isEmpty())
        return;
    const QModelIndex t = Grid1->currentIndex();
    const qsizetype vrstica = t.isValid() ? t.row() : 0;
    const int stolpec =
        t.isValid() ? std::max<int>(t.column(), ModelVnosa::Davcna) : int(ModelVnosa::Davcna);
    // A new list grows as the paste needs; a correction keeps the rows processing handed over
    // and its tax numbers and amounts, and refuses a paste that does not fit.
    if (m_model->jePopravek()) {
        qsizetype stolpcev = 0;
        for (const QStringList &v : celice)
            stolpcev = std::max(stolpcev, v.size());
        if (const std::optional<QString> zavrnitev =
                vnos::zavrnitevLepljenja(m_model->vrstic(), vrstica, celice.size(), stolpec,
                                         m_model->zadnjiUrejiv(), stolpcev)) {
            sporocila().sporocilo(*zavrnitev);
            return;
        }
    }
    m_model->prilepi(vrstica, stolpec, celice);
}

void TVnosFrm1::novaVrstica() {
    if (!AddLine1->isEnabled() || !m_model->dodajVrstico(vnos::najvecVrstic))
        return;
    const QModelIndex nova = m_model->index(int(m_model->vrstic() - 1), ModelVnosa::Davcna);
    Grid1->setCurrentIndex(nova);
    Grid1->scrollTo(nova);
}

void TVnosFrm1::uredi() {
    const QModelIndex t = Grid1->currentIndex();
    if (!t.isValid() || !(t.flags() & Qt::ItemIsEditable))
        return;
    Grid1->edit(t);
    // The text stays as it was, the caret after it.
    if (auto *le = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        le && Grid1->isAncestorOf(le)) {
        le->deselect();
        le->end(false);
    }
}

void TVnosFrm1::razveljavi() {
    m_model->razveljavi();
}

void TVnosFrm1::ponovi() {
    m_model->ponovi();
}

void TVnosFrm1::korakUveljavljen(qsizetype vrstica, int stolpec) {
    const QScopedValueRollback z(m_brezOpomina, true);
    const QModelIndex c = m_model->index(int(vrstica), stolpec);
    Grid1->setCurrentIndex(c);
    Grid1->scrollTo(c);
}

void TVnosFrm1::reject() {
    // Text typed in an open editor counts as a change too.
    m_delegat->zakljuci();
    if (m_model->spremenjen()) {
        switch (
            sporocila().vprasanjeSPreklicem(VrstaVprasanja::Potrditev, vnos::vprasanjeSpremembe)) {
        case Sporocila::Odgovor::Preklici:
            return;
        case Sporocila::Odgovor::Da:
            OKBtn1Click();
            return;
        case Sporocila::Odgovor::Ne:
            m_model->zavrziSpremembe();
            break;
        }
    }
    QDialog::reject();
}

void TVnosFrm1::OKBtn1Click() {
    m_delegat->zakljuci();
    if (isManual) {
        NoviSeznam nov = m_model->noviSeznam();
        const QString pot = m_stanje.tempPath + imena::rocniVnos;
        const Izid<void> z = shraniSeznam(pot, nov.datoteka, KodiranjeSeznama::Windows1250);
        if (!z) {
            sporocila().napaka(vnos::napakaZapisa(pot, z.sporocilo()));
            return;
        }
        m_stanje.seznam = std::move(nov.seznam);
    } else {
        QStringList popravljen = m_model->popravek(m_stanje.seznam);
        const QString pot = m_stanje.tempPath + m_stanje.seznamFileName;
        const Izid<void> z = shraniSeznam(pot, popravljen, m_kodiranje);
        if (!z) {
            sporocila().napaka(vnos::napakaZapisa(pot, z.sporocilo()));
            return;
        }
        m_stanje.seznam = std::move(popravljen);
    }
    m_stanje.pokojninski_nacrt = vnos::nacrtVnosa;
    accept();
}
