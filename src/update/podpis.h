#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The publisher signs the version list with Ed25519: `<file>.sig` beside it holds the base64 of
// the 64-byte detached signature over the file's bytes, on one line, and the deployment
// settings hold the publisher's key as the base64 of its 32 raw bytes. The list names the
// SHA-256 of every other file offered.

// The publisher's key from its text; nothing when it is not the base64 of 32 bytes.
std::optional<QByteArray> javniKljuc(const QString &base64);

// The signature from the text of a .sig file; nothing when it is not the base64 of 64 bytes.
// Blanks and line breaks around it are allowed, none inside.
std::optional<QByteArray> podpisIzBesedila(const QByteArray &besedilo);

// True when `podpis` is the signature of `kljuc` over exactly these bytes.
bool podpisVelja(const QByteArray &vsebina, const QByteArray &podpis, const QByteArray &kljuc);

// The SHA-256 of a file's content as 64 lower-case hex digits; nothing when it cannot be read.
// A link is not followed.
std::optional<QByteArray> sha256Datoteke(const QString &pot);
