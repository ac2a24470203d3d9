#pragma once

#include <QString>

// The two OpenSSL library files that the program keeps in its folder for the mail's TLS, and
// that the update keeps current.
namespace tlsknjiznice {
inline const QString libssl = QStringLiteral("libssl.so.3");
inline const QString libcrypto = QStringLiteral("libcrypto.so.3");
} // namespace tlsknjiznice

// The version of the pair in `mapa` (with a trailing '/'), as four numbers joined by points:
// the "OpenSSL x.y.z" text that libcrypto.so.3 carries, as "x.y.z.0". libssl.so.3 carries no
// version text of its own, and the two are only ever built and replaced together. Empty when
// either file is missing or libcrypto.so.3 carries no such text.
QString verzijaTlsKnjiznic(const QString &mapa);

// The same reading of one libcrypto file.
QString verzijaLibcrypto(const QString &pot);

// When both files are in `mapa`, loads libcrypto.so.3 and then libssl.so.3 by their full paths
// and keeps them loaded, so that a later load by name (Qt's TLS backend) gets these. True when
// both were loaded. Must run before anything in the process loads OpenSSL.
bool naloziTlsKnjiznice(const QString &mapa);
