#pragma once

#include "beriporocilo.h"
#include "izid.h"

#include <QWidget>

#include <memory>

class ModelPorocila;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QStackedWidget;
class QTableView;
class QTextBrowser;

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

    ModelPorocila *model() const { return m_model; }
    QTableView *tabela() const { return m_tabela; }
    QLabel *glava() const { return m_glava; }
    QTextBrowser *brskalnik() const { return m_brskalnik; }
    QPlainTextEdit *besedilo() const { return m_besedilo; }

Q_SIGNALS:
    // What is shown changed; `imaPorocilo` as imaPorocilo().
    void prikazano(bool imaPorocilo);

private:
    void pokaziTabelo(std::shared_ptr<const PrebranoPorocilo> porocilo);
    void pokaziBesedilo(const QString &besedilo, bool html);
    void pokaziSamoBesedilo(const QString &besedilo);

    QStackedWidget *m_strani = nullptr;
    QWidget *m_stranTabele = nullptr;
    QLabel *m_glava = nullptr;
    QTableView *m_tabela = nullptr;
    ModelPorocila *m_model = nullptr;
    QTextBrowser *m_brskalnik = nullptr;
    QPlainTextEdit *m_besedilo = nullptr; // the text of a document too large to lay out
    bool m_imaPorocilo = false;
    QString m_ime;
    std::unique_ptr<QPrinter> m_tiskalnik;
};
