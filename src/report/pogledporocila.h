#pragma once

#include "beriporocilo.h"
#include "izid.h"

#include <QWidget>

#include <memory>
#include <vector>

class ModelPorocila;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QStackedWidget;
class QTableView;
class QTextBrowser;
class QTimer;

// Shows a report file and prints it. A report in our own layout is read back into rows and shown
// in a table under its header block, which shows any size at once; any other HTML file is shown
// as a document when it is small and shallow, else as its text with a line that says why. Printing
// goes through the system's print dialog, preview through the print preview; both lay the pages out
// only as they are asked for.
class PogledPorocila : public QWidget {
    Q_OBJECT
public:
    explicit PogledPorocila(QWidget *parent = nullptr);
    ~PogledPorocila() override;

    // Reads the file at `pot` afresh and shows it; a file that cannot be read shows why, and one
    // of another layout too large to lay out as a page shows its text. `ime` names the document
    // for printing (the print job, the proposed PDF file); by default the file's name without its
    // extension. The path as bytes names also a file whose name is not valid UTF-8.
    void prikazi(const QString &pot, const QString &ime = {});
    void prikazi(const QByteArray &pot, const QString &ime = {});
    // Shows nothing and lets go of what was shown.
    void izprazni();

    // A report is shown (something to print).
    bool imaPorocilo() const;
    // It is shown as rows; false for the general HTML view.
    bool jeTabela() const;

    // The system's print dialog, then the pages; a print that cannot start says why.
    void natisni();
    // The print preview, without any other question.
    void predogled();
    // Paints the shown report on `tiskalnik` in its page range: what natisni() and the preview
    // do after their dialogs. The failure carries the whole message for the user.
    Izid<void> natisniNa(QPrinter &tiskalnik, bool sPreklicem = false);

    // The printer and its settings, kept from one print to the next.
    QPrinter &tiskalnik();

    // Finds the text of the search field (Ctrl+F) in the shown report, case aside: in a row's
    // number, tax number, amount or message, or in a document's text; from the current row on,
    // or back with `nazaj`, round past the end. False, and says so beside the field, when the
    // text is nowhere.
    bool najdi(bool nazaj = false);
    // The search bar: shown by Ctrl+F, hidden by Escape; F3 and Shift+F3 find the next and the
    // previous place.
    QWidget *iskalnik() const { return m_iskalnik; }
    QLineEdit *iskano() const { return m_iskano; }

    ModelPorocila *model() const { return m_model; }
    QTableView *tabela() const { return m_tabela; }
    QLabel *glava() const { return m_glava; }
    QTextBrowser *brskalnik() const { return m_brskalnik; }
    QPlainTextEdit *besedilo() const { return m_besedilo; }

Q_SIGNALS:
    // What is shown changed; `imaPorocilo` as imaPorocilo().
    void prikazano(bool imaPorocilo);

protected:
    bool eventFilter(QObject *objekt, QEvent *dogodek) override;

private:
    void pokaziTabelo(std::shared_ptr<const PrebranoPorocilo> porocilo);
    void pokaziBesedilo(const QString &besedilo, bool html);
    void zgradiIskalnik();
    void pokaziIskalnik();
    // The number, tax number, amount and spacer columns as wide as what they hold; the messages
    // take the rest of the width.
    void prilagodiStolpce();
    // A row whose message is longer than its column gets the lines it needs; the others keep
    // one line, so a report of any size opens at once.
    void prilagodiVisine();
    bool najdiVTabeli(const QString &besedilo, bool nazaj);
    bool najdiVBesedilu(const QString &besedilo, bool nazaj);
    void pokaziSamoBesedilo(const QString &besedilo);

    QStackedWidget *m_strani = nullptr;
    QWidget *m_stranTabele = nullptr;
    QLabel *m_glava = nullptr;
    QTableView *m_tabela = nullptr;
    ModelPorocila *m_model = nullptr;
    QTextBrowser *m_brskalnik = nullptr;
    QWidget *m_iskalnik = nullptr;
    QLineEdit *m_iskano = nullptr;
    QLabel *m_niZadetkov = nullptr;
    // Rows with a message, and the width their heights were made for.
    std::vector<int> m_vrsticeZNapako;
    int m_sirinaNapak = -1;
    QTimer *m_visine = nullptr;
    QPlainTextEdit *m_besedilo = nullptr; // the text of a document too large to lay out
    bool m_imaPorocilo = false;
    QString m_ime;
    std::unique_ptr<QPrinter> m_tiskalnik;
};
