#pragma once

#include <QString>

// The libraries the program runs on, as the about box names them: each one's version in use, or
// a sentence that says it is missing.
struct VerzijeKnjiznic {
    QString qt;
    QString sqlite;  // of the database driver
    QString curl;    // loaded by the update when it first connects
    QString sodium;  // checks the update's signatures
    QString openssl; // the mail's TLS, the program folder's pair or the system's
};

VerzijeKnjiznic verzijeKnjiznic();
