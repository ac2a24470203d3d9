#pragma once

#include <QTranslator>

class QObject;

// Qt's own texts that Qt's Slovenian catalogue lacks: it was made for an older Qt, so the
// standard buttons, parts of the print dialogs, the file type "Folder" and the text view's
// context menu would show in English.
class DopolniloPrevoda : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs Qt's own Slovenian translation (the texts of Qt's dialogs) when the system has it;
// the translator belongs to `lastnik`. Null when there is none.
QTranslator *namestiPrevodQt(QObject *lastnik);

// Everything Qt shows on its own in Slovenian: its catalogue, the supplement over it, and the
// Slovenian locale for the names of months and days (the date picker's calendar), file types
// and numbers. Both translators belong to `lastnik`.
void namestiSlovenscino(QObject *lastnik);
