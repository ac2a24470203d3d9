#include "proxy.h"

#include "stevila.h"

ProxyVir proxyIzOkolja(const QProcessEnvironment &env) {
    ProxyVir vir;
    for (const char *ime : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        QString v = env.value(QLatin1String(ime)).trimmed();
        if (v.isEmpty())
            continue;
        if (const qsizetype shema = v.indexOf(QLatin1String("://")); shema >= 0)
            v = v.mid(shema + 3);
        // Credentials are not part of the host; left in, the user name would become the host.
        if (const qsizetype afna = v.lastIndexOf(u'@'); afna >= 0)
            v = v.mid(afna + 1);
        while (v.endsWith(u'/'))
            v.chop(1);
        vir.proxyServer = v;
        break;
    }
    if (env.contains(QStringLiteral("TABORIN_PROXY_ENABLE")))
        vir.proxyEnable = env.value(QStringLiteral("TABORIN_PROXY_ENABLE"));
    return vir;
}

bool proxyOmogocen(const QString &besedilo) {
    // Padding with spaces makes only whole words match: "t" matches but "ye" does not, and an
    // unknown word counts as enabled.
    const QString v = u' ' + besedilo.toLower() + u' ';
    if (QStringLiteral(" yes true t enabled 1 ").contains(v))
        return true;
    if (QStringLiteral(" no false f none disabled 0 ").contains(v))
        return false;
    return true;
}

bool getProxy(const ProxyVir &vir, QString &Host, qint32 &Port, bool &ProxyEnabled) {
    ProxyEnabled = false;
    const QString streznik = vir.proxyServer.value_or(QString());
    if (!streznik.isEmpty()) {
        // For "h:3128", p is 2, giving host "h" and port text "3128". For "h", p becomes 2 as
        // well, the port text is empty, and a port that does not parse gives 80.
        qsizetype p = streznik.indexOf(u':') + 1; // counted from 1
        if (p == 0)
            p = streznik.size() + 1;
        Host = streznik.left(p - 1);
        Port = celoStevilo(QStringView(streznik).mid(p).left(999)).value_or(80);
        ProxyEnabled = true;
    }
    if (vir.proxyEnable)
        ProxyEnabled = proxyOmogocen(*vir.proxyEnable);
    return !streznik.isEmpty();
}
