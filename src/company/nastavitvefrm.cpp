/*
 * The company settings dialog: a list of companies, the company, contact and mail fields, and
 * buttons that add, save, delete, preset and test. Rows are read from BazaPodjetij into m_vrstice;
 * controls are tied to Podjetje members through poljaPodjetja by object name, and polja() and
 * prikazi() convert between the controls and a Podjetje. m_stanje (Prikaz, Urejanje, Dodajanje)
 * and m_izhodisce, the row as last shown, decide whether leaving a row saves, drops or asks.
 * m_polnim mutes the edit and selection handlers while the dialog fills its own controls. Every
 * close passes through done().
 */
#include "nastavitvefrm.h"

#include "baza.h"
#include "deploysettings.h"
#include "sporocila.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <QWindow>

#include <algorithm>
#include <type_traits>
#include <utility>

TNastavitveFrm1 *NastavitveFrm1 = nullptr;

using nastavitve::StanjeVrstice;

// kliknjeno is emitted after the base class has handled the release, so a slot that sets the
// selection or cursor acts last.
void TPolje::mouseReleaseEvent(QMouseEvent *e) {
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        Q_EMIT kliknjeno();
}

void TPolje::keyPressEvent(QKeyEvent *e) {
    // Fields with enterNaprej false let QLineEdit handle the key and ignore it, so it reaches the
    // dialog's keyPressEvent, which presses nothing while a text field has focus.
    if (enterNaprej && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        focusNextChild();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TPolje::focusOutEvent(QFocusEvent *e) {
    QLineEdit::focusOutEvent(e);
    // Another window taking the focus is not leaving the field.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        Q_EMIT zapuscen();
}

namespace {
// The port field takes digits only and never a number above 65535, so 70000 cannot be typed
// (it would reach port 4464). 0 and an empty field may stand while typing; closing refuses them.
class ValidatorVrat : public QValidator {
public:
    using QValidator::QValidator;
    // Example: "443" is Acceptable; "", "0" and "00" are Intermediate (all_of is true on an empty
    // string); "70000" and "12a" are Invalid, so that keystroke is rejected.
    State validate(QString &besedilo, int &) const override {
        if (nastavitve::vrataIzBesedila(besedilo))
            return Acceptable;
        const bool nicle =
            std::all_of(besedilo.cbegin(), besedilo.cend(), [](QChar c) { return c == u'0'; });
        return nicle ? Intermediate : Invalid;
    }
};

QLabel *poudarjeno(const QString &besedilo, bool krepko, bool lezece, QWidget *parent) {
    auto *l = new QLabel(besedilo, parent);
    QFont f = l->font();
    f.setBold(krepko);
    f.setItalic(lezece);
    l->setFont(f);
    return l;
}
} // namespace

TNastavitveFrm1::TNastavitveFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_delovno(stanje) {
    setWindowTitle(QStringLiteral("Nastavitve"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The same size is passed to zaslon::umesti in showEvent.
    setFixedSize(549, 513);
    zgradi();
}

// Object names given here must equal the kontrola names in poljaPodjetja: the binding loop below
// and FormCloseQuery find controls only by these names.
void TNastavitveFrm1::zgradi() {
    // enter is true for the company and contact fields so Enter steps through them, and false for
    // the mail fields.
    auto polje = [this](const char *ime, bool enter) {
        auto *e = new TPolje(this);
        e->setObjectName(QLatin1String(ime));
        e->enterNaprej = enter;
        return e;
    };
    auto gumb = [this](const QString &napis, const QString &namig) {
        auto *b = new QPushButton(napis, this);
        // No button turns into the dialog's default, so Enter in a text field presses nothing;
        // keyPressEvent decides what Enter does.
        b->setAutoDefault(false);
        b->setToolTip(namig);
        return b;
    };

    LookupList1 = new QListWidget(this);
    QFont krepko = LookupList1->font();
    krepko.setBold(true);
    LookupList1->setFont(krepko);
    Naziv1 = polje("Naziv1", true);
    Naslov1 = polje("Naslov1", true);
    E_mail1 = polje("E_mail1", true);
    Davcna1 = polje("Davcna1", true);
    Davcna1->setToolTip(QStringLiteral("Vnesite 8-mestno davčno številko podjetja"));
    Pogodba1 = polje("Pogodba1", true);
    Pogodba1->setToolTip(QStringLiteral("Vnesite 9-mestno številko kolektivne pogodbe"));
    DBEdit1 = polje("DBEdit1", true);
    DBEdit2 = polje("DBEdit2", true);
    DBEdit3 = polje("DBEdit3", true);
    smtp1 = polje("smtp1", false);
    port1 = polje("port1", false);
    port1->setValidator(new ValidatorVrat(port1));
    sec_type1 = new QComboBox(this);
    sec_type1->setObjectName(QStringLiteral("sec_type1"));
    // pokazi selects a stored value with findText, so these texts must match the stored security
    // kinds exactly; an unknown value leaves no item selected.
    sec_type1->addItems(
        {QStringLiteral("BREZ"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")});
    sec_type1->setMaxVisibleItems(3);
    user_required1 = new QCheckBox(QStringLiteral("zahtevaj prijavo"), this);
    user_required1->setObjectName(QStringLiteral("user_required1"));
    username1 = polje("username1", false);
    pass1 = polje("pass1", false);
    pass1->setEchoMode(QLineEdit::Password);
    pass1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    TestBtn1 = gumb(QStringLiteral("&Test"), QString());
    Add1 = gumb(QStringLiteral("&Shrani"), QStringLiteral("Shrani vse nastavitve"));
    OKBtn1 = gumb(QStringLiteral("V &redu"), QStringLiteral("Shrani in zapri okno"));
    New1 = gumb(QStringLiteral("&Novo"), QStringLiteral("Novo podjetje"));
    Delete1 = gumb(QStringLiteral("&Zbriši"), QStringLiteral("Zbriši podjetje"));
    DefaultBtn1 = gumb(QStringLiteral("privzeta nastavitev"), QString());
    // Reachable by mouse and shortcut, not by Tab.
    New1->setFocusPolicy(Qt::ClickFocus);
    Delete1->setFocusPolicy(Qt::ClickFocus);

    // Company list on the left, company and contact fields on the right.
    auto *levo = new QVBoxLayout;
    levo->addWidget(New1, 0, Qt::AlignLeft);
    levo->addWidget(poudarjeno(QStringLiteral("Podjetja"), true, false, this));
    levo->addWidget(LookupList1);

    auto *desno = new QGridLayout;
    int vrsta = 0;
    // vrsta is captured by reference: each call fills one row with a label and a widget and moves
    // to the next.
    auto dodaj = [&](QGridLayout *g, const QString &napis, QWidget *w) {
        g->addWidget(new QLabel(napis, this), vrsta, 0);
        g->addWidget(w, vrsta, 1);
        ++vrsta;
    };
    dodaj(desno, QStringLiteral("Naziv podjetja"), Naziv1);
    dodaj(desno, QStringLiteral("Naslov podjetja"), Naslov1);
    dodaj(desno, QStringLiteral("E-mail naslov"), E_mail1);
    dodaj(desno, QStringLiteral("Davčna št. podjetja"), Davcna1);
    dodaj(desno, QStringLiteral("Št. kolektivne pogodbe"), Pogodba1);
    desno->addWidget(poudarjeno(QStringLiteral("Kontaktna oseba"), true, false, this), vrsta++, 0,
                     1, 2);
    dodaj(desno, QStringLiteral("Ime"), DBEdit1);
    dodaj(desno, QStringLiteral("Priimek"), DBEdit2);
    dodaj(desno, QStringLiteral("Telefonska št."), DBEdit3);
    desno->setRowStretch(vrsta, 1);
    desno->setColumnStretch(1, 1);

    auto *zgoraj = new QHBoxLayout;
    zgoraj->addLayout(levo, 2);
    zgoraj->addLayout(desno, 3);

    auto *crta = new QFrame(this);
    crta->setFrameShape(QFrame::HLine);
    crta->setFrameShadow(QFrame::Sunken);

    // Mail settings below the line.
    auto *posta = new QGridLayout;
    // vrsta starts again at 0 because the mail settings form a second grid.
    vrsta = 0;
    dodaj(posta, QStringLiteral("strežnik za odhodno pošto (SMTP)"), smtp1);
    {
        auto *h = new QHBoxLayout;
        port1->setMaximumWidth(80);
        h->addWidget(port1);
        h->addWidget(poudarjeno(QStringLiteral("(25, 465, 853, ...)"), false, true, this));
        h->addStretch();
        posta->addWidget(new QLabel(QStringLiteral("vrata za odhodni strežnik"), this), vrsta, 0);
        posta->addLayout(h, vrsta++, 1);
    }
    {
        auto *h = new QHBoxLayout;
        h->addWidget(sec_type1);
        h->addWidget(DefaultBtn1);
        h->addStretch();
        posta->addWidget(new QLabel(QStringLiteral("vrsta zaščite"), this), vrsta, 0);
        posta->addLayout(h, vrsta++, 1);
    }
    {
        auto *h = new QHBoxLayout;
        h->addWidget(user_required1);
        h->addWidget(poudarjeno(QStringLiteral("(v primeru, kadar to zahteva ponudnik e-pošte)"),
                                false, true, this));
        h->addStretch();
        posta->addLayout(h, vrsta++, 0, 1, 2);
    }
    dodaj(posta, QStringLiteral("uporabniško ime"), username1);
    {
        auto *h = new QHBoxLayout;
        h->addWidget(pass1);
        h->addWidget(TestBtn1);
        posta->addWidget(new QLabel(QStringLiteral("geslo"), this), vrsta, 0);
        posta->addLayout(h, vrsta++, 1);
    }

    auto *spodaj = new QHBoxLayout;
    spodaj->addWidget(Delete1);
    spodaj->addStretch();
    spodaj->addWidget(Add1);
    spodaj->addWidget(OKBtn1);

    auto *vse = new QVBoxLayout(this);
    vse->addLayout(zgoraj, 1);
    vse->addWidget(crta);
    vse->addLayout(posta);
    vse->addLayout(spodaj);

    // setTabOrder is chained pairwise through this array; New1 and Delete1 are absent, matching
    // their ClickFocus policy.
    QWidget *vrstniRed[] = {LookupList1, Naziv1,    Naslov1,        E_mail1,    Davcna1,
                            Pogodba1,    DBEdit1,   DBEdit2,        DBEdit3,    smtp1,
                            port1,       sec_type1, user_required1, username1,  pass1,
                            TestBtn1,    Add1,      OKBtn1,         DefaultBtn1};
    for (std::size_t i = 1; i < std::size(vrstniRed); ++i)
        QWidget::setTabOrder(vrstniRed[i - 1], vrstniRed[i]);

    // Each field's control, found by the name the table of fields gives it: a check box for a
    // yes/no field, a text field for the port, a text field or the security list for text.
    for (std::size_t i = 0; i < m_kontrole.size(); ++i) {
        // The same index i pairs a table entry with its slot in m_kontrole; polja() and prikazi()
        // rely on this pairing.
        const PoljePodjetja &polje = poljaPodjetja[i];
        QWidget *w = findChild<QWidget *>(QLatin1String(polje.kontrola));
        const bool ustreza = std::visit(
            [w](const auto &c) {
                using T = std::decay_t<decltype(std::declval<Podjetje>().*c.podjetje)>;
                if constexpr (std::is_same_v<T, bool>)
                    return qobject_cast<QCheckBox *>(w) != nullptr;
                else if constexpr (std::is_same_v<T, int>)
                    return qobject_cast<QLineEdit *>(w) != nullptr;
                else
                    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w);
            },
            polje.clan);
        // Stopping at construction means the static_casts in vrednost and pokazi can rely on each
        // control having the type its member needs.
        if (!ustreza)
            qFatal("The settings dialog has no fitting control %s", polje.kontrola);
        m_kontrole[i] = w;
        // textEdited fires only on typing and marks the row changed; textChanged also fires on
        // setText, so filling the fields refreshes the buttons without changing the row state.
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            connect(e, &QLineEdit::textEdited, this, &TNastavitveFrm1::spremenjeno);
            connect(e, &QLineEdit::textChanged, this, &TNastavitveFrm1::posodobi);
        }
    }
    // activated and clicked come only from the user, toggled also from setChecked, mirroring the
    // text-field pair above.
    connect(sec_type1, &QComboBox::activated, this, &TNastavitveFrm1::spremenjeno);
    connect(user_required1, &QCheckBox::clicked, this, &TNastavitveFrm1::spremenjeno);
    connect(user_required1, &QCheckBox::toggled, this, &TNastavitveFrm1::posodobi);
    connect(LookupList1, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { seznamIzbran(item); });

    connect(New1, &QPushButton::clicked, this, &TNastavitveFrm1::DataSetInsert1Execute);
    connect(Delete1, &QPushButton::clicked, this, &TNastavitveFrm1::DataSetDelete1Execute);
    connect(Add1, &QPushButton::clicked, this, &TNastavitveFrm1::Add1Click);
    connect(OKBtn1, &QPushButton::clicked, this, &TNastavitveFrm1::Button1Click);
    connect(DefaultBtn1, &QPushButton::clicked, this, &TNastavitveFrm1::DefaultBtn1Click);
    connect(TestBtn1, &QPushButton::clicked, this, &TNastavitveFrm1::TestBtn1Click);
    connect(Pogodba1, &TPolje::zapuscen, this, &TNastavitveFrm1::Pogodba1Exit);
    connect(Pogodba1, &TPolje::kliknjeno, this, &TNastavitveFrm1::Pogodba1Click);
    connect(Davcna1, &TPolje::kliknjeno, this, &TNastavitveFrm1::Davcna1Click);

    // Sets the initial enables before any register is attached.
    posodobi();
}

void TNastavitveFrm1::nastaviBazo(BazaPodjetij *baza) {
    m_baza = baza;
}

BazaPodjetij *TNastavitveFrm1::baza() const {
    return m_baza;
}

namespace {
// A field's value in its control: a text field, the security list or the login check box. The
// port shows empty for 0 (an empty column).
template <class T> T vrednost(const QWidget *w) {
    if constexpr (std::is_same_v<T, bool>) {
        return static_cast<const QCheckBox *>(w)->isChecked();
    } else if constexpr (std::is_same_v<T, int>) {
        // A port the field cannot hold (one above 65535 from the register) reads as none.
        return nastavitve::vrataIzBesedila(static_cast<const QLineEdit *>(w)->text()).value_or(0);
    } else {
        if (const auto *c = qobject_cast<const QComboBox *>(w))
            return c->currentText();
        return static_cast<const QLineEdit *>(w)->text();
    }
}

template <class T> void pokazi(QWidget *w, const T &v) {
    if constexpr (std::is_same_v<T, bool>) {
        static_cast<QCheckBox *>(w)->setChecked(v);
    } else if constexpr (std::is_same_v<T, int>) {
        static_cast<QLineEdit *>(w)->setText(nastavitve::besediloVrat(v));
    } else {
        // findText gives -1 for a value not in the list, which leaves the list with no current
        // item.
        if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentIndex(c->findText(v));
        else
            static_cast<QLineEdit *>(w)->setText(v);
    }
}
} // namespace

// Starts from a default Podjetje and sets only the table's members, so ID and any member outside
// the table keep their defaults.
Podjetje TNastavitveFrm1::polja() const {
    Podjetje p;
    for (std::size_t i = 0; i < m_kontrole.size(); ++i) {
        std::visit(
            [&](const auto &c) {
                using T = std::decay_t<decltype(p.*c.podjetje)>;
                p.*c.podjetje = vrednost<T>(m_kontrole[i]);
            },
            poljaPodjetja[i].clan);
    }
    return p;
}

void TNastavitveFrm1::prikazi(const Podjetje &p) {
    // The previous m_polnim is restored rather than cleared, so a fill nested in another fill
    // keeps the outer one's muting.
    const bool prej = m_polnim;
    m_polnim = true;
    for (std::size_t i = 0; i < m_kontrole.size(); ++i)
        std::visit([&](const auto &c) { pokazi(m_kontrole[i], p.*c.podjetje); },
                   poljaPodjetja[i].clan);
    m_polnim = prej;
    posodobi();
}

// polja() carries no ID, so the shown row's ID is copied before comparing. An untouched new row
// equals its novoPodjetje start and counts as saved.
bool TNastavitveFrm1::imaNeshranjeno() const {
    if (m_stanje == StanjeVrstice::Prikaz)
        return false;
    Podjetje p = polja();
    p.ID = m_izhodisce.ID;
    return p != m_izhodisce;
}

// Text-field limits follow the register's column widths; 32767 is used when the width is not
// positive.
void TNastavitveFrm1::omejiDolzine() {
    BazaPodjetij *b = baza();
    if (!b || !b->odprta())
        return;
    for (std::size_t i = 0; i < m_kontrole.size(); ++i) {
        auto *polje = qobject_cast<QLineEdit *>(m_kontrole[i]);
        if (!polje)
            continue;
        if (std::holds_alternative<ClanPodjetja<int>>(poljaPodjetja[i].clan)) {
            polje->setMaxLength(5); // the port
            continue;
        }
        // stolpec names the register column that backs the field.
        const int sirina = b->sirinaStolpca(QString::fromLatin1(poljaPodjetja[i].stolpec));
        polje->setMaxLength(sirina > 0 ? sirina : 32767);
    }
}

// The company list in the order of the rows held.
void TNastavitveFrm1::napolniSeznam() {
    const bool prej = m_polnim;
    m_polnim = true;
    LookupList1->clear();
    for (const Podjetje &p : m_vrstice) {
        auto *item = new QListWidgetItem(p.ime, LookupList1);
        // The ID stored under UserRole is what oznaciVSeznamu and seznamIzbran match; the list
        // index also matches the m_vrstice index.
        item->setData(Qt::UserRole, p.ID);
    }
    m_polnim = prej;
}

// A current ID not found among the rows, such as 0, shows an empty company. The state always
// returns to Prikaz, so any unsaved edit in the fields is dropped.
void TNastavitveFrm1::pokaziTrenutno() {
    BazaPodjetij *b = baza();
    const qint64 id = b ? b->trenutniID : 0;
    const auto it = std::find_if(m_vrstice.begin(), m_vrstice.end(),
                                 [id](const Podjetje &p) { return p.ID == id; });
    m_izhodisce = it == m_vrstice.end() ? Podjetje{} : *it;
    m_stanje = StanjeVrstice::Prikaz;
    oznaciVSeznamu();
    prikazi(m_izhodisce);
}

void TNastavitveFrm1::premakniNa(qint64 id) {
    if (BazaPodjetij *b = baza())
        b->trenutniID = id;
    pokaziTrenutno();
}

// Reads every row, sorts by name and keeps the remembered current company only when one was
// already chosen and still exists; otherwise the first row by name becomes current, or 0 when
// there is none.
void TNastavitveFrm1::FormShow() {
    BazaPodjetij *b = baza();
    m_stanje = StanjeVrstice::Prikaz;
    Add1->setEnabled(false);
    m_vrstice.clear();
    if (b && b->odprta()) {
        const qint64 zapomnjen = b->trenutniID;
        // When the read fails, m_vrstice stays empty and the dialog shows an empty register.
        if (auto vse = b->preberiVse())
            m_vrstice = std::move(*vse);
        urediPoImenu(m_vrstice);
        b->poImenu = true;
        const bool najden =
            std::any_of(m_vrstice.begin(), m_vrstice.end(),
                        [zapomnjen](const Podjetje &p) { return p.ID == zapomnjen; });
        const bool izbrano = m_delovno.je_izbrano_Podjetje;
        b->trenutniID = izbrano && najden   ? zapomnjen
                        : m_vrstice.empty() ? 0
                                            : m_vrstice.front().ID;
    }
    omejiDolzine();
    napolniSeznam();
    pokaziTrenutno();
    if (m_vrstice.empty())
        New1->setFocus();
    else
        LookupList1->setFocus();
}

void TNastavitveFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when the window is
    // restored; skipping them keeps the fields and unsaved edits as they were.
    if (e->spontaneous())
        return;
    zaslon::umesti(*this, QSize(549, 513));
    FormShow();
}

void TNastavitveFrm1::keyPressEvent(QKeyEvent *e) {
    // Enter presses the button that has the focus; elsewhere it presses nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // A disabled focused button is not clicked. Escape and other keys still reach QDialog,
        // where Escape leads to done().
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()); b && b->isEnabled())
            b->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TNastavitveFrm1::spremenjeno() {
    // Fills done by the dialog itself are not user edits.
    if (m_polnim)
        return;
    if (m_stanje == StanjeVrstice::Prikaz) {
        // Typing into an empty register starts its first company.
        m_stanje =
            LookupList1->currentRow() >= 0 ? StanjeVrstice::Urejanje : StanjeVrstice::Dodajanje;
    }
    posodobi();
}

void TNastavitveFrm1::posodobi() {
    // Rebuilt from the controls on every text change, so the enables always follow what the fields
    // show.
    nastavitve::Okoliscine o;
    BazaPodjetij *b = baza();
    o.tabelaOdprta = b && b->odprta();
    o.vrstic = int(m_vrstice.size());
    o.stanje = m_stanje;
    o.polja = polja();
    o.privzetiStreznik = DeploySettings::current().preset_smtp_host;
    o.prejsnjiStreznik = DeploySettings::current().preset_smtp_former_host;
    const nastavitve::Omogoceno r = nastavitve::omogoceno(o);
    New1->setEnabled(r.novo);
    Delete1->setEnabled(r.zbrisi);
    Add1->setEnabled(r.shrani);
    OKBtn1->setEnabled(r.vRedu);
    TestBtn1->setEnabled(r.test);
    DefaultBtn1->setEnabled(r.privzeto);
    username1->setEnabled(r.prijava);
    pass1->setEnabled(r.prijava);
}

// Saves the row being added or edited and reads the register again; the first company by ID
// becomes current. A database error is shown, and the row stays in editing.
bool TNastavitveFrm1::shrani() {
    BazaPodjetij *b = baza();
    if (m_stanje == StanjeVrstice::Prikaz)
        return true;
    if (!b || !b->odprta())
        return false;
    Podjetje zapis = nastavitve::zaShranjevanje(polja());
    // A row being added gets ID 0; an edited row keeps the current ID.
    zapis.ID = m_stanje == StanjeVrstice::Urejanje ? b->trenutniID : 0;
    // A tax number newly given that another company has: a typo, or a company entered twice.
    if (m_stanje == StanjeVrstice::Dodajanje || zapis.davcna != m_izhodisce.davcna) {
        const Podjetje *drugo = nastavitve::zDavcno(m_vrstice, zapis.davcna, zapis.ID);
        // An empty tax number never asks. Declining keeps the row in its editing state and moves
        // the focus to the tax field.
        if (drugo && !zapis.davcna.isEmpty() &&
            !sporocila().vprasanje(VrstaVprasanja::Opozorilo,
                                   nastavitve::vprasanjeIsteDavcne(zapis.davcna, drugo->ime))) {
            Davcna1->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // On success shranjen holds the saved row's ID, used below when the register cannot be read
    // back.
    const Izid<qint64> shranjen = b->shrani(zapis);
    if (!shranjen) {
        sporocila().napaka(niMogoceShraniti + shranjen.sporocilo());
        return false;
    }
    // The row is saved; should the register not read back, the saved row stands in for it, so
    // a new company is never inserted twice.
    if (auto vse = b->preberiVse()) {
        m_vrstice = std::move(*vse);
    } else {
        zapis.ID = *shranjen;
        const auto it = std::find_if(m_vrstice.begin(), m_vrstice.end(),
                                     [&zapis](const Podjetje &p) { return p.ID == zapis.ID; });
        if (it != m_vrstice.end())
            *it = zapis;
        else
            m_vrstice.push_back(zapis);
        // Kept in ID order, because poImenu is set to false just below and the first row by ID
        // becomes current.
        std::stable_sort(m_vrstice.begin(), m_vrstice.end(),
                         [](const Podjetje &a, const Podjetje &c) { return a.ID < c.ID; });
    }
    b->poImenu = false;
    // The saved row is not necessarily the one shown afterwards. Example: saving company 7 in a
    // register that holds company 3 makes company 3 current.
    b->trenutniID = m_vrstice.empty() ? 0 : m_vrstice.front().ID;
    napolniSeznam();
    pokaziTrenutno();
    return true;
}

// Before the dialog moves to another row: a changed row is saved, an untouched new one dropped.
bool TNastavitveFrm1::zapustiVrstico() {
    // The comparison is against m_izhodisce, the novoPodjetje preset set when adding began.
    if (m_stanje == StanjeVrstice::Dodajanje && polja() == m_izhodisce) {
        pokaziTrenutno();
        return true;
    }
    return shrani();
}

void TNastavitveFrm1::oznaciVSeznamu() {
    const bool prej = m_polnim;
    m_polnim = true;
    int mesto = -1;
    // While a row is being added, no list row is marked (-1); spremenjeno and DefaultBtn1Click
    // read that -1. When two items share an ID, the last one is marked.
    if (BazaPodjetij *b = baza(); b && m_stanje != StanjeVrstice::Dodajanje) {
        for (int i = 0; i < LookupList1->count(); ++i) {
            if (LookupList1->item(i)->data(Qt::UserRole).toLongLong() == b->trenutniID)
                mesto = i;
        }
    }
    LookupList1->setCurrentRow(mesto);
    m_polnim = prej;
}

void TNastavitveFrm1::seznamIzbran(QListWidgetItem *item) {
    if (m_polnim || !item)
        return;
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    if (!zapustiVrstico()) {
        // The row could not be saved: stay on it. A mouse click selects the clicked row after
        // this, so the mark is put back once the click is over as well.
        oznaciVSeznamu();
        QTimer::singleShot(0, this, [this] { oznaciVSeznamu(); });
        return;
    }
    premakniNa(id);
}

// When the current row cannot be saved, the dialog stays on it. m_stanje is set before
// oznaciVSeznamu so the list loses its mark.
void TNastavitveFrm1::DataSetInsert1Execute() {
    if (!zapustiVrstico())
        return;
    m_stanje = StanjeVrstice::Dodajanje;
    oznaciVSeznamu();
    m_izhodisce = nastavitve::novoPodjetje();
    prikazi(m_izhodisce);
    Naziv1->setFocus();
}

void TNastavitveFrm1::DataSetDelete1Execute() {
    BazaPodjetij *b = baza();
    if (!b || !b->odprta() || m_vrstice.empty())
        return;
    // While editing, the name is taken from the field, so the question names what the user sees.
    const QString ime = m_stanje == StanjeVrstice::Prikaz ? m_izhodisce.ime : Naziv1->text();
    if (!sporocila().vprasanje(VrstaVprasanja::Potrditev, nastavitve::vprasanjeBrisanje(ime)))
        return;
    if (m_stanje == StanjeVrstice::Dodajanje) {
        // The new row was never saved: dropping it is its deletion.
        pokaziTrenutno();
        return;
    }
    // Read before the erase; list and m_vrstice share their order, so the index still points into
    // the shortened rows.
    const int mesto = LookupList1->currentRow();
    if (const Izid<void> izbrisano = b->izbrisi(b->trenutniID); !izbrisano) {
        sporocila().napaka(niMogoceShraniti + izbrisano.sporocilo());
        return;
    }
    m_vrstice.erase(std::remove_if(m_vrstice.begin(), m_vrstice.end(),
                                   [id = b->trenutniID](const Podjetje &p) { return p.ID == id; }),
                    m_vrstice.end());
    // The row that took the deleted one's place becomes current.
    const int novo = std::min(mesto, int(m_vrstice.size()) - 1);
    b->trenutniID = novo >= 0 ? m_vrstice[std::size_t(novo)].ID : 0;
    napolniSeznam();
    pokaziTrenutno();
}

void TNastavitveFrm1::Add1Click() {
    if (shrani())
        LookupList1->setFocus();
}

// accept() goes through done(), which still checks completeness and saves the row.
void TNastavitveFrm1::Button1Click() {
    m_delovno.je_izbrano_Podjetje = true;
    accept();
}

// Checks what the fields show, even for an unchanged row, so an incomplete stored company also
// keeps the dialog open.
bool TNastavitveFrm1::FormCloseQuery() {
    // Without a register nothing can be entered, so there is nothing to insist on.
    const BazaPodjetij *b = baza();
    if (!b || !b->odprta())
        return true;
    const std::optional<nastavitve::NepopolnoPolje> polje =
        nastavitve::prvoNepopolno(polja(), port1->text());
    if (!polje)
        return true;
    sporocila().sporocilo(nastavitve::sporociloNepopolnoPolje(*polje));
    // Found by the kontrola name, the same name zgradi gave the control.
    if (auto *w = findChild<QWidget *>(QLatin1String(polje->kontrola)))
        w->setFocus(Qt::OtherFocusReason);
    return false;
}

// Every way of closing comes here: "V redu" (accept), and Escape, the title-bar button and the
// window manager's close (reject). Each runs the close check; unsaved changes are saved or
// dropped only as the user answers.
void TNastavitveFrm1::done(int r) {
    // An accept saves anyway, so only the other ways of closing ask. After "Ne" the stored row is
    // shown again, and the completeness check below runs on that row.
    if (r != QDialog::Accepted && imaNeshranjeno()) {
        switch (sporocila().vprasanjeSPreklicem(VrstaVprasanja::Potrditev,
                                                nastavitve::vprasanjeNeshranjeno)) {
        case Sporocila::Odgovor::Preklici:
            return;
        case Sporocila::Odgovor::Da:
            // As "V redu" does.
            m_delovno.je_izbrano_Podjetje = true;
            // Turning the result into Accepted makes the save below run.
            r = QDialog::Accepted;
            break;
        case Sporocila::Odgovor::Ne:
            pokaziTrenutno();
            break;
        }
    }
    if (!FormCloseQuery())
        return;
    if (r == QDialog::Accepted) {
        // shrani() returns true at once for an unchanged row; a failed save keeps the dialog open.
        if (!shrani())
            return;
    } else if (m_stanje != StanjeVrstice::Prikaz) {
        // A new row nobody typed into.
        pokaziTrenutno();
    }
    QDialog::done(r);
}

void TNastavitveFrm1::DefaultBtn1Click() {
    // The test button is turned off first. prikazi then calls posodobi, which keeps it off because
    // smtp now equals the preset host.
    if (DeploySettings::current().preset_smtp_host.isEmpty())
        return; // no preset account deployed: nothing to write
    if (!sporocila().vprasanje(VrstaVprasanja::Potrditev, nastavitve::vprasanjePrivzeto))
        return;
    TestBtn1->setEnabled(false);
    // The state must be set here: prikazi mutes spremenjeno, so without this the preset would look
    // like an unchanged row and would not be saved.
    if (m_stanje == StanjeVrstice::Prikaz) {
        const bool imaVrstico = LookupList1->currentRow() >= 0;
        m_stanje = imaVrstico ? StanjeVrstice::Urejanje : StanjeVrstice::Dodajanje;
    }
    Podjetje p = polja();
    nastavitve::vpisiPrivzetiRacun(p, DeploySettings::current());
    prikazi(p);
}

// posljiTestniMail is a callback; when it is unset, the button does nothing.
void TNastavitveFrm1::TestBtn1Click() {
    if (!posljiTestniMail)
        return;
    // The fields are handed over first, so the callback reads unsaved values from the shared
    // state.
    nastavitve::predajZaTest(polja(), m_delovno);
    posljiTestniMail(this);
}

void TNastavitveFrm1::Pogodba1Exit() {
    // A shown, unchanged row is not padded. Example: "123" becomes "000000123". setText fires
    // textChanged but not textEdited, so the row state does not change.
    if (m_stanje == StanjeVrstice::Prikaz)
        return;
    const QString dopolnjeno = nastavitve::dopolniPogodbo(Pogodba1->text());
    if (dopolnjeno != Pogodba1->text())
        Pogodba1->setText(dopolnjeno);
}

void TNastavitveFrm1::Pogodba1Click() {
    // Runs after the click has placed the cursor, so the whole number stays selected.
    Pogodba1->selectAll();
}

void TNastavitveFrm1::Davcna1Click() {
    // Runs after the click, moving the cursor to the start of the tax number.
    Davcna1->setCursorPosition(0);
}
