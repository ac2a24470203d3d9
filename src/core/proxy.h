#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// Where the user's proxy settings come from: the server text ("host:port") and an optional
// on/off text. Unset means the source says nothing about it.
struct ProxyVir {
    std::optional<QString> proxyServer;
    std::optional<QString> proxyEnable;
};

// The proxy settings of this platform's environment: ftp_proxy, else all_proxy (lower case
// before upper case); a leading "scheme://", user credentials ("user:pass@") and a trailing
// '/' are dropped. TABORIN_PROXY_ENABLE, when set, is the on/off text.
ProxyVir proxyIzOkolja(const QProcessEnvironment &env);

// The on/off words: true for " yes true t enabled 1 ", false for " no false f none disabled 0 ",
// true for anything else. Letter case does not matter.
bool proxyOmogocen(const QString &besedilo);

// Fills Host, Port and ProxyEnabled from the source; a field the source says nothing about is
// left as the caller set it. True when a proxy server text was found.
bool getProxy(const ProxyVir &vir, QString &Host, qint32 &Port, bool &ProxyEnabled);
