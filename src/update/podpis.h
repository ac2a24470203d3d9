#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Update files are signed by their publisher with Ed25519: `<file>.sig` beside each file holds
// the base64 of the 64-byte detached signature over the file's bytes, on one line, and the
// deployment settings hold the publisher's key as the base64 of its 32 raw bytes.

// The publisher's key from its text; nothing when it is not the base64 of 32 bytes.
std::optional<QByteArray> javniKljuc(const QString &base64);

// The signature from the text of a .sig file; nothing when it is not the base64 of 64 bytes.
// Blanks and line breaks around it are allowed, none inside.
std::optional<QByteArray> podpisIzBesedila(const QByteArray &besedilo);

// True when `podpis` is the signature of `kljuc` over the whole content of the file.
bool podpisVelja(const QString &pot, const QByteArray &podpis, const QByteArray &kljuc);
