/*
 * Makes Qt's built-in texts appear in Slovenian. namestiSlovenscino sets the Slovenian default
 * locale, then installs Qt's own catalogue if the system has one, and then a DopolniloPrevoda
 * translator. Because the translator installed last is asked first, DopolniloPrevoda answers the
 * rows of its table. For any other text it returns an empty string, so Qt goes on to the catalogue
 * or shows the English source. The table is turned once into a hash keyed by the asking class and
 * the English text together.
 */
#include "slovenscina.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>

namespace {

// One row of the supplement: the class name Qt passes as context, Qt's exact English source text,
// and the UTF-8 Slovenian text shown instead.
struct Prevod {
    const char *kontekst;
    // Must match Qt's source text byte for byte, including the & that marks the mnemonic, or the
    // row is never found.
    const char *izvirnik;
    const char *slovensko;
};

// Qt 6's texts by the class that asks for them. Where Qt's catalogue has the same text under an
// older class, its wording is kept.
constexpr Prevod prevodi[] = {
    // Standard buttons of dialog button boxes and message boxes.
    {"QPlatformTheme", "OK", "V redu"},
    {"QPlatformTheme", "Cancel", "Prekliči"},
    {"QPlatformTheme", "&Yes", "&Da"},
    {"QPlatformTheme", "&No", "&Ne"},
    {"QPlatformTheme", "Yes to &All", "Da za &vse"},
    {"QPlatformTheme", "N&o to All", "N&e za vse"},
    {"QPlatformTheme", "Close", "Zapri"},
    {"QPlatformTheme", "Open", "Odpri"},
    {"QPlatformTheme", "Save", "Shrani"},
    {"QPlatformTheme", "Save All", "Shrani vse"},
    {"QPlatformTheme", "Don't Save", "Ne shrani"},
    {"QPlatformTheme", "Close without Saving", "Zapri brez shranjevanja"},
    {"QPlatformTheme", "Discard", "Zavrzi"},
    {"QPlatformTheme", "Apply", "Uveljavi"},
    {"QPlatformTheme", "Reset", "Ponastavi"},
    {"QPlatformTheme", "Restore Defaults", "Obnovi privzete vrednosti"},
    {"QPlatformTheme", "Help", "Pomoč"},
    {"QPlatformTheme", "Abort", "Prekini"},
    {"QPlatformTheme", "Retry", "Poskusi znova"},
    {"QPlatformTheme", "Ignore", "Spreglej"},

    // The kind of a file in the file dialog.
    {"QAbstractFileIconProvider", "Folder", "Mapa"},
    {"QAbstractFileIconProvider", "Drive", "Pogon"},
    {"QAbstractFileIconProvider", "Unknown", "Neznano"},
    {"QFileDialog", "Files", "Datoteke"},

    // The context menu of text views (the terms of use, a report shown as a page).
    {"QWidgetTextControl", "&Undo", "&Razveljavi"},
    {"QWidgetTextControl", "&Redo", "&Uveljavi"},
    {"QWidgetTextControl", "Cu&t", "&Izreži"},
    {"QWidgetTextControl", "&Copy", "S&kopiraj"},
    {"QWidgetTextControl", "Copy &Link Location", "Skopiraj &povezavo do lokacije"},
    {"QWidgetTextControl", "&Paste", "Pri&lepi"},
    {"QWidgetTextControl", "Delete", "Izbriši"},
    {"QWidgetTextControl", "Select All", "Izberi vse"},

    // The print dialog.
    {"QPrintDialog", "Write PDF file", "Zapis datoteke PDF"},
    {"QPrintDialog", "All Pages", "Vse strani"},
    {"QPrintDialog", "Odd Pages", "Lihe strani"},
    {"QPrintDialog", "Even Pages", "Sode strani"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "Od leve proti desni, od zgoraj navzdol"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "Od leve proti desni, od spodaj navzgor"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "Od desne proti levi, od spodaj navzgor"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "Od desne proti levi, od zgoraj navzdol"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "Od spodaj navzgor, od leve proti desni"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "Od spodaj navzgor, od desne proti levi"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "Od zgoraj navzdol, od leve proti desni"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "Od zgoraj navzdol, od desne proti levi"},
    {"QPrintSettingsOutput", "Pages", "Strani"},
    {"QPrintSettingsOutput", "Page Set:", "Nabor strani:"},
    {"QPrintSettingsOutput", "Double Sided Printing", "Dvostransko tiskanje"},
    {"QPrintSettingsOutput", "Off", "Izklopljeno"},
    {"QPrintSettingsOutput", "Long side binding", "Vezava po dolgi stranici"},
    {"QPrintSettingsOutput", "Short side binding", "Vezava po kratki stranici"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated "
     "by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Navedite strani ali obsege strani, ločene z vejicami. Obseg zapišete z dvema številkama, "
     "ločenima s pomišljajem. Npr. 3,5-7,9 natisne strani 3, 5, 6, 7 in 9."},
    {"QPrintPropertiesDialog", "Printer Properties", "Lastnosti tiskalnika"},
    {"QPrintPropertiesDialog", "Job Options", "Možnosti tiskanja"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Nekatere možnosti si nasprotujejo. Popravite jih."},
    {"QPageSetupWidget", "Page Layout", "Postavitev strani"},
    {"QPageSetupWidget", "Pages per sheet:", "Strani na list:"},
    {"QPageSetupWidget", "Page order:", "Vrstni red strani:"},
    {"QPageSetupWidget", "Custom", "Po meri"},

    // The print job of a printer served by CUPS.
    {"QCupsJobWidget", "Job", "Tiskanje"},
    {"QCupsJobWidget", "Job Control", "Upravljanje tiskanja"},
    {"QCupsJobWidget", "Scheduled printing:", "Čas tiskanja:"},
    {"QCupsJobWidget", "Print Immediately", "Natisni takoj"},
    {"QCupsJobWidget", "Hold Indefinitely", "Zadrži do nadaljnjega"},
    {"QCupsJobWidget", "Day (06:00 to 17:59)", "Podnevi (od 06:00 do 17:59)"},
    {"QCupsJobWidget", "Night (18:00 to 05:59)", "Ponoči (od 18:00 do 05:59)"},
    {"QCupsJobWidget", "Second Shift (16:00 to 23:59)", "Druga izmena (od 16:00 do 23:59)"},
    {"QCupsJobWidget", "Third Shift (00:00 to 07:59)", "Tretja izmena (od 00:00 do 07:59)"},
    {"QCupsJobWidget", "Weekend (Saturday to Sunday)", "Konec tedna (od sobote do nedelje)"},
    {"QCupsJobWidget", "Specific Time", "Ob določenem času"},
    {"QCupsJobWidget", "Billing information:", "Podatki za obračun:"},
    {"QCupsJobWidget", "Job priority:", "Prednost tiskanja:"},
    {"QCupsJobWidget", "Banner Pages", "Naslovne strani"},
    {"QCupsJobWidget", "Start:", "Na začetku:"},
    {"QCupsJobWidget", "End:", "Na koncu:"},
    {"QCupsJobWidget", "None", "Brez"},
    {"QCupsJobWidget", "Standard", "Običajna"},
    {"QCupsJobWidget", "Unclassified", "Nerazvrščeno"},
    {"QCupsJobWidget", "Confidential", "Zaupno"},
    {"QCupsJobWidget", "Classified", "Interno"},
    {"QCupsJobWidget", "Secret", "Tajno"},
    {"QCupsJobWidget", "Top Secret", "Strogo tajno"},
};

// The NUL between the two parts keeps pairs apart that would run together. For example, context
// "ab" with text "c" and context "a" with text "bc" give different keys.
QByteArray kljuc(const char *kontekst, const char *izvirnik) {
    return QByteArray(kontekst) + '\0' + QByteArray(izvirnik);
}

// Built on the first call and kept for the life of the program; C++ guarantees the static is
// initialised once, even if several threads call at the same time.
const QHash<QByteArray, QString> &tabela() {
    static const QHash<QByteArray, QString> t = [] {
        QHash<QByteArray, QString> h;
        // The Slovenian strings are read as UTF-8 so that letters such as č and ž come through. A
        // second row with the same context and text would replace the first.
        for (const Prevod &p : prevodi)
            h.insert(kljuc(p.kontekst, p.izvirnik), QString::fromUtf8(p.slovensko));
        return h;
    }();
    return t;
}

} // namespace

// Ignores the disambiguation and plural count, so a row answers every variant of its text. An
// empty result tells Qt this translator has no answer.
QString DopolniloPrevoda::translate(const char *context, const char *sourceText,
                                    const char * /*disambiguation*/, int /*n*/) const {
    // Without either string there is no key to build, so the call answers with nothing.
    if (!context || !sourceText)
        return {};
    return tabela().value(kljuc(context, sourceText));
}

QTranslator *namestiPrevodQt(QObject *lastnik) {
    auto *prevod = new QTranslator(lastnik);
    // Looks in Qt's translations folder for files named "qt" plus "_" and the Slovenian locale's
    // language codes, such as qt_sl. Failing to find one, or failing to install it, both end in
    // the same null result.
    if (!prevod->load(QLocale(QLocale::Slovenian, QLocale::Slovenia), QStringLiteral("qt"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(prevod)) {
        // Deleting the translator removes it from lastnik's children at once, so nothing unused
        // stays behind.
        delete prevod;
        return nullptr;
    }
    return prevod;
}

void namestiSlovenscino(QObject *lastnik) {
    // Setting the default affects every QLocale made afterwards with no arguments, including Qt's
    // own formatting of dates and numbers.
    QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    // The result is not needed; without a catalogue the supplement and the locale still apply.
    namestiPrevodQt(lastnik);
    // Installed last, so it is asked first.
    QCoreApplication::installTranslator(new DopolniloPrevoda(lastnik));
}
