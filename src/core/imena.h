#pragma once

#include <QString>

// File and folder names that several parts of the program share.
namespace imena {
// In the program folder.
inline const QString nastavitve = QStringLiteral("Taborin.ini");
inline const QString baza = QStringLiteral("data.mdb");
inline const QString arhiv = QStringLiteral("Porocila"); // archived reports
// Beside the program file, read only.
inline const QString namestitev = QStringLiteral("Taborin.deploy.ini");
// In the lock folder.
inline const QString zaklep = QStringLiteral("Taborin.lock");
inline const QString vticnica = QStringLiteral("Taborin.socket"); // lists handed to the running one
// Intermediate files in the temporary folder.
inline const QString porocilo = QStringLiteral("Report.htm");
inline const QString verzije = QStringLiteral("ver.dat");
inline const QString rocniVnos = QStringLiteral("rocni_vnos.csv");
inline const QString rocniVnosF = QStringLiteral("rocni_vnos_F.csv"); // payer kinds 0 and 1
inline const QString rocniVnosP = QStringLiteral("rocni_vnos_P.csv"); // payer kind 2
} // namespace imena
