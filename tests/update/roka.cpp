// Loaded into the real program by its tests (LD_PRELOAD), it does what a user would: answers
// the message boxes (ROKA_ODGOVORI: "da" or "ne" for each question in turn, Yes when they run
// out) and writes every modal window it meets into the file ROKA_ZAPIS, one line each, headed by
// the process id. So a test can follow a run that has no display, across a restart. With
// ROKA_TLS set it also notes, once, which OpenSSL Qt's TLS backend uses in the program.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

namespace {

void zapisi(const QString &vrstica) {
    const QString pot = qEnvironmentVariable("ROKA_ZAPIS");
    QFile f(pot);
    if (pot.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(
        (QString::number(QCoreApplication::applicationPid()) + u' ' + vrstica + u'\n').toUtf8());
}

bool naslednjiOdgovor() {
    static QStringList odgovori =
        qEnvironmentVariable("ROKA_ODGOVORI").split(u',', Qt::SkipEmptyParts);
    return odgovori.isEmpty() || odgovori.takeFirst() != QStringLiteral("ne");
}

void poglej() {
    static bool tls = qEnvironmentVariableIsSet("ROKA_TLS");
    if (tls) {
        tls = false;
        zapisi(QStringLiteral("tls ") + QSslSocket::sslLibraryVersionString());
    }
    static QPointer<QWidget> zadnje;
    QWidget *w = QApplication::activeModalWidget();
    if (!w || w == zadnje)
        return;
    zadnje = w;
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        zapisi(QStringLiteral("sporocilo ") + box->text().replace(u'\n', QStringLiteral("\\n")));
        QAbstractButton *gumb = box->button(QMessageBox::Ok);
        if (box->button(QMessageBox::Yes))
            gumb = box->button(naslednjiOdgovor() ? QMessageBox::Yes : QMessageBox::No);
        if (gumb)
            gumb->click();
        return;
    }
    zapisi(QStringLiteral("okno ") + w->objectName());
}

void zacni() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app))
        return;
    // Started from the event loop: the application is still being built now.
    QMetaObject::invokeMethod(
        app,
        [app] {
            auto *t = new QTimer(app);
            QObject::connect(t, &QTimer::timeout, app, &poglej);
            t->start(50);
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(zacni)
